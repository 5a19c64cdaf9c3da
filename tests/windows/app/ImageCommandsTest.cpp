// The image commands of the viewer shell: toolbar tooltips in the interface language, the palette menu
// with its drawn entries and the palette commands' repaint.
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CKelmoDicomApp.h"
#include "CKelmoDicomView.h"
#include "CLocale.h"
#include "CMainFrame.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "CDialog.h"
#include "DisplayColourMaps.h"
#include "FillUIImage.h"
#include "GfxBitmap.h"
#include "GuiTestSupport.h"
#include "CImageProc.h"
#include "ITextMeasurer.h"
#include "MCImage.h"
#include "MCPaletteMenuItem.h"
#include "QtConvert.h"
#include "ShellTestSupport.h"
#include "RecordingCanvas.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QLineEdit>
#include <QSlider>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace
{
// Searches the parent's descendants at any depth. The title is compared as stored, with its "&"
// mnemonic mark; the result is null if nothing matches.
QMenu* FindPopup(QWidget* parent, const QString& title)
{
    for (QMenu* m : parent->findChildren<QMenu*>())
        if (m->title() == title) return m;
    return nullptr;
}

// Centre of a command's button in the bar's own coordinates, which is what OnToolHitTest takes. A
// hidden button counts as absent, and an absent one gives (-1, -1), so callers can test for x of
// at least 0.
CPoint ButtonCentre(QToolBar* bar, UINT nID)
{
    for (QAction* a : bar->actions())
        if (CFrameWnd::GetActionCommand(a) == nID && !bar->widgetForAction(a)->isHidden())
        {
            const QRect g = bar->widgetForAction(a)->geometry();
            return CPoint(g.center().x(), g.center().y());
        }
    return CPoint(-1, -1);
}

// The three empty fixtures differ in name only, which sorts the tests into groups. The driver that
// the tests use without declaring it comes from their base.
class TarnwickToolBar : public ShellScope
{
};
class TarnwickPalettes : public ShellScope
{
};
class TarnwickFilters : public ShellScope
{
};
} // namespace

TEST_F(TarnwickToolBar, TooltipIsTheTranslatedTipWithShortcutAndDescription)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* pFrame = app.GetMainFrame();
    pFrame->GetMainWindow()->show();
    // The language commands are numbered from ID_LANGUAGE_FIRST in the order of the locale values,
    // so adding the locale gives the command.
    ASSERT_TRUE(pFrame->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::French)));
    // Fetched after the language change, because that change rebuilds the bar and an earlier
    // pointer could refer to the old one.
    QToolBar* bar = pFrame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    // The rebuilt bar lays its buttons out once events run.
    QCoreApplication::processEvents();
    MCMFCToolBar& tips = pFrame->GetToolBarControl();

    struct Case
    {
        UINT id;
        const char* tip;
        const char* description;
    } cases[] = {{32802, "Outil main de déplacement (P)", "Sélectionner l'outil main de déplacement"},
                 {32805, "Outil fenêtre de zoom", "Sélectionner l'outil fenêtre de zoom"},
                 {ID_FILE_OPEN, "Ouvrir (Ctrl+O)", "Ouvrir un fichier DICOM existant"},
                 {32803, "Outil niveau-fenêtre (W)", "Sélectionner l'outil niveau-fenêtre"}};
    for (const Case& c : cases)
    {
        // Opening is on the standard bar, the tools on the tools bar.
        const bool bStandard = c.id == ID_FILE_OPEN;
        // The position is looked up on the same bar whose control is asked below. A point from the
        // other bar would hit a different button or none.
        const CPoint at = ButtonCentre(bStandard ? pFrame->GetToolBar(CMainFrame::kStandardBar) : bar, c.id);
        ASSERT_GE(at.x, 0) << c.id;
        // The hit test returns the command under the point and fills this structure with the tip,
        // the description, the id and the button's rectangle.
        TOOLINFO ti;
        EXPECT_EQ((bStandard ? pFrame->GetStandardBarControl() : tips).OnToolHitTest(at, &ti),
                  static_cast<INT_PTR>(c.id));
        EXPECT_EQ(ti.lpszText.ToUtf8(), c.tip);
        EXPECT_EQ(ti.description.ToUtf8(), c.description);
        EXPECT_EQ(ti.uId, c.id);
        EXPECT_TRUE(ti.rect.PtInRect(at));
    }
    // Without shortcuts in tooltips the tip stands alone; with tooltips off there is no tool.
    MCMFCToolBar::m_bShowShortcutKeys = false;
    TOOLINFO ti;
    // Just the text matters here: the same tool as in the first case, now without its "(P)".
    tips.OnToolHitTest(ButtonCentre(bar, 32802), &ti);
    EXPECT_EQ(ti.lpszText.ToUtf8(), "Outil main de déplacement");
    // These flags are static and outlive the test, so each is set back as soon as its check is
    // done.
    MCMFCToolBar::m_bShowShortcutKeys = true;
    MCMFCToolBar::m_bShowTooltips = false;
    EXPECT_EQ(tips.OnToolHitTest(ButtonCentre(bar, 32802), &ti), -1);
    MCMFCToolBar::m_bShowTooltips = true;
    // Tooltips are on again here, so the -1 comes from the point lying outside the bar.
    EXPECT_EQ(tips.OnToolHitTest(CPoint(-5, -5), &ti), -1);
    app.ExitInstance();
}

// The Apply Palette menu as it opens: every name whole in its column ("Blackbody", "Fiveramp", "GE Color"
// outgrow three text heights), the strips side by side in one column, each whole inside its entry.
TEST_F(TarnwickPalettes, MenuShowsEveryPaletteNameWhole)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({AppFile("ct3.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    QMainWindow* w = pFrame->GetMainWindow();
    w->show();
    QMenu* pPalettes = FindPopup(w->menuBar(), QStringLiteral("&Apply Palette"));
    ASSERT_NE(pPalettes, nullptr);
    // The menu is really opened, because its entries get their final widths and positions when it
    // is laid out.
    pPalettes->popup(w->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(pPalettes->isVisible());
    // nColumn takes the width of the first palette entry, which the others must match. nWide
    // counts the names wider than three text heights.
    int nColumn = -1, nWide = 0;
    for (QAction* a : pPalettes->actions())
    {
        MCPaletteMenuItem* p = MCPaletteMenuItem::FromMenuAction(a);
        // Actions that are not drawn palette entries are passed over.
        if (!p) continue;
        // Measured with the font the entries are drawn in, otherwise the comparison with the
        // column would mean nothing.
        const int nName =
            GetTextMeasurer()->MeasureText(p->m_strText.str(), MCPaletteMenuItem::GetMenuFont()).cx;
        EXPECT_LE(nName, p->GetTextColumnWidth()) << p->m_strText.ToUtf8();
        if (nName > 3 * MCPaletteMenuItem::GetTextHeight()) ++nWide;
        if (nColumn < 0) nColumn = p->GetTextColumnWidth();
        EXPECT_EQ(p->GetTextColumnWidth(), nColumn) << p->m_strText.ToUtf8();
        // The strip ends inside the entry, which the menu shows whole.
        QWidget* pEntry = qobject_cast<QWidgetAction*>(a)->defaultWidget();
        ASSERT_NE(pEntry, nullptr);
        // The strip is 256 pixels wide. With a text column of 60 the sum is 6 + 60 + 5 + 256 =
        // 327, so the entry must be at least 328 wide.
        EXPECT_LE(6 + p->GetTextColumnWidth() + 5 + 256, pEntry->width() - 1) << p->m_strText.ToUtf8();
        EXPECT_LE(pEntry->geometry().right(), pPalettes->width()) << p->m_strText.ToUtf8();
    }
    // Makes sure that the long names really occur with the font in use. Without them the width
    // checks would pass trivially.
    EXPECT_GE(nWide, 3);
    pPalettes->hide();
    app.ExitInstance();
}

TEST_F(TarnwickPalettes, MenuShowsDrawnEntriesAndHotironRepaintsTheSeries)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({AppFile("ct3.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    CDicomDoc* pDoc = app.GetDocument();
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    CDicomImageView* pView = pFrame->GetTabView()->GetImageView();
    // The view gets its layout and size directly, so the drawing does not depend on the size of a
    // real window.
    pView->OnCreate(2, 2);
    pView->OnSize(808, 630);
    int repaints = 0;
    // Repaint requests are counted and not carried out. The test draws by itself when it needs a
    // picture.
    pView->m_fnInvalidate = [&](bool) { ++repaints; };

    // The grey picture first: every frame gets its bitmap.
    FixedTextMeasurer measurer(7, 14);
    RecordingCanvas first(measurer);
    pView->OnDraw(first);
    // Copies of the grey bitmaps' bytes. The frames drop their cached bitmaps when the palette
    // changes, so pointers to them would not do.
    std::vector<std::vector<uint8_t>> grey;
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
    {
        auto* pBitmap = static_cast<GfxBitmap*>(pSeries->GetFrame(i)->GetCachedUIImage());
        ASSERT_NE(pBitmap, nullptr);
        grey.emplace_back(pBitmap->Bits(), pBitmap->Bits() + pBitmap->GetByteCount());
    }

    QMenu* pPalettes = FindPopup(pFrame->GetMainWindow()->menuBar(), QStringLiteral("&Apply Palette"));
    ASSERT_NE(pPalettes, nullptr);
    // The signal is sent by hand: the menu brings its entries up to date on it, and it need not be
    // visible for that.
    emit pPalettes->aboutToShow();
    std::vector<MCPaletteMenuItem*> items;
    for (QAction* a : pPalettes->actions())
        if (MCPaletteMenuItem* p = MCPaletteMenuItem::FromMenuAction(a)) items.push_back(p);
    ASSERT_EQ(items.size(), 12u);
    // Entry k carries the command ID_PALETTE_FIRST + k and points to colour map k itself, not to a
    // copy. In a freshly opened series the first entry is the checked one.
    for (size_t k = 0; k < items.size(); ++k)
    {
        EXPECT_EQ(items[k]->m_nID, ID_PALETTE_FIRST + k);
        EXPECT_EQ(items[k]->m_pPalette, GetDisplayColourMap(static_cast<int>(k)));
        EXPECT_EQ(items[k]->m_nStyle, k == 0 ? TBBS_CHECKED : 0u) << k;
    }
    EXPECT_EQ(items[8]->m_strText, u"Hotiron");

    ASSERT_TRUE(pFrame->RunCommand(ID_PALETTE_FIRST + 8));
    EXPECT_EQ(pSeries->GetPalette(), 8);
    EXPECT_GT(repaints, 0);
    // The command has to throw away the cached bitmaps. If one were kept, the next drawing would
    // show the old colours.
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
        EXPECT_EQ(pSeries->GetFrame(i)->GetCachedUIImage(), nullptr) << i;
    // Sent again so that the check mark moves to the new palette. Exactly one entry may carry it.
    emit pPalettes->aboutToShow();
    int checked = 0;
    for (QAction* a : pPalettes->actions())
        if (MCPaletteMenuItem* p = MCPaletteMenuItem::FromMenuAction(a))
            if (p->m_nStyle & TBBS_CHECKED)
            {
                ++checked;
                EXPECT_EQ(p->m_nID, ID_PALETTE_FIRST + 8);
            }
    EXPECT_EQ(checked, 1);

    // Drawn again, every grey level g shows as Hotiron's entry g.
    RecordingCanvas second(measurer);
    pView->OnDraw(second);
    const tagINVRGBQUAD* hot = GetDisplayColourMap(8);
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
    {
        auto* pBitmap = static_cast<GfxBitmap*>(pSeries->GetFrame(i)->GetCachedUIImage());
        ASSERT_NE(pBitmap, nullptr);
        for (int y = 0; y < pBitmap->GetHeight(); ++y)
            for (int x = 0; x < pBitmap->GetWidth(); ++x)
            {
                // Rows start a stride apart, which can be more than width times pixel size. With a
                // stride of 2048 and 4 bytes per pixel, x = 3 and y = 2 give 2 * 2048 + 3 * 4 =
                // 4108.
                const size_t at =
                    static_cast<size_t>(y) * pBitmap->GetStride() + x * pBitmap->BytesPerPixel();
                // In the grey picture the colour bytes of a pixel are equal, so the first one is
                // already the grey level.
                const uint8_t g = grey[i][at];
                const uint8_t* px = pBitmap->Row(y) + x * pBitmap->BytesPerPixel();
                // The bitmap stores blue, green and red in that order, hence the descending
                // indexes.
                EXPECT_EQ(px[2], hot[g].rgbRed);
                EXPECT_EQ(px[1], hot[g].rgbGreen);
                EXPECT_EQ(px[0], hot[g].rgbBlue);
            }
    }
    app.ExitInstance();
}

namespace
{
QString ImageFiles()
{
    return ScriptFiles("tests/windows/dialogs/make_image_files.py");
}

CString ImageFile(const char* name)
{
    return FromQString(ImageFiles() + QLatin1Char('/') + QLatin1String(name));
}

// Copies whole lines, padding included, as GetLineWidth counts the bytes of a line. Two results
// are therefore comparable only if they have the same size and depth.
std::vector<uint8_t> PixelsOf(MCImage* p)
{
    const size_t n = static_cast<size_t>(p->GetLineWidth()) * p->GetHeight();
    return std::vector<uint8_t>(p->GetImageBits(), p->GetImageBits() + n);
}
} // namespace

// The expected pictures are computed first, while the document's frames still hold their original
// pixels. The command is then tried once from outside the range and once from inside.
TEST_F(TarnwickFilters, OkFiltersTheRangeLikeTheCoreAndAFrameOutsideIsRefused)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({ImageFile("three.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    CDicomDoc* pDoc = app.GetDocument();
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    ASSERT_EQ(pSeries->GetFrameCount(), 3u);
    // The filter commands must be available for this series, in contrast to the palette image in a
    // later test.
    for (UINT id : {33228u, 33229u, 33237u, 33261u, 33265u, 33266u, 33267u, 33271u})
        EXPECT_TRUE(pFrame->IsCommandEnabled(id)) << id;

    // The core's own filter on copies of the frames is what the command must give.
    std::vector<std::vector<uint8_t>> expected;
    for (unsigned long i = 0; i < 3; ++i)
    {
        // The filter runs on a copy, so computing the expected result leaves the document's frame
        // as it is.
        MCImage copy(pSeries->GetFrame(i)->GetImage());
        CImageProc proc(&copy, pSeries->GetFrame(i)->GetRegion());
        // The caller owns the image Unsharp returns. The values 2 and 150 are the ones set on the
        // dialog's sliders below.
        std::unique_ptr<MCImage> result(proc.Unsharp(2, 150, 0));
        expected.push_back(PixelsOf(result.get()));
    }
    const std::vector<uint8_t> untouched = PixelsOf(pSeries->GetFrame(2)->GetImage());

    // Frame numbers count from 0: the range covers the first two frames, and active frame 2, the
    // third, lies outside.
    pDoc->m_bApplyToRange = true;
    pSeries->SetFrameRangeFrom(0);
    pSeries->SetFrameRangeTo(1);
    pDoc->SetActiveFrame(2);
    // RunCommand also returns true for the refusal, since the command was handled. The message is
    // what tells the two outcomes apart.
    EXPECT_TRUE(pFrame->RunCommand(33237));
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, u"This frame is out of frame range");
    EXPECT_EQ(driver.messages[0].type, MB_OK | MB_ICONERROR);
    // No dialog opened: it would have counted as unanswered.
    EXPECT_EQ(driver.unansweredModals, 0);
    // Emptied so that the later check for no messages sees the second run alone.
    driver.messages.clear();

    // Frame 1 is the last one inside the range, so the same command now opens its dialog.
    pDoc->SetActiveFrame(1);
    driver.AnswerModal(
        [](CDialog& d)
        {
            qobject_cast<QSlider*>(d.GetDlgItem(5807)->GetWidget())->setSliderPosition(2);
            qobject_cast<QSlider*>(d.GetDlgItem(5809)->GetWidget())->setSliderPosition(150);
            d.SendMessage(WM_COMMAND, 8001);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_TRUE(pFrame->RunCommand(33237));
    EXPECT_TRUE(driver.messages.empty());
    // Both frames of the range must be filtered, not just the active one, and the third must keep
    // its pixels.
    for (unsigned long i = 0; i < 2; ++i)
        EXPECT_EQ(PixelsOf(pSeries->GetFrame(i)->GetImage()), expected[i]) << i;
    EXPECT_EQ(PixelsOf(pSeries->GetFrame(2)->GetImage()), untouched);
    // One undo step brings the range back.
    EXPECT_TRUE(pSeries->GetFrame(0)->CanUndo());
    app.ExitInstance();
}

// A filter on an RGB frame changes what is drawn: the frame shows its filtered image, not the stored one.
TEST_F(TarnwickFilters, AFilteredColourFrameIsDrawnFiltered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rgb.dcm"));
    QProcess maker;
    // The script gets the output path and the tests folder as arguments; the folder is needed to
    // import dicom_fixtures. Its checkerboard switches between 40 and 200 every four pixels, and
    // blue runs opposite, between 215 and 55. An unsharp mask needs such hard edges to change the
    // picture visibly.
    maker.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, numpy as np
from pydicom.uid import generate_uid
sys.path.insert(0, sys.argv[2])
from dicom_fixtures import new_instance
ds = new_instance(path=sys.argv[1])
ds.PatientName, ds.PatientID, ds.Modality = "Colour^Filter", "C1", "OT"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.Rows = ds.Columns = 48
ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PlanarConfiguration = 3, "RGB", 0
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
y, x = np.mgrid[0:48, 0:48]
checker = ((x // 4 + y // 4) % 2 * 160 + 40).astype(np.uint8)
ds.PixelData = np.dstack([checker, (x * 5).astype(np.uint8), (255 - checker)]).tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(sys.argv[1], write_like_original=False)
)"),
                                                     path, QStringLiteral(QM_SOURCE_DIR "/tests")});
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();

    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(path)}));
    CMainFrame* pFrame = app.GetMainFrame();
    CDicomSeries* pSeries = app.GetDocument()->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    CDicomImageView* pView = pFrame->GetTabView()->GetImageView();
    pView->OnCreate(2, 2);
    pView->OnSize(808, 630);
    // The view calls this when it wants a repaint. An empty function is enough, as the test draws
    // on its own.
    pView->m_fnInvalidate = [](bool) {};
    FixedTextMeasurer measurer(7, 14);
    // Draws the view and returns a copy of the first frame's cached bitmap. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value; a missing bitmap gives an empty
    // vector.
    const auto drawn = [&]
    {
        RecordingCanvas canvas(measurer);
        pView->OnDraw(canvas);
        auto* pBitmap = static_cast<GfxBitmap*>(pSeries->GetFrame(0)->GetCachedUIImage());
        EXPECT_NE(pBitmap, nullptr);
        return pBitmap ? std::vector<uint8_t>(pBitmap->Bits(), pBitmap->Bits() + pBitmap->GetByteCount())
                       : std::vector<uint8_t>();
    };
    const std::vector<uint8_t> before = drawn();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(pFrame->IsCommandEnabled(ID_FILTER_UNSHARP_MASK));
    driver.AnswerModal(
        [](CDialog& d)
        {
            qobject_cast<QSlider*>(d.GetDlgItem(5807)->GetWidget())->setSliderPosition(2);
            qobject_cast<QSlider*>(d.GetDlgItem(5809)->GetWidget())->setSliderPosition(150);
            d.SendMessage(WM_COMMAND, 8001);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_TRUE(pFrame->RunCommand(ID_FILTER_UNSHARP_MASK));
    EXPECT_EQ(driver.unansweredModals, 0);
    MCImage* pFiltered = pSeries->GetFrame(0)->GetImage();
    ASSERT_NE(pFiltered, nullptr);
    // The filter must keep the colour: 24 bits per pixel, not a grey result.
    ASSERT_EQ(pFiltered->GetImageBitCount(), 24);

    // What is drawn now is the filtered image as the display fills it, and differs from the stored one.
    const std::vector<uint8_t> after = drawn();
    // Built straight from the filtered image, without going through the view, and held against
    // what the view cached.
    auto expected = FillUIImage(pSeries->GetFrame(0)->GetDicomFile(), pFiltered, false, false, 0);
    ASSERT_NE(expected, nullptr);
    // Needed beside the next check: if the filter had changed nothing, the drawn and the expected
    // picture would agree all the same.
    EXPECT_NE(after, before);
    EXPECT_EQ(after, std::vector<uint8_t>(expected->Bits(), expected->Bits() + expected->GetByteCount()));
    app.ExitInstance();
}

// The pixels of such an image are indexes into a colour table, so computing with neighbouring
// values would give unrelated colours.
TEST_F(TarnwickFilters, DisabledForPaletteColourImages)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({ImageFile("palette16.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    ASSERT_NE(app.GetDocument()->GetActiveSeries(), nullptr);
    for (UINT id : {33228u, 33237u, 33271u})
        EXPECT_FALSE(pFrame->IsCommandEnabled(id)) << id;
    app.ExitInstance();
}

TEST_F(TarnwickFilters, SimpleMaskRunsTheTypedKernelOnTheActiveFrame)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({ImageFile("three.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    CDicomSeries* pSeries = app.GetDocument()->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    ASSERT_TRUE(pFrame->IsCommandEnabled(ID_FILTER_SIMPLE_MASK));
    // The kernel is not symmetric, so a swap of rows and columns would change the result. Its sum
    // is 1 + 2 + 3 - 1 = 5.
    const int kernel[3][3] = {{0, 1, 0}, {2, 3, 0}, {0, 0, -1}};
    // The mask is a 7 by 7 grid, and the kernel sits in its middle: rows and columns 2 to 4, with
    // zeros around it.
    int grid[1][7][7] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid[0][r + 2][c + 2] = kernel[r][c];
    // Differs from the kernel's sum of 5, so a run that ignored the typed divider would give other
    // pixels.
    int divider[1] = {7}, offset[1] = {0};
    tagMASKLIST list{1, 1, 0, grid, divider, offset, 0, 0};
    MCImage copy(pSeries->GetFrame(0)->GetImage());
    CImageProc proc(&copy);
    std::unique_ptr<MCImage> expected(proc.CustomMask(list));
    ASSERT_NE(expected, nullptr);
    // The second frame's pixels before the command, to show that the filter stays on the active
    // frame.
    const std::vector<uint8_t> second = PixelsOf(pSeries->GetFrame(1)->GetImage());

    driver.AnswerModal(
        [&](CDialog& d)
        {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                {
                    // The grid's 49 edits are numbered row by row from 7045. Kernel cell (0, 0) is
                    // 7045 + 7 * 2 + 2 = 7061, and cell (2, 2) is 7045 + 7 * 4 + 4 = 7077.
                    auto* edit =
                        qobject_cast<QLineEdit*>(d.GetDlgItem(7045 + 7 * (r + 2) + c + 2)->GetWidget());
                    // Emptied first, because typing adds to the text already in the field.
                    edit->setText(QString());
                    CWinTestDriver::TypeText(edit, QString::number(kernel[r][c]));
                }
            // The dialog follows the typing and offers the kernel's sum as the divider.
            EXPECT_EQ(qobject_cast<QLineEdit*>(d.GetDlgItem(7044)->GetWidget())->text(), "5");
            // The divider typed by hand holds for the run.
            auto* divider = qobject_cast<QLineEdit*>(d.GetDlgItem(7044)->GetWidget());
            divider->setText(QString());
            CWinTestDriver::TypeText(divider, QStringLiteral("7"));
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_TRUE(pFrame->RunCommand(ID_FILTER_SIMPLE_MASK));
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(PixelsOf(pSeries->GetFrame(0)->GetImage()), PixelsOf(expected.get()));
    EXPECT_EQ(PixelsOf(pSeries->GetFrame(1)->GetImage()), second);
    EXPECT_TRUE(pSeries->GetFrame(0)->CanUndo());
    app.ExitInstance();
}

TEST_F(TarnwickPalettes, ViewPaletteShowsThePaletteOfTheActiveImage)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({ImageFile("three.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    // The frames of this file have no palette of their own, so there is nothing to show and the
    // command is off.
    EXPECT_FALSE(pFrame->IsCommandEnabled(ID_VIEW_PALETTE));
    ASSERT_TRUE(app.OpenPath(ImageFile("palette16.dcm")));
    app.WaitForSeriesThreads();
    ASSERT_TRUE(pFrame->IsCommandEnabled(ID_VIEW_PALETTE));
    // Starts at -1, so a dialog that never opened cannot be taken for one with an empty list.
    int rows = -1;
    UINT nTemplate = 0;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            nTemplate = d.GetTemplateId();
            // One row for each of the image's 16 palette entries.
            rows = qobject_cast<QTreeWidget*>(d.GetDlgItem(3046)->GetWidget())->topLevelItemCount();
            // Asks for help from inside the dialog. The driver records the request, and its topic
            // number is checked after the command.
            d.SendMessage(WM_COMMAND, 3361);
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    EXPECT_TRUE(pFrame->RunCommand(ID_VIEW_PALETTE));
    EXPECT_EQ(nTemplate, 4465u);
    EXPECT_EQ(rows, 16);
    ASSERT_EQ(driver.helpShown.size(), 1u);
    EXPECT_EQ(driver.helpShown[0].first, 0x1806Du);
    app.ExitInstance();
}
