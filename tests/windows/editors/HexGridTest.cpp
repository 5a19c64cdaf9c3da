// The hex grid driven by mouse and keys offscreen, with fixed text metrics, and the add-bytes prompt.
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCDlgAddBytes.h"
#include "MCWndHexEditor.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <numeric>
#include <vector>

namespace
{
// Keeps the commands the grid sends its parent.
class CommandRecorder : public CWnd
{
  public:
    std::vector<UINT> ids;

  protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        ids.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// With 6-pixel characters and 10-pixel lines: offsets 66 wide, hexadecimal cells 24, character cells
// 8 from x 454, rows 14 high below a 16-pixel header; ten rows show.
struct Grid
{
    MeasurerScope metrics{6, 10};
    QWidget host;
    CommandRecorder parent;
    MCWndHexEditor grid;
    std::vector<unsigned char> bytes;

    explicit Grid(size_t size, bool editable = true) : bytes(size)
    {
        std::iota(bytes.begin(), bytes.end(), 0);
        host.resize(640, 400);
        parent.Attach(&host);
        EXPECT_TRUE(grid.Create(&parent, 1000, CRect(0, 0, 600, 16 + 14 * 10)));
        grid.m_bEditable = editable;
        grid.RecalcLayout();
        grid.SetData(bytes.data(), bytes.size(), false);
        parent.ids.clear();
    }
    ~Grid() { parent.Detach(); }

    QWidget* W() { return grid.GetWidget(); }
    // The centre of a byte's hexadecimal cell on the rows shown.
    QPoint Hex(uint64_t byte) const
    {
        const int row = int(byte / 16 - grid.FirstShownLine());
        return QPoint(66 + 24 * int(byte % 16) + 12, 16 + row * 14 + 7);
    }
    void Press(QPoint at)
    {
        QMouseEvent e(QEvent::MouseButtonPress, at, W()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(W(), &e);
    }
    void Move(QPoint at)
    {
        QMouseEvent e(QEvent::MouseMove, at, W()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(W(), &e);
    }
    void Release(QPoint at)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, at, W()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(W(), &e);
    }
};
} // namespace

TEST(MCWndHexEditor, LayoutAndData)
{
    Grid g(17);
    EXPECT_EQ(g.grid.m_colOffset, (std::pair{0, 66}));
    EXPECT_EQ(g.grid.m_colHex[1], (std::pair{90, 114}));
    EXPECT_EQ(g.grid.m_colChar[0], (std::pair{454, 462}));
    EXPECT_EQ(g.grid.m_nLines, 2u);
    EXPECT_TRUE(g.grid.IsScrollBarShown());
    EXPECT_EQ(g.grid.VisibleRows(), 10);
    // Nothing at all: no lines, no scroll bar; keys do nothing.
    Grid empty(0);
    empty.grid.SetData(nullptr, 0, false);
    EXPECT_EQ(empty.grid.m_nLines, 0u);
    EXPECT_FALSE(empty.grid.IsScrollBarShown());
    CWinTestDriver::PressKey(empty.W(), Qt::Key_Home);
    EXPECT_EQ(empty.grid.m_nCaret, MCWndHexEditor::kNone);
    EXPECT_EQ(MCWndHexEditor::kNone, 0xFFFFFFFFFFFFFFFFull);
}

// A click: 31001 twice on the press, then 31001 and 31002 on the release; the caret on the byte.
TEST(MCWndHexEditor, ClickNotifiesAndPlacesTheCaret)
{
    Grid g(100);
    g.Press(g.Hex(5));
    EXPECT_EQ(g.parent.ids, (std::vector<UINT>{31001, 31001}));
    g.Release(g.Hex(5));
    EXPECT_EQ(g.parent.ids, (std::vector<UINT>{31001, 31001, 31001, 31002}));
    EXPECT_EQ(g.grid.m_nCaret, 5u);
    EXPECT_EQ(g.grid.m_nCaretLine, 0u);
    EXPECT_EQ(g.grid.m_nSelEnd, MCWndHexEditor::kNone);

    // The band between the columns and the offsets place nothing.
    g.Press(QPoint(66 + 24 * 16 + 2, 23));
    EXPECT_EQ(g.grid.m_nCaret, MCWndHexEditor::kNone);
    g.Release(QPoint(66 + 24 * 16 + 2, 23));
    g.Press(QPoint(30, 23));
    EXPECT_EQ(g.grid.m_nCaret, MCWndHexEditor::kNone);
    g.Release(QPoint(30, 23));
    // The character column hits the same byte and makes that column active.
    g.Press(QPoint(454 + 8 * 3 + 4, 16 + 14 + 7));
    EXPECT_EQ(g.grid.m_nCaret, 19u);
    EXPECT_TRUE(g.grid.m_bCharColumn);
}

TEST(MCWndHexEditor, DragSelects)
{
    Grid g(100);
    g.Press(g.Hex(40));
    g.Move(g.Hex(20));
    EXPECT_EQ(g.grid.m_nSelStart, 20u);
    EXPECT_EQ(g.grid.m_nSelEnd, 40u);
    g.Move(g.Hex(40));
    EXPECT_EQ(g.grid.m_nSelStart, 20u);
    EXPECT_EQ(g.grid.m_nSelEnd, 40u);
    g.Move(g.Hex(39));
    EXPECT_EQ(g.grid.m_nSelStart, 39u);
    EXPECT_EQ(g.grid.m_nSelEnd, 40u);
    g.Release(g.Hex(39));
    EXPECT_EQ(g.parent.ids.back(), 31002u);
    EXPECT_EQ(g.grid.GetSelectedText(), CString(u"'("));

    // Seventeen bytes: the second cell of the second line is past the data; dragging there takes the
    // last byte.
    Grid s(17);
    s.Press(s.Hex(17));
    EXPECT_EQ(s.grid.m_nCaret, MCWndHexEditor::kNone);
    s.Release(s.Hex(17));
    s.Press(s.Hex(0));
    s.Move(s.Hex(17));
    s.Release(s.Hex(17));
    EXPECT_EQ(s.grid.m_nSelStart, 0u);
    EXPECT_EQ(s.grid.m_nSelEnd, 16u);
}

TEST(MCWndHexEditor, TypingReplacesNibbles)
{
    Grid g(3);
    std::fill(g.bytes.begin(), g.bytes.end(), 0);
    g.Press(g.Hex(0));
    g.Release(g.Hex(0));
    CWinTestDriver::TypeText(g.W(), "4");
    EXPECT_EQ(g.bytes[0], 0x40);
    EXPECT_EQ(g.grid.m_nCaret, 0u);
    CWinTestDriver::TypeText(g.W(), "1");
    EXPECT_EQ(g.bytes[0], 0x41);
    EXPECT_EQ(g.grid.m_nCaret, 1u);
    CWinTestDriver::TypeText(g.W(), "Af");
    EXPECT_EQ(g.bytes[1], 0xAF);
    // On the last byte the caret stays and the digits go on replacing its nibbles.
    CWinTestDriver::TypeText(g.W(), "1");
    EXPECT_EQ(g.bytes[2], 0x10);
    CWinTestDriver::TypeText(g.W(), "2");
    EXPECT_EQ(g.bytes[2], 0x12);
    CWinTestDriver::TypeText(g.W(), "3");
    EXPECT_EQ(g.bytes[2], 0x32);
    EXPECT_EQ(g.grid.m_nCaret, 2u);
    CWinTestDriver::TypeText(g.W(), "g");
    EXPECT_EQ(g.bytes[2], 0x32);

    // The character column stores characters from 32 to 122 only.
    g.Press(QPoint(454 + 4, 23));
    g.Release(QPoint(454 + 4, 23));
    CWinTestDriver::TypeText(g.W(), "z{");
    EXPECT_EQ(g.bytes[0], 'z');
    EXPECT_EQ(g.bytes[1], 0xAF);
    EXPECT_EQ(g.grid.m_nSize, 3u);
}

TEST(MCWndHexEditor, KeysMoveTheCaretAndCtrlASelectsAll)
{
    Grid g(100);
    CWinTestDriver::PressKey(g.W(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(g.grid.m_nSelStart, 0u);
    EXPECT_EQ(g.grid.m_nSelEnd, 99u);
    EXPECT_EQ(g.grid.m_nCaret, MCWndHexEditor::kNone);
    EXPECT_TRUE(g.parent.ids.empty());

    CWinTestDriver::PressKey(g.W(), Qt::Key_End);
    EXPECT_EQ(g.grid.m_nCaret, 99u);
    EXPECT_EQ(g.grid.m_nCaretLine, 6u);
    CWinTestDriver::PressKey(g.W(), Qt::Key_Up);
    EXPECT_EQ(g.grid.m_nCaret, 83u);
    CWinTestDriver::PressKey(g.W(), Qt::Key_Home);
    EXPECT_EQ(g.grid.m_nCaret, 0u);
    CWinTestDriver::PressKey(g.W(), Qt::Key_Left);
    EXPECT_EQ(g.grid.m_nCaret, 0u);
    CWinTestDriver::PressKey(g.W(), Qt::Key_PageDown);
    EXPECT_EQ(g.grid.m_nCaret, 99u);
    EXPECT_EQ(g.parent.ids, (std::vector<UINT>{31001, 31001, 31001, 31001}));
}

TEST(MCWndHexEditor, ScrollRequests)
{
    Grid g(1600);
    ASSERT_EQ(g.grid.m_nLines, 100u);
    g.grid.OnVScroll(SB_BOTTOM, 0);
    EXPECT_EQ(g.grid.FirstShownLine(), 99u);
    g.grid.OnVScroll(SB_PAGEUP, 0);
    EXPECT_EQ(g.grid.GetScrollPosition(), 89u);
    g.grid.OnVScroll(SB_THUMBTRACK, 500);
    EXPECT_EQ(g.grid.GetScrollPosition(), 89u);
    g.grid.OnVScroll(SB_TOP, 0);
    g.grid.OnVScroll(SB_LINEUP, 0);
    EXPECT_EQ(g.grid.GetScrollPosition(), 0u);
}

// View mode: the parent reads the byte under the pointer during the press; no caret stays.
TEST(MCWndHexEditor, ViewModeClick)
{
    Grid g(100, false);
    uint64_t seen = 0;
    struct Reader : CWnd
    {
        MCWndHexEditor* grid;
        uint64_t* seen;
        BOOL OnCommand(WPARAM w, LPARAM) override
        {
            if (LOWORD(w) == 31001) *seen = grid->m_nCaret;
            return TRUE;
        }
    } reader;
    reader.grid = &g.grid;
    reader.seen = &seen;
    g.parent.Detach();
    reader.Attach(&g.host);
    g.Press(g.Hex(5));
    g.Release(g.Hex(5));
    EXPECT_EQ(seen, 5u);
    EXPECT_EQ(g.grid.m_nCaret, MCWndHexEditor::kNone);
    CWinTestDriver::TypeText(g.W(), "4");
    EXPECT_EQ(g.bytes[5], 5);
    reader.Detach();
    g.parent.Attach(&g.host);
}

TEST(MCDlgAddBytes, ReadsAnUnsignedCount)
{
    CWinTestDriver driver;
    MCDlgAddBytes dlg;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* box = qobject_cast<QLineEdit*>(d.GetDlgItem(2716)->GetWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "0");
            EXPECT_EQ(box->selectedText(), "0");
            box->setText("abc");
            d.SendMessage(WM_COMMAND, IDOK);
            EXPECT_TRUE(d.IsModal());
            box->setText("12");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nBytes, 12u);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, u"Enter a positive integer.");
}
