#include "CommandStrings.h"

#include <utility>

namespace
{
// English keys of the translation tables: the prompt, a newline, the short name.
constexpr std::pair<UINT, const char16_t*> kCommandStrings[] = {
    {57601, u"Open an existing DICOM file\nOpen"},
    {32802, u"Select the Pan Hand tool\nPan Hand Tool"},
    {32803, u"Select the Level-Window tool\nLevel-Window Tool"},
    {33608, u"Select the Frame Browser tool\nFrame Browser Tool"},
    {32804, u"Select the Zoom In - Zoom Out tool\nZoom In - Zoom Out Tool"},
    {32805, u"Select the Zoom Window tool\nZoom Window Tool"},
    {32806, u"Select the Dynamic Zoom tool\nDynamic Zoom Tool"},
    {33405, u"View the first frame\nFirst Frame"},
    {33406, u"View the previous frame\nPrevious Frame"},
    {33407, u"View the next frame\nNext Frame"},
    {33408, u"View the last frame\nLast Frame"},
    {32877, u"Display the palette of the image\nView Palette"},
    {32882, u"Display the image with this palette\nGrayscale"},
    {32883, u"Display the image with this palette\nBlackbody"},
    {32884, u"Display the image with this palette\nCardiac"},
    {32885, u"Display the image with this palette\nFiveramp"},
    {32886, u"Display the image with this palette\nFlow"},
    {32887, u"Display the image with this palette\nFusion16"},
    {32888, u"Display the image with this palette\nGE Color"},
    {32889, u"Display the image with this palette\nGrayrain"},
    {32890, u"Display the image with this palette\nHotiron"},
    {32891, u"Display the image with this palette\nNIH"},
    {32892, u"Display the image with this palette\nSpectrum"},
    {32893, u"Display the image with this palette\nSlope"},
};
} // namespace

CString LoadCommandString(UINT nID)
{
    for (const auto& [id, text] : kCommandStrings)
        if (id == nID) return CString(text);
    return CString();
}
