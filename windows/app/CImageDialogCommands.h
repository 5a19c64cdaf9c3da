// The document's image commands that ask in a dialog first: the neighbourhood filters with their
// parameters, the simple mask and the palette viewer. They live here, where the dialogs are known, and
// are mapped onto the document, which carries them.
#pragma once

#include "WinTypes.h"

class CDicomDoc;
class MCImage;

class CImageDialogCommands
{
  public:
    // Maps the commands and their enable rules onto the document.
    static void Map(CDicomDoc& doc);
    // One filter command (33228 ... 33272): the range check, the dialog, then the series operation.
    static void RunFilter(CDicomDoc& doc, UINT nID);
    // The filters run while no series is loading and the active frame has an image that is not a
    // palette-colour image.
    static bool CanFilter(CDicomDoc& doc);
    // 32877: the palette viewer on the active frame's image, when that image has a palette.
    static void ViewPalette(CDicomDoc& doc);
    static MCImage* GetPaletteImage(CDicomDoc& doc);
};
