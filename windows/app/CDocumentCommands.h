// The document's value dialog commands: each runs its dialog on the active series and applies the result.
// They live above the document, which the dialogs themselves build on.
#pragma once

class CDicomDoc;

class CDocumentCommands
{
  public:
    // "&Image Size...": resizes every frame of the active series to the size and with the method chosen,
    // through the core's series resize.
    static void OnImageSize(CDicomDoc& doc);
    // Movie "&Options...": the frame time of every file of the active series; a one-file series also gets
    // it written into its Frame Time element.
    static void OnMovieOptions(CDicomDoc& doc);
    // "Set Active &US Region...": the region tool is the mouse tool while the region list is open.
    static void OnSetActiveUSRegion(CDicomDoc& doc);
    // "Pixel &Spacing && Slice Thickness Setup...": the values go into every frame of every file.
    static void OnPixelSpacingSliceThickness(CDicomDoc& doc);
};
