// "&File Contents...": a structured report as formatted text, any other file as its header listing.
#pragma once

class CDicomDoc;

class CFileContentsCommand
{
  public:
    // Modality "SR" without Shift opens the report viewer; otherwise the header viewer, on the whole
    // series when Shift is held and the series has several files, else on the current file's header.
    static void OnFileContents(CDicomDoc& doc);
    // "File &HEX Editor...": the hex editor in edit mode, empty until the user picks a file, which
    // "Save" writes back.
    static void OnFileHexEditor(CDicomDoc& doc);
};
