// The image commands of the viewer shell: toolbar tooltips in the interface language, the palette menu
// with its drawn entries and the palette commands' repaint.
#include "CDicomDoc.h"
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
#include "DisplayColourMaps.h"
#include "GfxBitmap.h"
#include "GuiTestSupport.h"
#include "MCPaletteMenuItem.h"
#include "QtConvert.h"
#include "RecordingCanvas.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

namespace
{
QString Files()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QM_SOURCE_DIR "/tests/windows/app/make_app_files.py"), dir.path()});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    return dir.path();
}

CString File(const char* name)
{
    return FromQString(Files() + QLatin1Char('/') + QLatin1String(name));
}

struct LocaleGuard
{
    ~LocaleGuard()
    {
        CLocale::SetCurrentLocale(CLocale::English);
        g_DisplaySwitches = CDisplaySwitches();
    }
};

QMenu* FindPopup(QWidget* parent, const QString& title)
{
    for (QMenu* m : parent->findChildren<QMenu*>())
        if (m->title() == title) return m;
    return nullptr;
}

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
} // namespace

TEST(TarnwickToolBar, TooltipIsTheTranslatedTipWithShortcutAndDescription)
{
    ProfileScope scope;
    CWinTestDriver driver;
    LocaleGuard guard;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* pFrame = app.GetMainFrame();
    pFrame->GetMainWindow()->show();
    ASSERT_TRUE(pFrame->RunCommand(ID_LANGUAGE_FIRST + CLocale::French));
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
        const CPoint at = ButtonCentre(bar, c.id);
        ASSERT_GE(at.x, 0) << c.id;
        TOOLINFO ti;
        EXPECT_EQ(tips.OnToolHitTest(at, &ti), static_cast<INT_PTR>(c.id));
        EXPECT_EQ(ti.lpszText.ToUtf8(), c.tip);
        EXPECT_EQ(ti.description.ToUtf8(), c.description);
        EXPECT_EQ(ti.uId, c.id);
        EXPECT_TRUE(ti.rect.PtInRect(at));
    }
    // Without shortcuts in tooltips the tip stands alone; with tooltips off there is no tool.
    MCMFCToolBar::m_bShowShortcutKeys = false;
    TOOLINFO ti;
    tips.OnToolHitTest(ButtonCentre(bar, 32802), &ti);
    EXPECT_EQ(ti.lpszText.ToUtf8(), "Outil main de déplacement");
    MCMFCToolBar::m_bShowShortcutKeys = true;
    MCMFCToolBar::m_bShowTooltips = false;
    EXPECT_EQ(tips.OnToolHitTest(ButtonCentre(bar, 32802), &ti), -1);
    MCMFCToolBar::m_bShowTooltips = true;
    EXPECT_EQ(tips.OnToolHitTest(CPoint(-5, -5), &ti), -1);
    app.ExitInstance();
}

TEST(TarnwickPalettes, MenuShowsDrawnEntriesAndHotironRepaintsTheSeries)
{
    ProfileScope scope;
    CWinTestDriver driver;
    LocaleGuard guard;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({File("ct3.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    CDicomDoc* pDoc = app.GetDocument();
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    CDicomImageView* pView = pFrame->GetTabView()->GetImageView();
    pView->OnCreate(2, 2);
    pView->OnSize(808, 630);
    int repaints = 0;
    pView->m_fnInvalidate = [&](bool) { ++repaints; };

    // The grey picture first: every frame gets its bitmap.
    FixedTextMeasurer measurer(7, 14);
    RecordingCanvas first(measurer);
    pView->OnDraw(first);
    std::vector<std::vector<uint8_t>> grey;
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
    {
        auto* pBitmap = static_cast<GfxBitmap*>(pSeries->GetFrame(i)->GetCachedUIImage());
        ASSERT_NE(pBitmap, nullptr);
        grey.emplace_back(pBitmap->Bits(), pBitmap->Bits() + pBitmap->GetByteCount());
    }

    QMenu* pPalettes = FindPopup(pFrame->GetMainWindow()->menuBar(), QStringLiteral("&Apply Palette"));
    ASSERT_NE(pPalettes, nullptr);
    emit pPalettes->aboutToShow();
    std::vector<MCPaletteMenuItem*> items;
    for (QAction* a : pPalettes->actions())
        if (MCPaletteMenuItem* p = MCPaletteMenuItem::FromMenuAction(a)) items.push_back(p);
    ASSERT_EQ(items.size(), 12u);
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
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
        EXPECT_EQ(pSeries->GetFrame(i)->GetCachedUIImage(), nullptr) << i;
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
                const size_t at = static_cast<size_t>(y) * pBitmap->GetStride() + x * pBitmap->BytesPerPixel();
                const uint8_t g = grey[i][at];
                const uint8_t* px = pBitmap->Row(y) + x * pBitmap->BytesPerPixel();
                EXPECT_EQ(px[2], hot[g].rgbRed);
                EXPECT_EQ(px[1], hot[g].rgbGreen);
                EXPECT_EQ(px[0], hot[g].rgbBlue);
            }
    }
    app.ExitInstance();
}
