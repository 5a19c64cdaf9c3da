// Shows one file's header read-only, with the element subsets and hide switches of the header
// editor, and lets the user pick one top-level element; the caller reads it after OK.
#pragma once

#include "NSHeaderListWindow.h"

class CDicomHeader;
class CDicomTag;

class NSSelectTagFromHeader : public NSHeaderListWindow
{
  public:
    explicit NSSelectTagFromHeader(NSString nibName = QStringLiteral("NSSelectTagFromHeader"));

    // Before the window loads; the header stays the caller's and must outlive the panel and the use
    // of the picked element.
    void setDicomFile(CDicomHeader* file) { pFile = file; }
    // Shows the panel modally: 1 after OK with a picked element, 0 after Cancel or closing.
    NSModalResponse runModal();
    // The picked element, owned by the header; null before an OK.
    CDicomTag* getSelectedTag() const { return pTag; }

    void onButtonHelp();
    void onButtonExport();
    void onButtonCancel();
    void onButtonOK();

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    NSModalResponse closeCode = 0;
    CDicomHeader* pFile = nullptr;
    CDicomTag* pTag = nullptr;
};
