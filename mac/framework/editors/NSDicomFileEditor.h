// The modal editor of one DICOM file on disk: the file's elements (its pixel data listed, the pixel
// description fixed) are edited in a copy, merged into the loaded file on Save and written where the
// save panel says. Files opened are remembered in the user default "DICOM File Editor Files".
#pragma once

#include "NSHeaderEditorWindow.h"

#include <QStringList>

class NSComboBox;

class NSDicomFileEditor : public NSHeaderEditorWindow
{
  public:
    explicit NSDicomFileEditor(NSString nibName = QStringLiteral("NSDicomFileEditor"));
    ~NSDicomFileEditor() override;

    static NSString recentFilesKey() { return QStringLiteral("DICOM File Editor Files"); }

    // Reads the file (header and pixel data, no frames decoded) in place of the one open; false, with
    // the editor empty and a warning shown, when it is not DICOM or cannot be read.
    bool openFile(const NSString& path);
    // Takes the file (owned from now on) as the loaded file and lists a copy of it; none empties.
    void setDicomFile(CDicomFile* file);
    // Asks for a path and writes the loaded file there.
    void saveFile();

    void OnButtonSelectFile();
    void onComboFileSelectionChanged();
    void onButtonSave();
    void onButtonHelp();
    void onButtonOK();

    // The file as read, taking the edits on Save; what a save writes.
    std::unique_ptr<CDicomFile> pFileOriginal;
    QStringList recentFiles;
    // Where the loaded file was last written; later saves propose it.
    NSString lastSavedPath;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    NSComboBox* comboRecentFiles() const;
    void MergeEdits();
    void DropFiles();
};
