// The modal panel that compares two sequences item by item: a combo box chooses the item number and
// the list compares the children of that item of each sequence. Double-clicking a row opens a
// further comparison of two nested sequences or of two numeric elements.
#pragma once

#include "NSWindowController.h"
#include "TableCompareSQ.h"

class CDicomTag;
class CTagArray;
class NSComboBox;
class NSTableView;

class NSCompareSQ : public NSWindowController
{
  public:
    explicit NSCompareSQ(NSString nibName = QStringLiteral("NSCompareSQ"));

    // Before the window loads; all four stay the opener's and outlive the panel.
    void setFirstFile(CTagArray* file) { pFile1 = file; }
    void setSecondFile(CTagArray* file) { pFile2 = file; }
    void setTag1_and2(CDicomTag* sequence1, CDicomTag* sequence2);
    // Runs the panel modally; always 1.
    NSModalResponse runModal();

    void onComboBlockChanged();
    void onViewTag();
    void onButtonHelp();
    void onButtonClose();

    // Opens the comparison that a row of two elements calls for: a nested sequence comparison as a
    // sheet over parent when the first is a sequence, the number comparison when both are numeric,
    // nothing otherwise. Shared with the file comparison panels.
    static void openComparison(QWidget* parent, CTagArray* file1, CTagArray* file2, CDicomTag* tag1, CDicomTag* tag2);
    // The same for the pair on the first selected row of a comparison list; nothing without one.
    static void openSelectedComparison(QWidget* parent, NSTableView* view, const TableCompareRows& table,
                                       CTagArray* file1, CTagArray* file2);

    NSComboBox* comboBlock() const;
    NSTableView* tableView() const;
    TableCompareSQ& tableCompareSQ() { return m_table; }

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // Item k of a sequence, null past its items.
    static CDicomTag* Item(CDicomTag* sequence, long k);
    // The character set of one side: its data set's, or the one that item 0 of its sequence names.
    static CStringA CodePage(CTagArray* file, CDicomTag* sequence);
    void showItem(long k);

    CTagArray* pFile1 = nullptr;
    CTagArray* pFile2 = nullptr;
    CDicomTag* pTag1 = nullptr;
    CDicomTag* pTag2 = nullptr;
    TableCompareSQ m_table;
};
