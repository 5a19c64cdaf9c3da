// The small modal window that lists the numbers of two numeric elements side by side.
#pragma once

#include "NSWindowController.h"
#include "TableCompareNumbers.h"

class CDicomTag;
class NSTableView;

class NSCompareNumbers : public NSWindowController
{
  public:
    explicit NSCompareNumbers(NSString nibName = QStringLiteral("NSCompareNumbers"));

    // Before the window loads; the elements stay the opener's and outlive the window.
    void setTag1_and2(CDicomTag* tag1, CDicomTag* tag2);
    // Runs the window modally; always 1.
    NSModalResponse runModal();
    void onButtonClose();

    NSTableView* tableView() const;
    TableCompareNumbers& tableCompareNumbers() { return m_table; }

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    CDicomTag* pTag1 = nullptr;
    CDicomTag* pTag2 = nullptr;
    TableCompareNumbers m_table;
};
