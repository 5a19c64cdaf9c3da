/*
 * Maps a command id to its English text, one string holding a long prompt and a short name split
 * by a newline. LoadCommandString first tests two id ranges, whose members share a text, and then
 * walks a constant table of single commands. Nothing is translated here: the text found is itself
 * the key for the translation tables, so rewording a row also changes the key it is looked up by.
 * The table is fixed at compile time and the lookup keeps no state, so calls may come in any
 * order, even while other static objects are being constructed.
 */
#include "CommandStrings.h"

#include "CommandIds.h"

#include <utility>

namespace
{
// English keys of the translation tables: the prompt, a newline, the short name.
constexpr std::pair<UINT, const char16_t*> kCommandStrings[] = {
    // File
    {57601, u"Open an existing DICOM file\nOpen"},
    {32787, u"Open a selected study from a DICOMDIR file\nOpen Study"},
    {33021, u"Open one or more series from a DICOM CD/DVD\nOpen DICOM CD/DVD"},
    {34110, u"Copy the active file to a selected folder\nCopy File To Folder"},
    {34111, u"Copy the active series to a selected folder\nCopy Series To Folder"},
    {34112, u"Copy the active study to a selected folder\nCopy Study To Folder"},
    {34113, u"Copy all the open series to a selected folder\nCopy All Series To Folder"},
    {33084, u"Export every file in series to an HTML file\nExport DICOM To HTML File"},
    {33333, u"Export all the series files to one HTML file\nExport Series to HTML File"},
    {33073, u"Convert all the frames to JPEG files\nExport To JPEG file(s)"},
    {33075, u"Convert all the frames to TIFF files\nExport To TIFF file(s)"},
    {33290, u"Convert all the frames to PNG files\nExport To PNG file(s)"},
    {33291, u"Convert all the frames to Bitmap files\nExport To Bitmap file(s)"},
    {33035, u"Save the active frame as a plain image file\nSave As Image"},
    {57607, u"Print the active document\nPrint"},
    {57609, u"Display full pages\nPrint Preview"},
    {33331, u"View information about the files of the series\nFile Information"},
    {32935, u"View the contents of the active file\nFile Contents"},
    {32936, u"Edit a file on hard disk with the Hexadecimal editor\nFile HEX Editor"},
    {57665, u"Quit the application; prompts to save documents\nExit"},
    // Edit
    {57643, u"Undo the last action\nUndo"},
    {57644, u"Redo the previously undone action\nRedo"},
    {33031, u"Copy the annotated image and put it on the Clipboard\nCopy Annotated Image"},
    // View
    {32773, u"Show or hide the image annotations\nToggle Annotations"},
    {32779, u"Show or hide the annotation texts and arrows\nToggle Text And Arrows"},
    {32775, u"Show or hide the image measurements\nToggle Measurements"},
    {32778, u"Show or hide the image overlays\nToggle Overlays"},
    {33737, u"Show or hide the rulers\nShow Rulers"},
    {33738, u"Show or hide the horizontal grid\nShow Horizontal Grid"},
    {33739, u"Show or hide the vertical grid\nShow Vertical Grid"},
    {32837, u"Adjust the rows and columns of the screen grid\nTiles Layout"},
    {33112, u"Show the current or all the localizer lines\nToggle All Localizer Lines"},
    {32988, u"Show or hide the cross reference lines\nToggle Cross Reference Lines"},
    {33115, u"Shows or hides the level-window dialog box\nToggle Level-Window Dialog Box"},
    {33097, u"Select a US Region and set it as active\nSet Active US Region"},
    // Image
    {140, u"Select the frame to view\nSelect Frame"},
    {32797, u"Apply the annotation actions to the selected frame range\nApply Annotation To Frame Range"},
    {32801, u"Apply the zoom actions to the selected frame range\nApply Zoom To Frame Range"},
    {41000, u"Display the image with the default level-window values\nApply Default Level - Window"},
    {33405, u"View the first frame\nFirst Frame"},
    {33406, u"View the previous frame\nPrevious Frame"},
    {33407, u"View the next frame\nNext Frame"},
    {33408, u"View the last frame\nLast Frame"},
    {32838, u"Display the image at actual size\nActual Size"},
    {32839, u"Zoom in by 10% (increases the apparent size)\nZoom In"},
    {32840, u"Zoom out by 10% (decreases the apparent size)\nZoom Out"},
    {32841, u"Display the image to fit in the window\nFit on Screen"},
    {32842, u"Display the image to fit width in the window\nFit Width"},
    {32843, u"Display the image to fit height in the window\nFit Height"},
    {33401, u"View the first volume of the file/series\nFirst Volume"},
    {33402, u"View the previous volume of the file/series\nPrevious Volume"},
    {33403, u"View the next volume of the file/series\nNext Volume"},
    {33404, u"View the last volume of the file/series\nLast Volume"},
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
    {33212, u"Modify the width and the height of an image\nImage Size"},
    // 3D Model
    {33141, u"Create a 3D model from the active series\nCreate 3D Model"},
    {33128, u"Remove the 3D model from the window and the memory\nClear"},
    {33147, u"Show the isosurface model\nShow Isosurface Model"},
    {33149, u"Show the transfer function model\nShow Transfer Function Model"},
    {33150, u"Show the maximum intensity projection (MIP) model\nShow MIP Model"},
    {33154, u"Save the isosurface model as bitmap image\nSave Isosurface Model As Image"},
    {33156, u"Save this model as bitmap image\nSave Transfer Function Model As Image"},
    {33155, u"Save this model as bitmap image\nSave MIP Model As Image"},
    {33158, u"Reduce the model size to increase the speed\nDownscale The Model"},
    {33137, u"Use shades to increase the model fidelity\nUse Shades"},
    {33126, u"Use volume filtering to reduce the rendering artifacts\nEnable Volume Filtering"},
    {33611,
     u"Enable the moiré reduction to increase the quality of the model rendering\nEnable Moiré Reduction"},
    {33160, u"Use the same camera position for all the three models\nSynchronize Model Position"},
    {33130, u"Shows or hides the Transfer Function pane\nToggle Transfer Function Pane"},
    {33176, u"Adjust the model's brightness\nBrightness"},
    {33193, u"Set the camera position\nCamera"},
    // Filter
    {33228, u"Apply the smooth filter\nSmoothing Filter"},
    {33229, u"Apply the local averaging filter\nLocal Averaging Filter"},
    {33237, u"Apply the unsharp mask filter\nUnsharp Mask Filter"},
    {33261, u"Create and apply the edge enhancement filter\nEdge Enhancement Filter"},
    {33265, u"Apply the min mask filter\nMin Mask Filter"},
    {33266, u"Apply the median mask filter\nMedian Mask Filter"},
    {33267, u"Apply the max mask filter\nMax Mask Filter"},
    {33271, u"Apply the dust and scratches mask filter\nDust And Scratches Filter"},
    {33272, u"Create and apply a simple mask filter\nSimple Mask Filter"},
    // Movie
    {33100, u"Play the frames as movie in normal mode\nPlay"},
    {33102, u"Play the frames as movie in reverse mode\nPlay Reverse"},
    {33104, u"Play the frames as movie in loop mode\nPlay Loop"},
    {33106, u"Play the frames as movie in sweep mode\nPlay Sweep"},
    {33108, u"Play the frames as movie in fast forward mode\nPlay Fast Forward"},
    {33780, u"View the frames with the external movie player\nView With External Movie Player"},
    {33110, u"Adjust the movie's characteristics\nMovie Options"},
    // Tools
    {32802, u"Select the Pan Hand tool\nPan Hand Tool"},
    {32803, u"Select the Level-Window tool\nLevel-Window Tool"},
    {33608, u"Select the Frame Browser tool\nFrame Browser Tool"},
    {32804, u"Select the Zoom In - Zoom Out tool\nZoom In - Zoom Out Tool"},
    {32805, u"Select the Zoom Window tool\nZoom Window Tool"},
    {32806, u"Select the Dynamic Zoom tool\nDynamic Zoom Tool"},
    {32835, u"Select the Region Of Interest tool\nROI Tool"},
    {33599, u"Select the Rectangular ROI tool\nRectangular ROI Tool"},
    {32828, u"Select the Intensity - Color Picker tool\nIntensity - Color Picker Tool"},
    {32817, u"Select the Measure Distance tool\nMeasure Distance Tool"},
    {32818, u"Angle tool with vertex in 1st point\nAngle tool with vertex in 1st point"},
    {33734, u"Angle tool with vertex in 2nd point\nAngle tool with vertex in 2nd point"},
    {33735, u"Select the Measure Cobb Angle tool\nMeasure Cobb Angle Tool"},
    {33573, u"Select the Polyline tool\nPolyline Tool"},
    {32819, u"Select the Annotation Text tool\nAnnotation Text Tool"},
    {32820, u"Select the Annotation Arrow tool\nAnnotation Arrow Tool"},
    {32821, u"Erase an annotation or a measurement\nErase Annotation Tool"},
    {32822, u"Move/modify an annotation or a measurement\nMove Annotation Tool"},
    // Options
    {32924, u"Open the level-window presets configuration dialog\nLevel-Window Presets"},
    {33206, u"Configure the pixel spacing and the slice thickness\nPixel spacing and slice thickness"},
    {33210, u"Configure the mouse buttons\nMouse Options"},
    {33006, u"Set the font size and the color of the annotations and measurements\nAnnotation Font Setup"},
    {33042, u"Configure the default annotations\nModality Default Annotations"},
    {33283, u"Configure the behavior of the application\nOther Options"},
};
} // namespace

// Returns both halves in one string and leaves the split to the caller: 57601 gives "Open an
// existing DICOM file", a newline, then "Open". The ranges are tested before the table, so a row
// added with an id inside one of them would never be reached, and a preset or language that needs
// its own text has to be handled ahead of its range test. The halves can be equal, as for 32818,
// and a prompt can serve several commands, as the palette rows from 32882 to 32893 do, so a prompt
// alone does not identify a command.
CString LoadCommandString(UINT nID)
{
    // The numbered presets and the languages share one string each.
    if (nID >= ID_WINDOW_PRESET_FIRST && nID <= ID_WINDOW_PRESET_LAST)
        return CString(u"Display the image with this level-window preset\nLevel-Window Preset");
    // Both ends of the range belong to it, so the constants for the first and last language must
    // enclose the ids of all languages; one added past the last would fall through to the table
    // and, without a row there, get an empty string. The text is the same for the whole range and
    // does not say which language is meant: a caller that needs to know must work from the id. The
    // preset range above follows the same rule, and it would win for an id lying in both, being
    // tested first.
    if (nID >= ID_LANGUAGE_FIRST && nID <= ID_LANGUAGE_LAST)
        return CString(u"Show the menus and windows in this language\nLanguage");
    // A plain scan from the top, because the rows are grouped by menu and not sorted by id: 34113
    // stands before 33084, and 140 comes after 33097. A binary search would therefore miss rows
    // unless the table were sorted first. The first match ends the scan, so if an id were entered
    // twice the later row would never be used, and nothing would report it. New rows can go in any
    // group without affecting the result. The binding is by reference, so no pair is copied on the
    // way, and a CString is built just for the row that matches.
    for (const auto& [id, text] : kCommandStrings)
        if (id == nID) return CString(text);
    // An id that is in neither range nor the table, 0 for example if the ranges do not cover it,
    // is not an error: the result is an empty string, without even the newline. A caller that
    // splits the text must therefore allow for a missing separator. A command added to the program
    // without a row here ends up at this line too, so a blank prompt or short name is the one sign
    // that its row was forgotten.
    return CString();
}
