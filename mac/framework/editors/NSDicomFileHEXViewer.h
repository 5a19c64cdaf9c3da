// The hex viewer of any file the user chooses: the file read by the tolerant reader (what it kept of a
// file that does not parse in full) shown as the header viewer shows a data set, a list of recent files
// shared with the file hex editor, and the chosen element's value copied as text.
#pragma once

#include "NSDicomHeaderHEXViewer.h"

#include <QStringList>

class NSComboBox;
class QPushButton;

class NSDicomFileHEXViewer : public NSDicomHeaderHEXViewer
{
  public:
    explicit NSDicomFileHEXViewer(NSString nibName = QStringLiteral("NSDicomFileHEXViewer"));

    // Shows the file at the path (empty clears the panel). A file that cannot be read is refused with
    // "The file could not be read!" and the previous content stays; the answer is then NO.
    bool openFile(const NSString& path);
    void OnButtonSelectFile();
    void onComboFileSelectionChanged();
    void onButtonCopyValue();
    void enableButton();
    void onTreeSelectionChanged() override;
    void onButtonOK() override;

    const QStringList& getRecentFiles() const { return recentFiles; }
    NSComboBox* comboRecentFiles() const;
    QPushButton* buttonCopyValue() const;

  protected:
    void windowDidLoad() override;
    NSString helpAnchor() const override { return QStringLiteral("utilities_dicom_hex_viewer"); }

  private:
    // The text that Copy Value puts on the pasteboard; empty when there is nothing to copy.
    NSString SelectedValueText() const;

    QStringList recentFiles;
};
