// The editor of a DICOMDIR file as a flat element list: the header editors' commands on the directory's
// data set (its record sequence edited through the sequence editor), and Save, which keeps the file as
// it was beside it with ".old" appended, measures the record offsets again and writes through the
// core's writer. The data set stays the opener's; the editor never frees it.
#pragma once

#include "NSHeaderEditorWindow.h"

class NSDICOMDIRFileEditor : public NSHeaderEditorWindow
{
  public:
    explicit NSDICOMDIRFileEditor(NSString nibName = QStringLiteral("NSDICOMDIRFileEditor"));
    ~NSDICOMDIRFileEditor() override;

    // Before the window loads: the directory's data set (the opener's) and the file's path.
    void setDicomDirFile_withPathFile(CDicomFile* file, const NSString& path);
    // 1 after OK, 0 after the close box.
    NSModalResponse runModal();

    void enableButtons() override;
    // Saves with backup; the editor stays open.
    void onButtonSave();
    void onButtonHelp();
    // Offers to save pending changes (then stays open), else closes with 1.
    void onButtonOK();

    NSString strPathFile;

    // Reads the file chosen in an open panel and runs the editor on it; a file that is not a DICOMDIR
    // is refused with "Invalid DICOMDIR file.".
    static void openDICOMDIRFileEditor();

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
