// The panel that shows any file, DICOM or not, as bytes in the hex editor and lets the user change, add
// and delete them: a file chooser, the files opened before (the list both file hex panels share in the
// user defaults) and the calculator, around the value editor's grid, readouts and byte commands. It
// writes nothing back to the file; Export writes the bytes where the user chooses.
#pragma once

#include "NSTagHexEditor.h"

#include <QStringList>

class NSComboBox;

class NSFileHexEditor : public NSTagHexEditor
{
  public:
    explicit NSFileHexEditor(NSString nibName = QStringLiteral("NSFileHexEditor"));
    // Releases the buffer of the last file read.
    ~NSFileHexEditor() override;

    // Reads the whole file into a new buffer and shows it; false, with the shown bytes kept, when the
    // file cannot be read. A file too large for memory shows nothing and warns.
    bool openFile(const NSString& path);
    void OnButtonSelectFile();
    void onComboFileSelectionChanged();
    // Opens this panel's own help page.
    void onButtonHelp();

    NSComboBox* comboRecentFiles() const;
    // Every path opened through the chooser, oldest first, once each.
    const QStringList& getRecentFiles() const { return recentFiles; }

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The buffer the panel holds now: the grid's once the window is loaded (it may have moved it).
    unsigned char* CurrentBuffer() const;

    QStringList recentFiles;
    // Taken over from the panel when its window closes, released with the panel.
    unsigned char* m_closedBuffer = nullptr;
};
