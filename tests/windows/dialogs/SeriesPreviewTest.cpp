// The series preview: the picture fitted into its button with the file's corner texts, the title of a
// series, stepping through frames, the tabs of a file without frames and what a double-click opens.
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CDlgSeriesPreview.h"
#include "CSpinButtonCtrl.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCBitmap.h"
#include "RecordingCanvas.h"

#include <QTreeWidget>

namespace
{
using Op = RecordingCanvas::Op;

QString PreviewFiles()
{
    return ScriptFiles("tests/windows/dialogs/make_preview_files.py");
}

// The byte array made by toLocal8Bit lives until the end of the return statement, so constData
// stays valid while the CStringA is built from it.
CStringA PreviewPath(const char* name)
{
    return CStringA((PreviewFiles() + "/" + name).toLocal8Bit().constData());
}

// The preview of one of the files in file mode, and the driver that answers it.
struct FilePreview
{
    // Members are destroyed in reverse order: the dialog goes first, then the file its m_pFile
    // points to, then the driver. Moving dlg above file would leave that pointer dangling during
    // destruction.
    CWinTestDriver driver;
    CDicomFile file;
    CDlgSeriesPreview dlg;

    // Reads the file and points the dialog at it.
    bool Open(const char* name)
    {
        // The pointer is set whether or not the read succeeds, so a caller has to check the result
        // before it shows the dialog.
        dlg.m_pFile = &file;
        return file.ReadFile(PreviewPath(name), false);
    }
};

// Calls DrawPreview directly with a canvas that records instead of painting. The operations come
// back in drawing order, which the tests rely on when they index them: background first, then the
// picture.
std::vector<Op> DrawButton(CDlgSeriesPreview& dlg, int width, int height)
{
    RecordingCanvas canvas(*GetTextMeasurer());
    DRAWITEMSTRUCT di;
    di.pCanvas = &canvas;
    di.rcItem = CRect(0, 0, width, height);
    dlg.DrawPreview(&di);
    return canvas.Ops();
}

QTreeWidget* HeaderList(CDialog& d)
{
    return qobject_cast<QTreeWidget*>(d.GetDlgItem(4000)->GetWidget());
}

// The row of the element "GGGG, EEEE" in the header list; -1 when it is not listed.
int RowOf(QTreeWidget* tree, const char* tag)
{
    // Compares the first column exactly and looks at top-level rows only, so the tag needs
    // upper-case hex digits and the blank after the comma.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QLatin1String(tag)) return i;
    return -1;
}

CString Title(CDlgSeriesPreview& dlg)
{
    CString title;
    dlg.GetTitle(title);
    return title;
}
} // namespace

TEST(CDlgSeriesPreview, FileModeFitsThePictureAndDrawsTheCornerTexts)
{
    MeasurerScope measure(7, 14);
    FilePreview v;
    ASSERT_TRUE(v.Open("wide.dcm"));
    // Runs while the dialog is modal. A failed ASSERT in here leaves the lambda only; the checks
    // after ShowModal still run.
    auto check = [&](CDlgSeriesPreview& p)
    {
        EXPECT_EQ(Title(p), u"wide.dcm");
        EXPECT_EQ(p.m_nFrameCount, 1);
        // One frame: nothing to step through, and the box shows the first frame as 0.
        EXPECT_FALSE(p.m_sliderFrame.IsWindowEnabled());
        EXPECT_FALSE(p.m_editFrame.IsWindowEnabled());
        // 6007 is the spin button beside the frame box; the stepping test drives the same control.
        EXPECT_FALSE(p.GetDlgItem(6007)->IsWindowEnabled());
        EXPECT_EQ(p.m_editFrame.GetWindowText(), u"0");
        EXPECT_EQ(p.m_tabView.GetCurSel(), 0);
        EXPECT_EQ(p.m_tabView.GetItemText(1), u"Header");
        EXPECT_TRUE(p.m_btnImage.IsWindowVisible());
        EXPECT_FALSE(p.m_listHeader.IsWindowVisible());

        QTreeWidget* tree = HeaderList(p);
        EXPECT_EQ(tree->headerItem()->text(4), "Value");
        const int pixels = RowOf(tree, "7FE0, 0010");
        // The row is used as an index next, so a missing element has to stop the checks here.
        ASSERT_GE(pixels, 0);
        EXPECT_EQ(tree->topLevelItem(pixels)->text(2), "OW");
        // The length column is decimal: 512 x 256 pixels of two bytes are 262144.
        EXPECT_EQ(tree->topLevelItem(pixels)->text(3), "262144");

        ASSERT_TRUE(p.m_pBitmap);
        EXPECT_EQ(p.m_pBitmap->GetWidth(), 512);
        EXPECT_EQ(p.m_pBitmap->GetHeight(), 256);
        const std::vector<Op> ops = DrawButton(p, 600, 400);
        // A lower bound, because the corner texts follow the background and the picture in file
        // mode.
        ASSERT_GE(ops.size(), 2u);
        EXPECT_EQ(ops[0].kind, Op::FillRect);
        EXPECT_EQ(ops[0].rect, CRect(0, 0, 600, 400));
        EXPECT_EQ(ops[0].color, (GfxColor{0, 0, 0, 255}));
        // Scale 598 / 512: 598 x 299 pixels, centred.
        EXPECT_EQ(ops[1].kind, Op::Bitmap);
        // One pixel stays free on each side, which leaves 598 x 398. The width limits the scale,
        // since 598 / 512 is smaller than 398 / 256. The height becomes 256 * 598 / 512 = 299, and
        // the top is (400 - 299) / 2 = 50 after rounding down.
        EXPECT_EQ(ops[1].rect, CRect(1, 50, 599, 349));
        EXPECT_EQ(ops[1].source, CRect(0, 0, 512, 256));
        // The corner texts carry the file's window in the units it shows, as the header states it.
        bool bWindowLine = false;
        for (const Op& op : ops)
            if ((op.kind == Op::Text || op.kind == Op::TextAt) &&
                op.text.find(u"Fr: 1, WL: 40, WW: 400") != std::u16string::npos)
                bWindowLine = true;
        EXPECT_TRUE(bWindowLine);
        p.SendMessage(WM_COMMAND, IDOK);
    };
    ShowModal(v.driver, v.dlg, check);
    EXPECT_EQ(v.driver.unansweredModals, 0);

    // With neither a file nor a series the dialog ends by itself with -1, so no answer is queued
    // for it.
    CDlgSeriesPreview none;
    EXPECT_EQ(none.DoModal(), -1);
}

TEST(CDlgSeriesPreview, SeriesModeIsTitledByPatientAndSeriesAndDrawsNoTexts)
{
    CWinTestDriver driver;
    MeasurerScope measure(7, 14);
    CDicomSeries series;
    CStringA path = PreviewPath("wide.dcm");
    ASSERT_TRUE(series.OpenFile(path));
    CDlgSeriesPreview dlg(&series);
    bool bOpened = false;
    // The flag is a local of the test and is read after the modal loop has ended, so a call at any
    // time during the dialog is noticed.
    dlg.m_fnViewBytes = [&](const CDicomTag&, CWnd*) { bOpened = true; };
    auto check = [&](CDlgSeriesPreview& p)
    {
        EXPECT_EQ(Title(p), u"DOE JOHN - CHEST");
        EXPECT_EQ(p.m_tabView.GetCurSel(), 0);
        EXPECT_TRUE(p.m_btnImage.IsWindowVisible());
        const std::vector<Op> ops = DrawButton(p, 600, 400);
        // Exactly two operations, the background and the picture, prove that no corner text was
        // drawn.
        ASSERT_EQ(ops.size(), 2u);
        EXPECT_EQ(ops[1].rect, CRect(1, 50, 599, 349));
        // The Header tab lists the frame's file; a double-click there opens nothing.
        p.m_tabView.SetCurSel(1);
        // Setting the selection from code sends no change notification in a tab control, so the
        // handler that swaps picture and list is called by hand.
        p.OnSelChangeTab();
        EXPECT_TRUE(p.m_listHeader.IsWindowVisible());
        EXPECT_FALSE(p.m_btnImage.IsWindowVisible());
        QTreeWidget* tree = HeaderList(p);
        const int row = RowOf(tree, "0002, 0001");
        // EXPECT with a guard instead of ASSERT: when the row is missing, the IDOK below is still
        // sent and the dialog closes.
        EXPECT_GE(row, 0);
        if (row >= 0) emit tree->itemDoubleClicked(tree->topLevelItem(row), 0);
        p.SendMessage(WM_COMMAND, IDOK);
    };
    ShowModal(driver, dlg, check);
    EXPECT_FALSE(bOpened);
}

TEST(CDlgSeriesPreview, SliderAndSpinStayWithinTheFrames)
{
    FilePreview v;
    ASSERT_TRUE(v.Open("three.dcm"));
    auto check = [&](CDlgSeriesPreview& p)
    {
        EXPECT_EQ(p.m_nFrameCount, 3);
        EXPECT_EQ(p.m_sliderFrame.GetRangeMin(), 0);
        // Frames count from 0, so three frames give the range 0 to 2.
        EXPECT_EQ(p.m_sliderFrame.GetRangeMax(), 2);
        EXPECT_TRUE(p.m_sliderFrame.IsWindowEnabled());
        QWidget* spin = p.GetDlgItem(6007)->GetWidget();
        ASSERT_TRUE(p.GetDlgItem(6007)->IsWindowEnabled());
        // The upper arrow adds one, and stops at the last frame.
        for (int i = 0; i < 3; ++i)
            CSpinButtonCtrl::Step(spin, true);
        // From frame 0 the three steps lead to 1, 2 and again 2. Frame number, slider and box have
        // to agree after the clamped step too.
        EXPECT_EQ(p.m_nFrame, 2);
        EXPECT_EQ(p.m_sliderFrame.GetPos(), 2);
        EXPECT_EQ(p.m_editFrame.GetWindowText(), u"2");
        EXPECT_TRUE(p.m_pBitmap);
        CSpinButtonCtrl::Step(spin, false);
        EXPECT_EQ(p.m_nFrame, 1);
        p.m_sliderFrame.SetPos(0);
        // SetPos moves the thumb without a notification, so the scroll message is sent by hand.
        // Its high word, where WM_HSCROLL carries the position, is 0 as well and agrees with
        // SetPos(0).
        p.SendMessage(WM_HSCROLL, TB_THUMBPOSITION, 0);
        EXPECT_EQ(p.m_nFrame, 0);
        EXPECT_EQ(p.m_editFrame.GetWindowText(), u"0");
        EXPECT_TRUE(p.m_pBitmap);
        p.SendMessage(WM_COMMAND, IDOK);
    };
    ShowModal(v.driver, v.dlg, check);
    EXPECT_EQ(v.driver.unansweredModals, 0);
}

// A file without frames opens on the Header tab; each double-click opens the viewer of its element's kind.
TEST(CDlgSeriesPreview, DoubleClicksOpenTheViewerOfTheElement)
{
    FilePreview v;
    ASSERT_TRUE(v.Open("header.dcm"));
    std::vector<std::string> opened;
    const auto name = [](const CDicomTag* t)
    {
        // Four hex digits, a comma, four more digits and the terminator take 10 bytes for 16-bit
        // numbers. There is no blank after the comma here, unlike in the list's first column.
        char text[16];
        std::snprintf(text, sizeof text, "%04X,%04X", t->GetGroup(), t->GetElement());
        return std::string(text);
    };
    // The hooks stand in for the real viewers and have to be set before the dialog runs. This one
    // also receives the header that holds the sequence, which is the file itself.
    v.dlg.m_fnViewSequence = [&](CDicomHeader* h, CDicomTag* t, CWnd* owner)
    {
        EXPECT_EQ(h, &v.file);
        EXPECT_EQ(owner, &v.dlg);
        opened.push_back("sequence " + name(t));
    };
    v.dlg.m_fnViewBytes = [&](const CDicomTag& t, CWnd* owner)
    {
        EXPECT_EQ(owner, &v.dlg);
        opened.push_back("bytes " + name(&t));
    };
    v.dlg.m_fnViewNumbers = [&](CDicomTag* t, CWnd* owner)
    {
        EXPECT_EQ(owner, &v.dlg);
        opened.push_back("numbers " + name(t));
    };
    auto check = [&](CDlgSeriesPreview& p)
    {
        EXPECT_EQ(p.m_nFrameCount, 0);
        EXPECT_EQ(p.m_tabView.GetCurSel(), 1);
        // The tab control is disabled, so the user cannot switch to a picture that does not exist.
        EXPECT_FALSE(p.m_tabView.IsWindowEnabled());
        EXPECT_TRUE(p.m_listHeader.IsWindowVisible());
        EXPECT_FALSE(p.m_btnImage.IsWindowVisible());
        EXPECT_FALSE(p.m_pBitmap);
        // Without a picture the button is dark grey.
        const std::vector<Op> ops = DrawButton(p, 100, 80);
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].color, (GfxColor{64, 64, 64, 255}));

        QTreeWidget* tree = HeaderList(p);
        // The first element is an empty sequence and leads to the message instead of a viewer; the
        // last one opens nothing. The three between them go to the sequence, bytes and numbers
        // hooks in that order.
        for (const char* tag : {"0008, 1140", "0008, 2218", "0009, 1011", "0009, 1012", "0018, 0050"})
        {
            const int row = RowOf(tree, tag);
            ASSERT_GE(row, 0) << tag;
            // Emitting the signal does not select the row as a real double-click would, so the row
            // is made current first.
            tree->setCurrentItem(tree->topLevelItem(row));
            emit tree->itemDoubleClicked(tree->topLevelItem(row), 0);
        }
        p.SendMessage(WM_COMMAND, IDOK);
    };
    ShowModal(v.driver, v.dlg, check);
    ASSERT_EQ(v.driver.messages.size(), 1u);
    EXPECT_EQ(v.driver.messages[0].text, u"The sequence is empty");
    // The order of the entries is the order of the double-clicks.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"sequence 0008,2218", "bytes 0009,1011", "numbers 0009,1012"}));
}

TEST(CDlgSeriesPreview, EncapsulatedPixelDataIsListedWithTheUndefinedLength)
{
    FilePreview v;
    ASSERT_TRUE(v.Open("rle.dcm"));
    // Keeps the address of the element and not a copy, so the test can tell whether the viewer got
    // the file's own element. The file outlives the dialog, so the pointer is still good after
    // ShowModal.
    const CDicomTag* pShown = nullptr;
    v.dlg.m_fnViewBytes = [&](const CDicomTag& t, CWnd*) { pShown = &t; };
    auto check = [&](CDlgSeriesPreview& p)
    {
        EXPECT_EQ(p.m_nFrameCount, 2);
        EXPECT_TRUE(p.m_pBitmap);
        QTreeWidget* tree = HeaderList(p);
        const int row = RowOf(tree, "7FE0, 0010");
        ASSERT_GE(row, 0);
        // The undefined length is listed in hex as FFFFFFFF, while a defined length such as 262144
        // appears in decimal.
        EXPECT_EQ(tree->topLevelItem(row)->text(3), "FFFFFFFF");
        tree->setCurrentItem(tree->topLevelItem(row));
        emit tree->itemDoubleClicked(tree->topLevelItem(row), 0);
        p.SendMessage(WM_COMMAND, IDOK);
    };
    ShowModal(v.driver, v.dlg, check);
    // Checked first, because two null pointers would compare equal on the next line.
    ASSERT_NE(pShown, nullptr);
    EXPECT_EQ(pShown, v.file.GetTag(0x7FE0, 0x0010));
}
