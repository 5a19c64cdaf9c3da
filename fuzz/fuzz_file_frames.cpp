// Feeds arbitrary bytes to the file object: frames are made from whatever pixel description the data
// set claims, drawn as display images, encoded again, and its overlays turned and cropped.
#include "CDicomFile.h"
#include "CRect.h"
#include "MCImage.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    CDicomFile file(bytes.data(), (unsigned long)bytes.size(), true);
    const unsigned int frames = (unsigned int)std::max(std::min(file.m_nFrames, 4), 0);
    for (unsigned int f = 0; f < frames; ++f)
    {
        std::unique_ptr<MCImage> display(file.Get24BitImage(f, f % 2 == 1, true, 0));
        unsigned long tiffSize = 0;
        free(file.GetTIFFImage(f, tiffSize));
    }
    file.RefreshImages();
    file.RotateOverlaysLeft();
    file.FlipOverlaysVertical();
    CRect rect(0, 0, 7, 7);
    file.CropOverlays(rect);
    CStringA labels[4];
    file.GetImageOrientation(0UL, labels);
    std::vector<int> lut;
    int first = 0;
    file.GetVOILUT(0UL, lut, first);
    return 0;
}
