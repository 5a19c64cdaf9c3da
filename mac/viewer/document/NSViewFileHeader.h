// The modal window that lists one data set's top-level elements read-only, with the element subsets,
// the empty and private filters, copying one value and exporting the whole data set as text.
#pragma once

#include "NSHeaderListWindow.h"

class CDicomFile;
class QPushButton;

class NSViewFileHeader : public NSHeaderListWindow
{
  public:
    explicit NSViewFileHeader(NSString nibName = QStringLiteral("NSViewFileHeader"));

    // Sent before the window loads; the file stays its series' and must outlive the window.
    void setDicomFile(CDicomFile* file) { pFile = file; }
    // Shows the window modally; every way of closing answers 1.
    NSModalResponse runModal();

    void onButtonCopyValue();
    void onButtonExport();
    void onButtonHelp();
    void onButtonOK();
    // Copy Value is enabled exactly while a row is selected; the table's action, so every click
    // updates it.
    void enableButton();

    QPushButton* buttonCopyValue() const;

    long long closeCode = 1;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
    void headerListChanged() override { enableButton(); }

  private:
    CDicomFile* pFile = nullptr;
};
