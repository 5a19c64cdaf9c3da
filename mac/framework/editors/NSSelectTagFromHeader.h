// Shows one file's header read-only, with the element subsets and hide switches of the header
// editor, and lets the user pick one top-level element; the caller reads it after OK.
#pragma once

#include "NSWindowController.h"
#include "TableHeader.h"

class CDicomHeader;
class CDicomTag;
class NSSegmentedControl;
class NSTableView;
class QCheckBox;

class NSSelectTagFromHeader : public NSWindowController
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

    void onButtonTabChanged();
    void onButtonHideZeroLengthFields();
    void onButtonHidePrivateFields();
    void onButtonHelp();
    void onButtonExport();
    void onButtonCancel();
    void onButtonOK();

    NSSegmentedControl* tabContent() const;
    NSTableView* tableView() const;
    QCheckBox* hideZeroLengthFields() const;
    QCheckBox* hidePrivateFields() const;
    TableHeader& tableHeader() { return m_tableHeader; }

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    NSModalResponse closeCode = 0;
    CDicomHeader* pFile = nullptr;
    CDicomTag* pTag = nullptr;
    TableHeader m_tableHeader;
};
