/*
 * Checks typed hex numbers from the parser and the key filter up to the list cells that store
 * them, and with them row dragging, in-place editing and copying from a read-only text. The list
 * tests share one host dialog: it creates a bare list widget, lets the tested list class take it
 * over and fills it with texts that name their own row and column. Edits start by setting the cell
 * members and calling BeginEdit, and end with the Return key and a run of the event loop. Drags go
 * through OnBeginDrag, SelectDropTarget and DropItems, in that order.
 */
#include "CDialogBuilder.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCDialogEx.h"
#include "MCDlgFileInformation.h"
#include "MCDragDropListCtrl.h"
#include "MCEditTag.h"
#include "MCListDetails.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include "QtConvert.h"
#include <QLineEdit>

TEST(ParseHexNumber, ReadsTheThreeFormsAndRefusesIncompleteOnes)
{
    // A refusal is -1. After the prefix 0x four digits are required, so "0x01" is refused although
    // a bare "7" reads as 7. The case of the digits does not matter: "0x7fe0" and "7FE0H" give the
    // same number.
    const std::pair<const char16_t*, int> cases[] = {
        {u"0010H", 0x10},   {u"0x0010", 0x10},   {u"0010", 0x10}, {u"0x01", -1},
        {u"", -1},          {u"0x", -1},         {u"7", 7},       {u"FFFF", 0xFFFF},
        {u"7FE0H", 0x7FE0}, {u"0x7fe0", 0x7FE0}, {u"0x00", -1},   {u"G", -1},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ParseHexNumber(text), want) << CString(text).ToUtf8();
}

TEST(MCEditTag, FilterTakesOnlyTheThreeNumberForms)
{
    struct Case
    {
        // The text already in the box, then the character to be added to it. Four digits are the
        // limit: after "1234" a 5 is refused but a closing H is taken, while "123" is too short
        // for the H. An x fits only behind a single 0, and a number begun with 0x takes no H.
        const char16_t* text;
        char16_t c;
        bool accepted;
    };
    const Case cases[] = {
        {u"123", u'4', true},   {u"1234", u'5', false},  {u"1234", u'H', true}, {u"123", u'H', false},
        {u"0", u'x', true},     {u"1", u'x', false},     {u"0x12", u'3', true}, {u"0x1234", u'5', false},
        {u"0x12", u'H', false}, {u"1234H", u'1', false}, {u"", u'A', true},     {u"12", u'G', false},
        {u"12", u' ', false},   {u"", u'x', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MCEditTag::Accepts(c.text, c.c), c.accepted)
            << CString(c.text).ToUtf8() << " + " << char(c.c);
    // Digits and the closing H become upper case, but the x of the prefix lower case. A letter
    // that fits no form, such as g, comes back unchanged and is left for Accepts to refuse.
    EXPECT_EQ(MCEditTag::MapTyped(u'X'), u'x');
    EXPECT_EQ(MCEditTag::MapTyped(u'b'), u'B');
    EXPECT_EQ(MCEditTag::MapTyped(u'h'), u'H');
    EXPECT_EQ(MCEditTag::MapTyped(u'g'), u'g');
}

namespace
{
// Column 0 holds the row number and the others "row.column", so row 5 reads "5", "5.1". After rows
// have moved, a test can tell from the texts alone whether a row kept its cells.
template <class List> void Fill(List& list, int columns, int rows)
{
    for (int c = 0; c < columns; ++c)
        list.InsertColumn(c, u"Col", LVCFMT_LEFT, 80, c);
    for (int r = 0; r < rows; ++r)
    {
        CString t;
        t.Format(u"%d", r);
        list.InsertItem(r, t);
        for (int c = 1; c < columns; ++c)
        {
            CString cell;
            cell.Format(u"%d.%d", r, c);
            list.SetItemText(r, c, cell);
        }
    }
}

// A dialog holding one report list made in code, for the list controls.
class ListHost : public MCDialogEx
{
  public:
    ListHost() : MCDialogEx(4466, nullptr, false) {}
    QWidget* AddList(int columns, int rows)
    {
        // The list becomes a child of the dialog's widget, so the dialog has to be created before
        // this is called.
        QWidget* w = CDialogBuilder::CreateControl("SysListView32", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                                                   CString(), 600, GetWidget());
        w->setGeometry(0, 0, 400, 300);
        return w;
    }
    // Makes the dialog with a list of the columns and rows, filled (Fill), that `list` takes over.
    template <class List> bool MakeList(List& list, int columns, int rows)
    {
        // The order matters: Create runs first and, if it fails, the || skips AddList, which needs
        // the dialog's widget as a parent.
        if (!Create(4466) || !list.SubclassWindow(AddList(columns, rows))) return false;
        Fill(list, columns, rows);
        return true;
    }
    // Shows the dialog as the active window, as a user's in-place edit finds it.
    void ShowActive()
    {
        GetWidget()->show();
        QApplication::setActiveWindow(GetWidget());
    }
};

// Starts the in-place edit of a cell, as a click on it does; the edit box, or none.
template <class List> CEdit* BeginEditAt(List& list, int row, int col)
{
    // BeginEdit takes no arguments, so the cell has to be in these two members before the call.
    list.m_nEditItem = row;
    list.m_nEditSubItem = col;
    list.BeginEdit();
    return list.GetEditBox();
}

std::vector<CString> Column(CListCtrl& list, int c)
{
    std::vector<CString> out;
    for (int i = 0; i < list.GetItemCount(); ++i)
        out.push_back(list.GetItemText(i, c));
    return out;
}

std::vector<CString> Texts(std::initializer_list<const char16_t*> texts)
{
    return std::vector<CString>(texts.begin(), texts.end());
}
} // namespace

TEST(MCDragDropListCtrl, DroppedRowsKeepTheirOrderBehindTheDropRow)
{
    struct Case
    {
        // Rows are numbered as they stand before the move, and the dragged ones land behind the
        // drop row. With rows 1 and 2 dropped on 5 the order is 0 3 4 5 1 2 6 7; in the third case
        // the separate rows 2 and 5 end up next to each other behind row 1.
        std::vector<unsigned> dragged;
        int drop;
        std::vector<CString> order;
    };
    const Case cases[] = {
        {{1, 2}, 5, Texts({u"0", u"3", u"4", u"5", u"1", u"2", u"6", u"7"})},
        {{5, 6}, 1, Texts({u"0", u"1", u"5", u"6", u"2", u"3", u"4", u"7"})},
        {{2, 5}, 1, Texts({u"0", u"1", u"2", u"5", u"3", u"4", u"6", u"7"})},
        {{0}, 7, Texts({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"0"})},
    };
    for (const Case& c : cases)
    {
        ListHost host;
        MCDragDropListCtrl list;
        ASSERT_TRUE(host.MakeList(list, 2, 8));
        // Marks the first dragged row with a value no other row is given, so that its item data
        // can be found again after the drop.
        list.SetItemData(c.dragged[0], 99);
        for (unsigned r : c.dragged)
            list.SetItemState(static_cast<int>(r), LVIS_SELECTED, LVIS_SELECTED);
        // Called directly instead of by mouse. It gathers the selected rows into m_vDragItems,
        // which is why the selection has to be made first.
        list.OnBeginDrag();
        EXPECT_EQ(list.m_vDragItems, c.dragged);
        list.SelectDropTarget(c.drop);
        list.DropItems();
        EXPECT_EQ(Column(list, 0), c.order);
        // Second columns and item data travel with their rows.
        CString first;
        first.Format(u"%u", c.dragged[0]);
        for (int i = 0; i < list.GetItemCount(); ++i)
        {
            EXPECT_EQ(list.GetItemText(i, 1), list.GetItemText(i, 0) + u".1");
            // Compares two truth values, so it fails both when the marked row lost its 99 and when
            // another row picked it up.
            EXPECT_EQ(list.GetItemData(i) == 99, list.GetItemText(i, 0) == first);
        }
    }
}

TEST(MCDragDropListCtrl, AutoScrollMovesTheDropRowOnEachTick)
{
    CWinTestDriver driver;
    ListHost host;
    MCDragDropListCtrl list;
    ASSERT_TRUE(host.MakeList(list, 1, 8));
    host.GetWidget()->show();
    list.SetItemState(6, LVIS_SELECTED, LVIS_SELECTED);
    list.OnBeginDrag();
    list.SelectDropTarget(4);
    // Above the rows: the timer starts and each tick moves the highlight up one row.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, -5), QPointF(20, -5), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // Qt delivers mouse events of a scroll area to its viewport, so the move goes there and not to
    // the list widget. Its y of -5 lies above the rows.
    QCoreApplication::sendEvent(qobject_cast<QAbstractScrollArea*>(list.GetWidget())->viewport(), &move);
    EXPECT_TRUE(list.HasTimer(1));
    EXPECT_EQ(list.m_nScrollDirection, 1);
    // FireTimer runs a tick at once, without waiting. Direction 1 means upwards: from row 4 the
    // target goes to 3 and then to 2, and the highlight has to leave the row it came from.
    CWnd::FireTimer(list, 1);
    EXPECT_EQ(list.m_nDropItem, 3);
    CWnd::FireTimer(list, 1);
    EXPECT_EQ(list.m_nDropItem, 2);
    EXPECT_TRUE(list.GetItemState(2, LVIS_DROPHILITED));
    EXPECT_FALSE(list.GetItemState(3, LVIS_DROPHILITED));
}

TEST(MCDragDropListCtrl, InPlaceEditStoresNumbersAndEmptyTitlesDeleteTheRow)
{
    CWinTestDriver driver;
    ListHost host;
    MCDragDropListCtrl list;
    ASSERT_TRUE(host.MakeList(list, 3, 3));
    host.ShowActive();
    auto edit = [&](int row, int col, const QString& text)
    {
        CEdit* pEdit = BeginEditAt(list, row, col);
        ASSERT_NE(pEdit, nullptr);
        auto* box = qobject_cast<QLineEdit*>(pEdit->GetWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->hasFocus()) << QApplication::focusWidget() << " active "
                                     << QApplication::activeWindow();
        // The edit opens with the cell's whole text selected, so that typing replaces it.
        EXPECT_EQ(box->selectedText(), ToQString(list.GetItemText(row, col)));
        box->setText(text);
        CWinTestDriver::PressKey(box, Qt::Key_Return);
        // Lets the events queued by the closing edit run before the test looks for the box to be
        // gone.
        QCoreApplication::processEvents();
        EXPECT_EQ(list.GetEditBox(), nullptr);
    };
    // In the number columns the leading digits are kept, so "12abc" becomes 12, and an empty text
    // becomes 0. Column 0 takes any title, but an empty one removes the row; that comes last,
    // because it changes the row count.
    edit(1, 1, "12abc");
    EXPECT_EQ(list.GetItemText(1, 1), u"12");
    edit(1, 2, "");
    EXPECT_EQ(list.GetItemText(1, 2), u"0");
    edit(0, 0, "Lung");
    EXPECT_EQ(list.GetItemText(0, 0), u"Lung");
    edit(2, 0, "");
    EXPECT_EQ(list.GetItemCount(), 2);
}

TEST(MCListDetails, GroupCellsTakeTypedHexNumbers)
{
    CWinTestDriver driver;
    ListHost host;
    MCListDetails list;
    ASSERT_TRUE(host.MakeList(list, 5, 2));
    host.ShowActive();
    auto type = [&](int row, int col, const QString& keys)
    {
        CEdit* pEdit = BeginEditAt(list, row, col);
        ASSERT_NE(pEdit, nullptr);
        QWidget* box = pEdit->GetWidget();
        // Sends single keys, so the text passes through the key filter, which setting the text in
        // one go would not show.
        CWinTestDriver::TypeText(box, keys);
        CWinTestDriver::PressKey(box, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    type(0, 2, "0x0028");
    EXPECT_EQ(list.GetItemText(0, 2), u"0028");
    // "0x00" passes the filter key by key but is an incomplete number, so the cell is left empty.
    type(0, 3, "0x00");
    EXPECT_EQ(list.GetItemText(0, 3), u"");
    type(1, 2, "12345H"); // the fifth digit is refused, H accepted
    EXPECT_EQ(list.GetItemText(1, 2), u"1234");
    type(1, 3, "7fe0h");
    EXPECT_EQ(list.GetItemText(1, 3), u"7FE0");
    type(1, 1, "Name: ");
    EXPECT_EQ(list.GetItemText(1, 1), u"Name: ");
    // The first column is never edited.
    EXPECT_EQ(BeginEditAt(list, 0, 0), nullptr);
    // Typing replaces a selection without touching the clipboard.
    driver.clipboard = u"kept";
    // A single digit is filled up to four places when it is stored, giving "0001".
    type(0, 2, "1");
    EXPECT_EQ(driver.clipboard, u"kept");
    EXPECT_EQ(list.GetItemText(0, 2), u"0001");
}

TEST(MCEditDisabled, CopyPutsTheWholeTextOnTheClipboard)
{
    CWinTestDriver driver;
    MCDlgFileInformation dlg;
    dlg.m_strText = u"File: a.dcm\r\nRows: 512";
    // The menu opens inside DoModal, so the answer, the Copy command, has to be set beforehand.
    driver.menuAnswer = 40006;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            // Selects just "File". The clipboard must still receive both lines, which shows that
            // Copy does not go by the selection.
            dlg.m_editText.SetSel(0, 4);
            auto* area = qobject_cast<QAbstractScrollArea*>(dlg.m_editText.GetWidget());
            ASSERT_NE(area, nullptr);
            CWinTestDriver::RightClick(area->viewport(), QPoint(5, 5));
            d.SendMessage(WM_COMMAND, IDOK);
        });
    dlg.DoModal();
    ASSERT_EQ(driver.menus.size(), 1u);
    EXPECT_EQ(driver.menus[0].items, std::vector<CString>{CString(u"&Copy")});
    EXPECT_EQ(driver.clipboard, u"File: a.dcm\r\nRows: 512");
}
