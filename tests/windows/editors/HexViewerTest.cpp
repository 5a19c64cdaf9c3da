// The hex value viewer on an element's bytes: its buttons, the type inspector, copy, export and the
// configured calculator.
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"
#include "MCDlgHexEditor.h"
#include "MCDlgTagNumberSmall.h"
#include "TagValueCopy.h"
#include "WinInput.h"

#include <QMouseEvent>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Presses and releases in the middle of a byte's hexadecimal cell. The geometry is read from the
// grid itself, so it holds for whatever font metrics are in force, unlike fixed pixel positions.
// The byte's line must be among the rows shown: the row is counted from the first shown line, and
// a byte above it would give a point outside the rows.
void ClickGrid(MCDlgHexEditor& d, uint64_t byte)
{
    MCWndHexEditor& g = d.m_wndHex;
    const auto& cell = g.m_colHex[size_t(byte % 16)];
    // The 3 pixels put the point inside the row instead of on its upper edge. Byte 8 with nothing
    // scrolled gives cell 8 of row 0, and byte 20 would give cell 4 of row 1.
    const QPoint at((cell.first + cell.second) / 2,
                    g.HeaderHeight() + int(byte / 16 - g.FirstShownLine()) * g.m_nLineHeight + 3);
    CWinTestDriver::Click(g.GetWidget(), at);
}

// The value column of the type inspector; column 0 holds the names. The rows read here are 5 and 6
// for the signed and unsigned 32-bit number, 9 for text and 12 for the position.
std::string Inspector(MCDlgHexEditor& d, int row)
{
    return d.m_listTypes.GetItemText(row, 1).ToUtf8();
}

CRect Place(CWnd& d, int id)
{
    CRect r;
    d.GetDlgItem(id)->GetWindowRect(&r);
    return r;
}
} // namespace

// Without a third constructor argument the dialog is in view mode. The buffer and its size are set
// before the dialog runs, as the size label and the grid are checked as soon as it is up.
TEST(MCDlgHexEditor, ViewModeButtonsInspectorAndCopy)
{
    CWinTestDriver driver;
    ProfileScope profile;
    auto header = LoadFixture(HeaderTestFiles().File("nested.dcm"));
    MCDlgHexEditor dlg(42, nullptr);
    dlg.m_strCaption = u"Unknown";
    dlg.m_pBuffer = TagValueCopy::Copy(*header->GetTag(0x0029, 0x1011), dlg.m_nBufferSize);
    auto check = [&](MCDlgHexEditor& d)
    {
        // Among these are delete (3364) and reload (3368), which the edit mode test below finds
        // visible.
        for (int id : {3098, 3055, 3366, 3369, 3364, 3368, 3370})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_EQ(d.GetDlgItem(IDOK)->GetWindowText(), CString(u"OK"));
        EXPECT_EQ(d.GetDlgItem(3097)->GetWindowText(), CString(u"Size : 14"));
        EXPECT_EQ(d.GetDlgItem(3099)->GetWindowText(), CString(u"Unknown"));
        EXPECT_TRUE(d.GetDlgItem(3383)->IsWindowEnabled());
        // The calculator button depends on the "Calculator" setting, which this test does not
        // write; ExportAndCalculator writes it and finds the button enabled.
        EXPECT_FALSE(d.GetDlgItem(3367)->IsWindowEnabled());
        EXPECT_FALSE(d.m_wndHex.m_bEditable);
        EXPECT_EQ(d.m_wndHex.GetWidget()->property("qm_class").toString(), "MyHexEditor");
        // The inspector: names in the first column, nothing without a caret.
        EXPECT_EQ(d.m_listTypes.GetItemText(12, 0), CString(u"Position"));
        EXPECT_EQ(Inspector(d, 5), "");
        ClickGrid(d, 0);
        // 305419896 is 0x12345678. Its top bit is clear, so the signed and unsigned rows agree.
        EXPECT_EQ(Inspector(d, 5), "305419896");
        EXPECT_EQ(Inspector(d, 6), "305419896");
        // In view mode the caret is gone once the click ends, yet the inspector keeps the values
        // of the byte clicked.
        EXPECT_EQ(d.m_wndHex.m_nCaret, MCWndHexEditor::kNone);
        ClickGrid(d, 4);
        // Bytes 4 to 7 are all 0xFF, which tells the two rows apart: -1 signed, 4294967295
        // unsigned.
        EXPECT_EQ(Inspector(d, 5), "-1");
        EXPECT_EQ(Inspector(d, 6), "4294967295");
        ClickGrid(d, 8);
        EXPECT_EQ(Inspector(d, 9), "Hello");
        EXPECT_EQ(Inspector(d, 12), "8");
        // Copy Selected without a selection: the message, and the clipboard as it was.
        driver.clipboard = u"before";
        d.SendMessage(WM_COMMAND, 3360);
        ASSERT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(driver.messages[0].text, CString(u"There are no selected data"));
        EXPECT_EQ(driver.messages[0].type, UINT(MB_OK | MB_ICONERROR));
        EXPECT_EQ(driver.clipboard, CString(u"before"));
        // Both ends of a selection are included, so 8 to 13 is six bytes, the last of the 14. The
        // inspector's text stopped after "Hello"; the copy shows the sixth byte as a dot.
        d.m_wndHex.m_nSelStart = 8;
        d.m_wndHex.m_nSelEnd = 13;
        d.SendMessage(WM_COMMAND, 3360);
        EXPECT_EQ(driver.clipboard, CString(u"Hello."));
        // Command 3361 asks for help, recorded under the 42 given to the constructor. It has to
        // come before IDOK, which closes the dialog.
        d.SendMessage(WM_COMMAND, 3361);
        d.SendMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(ShowModal(driver, dlg, check), IDOK);
    ASSERT_EQ(driver.helpShown.size(), 1u);
    EXPECT_EQ(driver.helpShown[0].first, 42u);
}

// The edit mode dialog supplies the reference positions, so it runs first. In view mode OK moves
// to Cancel's place, Cancel to the export button's and the export button to that of 3370, which
// view mode hides.
TEST(MCDlgHexEditor, BottomRowIsRearranged)
{
    CWinTestDriver driver;
    ProfileScope profile;
    CRect cancel, exportRect, load;
    MCDlgHexEditor original(1, nullptr, MCDlgHexEditor::EditMode);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            cancel = Place(d, IDCANCEL);
            exportRect = Place(d, 3383);
            load = Place(d, 3370);
            EXPECT_TRUE(d.GetDlgItem(3369)->IsWindowVisible());
            d.EndDialog(IDCANCEL);
        });
    original.DoModal();
    MCDlgHexEditor viewer(1, nullptr);
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_EQ(Place(d, IDOK), cancel);
            EXPECT_EQ(Place(d, IDCANCEL), exportRect);
            EXPECT_EQ(Place(d, 3383), load);
            d.EndDialog(IDCANCEL);
        });
    viewer.DoModal();
}

// Edit mode overwrites a byte by typing, deletes the byte at the caret or the selection, reloads, and
// Ctrl+Z takes each change back in turn.
TEST(MCDlgHexEditor, EditModeOverwritesDeletesAndUndoes)
{
    CWinTestDriver driver;
    ProfileScope profile;
    const std::vector<unsigned char> original{0x10, 0x20, 0x30, 0x40, 0x50};
    MCDlgHexEditor dlg(1, nullptr, MCDlgHexEditor::EditMode);
    dlg.m_pBuffer = static_cast<unsigned char*>(std::malloc(original.size()));
    std::memcpy(dlg.m_pBuffer, original.data(), original.size());
    dlg.m_nBufferSize = original.size();
    // Reads the pointer and size from the dialog at each call, because deleting and reloading
    // change the buffer while the test runs.
    const auto bytes = [&dlg] { return std::vector<unsigned char>(dlg.m_pBuffer, dlg.m_pBuffer + dlg.m_nBufferSize); };
    driver.AnswerModal(
        [&](CDialog& d)
        {
            EXPECT_TRUE(d.GetDlgItem(3364)->IsWindowVisible());
            EXPECT_TRUE(d.GetDlgItem(3368)->IsWindowVisible());
            MCWndHexEditor& grid = dlg.m_wndHex;
            QWidget* w = grid.GetWidget();
            // Overwrite byte 1 in the hexadecimal column, then byte 2 as a character.
            grid.m_nCaret = 1, grid.m_nCaretLine = 0;
            // The first digit replaces the high nibble and the second the low one: 0x20, 0xA0,
            // 0xAB. The caret then moves to byte 2, where the next character goes.
            CWinTestDriver::TypeText(w, QStringLiteral("ab"));
            EXPECT_EQ(bytes(), (std::vector<unsigned char>{0x10, 0xAB, 0x30, 0x40, 0x50}));
            // In the hexadecimal column "Z" would be ignored, as it is no digit.
            grid.m_bCharColumn = true;
            CWinTestDriver::TypeText(w, QStringLiteral("Z"));
            grid.m_bCharColumn = false;
            EXPECT_EQ(bytes(), (std::vector<unsigned char>{0x10, 0xAB, 'Z', 0x40, 0x50}));
            // Delete the byte at the caret, then a selection of two.
            grid.m_nCaret = 0, grid.m_nCaretLine = 0;
            d.SendMessage(WM_COMMAND, 3364);
            EXPECT_EQ(bytes(), (std::vector<unsigned char>{0xAB, 'Z', 0x40, 0x50}));
            EXPECT_EQ(d.GetDlgItem(3097)->GetWindowText().ToUtf8(), "Size : 4");
            // The ends are given in reverse on purpose: bytes 1 and 2 go whichever end comes
            // first, leaving 0xAB and 0x50.
            grid.m_nSelStart = 2, grid.m_nSelEnd = 1;
            d.SendMessage(WM_COMMAND, 3364);
            EXPECT_EQ(bytes(), (std::vector<unsigned char>{0xAB, 0x50}));
            // Reload brings back the first bytes; each Ctrl+Z takes one step back.
            d.SendMessage(WM_COMMAND, 3368);
            EXPECT_EQ(bytes(), original);
            // The states going backwards, from before the reload to before the first key. The two
            // digits typed into byte 1 count as one change, so 0xA0 does not appear.
            const std::vector<std::vector<unsigned char>> steps{{0xAB, 0x50},
                                                                {0xAB, 'Z', 0x40, 0x50},
                                                                {0x10, 0xAB, 'Z', 0x40, 0x50},
                                                                {0x10, 0xAB, 0x30, 0x40, 0x50},
                                                                original};
            // Ctrl is held through the key state, so that the application's modifiers stay as they were for
            // the tests after this one.
            SetKeyStateHook([](int vk) { return vk == VK_CONTROL; });
            for (const auto& step : steps)
            {
                CWinTestDriver::PressKey(w, Qt::Key_Z);
                EXPECT_EQ(bytes(), step);
            }
            EXPECT_FALSE(dlg.CanUndo());
            // With no change left to take back, another Ctrl+Z leaves the bytes alone.
            CWinTestDriver::PressKey(w, Qt::Key_Z);
            EXPECT_EQ(bytes(), original);
            SetKeyStateHook(nullptr);
            d.EndDialog(IDOK);
        });
    dlg.DoModal();
    EXPECT_EQ(driver.unansweredModals, 0);
}

// "Tag Data.bin" holds exactly pydicom's value bytes; the calculator is the configured command.
TEST(MCDlgHexEditor, ExportAndCalculator)
{
    CWinTestDriver driver;
    ProfileScope profile;
    // The quoted part must reach the process as one argument without its quotes, so three strings
    // are expected below.
    AfxGetApp()->WriteProfileString(u"Settings", u"Calculator", u"galculator --mode \"basic mode\"");
    testsupport::TempDir dir;
    auto header = LoadFixture(HeaderTestFiles().File("nested.dcm"));
    driver.AnswerModal(
        [&](CDialog& dialog)
        {
            EXPECT_TRUE(dialog.GetDlgItem(3367)->IsWindowEnabled());
            dialog.SendMessage(WM_COMMAND, 3367);
            // The export asks for its file name while the command runs, so the answer has to be in
            // place first.
            driver.fileAnswers = {CString::FromUtf8(dir.File("Tag Data.bin"))};
            dialog.SendMessage(WM_COMMAND, 3383);
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
        });
    EXPECT_EQ(MCDlgHexEditor::ShowElement(3, nullptr, *header->GetTag(0x0029, 0x1011)), IDCANCEL);
    ASSERT_EQ(driver.startedProcesses.size(), 1u);
    EXPECT_EQ(driver.startedProcesses[0], (std::vector<CString>{u"galculator", u"--mode", u"basic mode"}));
    ASSERT_EQ(driver.fileRequests.size(), 1u);
    EXPECT_EQ(driver.fileRequests[0].proposed, CString(u"Tag Data.bin"));
    EXPECT_EQ(driver.fileRequests[0].filter, CString(u"Binary Files (*.bin)|*.bin||"));
    // pydicom reads the element afresh and compares it with the exported file, so the check does
    // not rest on the program's own header reader. A difference gives exit code 1.
    const testsupport::CommandResult cmp =
        testsupport::Run({testsupport::kPython, "-c",
                          "import sys,pydicom; v=pydicom.dcmread(sys.argv[1])[0x00291011].value; "
                          "sys.exit(0 if open(sys.argv[2],'rb').read()==v else 1)",
                          HeaderTestFiles().File("nested.dcm"), dir.File("Tag Data.bin")});
    EXPECT_EQ(cmp.exitCode, 0) << cmp.err;
}

// Only the first call opens a dialog. The patient ID, a text element, and a null tag are refused
// with -1; one answer is prepared, so a dialog from either would count as an unanswered modal.
TEST(MCDlgTagNumberSmall, ListsValuesOrRefuses)
{
    CWinTestDriver driver;
    auto header = LoadFixture(HeaderTestFiles().File("nested.dcm"));
    auto check = [&](MCDlgTagNumberSmall& d)
    {
        EXPECT_EQ(d.m_list.GetItemCount(), 2000);
        // Rows count from zero, so 1999 is the last of the 2000 values. 65535 is the largest
        // unsigned 16-bit number; read as signed it would show as -1.
        EXPECT_EQ(d.m_list.GetItemText(1999, 0), CString(u"65535"));
        EXPECT_EQ(d.GetDlgItem(3091)->GetWindowText(), d.m_strTag);
        d.SendMessage(WM_COMMAND, IDOK);
    };
    AnswerModalAs(driver, check);
    EXPECT_EQ(MCDlgTagNumberSmall::ShowElement(header->GetTag(0x0029, 0x1013), nullptr), IDOK);
    EXPECT_EQ(MCDlgTagNumberSmall::ShowElement(header->GetTag(0x0010, 0x0020), nullptr), -1);
    EXPECT_EQ(MCDlgTagNumberSmall::ShowElement(nullptr, nullptr), -1);
    EXPECT_EQ(driver.unansweredModals, 0);
}
