// The viewer shell in process on the offscreen platform: options in the profile, restarts, the sample
// disc loaded by the series threads and drawn like dcm2pnm draws it, and the frame and volume commands.
#include "CDialog.h"
#include "CDicom.h"
#include "CDisplaySwitches.h"
#include "CDicomDir.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDlgOpenStudy.h"
#include "CDlgPrintPreview.h"
#include "CPrintView.h"
#include "BitmapCanvas.h"
#include "ICanvas.h"
#include "QPainterCanvas.h"
#include "FakePrinters.h"
#include "FrameComposition.h"
#include "CDicomMPRView.h"
#include "CDicomSeriesView.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CKelmoDicomApp.h"
#include "CKelmoDicomView.h"
#include "CLocale.h"
#include "MenuChoice.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "CUserOptions.h"
#include "CViewThumbnail.h"
#include "CFrameDecodeAhead.h"
#include "DisplayColourMaps.h"
#include "GfxBitmap.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "HeldFileRead.h"
#include "ShellTestSupport.h"
#include "MCDialogEx.h"
#include "MCDlgPalette.h"
#include "MCImage.h"
#include "MCTreeDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "HostileFile.h"
#include "QtConvert.h"
#include "ReadCancel.h"
#include "SeriesLoadThread.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QDockWidget>
#include <mutex>
#include <optional>
#include <span>
#include <QMainWindow>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>

#include <atomic>
#include <map>
#include <chrono>
#include <cstring>
#include <thread>
#include <functional>

namespace
{

QString RunProgram(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A fresh sample disc, protected by a password when one is given.
std::unique_ptr<QTemporaryDir> MakeDisc(const QString& password = QString())
{
    auto disc = std::make_unique<QTemporaryDir>();
    QStringList args{disc->path()};
    if (!password.isEmpty()) args << QStringLiteral("--password") << password;
    int rc = -1;
    RunProgram(QStringLiteral(QM_SAMPLE_DISC_TOOL), args, &rc);
    EXPECT_EQ(rc, 0);
    return disc;
}

// Starts the shell on a sample disc (MakeDisc) and gives its thumbnail list of the disc's eight series,
// made shorter than their pictures. Call it in ASSERT_NO_FATAL_FAILURE.
void StartWithShortThumbnailList(CKelmoDicomApp& app, const QTemporaryDir& disc, QListWidget*& pList)
{
    ASSERT_TRUE(app.InitInstance({FromQString(disc.path())}));
    pList = app.GetMainFrame()->GetThumbnails()->GetList();
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->count(), 8);
    pList->resize(pList->width(), 300); // shorter than eight pictures
    QApplication::processEvents();
}

// Starts the shell on pydicom's CT_small.dcm, a 128 x 128 CT another tool wrote, and gives its series
// view. Call it in ASSERT_NO_FATAL_FAILURE.
void StartOnCTSmall(CKelmoDicomApp& app, CDicomSeriesView*& pView)
{
    ASSERT_TRUE(app.InitInstance({u"/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm"}));
    pView = app.GetSeriesView();
    ASSERT_NE(pView, nullptr);
}

// Events until `place` has held for a second with `reached` true (true), or for 20 seconds (false).
bool Settle(const std::function<QRect()>& place, const std::function<bool()>& reached)
{
    QElapsedTimer timer;
    timer.start();
    QRect last = place();
    qint64 since = 0;
    while (timer.elapsed() < 20000)
    {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (place() != last)
        {
            last = place();
            since = timer.elapsed();
        }
        if (reached() && timer.elapsed() - since > 1000) return true;
    }
    return false;
}

std::function<void(CDialog&)> TypePassword(const char* text, int button)
{
    return [text, button](CDialog& d)
    {
        qobject_cast<QLineEdit*>(d.GetDlgItem(4502)->GetWidget())->setText(QString::fromUtf8(text));
        d.SendMessage(WM_COMMAND, static_cast<WPARAM>(button));
    };
}

} // namespace

// The shell's options in the profile, the shell itself, and the shell under a window manager.
class TarnwickOptions : public ShellScope
{
};
class TarnwickShell : public ShellScope
{
};
class TarnwickDesktop : public ShellScope
{
  protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || qgetenv("QM_WINDOW_MANAGER").isEmpty())
            GTEST_SKIP() << "needs a window manager: ctest runs it as win_app_window_manager";
    }
};

TEST_F(TarnwickOptions, DefaultsReachTheProfileAndReadBack)
{
    {
        // A first start and exit writes the defaults.
        CKelmoDicomApp viewer;
        ASSERT_TRUE(viewer.InitInstance({}));
        viewer.ExitInstance();
    }
    CWinApp app;
    const QJsonObject ini =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadIniWithPython(scope.IniPath())))
            .object()
            .value(QStringLiteral("UserOptions"))
            .toObject();
    const std::pair<const char*, const char*> expected[] = {{"DAnnoColor", "33023"},
                                                            {"DDistColor", "33023"},
                                                            {"DAngleColor", "33023"},
                                                            {"CobbAngleColor", "33023"},
                                                            {"PolylineColor", "33023"},
                                                            {"DROIColor", "16769188"},
                                                            {"OverlayColor", "16744703"},
                                                            {"AnnoCharFont", "Verdana"},
                                                            {"AnnoWeight", "400"},
                                                            {"AnnoHeight", "12"},
                                                            {"MeasCharFont", "Verdana"},
                                                            {"MeasItalic", "0"},
                                                            {"Annotation Font Factor", "40"},
                                                            {"Measurement Font Factor", "40"},
                                                            {"Show Annotations In US", "0"},
                                                            {"Show Annotations In OT", "1"},
                                                            {"Draw Shape Center", "0"},
                                                            {"Apply VOI LUT", "1"},
                                                            {"RightTool1", "5"},
                                                            {"RightTool2", "5"},
                                                            {"RightTool3", "0"},
                                                            {"MiddleTool1", "1"},
                                                            {"MiddleTool2", "0"},
                                                            {"MiddleTool3", "1"},
                                                            {"MiddleScroll", "2"},
                                                            {"MiddleScroll3", "2"},
                                                            {"Mouse Sensitivity", "50"},
                                                            {"Automatically Load Series", "0"},
                                                            {"UseSeriesTemplate", "0"},
                                                            {"SeriesTemplateFile", ""},
                                                            {"Use Optimized Memory", "1"},
                                                            {"LineWidth", "1"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(ini.value(QLatin1String(key)).toString().toStdString(), value) << key;

    // Font factors outside 12 to 80 read as 40.
    for (const auto& [stored, read] : {std::pair{11, 40}, {12, 12}, {80, 80}, {81, 40}, {-5, 40}})
    {
        app.WriteProfileInt(u"UserOptions", u"Annotation Font Factor", stored);
        app.WriteProfileInt(u"UserOptions", u"Measurement Font Factor", stored);
        CUserOptions o;
        o.Read(app);
        EXPECT_EQ(o.m_nAnnotationFontFactor, read) << stored;
        EXPECT_EQ(o.m_nMeasurementFontFactor, read) << stored;
    }
}

TEST_F(TarnwickOptions, UIDRootsComeFromTheProfileAtStart)
{
    const CStringA instance = CDicom::m_strSOPInstanceUIDRoot, series = CDicom::m_strSeriesUIDRoot,
                   study = CDicom::m_strStudyUIDRoot;
    {
        CWinApp profile;
        profile.WriteProfileString(u"UserOptions", u"Instance UID Root", u"1.2.40.7");
        profile.WriteProfileString(u"UserOptions", u"Series UID Root", u" 1.2.40.8 ");
        profile.WriteProfileString(u"UserOptions", u"Study UID Root", u"1.2.040.9"); // no valid root
    }
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_STREQ(CDicom::m_strSOPInstanceUIDRoot.GetString(), "1.2.40.7");
        EXPECT_STREQ(CDicom::m_strSeriesUIDRoot.GetString(), "1.2.40.8");
        EXPECT_STREQ(CDicom::m_strStudyUIDRoot.GetString(), study.GetString());
        app.ExitInstance();
    }
    CDicom::m_strSOPInstanceUIDRoot = instance;
    CDicom::m_strSeriesUIDRoot = series;
    CDicom::m_strStudyUIDRoot = study;
}

TEST_F(TarnwickShell, LanguageAndSeriesSplittingSurviveARestart)
{
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        // The first start asks for the series tab first.
        EXPECT_EQ(app.GetProfileInt(u"Settings", u"Use Series Window As First", 0), 1u);
        EXPECT_TRUE(app.GetMainFrame()->GetTabView()->IsSeriesTabFirst());
        CString text;
        app.GetMainFrame()->GetMenu()->GetMenuString(0, text, MF_BYPOSITION);
        EXPECT_EQ(text, CString(u"&File"));
        EXPECT_TRUE(app.GetMainFrame()->RunCommand(ID_LANGUAGE_FIRST + int(CLocale::French)));
        app.SetOneSeriesPerMGFile(false);
        EXPECT_TRUE(app.GetMainFrame()->RunCommand(ID_SHOW_RULERS));
        EXPECT_EQ(app.GetMainFrame()->GetCommandCheck(ID_SHOW_RULERS), 1);
        app.GetMainFrame()->GetMenu()->GetMenuString(0, text, MF_BYPOSITION);
        EXPECT_EQ(text.ToUtf8(), "&Fichier");
        EXPECT_EQ(app.GetMainFrame()->GetCommandCheck(ID_LANGUAGE_FIRST + int(CLocale::French)), 1);
        app.ExitInstance();
    }
    CLocale::SetCurrentLocale(CLocale::English);
    CDicomDir::m_bOneSeriesPerMGFile = true;
    g_DisplaySwitches = CDisplaySwitches();
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(CLocale::m_currentLC.load(), static_cast<int>(CLocale::French));
        EXPECT_FALSE(CDicomDir::m_bOneSeriesPerMGFile);
        EXPECT_TRUE(g_DisplaySwitches.bShowRulers);
        CString text;
        app.GetMainFrame()->GetMenu()->GetMenuString(0, text, MF_BYPOSITION);
        EXPECT_EQ(text.ToUtf8(), "&Fichier");
        app.ExitInstance();
    }
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(TarnwickShell, CommandLineTakesTheFirstPlainArgument)
{
    const CString existing = AppFile("ct3.dcm");
    EXPECT_EQ(CKelmoDicomApp::ParseCommandLine({u"-l", u"fr", u"-m", u"x", existing, u"other"}), existing);
    EXPECT_EQ(CKelmoDicomApp::ParseCommandLine({u"/L", u"fr", u"/m", u"x", existing}), existing);
    EXPECT_EQ(CKelmoDicomApp::ParseCommandLine({u"-q"}), CString());
    // An absolute path that names nothing is a path all the same (the opening says it is not found),
    // not a switch passed over in silence.
    EXPECT_EQ(CKelmoDicomApp::ParseCommandLine({u"/no/such/file.dcm", existing}),
              CString(u"/no/such/file.dcm"));
}

TEST_F(TarnwickShell, OpensTheSampleDiscAndDrawsItsFirstFrameLikeDcm2pnm)
{
    const auto disc = MakeDisc();
    int rc = -1;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(disc->path())}));
    CDicomDoc* pDoc = app.GetDocument();
    // Every series record of the disc is open with all its images once the threads are done.
    ASSERT_EQ(pDoc->GetSeriesCount(), 8);
    unsigned long nFrames = 0;
    for (int i = 0; i < pDoc->GetSeriesCount(); ++i)
        nFrames += pDoc->GetSeries(i)->GetFrameCount();
    EXPECT_GE(nFrames, 118u);
    EXPECT_EQ(app.GetMainFrame()->GetThumbnails()->GetItemCount(), 8);
    // With every load done, a view's close button may free their records.
    ASSERT_TRUE(pDoc->m_fnReleaseSeriesLoads);
    EXPECT_TRUE(pDoc->m_fnReleaseSeriesLoads());
    EXPECT_FALSE(app.AreSeriesThreadsRunning());

    // The axial CT: its water and padding give flat areas.
    for (int i = 0; i < pDoc->GetSeriesCount(); ++i)
        if (pDoc->GetSeries(i)->GetFrameCount() == 64) pDoc->SetActiveSeries(i, true);
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    ASSERT_EQ(pSeries->GetFrameCount(), 64u);
    CDicomFrame* pFrame = pSeries->GetFrame();
    ASSERT_NE(pFrame, nullptr);
    const QString path = QString::fromUtf8(pFrame->GetDicomFile()->GetPathFileName().GetString());

    CDicomImageView* pView = app.GetMainFrame()->GetTabView()->GetImageView();
    // The series tab comes first: the frames tab is brought up to be drawn.
    app.GetMainFrame()->GetTabView()->GetTabWidget()->setCurrentWidget(pView->GetWidget());
    const QImage shot = pView->GetWidget()->grab().toImage();
    const CTile* pTile = pView->GetMode().GetTile(0);
    ASSERT_NE(pTile, nullptr);

    // dcm2pnm with the frame's window, in rescaled units.
    const int centre = pSeries->GetCurrentCenter(), width = pSeries->GetCurrentWidth();
    QTemporaryDir out;
    const QString pgm = out.filePath(QStringLiteral("peer.pgm"));
    RunProgram(QStringLiteral("dcm2pnm"),
               {QStringLiteral("+Ww"), QString::number(centre), QString::number(width), path, pgm}, &rc);
    ASSERT_EQ(rc, 0);
    QImage peer(pgm);
    ASSERT_FALSE(peer.isNull());
    peer = peer.convertToFormat(QImage::Format_Grayscale8);

    // The brightest 16 x 16 block of one value in the peer's picture.
    int bestX = -1, bestY = -1, bestValue = -1;
    for (int y = 0; y + 16 <= peer.height(); y += 4)
        for (int x = 0; x + 16 <= peer.width(); x += 4)
        {
            const int v = qGray(peer.pixel(x, y));
            bool flat = true;
            for (int j = 0; j < 16 && flat; ++j)
                for (int i = 0; i < 16 && flat; ++i)
                    flat = qGray(peer.pixel(x + i, y + j)) == v;
            if (flat && v > bestValue) bestX = x, bestY = y, bestValue = v;
        }
    ASSERT_GE(bestValue, 0) << "no flat block";
    const double s = std::min(pTile->m_dScaleX, pTile->m_dScaleY);
    const CRect& src = pTile->m_rcSource;
    const CRect& dest = pTile->m_rcDest;
    const int sx = dest.left + static_cast<int>((bestX + 8 - src.left) * s);
    const int sy = dest.top + static_cast<int>((bestY + 8 - src.top) * s);
    ASSERT_TRUE(shot.rect().contains(sx, sy))
        << shot.width() << "x" << shot.height() << " " << sx << "," << sy << " dest " << dest.left << ","
        << dest.top << "," << dest.right << "," << dest.bottom;
    const QRgb shown = shot.pixel(sx, sy);
    EXPECT_NEAR(qRed(shown), bestValue, 1);
    EXPECT_NEAR(qGreen(shown), bestValue, 1);
    EXPECT_NEAR(qBlue(shown), bestValue, 1);
    app.ExitInstance();
}

TEST_F(TarnwickShell, SampleDiscThumbnailsEachHaveTheirOwnPlace)
{
    // Series whose pictures arrive after their row was added (their frames still loading) were laid out
    // at the size of an empty row and stacked on one spot, with no scroll range to reach the last.
    const auto disc = MakeDisc();
    CKelmoDicomApp app;
    QListWidget* pList = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithShortThumbnailList(app, *disc, pList));
    std::vector<QRect> rects;
    for (int i = 0; i < pList->count(); ++i)
    {
        ASSERT_FALSE(pList->item(i)->icon().isNull()) << "row " << i;
        pList->scrollToItem(pList->item(i));
        QApplication::processEvents();
        const QRect r =
            pList->visualItemRect(pList->item(i)).translated(0, pList->verticalScrollBar()->value());
        EXPECT_GE(r.height(), 96) << "row " << i;
        EXPECT_TRUE(pList->viewport()->rect().intersects(pList->visualItemRect(pList->item(i))))
            << "row " << i;
        for (size_t j = 0; j < rects.size(); ++j)
            EXPECT_FALSE(r.intersects(rects[j])) << "rows " << j << " and " << i << " overlap";
        rects.push_back(r);
    }
    EXPECT_GT(pList->verticalScrollBar()->maximum(), 0);
    app.ExitInstance();
}

// The list reaches its last thumbnail whole, its label too, by each way a user scrolls: the End key,
// the arrow keys, the wheel and dragging the scroll bar to its end.
TEST_F(TarnwickShell, TheThumbnailListScrollsToItsLastThumbnailAndLabel)
{
    const auto disc = MakeDisc();
    CKelmoDicomApp app;
    QListWidget* pList = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithShortThumbnailList(app, *disc, pList));
    QListWidgetItem* pLast = pList->item(pList->count() - 1);
    const auto lastWhole = [&]
    {
        QApplication::processEvents();
        const QRect shown = pList->visualItemRect(pLast);
        // The label is drawn below the picture, inside the item's rectangle.
        return pList->viewport()->rect().contains(shown) && shown.height() >= 96 + pList->fontMetrics().height();
    };
    const auto toTop = [&]
    {
        pList->verticalScrollBar()->setValue(0);
        pList->setCurrentRow(0);
        QApplication::processEvents();
        ASSERT_FALSE(lastWhole());
    };
    toTop();
    CWinTestDriver::PressKey(pList, Qt::Key_End);
    EXPECT_TRUE(lastWhole()) << "End";
    toTop();
    for (int i = 0; i < pList->count(); ++i)
        CWinTestDriver::PressKey(pList, Qt::Key_Down);
    EXPECT_TRUE(lastWhole()) << "Down";
    toTop();
    for (int i = 0; i < 40; ++i)
    {
        QWheelEvent wheel(QPointF(20, 20), pList->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pList->viewport(), &wheel);
    }
    EXPECT_TRUE(lastWhole()) << "wheel";
    toTop();
    pList->verticalScrollBar()->setSliderDown(true);
    pList->verticalScrollBar()->setSliderPosition(pList->verticalScrollBar()->maximum());
    pList->verticalScrollBar()->setSliderDown(false);
    EXPECT_TRUE(lastWhole()) << "drag";
    app.ExitInstance();
}

// The DICOMDIR pane highlights the series shown as it changes, and takes the new language at once.
TEST_F(TarnwickShell, TheDicomdirTreeFollowsTheShownSeriesAndTheLanguage)
{
    const auto disc = MakeDisc();
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(disc->path())}));
    CDicomDoc* pDoc = app.GetDocument();
    MCTreeDicomDir& tree = app.GetMainFrame()->m_wndDicomDirTree;
    ASSERT_GE(pDoc->GetSeriesCount(), 3);
    // The highlighted item stands for the record of the shown series.
    const auto highlighted = [&]() -> const CDicomDirSeries*
    {
        const _MTREEITEM* pItem = tree.GetItemRecord(tree.GetSelectedItem());
        if (!pItem || pItem->nLevel != 3 || !tree.m_pDicomDir) return nullptr;
        CDicomDirPatient* pPatient = tree.m_pDicomDir->GetPatient(static_cast<unsigned long>(pItem->nPatient));
        CDicomDirStudy* pStudy = pPatient ? pPatient->GetStudy(static_cast<unsigned long>(pItem->nStudy)) : nullptr;
        return pStudy ? pStudy->GetSeries(static_cast<unsigned long>(pItem->nSeries)) : nullptr;
    };
    for (int i : {2, 0, pDoc->GetSeriesCount() - 1})
    {
        pDoc->SetActiveSeries(i, true);
        ASSERT_NE(pDoc->GetActiveSeries()->GetDicomDirSeries(), nullptr);
        EXPECT_EQ(highlighted(), pDoc->GetActiveSeries()->GetDicomDirSeries()) << i;
    }
    const auto texts = [&]
    {
        QStringList all;
        auto* pWidget = qobject_cast<QTreeWidget*>(tree.GetWidget());
        for (QTreeWidgetItemIterator it(pWidget); *it; ++it)
            all << (*it)->text(0);
        return all.join(QLatin1Char('\n'));
    };
    EXPECT_TRUE(texts().contains(QStringLiteral("Study 1")));
    app.SetInterfaceLanguage(CLocale::German);
    EXPECT_TRUE(texts().contains(QStringLiteral("Studie 1"))) << texts().toStdString();
    EXPECT_FALSE(texts().contains(QStringLiteral("Study 1")));
    EXPECT_EQ(highlighted(), pDoc->GetActiveSeries()->GetDicomDirSeries());
    app.ExitInstance();
}

TEST_F(TarnwickShell, ASingleFileOpensFittedAndCentredAsFitOnScreenShowsIt)
{
    for (const char* name : {"ct3.dcm", "us2.dcm"})
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({AppFile(name)}));
        QApplication::processEvents();
        CDicomSeriesView* pView = app.GetSeriesView();
        ASSERT_NE(pView, nullptr);
        ASSERT_EQ(app.GetDocument()->GetSeriesCount(), 1);
        const CTile* pTile = pView->GetMode().GetTile(0);
        ASSERT_NE(pTile, nullptr);
        ASSERT_GT(pTile->m_nImageWidth, 0u) << name;
        const CRect opened = pTile->GetDestRect(), inner = pTile->GetInnerRect();
        const double scale = pTile->GetScale();
        // Centred in the tile, whole, and at the scale the fit command picks.
        EXPECT_LE(std::abs((opened.left - inner.left) - (inner.right - opened.right)), 2) << name;
        EXPECT_LE(std::abs((opened.top - inner.top) - (inner.bottom - opened.bottom)), 2) << name;
        pView->SendMessage(WM_COMMAND, ID_FIT_ON_SCREEN);
        EXPECT_DOUBLE_EQ(pTile->GetScale(), scale) << name;
        EXPECT_EQ(pTile->GetDestRect(), opened) << name;
        app.ExitInstance();
    }
}

// A window manager maximises the window after its first paint: the view takes the new size fitted and
// centred, as Fit On Screen shows it, until the user zooms; then a new size keeps the user's zoom.
TEST_F(TarnwickShell, AResizeAfterTheFirstPaintLeavesACommandLineFileFitted)
{
    CKelmoDicomApp app;
    // A file another tool wrote, 128 x 128: fitted well below the largest zoom at every size below.
    CDicomSeriesView* pView = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnCTSmall(app, pView));
    QWidget* pMain = app.GetMainFrame()->GetWidget();
    pMain->resize(800, 600);
    QApplication::processEvents();
    pMain->grab();
    const CTile* pTile = pView->GetMode().GetTile(0);
    ASSERT_NE(pTile, nullptr);
    ASSERT_GT(pTile->m_nImageWidth, 0u);
    const double small = pTile->GetScale();

    const auto resized = [&](int w, int h)
    {
        pMain->resize(w, h);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        pMain->grab();
    };
    const auto expectFittedAndCentred = [&](const char* when)
    {
        const CRect shown = pTile->GetDestRect(), inner = pTile->GetInnerRect();
        const double scale = pTile->GetScale();
        EXPECT_LE(std::abs((shown.left - inner.left) - (inner.right - shown.right)), 2) << when;
        EXPECT_LE(std::abs((shown.top - inner.top) - (inner.bottom - shown.bottom)), 2) << when;
        pView->SendMessage(WM_COMMAND, ID_FIT_ON_SCREEN);
        EXPECT_DOUBLE_EQ(pTile->GetScale(), scale) << when;
        EXPECT_EQ(pTile->GetDestRect(), shown) << when;
    };
    const QSize before = pView->GetWidget()->size();
    resized(1600, 1200);
    ASSERT_NE(pView->GetWidget()->size(), before);
    EXPECT_GT(pTile->GetScale(), small);
    expectFittedAndCentred("after growing");
    resized(700, 500);
    expectFittedAndCentred("after shrinking");

    // The user's zoom holds over a new size.
    pView->SendMessage(WM_COMMAND, ID_ZOOM_IN);
    const double zoomed = pTile->GetScale();
    resized(1500, 1100);
    EXPECT_DOUBLE_EQ(pTile->GetScale(), zoomed);
    // Fit On Screen makes it follow the size again.
    pView->SendMessage(WM_COMMAND, ID_FIT_ON_SCREEN);
    resized(900, 700);
    expectFittedAndCentred("after fitting again");
    app.ExitInstance();
}

// The ink height of the first line of the top-left corner texts: the first run of rows, from the top,
// holding their orange (the screen's and the pictures' shade both, not the caption's yellow) in the left
// part of where the orange lies. Zero when there is none.
int FirstCornerLineHeight(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    const auto orange = [&](int x, int y)
    {
        const QRgb c = image.pixel(x, y);
        return qRed(c) >= 220 && qGreen(c) >= 100 && qGreen(c) <= 170 && qBlue(c) <= 90;
    };
    int left = image.width(), right = -1, top = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (orange(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y);
    if (right < 0) return 0;
    const int end = left + (right - left) * 2 / 5;
    int height = 0;
    for (int y = top; y < image.height(); ++y)
    {
        bool ink = false;
        for (int x = left; x <= end && !ink; ++x)
            ink = orange(x, y);
        if (ink)
            ++height;
        else if (height > 0)
            break;
    }
    return height;
}

// The lines of corner text in the left and in the right part of a picture: the runs of rows holding
// their orange (as FirstCornerLineHeight tells it) in the left and in the right 45 % of the width.
std::pair<int, int> CornerLineCounts(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    const auto orange = [&](int x, int y)
    {
        const QRgb c = image.pixel(x, y);
        return qRed(c) >= 220 && qGreen(c) >= 100 && qGreen(c) <= 170 && qBlue(c) <= 90;
    };
    const auto count = [&](int from, int to)
    {
        int runs = 0;
        bool inRun = false;
        for (int y = 0; y < image.height(); ++y)
        {
            bool ink = false;
            for (int x = from; x < to && !ink; ++x)
                ink = orange(x, y);
            if (ink && !inRun) ++runs;
            inRun = ink;
        }
        return runs;
    };
    const int part = image.width() * 45 / 100;
    return {count(0, part), count(image.width() - part, image.width())};
}

// A 128 x 128 image, whose corner texts were 4 pixels high in its pictures. Its PNG picture is composed
// large enough for them: every line the screen shows is there, whole, at the readable size at least
// (their capitals about 0.7 of it) and no smaller than the screen's texts at fit zoom in a large window.
// The print preview is the printed page drawn small: the same lines, none left out.
TEST_F(TarnwickShell, CornerTextsOfASmallImageAreReadableInItsPictureAndPrintPreview)
{
    FakePrinters printers;
    printers.Add(u"Office", FakePrinters::Metrics254(190, 277));
    CKelmoDicomApp app;
    CDicomSeriesView* pView = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnCTSmall(app, pView));
    QWidget* pMain = app.GetMainFrame()->GetWidget();
    pMain->resize(1280, 1024);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const int readable = int(0.7 * ReadableTextPixels());
    const QImage onScreen = pView->GetWidget()->grab().toImage();
    const int screen = FirstCornerLineHeight(onScreen);
    EXPECT_GE(screen, readable);
    const std::pair<int, int> screenLines = CornerLineCounts(onScreen);
    EXPECT_GE(screenLines.first + screenLines.second, 8);

    QTemporaryDir out;
    driver.AnswerModal([](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); }); // every layer
    driver.fileAnswers.push_back(FromQString(out.filePath(QStringLiteral("small.png"))));
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_SAVE_AS_IMAGE));
    const QImage picture(out.filePath(QStringLiteral("small.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 128);
    EXPECT_EQ(picture.width(), picture.height());
    EXPECT_GE(FirstCornerLineHeight(picture), readable);
    EXPECT_GE(FirstCornerLineHeight(picture), screen);
    // Pictures show no zoom line: the screen's last line on the right.
    const std::pair<int, int> pictureLines = CornerLineCounts(picture);
    EXPECT_EQ(pictureLines, std::make_pair(screenLines.first, screenLines.second - 1));

    QImage preview;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* pDlg = dynamic_cast<CDlgPrintPreview*>(&d);
            if (pDlg && pDlg->m_pPrintView) preview = pDlg->m_pPrintView->GetWidget()->grab().toImage();
            d.SendMessage(WM_COMMAND, IDOK);
        });
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_FILE_PRINT_PREVIEW));
    // The right column (its top lines were missing), less at most its bottom line, which at the page's
    // scale would cover the ruler's "10cm" and is left out; on the left the ruler's blended edges may add
    // runs.
    const std::pair<int, int> previewLines = CornerLineCounts(preview);
    EXPECT_LE(previewLines.second, pictureLines.second);
    EXPECT_GE(previewLines.second, pictureLines.second - 1);
    EXPECT_GE(previewLines.first, pictureLines.first);
    EXPECT_TRUE(driver.messages.empty());
    app.ExitInstance();
}

// On a real desktop: the window manager (openbox on Xvfb, started by tests/with-window-manager.sh)
// maximises the window after its first paint, and again after the user restored it. Each time the
// command-line file ends fitted and centred at the zoom F8 gives.
TEST_F(TarnwickDesktop, TheWindowManagersMaximiseLeavesACommandLineFileFittedAndCentred)
{
    CKelmoDicomApp app;
    CDicomSeriesView* pView = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnCTSmall(app, pView));
    QWidget* pMain = app.GetMainFrame()->GetWidget();
    QWidget* pViewWidget = pView->GetWidget();
    const CTile* pTile = pView->GetMode().GetTile(0);
    ASSERT_NE(pTile, nullptr);

    // Events until the view's size has held for a while, or the limit.
    const auto settle = [&](const std::function<bool()>& reached)
    { return Settle([&] { return QRect(QPoint(), pViewWidget->size()); }, reached); };
    const QRect screen = pMain->screen()->availableGeometry();
    const auto maximised = [&]
    { return pMain->isMaximized() && pMain->frameGeometry().width() >= screen.width() - 4; };
    const auto expectFittedAndCentred = [&](const char* when)
    {
        const CRect shown = pTile->GetDestRect(), inner = pTile->GetInnerRect();
        const double scale = pTile->GetScale();
        EXPECT_LE(std::abs((shown.left - inner.left) - (inner.right - shown.right)), 2) << when;
        EXPECT_LE(std::abs((shown.top - inner.top) - (inner.bottom - shown.bottom)), 2) << when;
        // The image fills the view along one side at least, but for the fit's small margin.
        const auto fills = [](int a, int b) { return std::abs(a - b) <= 4 + b / 100; };
        EXPECT_TRUE(fills(shown.Width(), inner.Width()) || fills(shown.Height(), inner.Height()))
            << when << ": " << shown.Width() << " x " << shown.Height() << " in " << inner.Width() << " x "
            << inner.Height();
        pViewWidget->setFocus();
        QTest::keyClick(pViewWidget, Qt::Key_F8);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(pTile->GetScale(), scale) << when;
        EXPECT_EQ(pTile->GetDestRect(), shown) << when;
    };

    ASSERT_TRUE(settle(maximised)) << "the window manager did not maximise the window";
    expectFittedAndCentred("maximised at start");
    const QSize large = pViewWidget->size();

    // Restored by the user, then maximised again: the window manager resizes a painted window twice.
    pMain->showNormal();
    ASSERT_TRUE(settle([&] { return !pMain->isMaximized() && pViewWidget->size() != large; }));
    const double restored = pTile->GetScale();
    pMain->showMaximized();
    ASSERT_TRUE(settle([&] { return maximised() && pViewWidget->size() == large; }));
    EXPECT_GT(pTile->GetScale(), restored);
    expectFittedAndCentred("maximised again");
    app.ExitInstance();
}

// Under the window manager, which places new windows itself unless they ask for a place: dialogs end
// centred on the main window, under their own caption, once the manager has framed them.
TEST_F(TarnwickDesktop, DialogsEndCentredOnTheMainWindowUnderTheirCaption)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance(
        {u"/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm"}));
    QWidget* pMain = app.GetMainFrame()->GetWidget();
    // Events until the widget's framed place has held for a while, or the limit.
    const auto settled = [](QWidget* w)
    { return Settle([w] { return w->frameGeometry(); }, [w] { return w->isVisible(); }); };
    // Off the screen's middle, so that the manager's own centring on the screen would not pass.
    pMain->showNormal();
    const QRect screen = pMain->screen()->availableGeometry();
    pMain->setGeometry(screen.x() + screen.width() / 4, screen.y() + screen.height() / 4, screen.width() / 2,
                       screen.height() / 2);
    ASSERT_TRUE(settled(pMain));
    const QPoint centre = pMain->frameGeometry().center();
    for (UINT id : {UINT(ID_FILE_HEX_EDITOR), UINT(ID_FILE_INFORMATION), UINT(ID_FILE_CONTENTS)})
    {
        QRect shown;
        CString caption, title;
        bool opened = false;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                opened = true;
                EXPECT_TRUE(settled(d.GetWidget())) << id;
                shown = d.GetWidget()->frameGeometry();
                caption = d.GetWindowText();
                title = FromQString(d.GetWidget()->windowTitle());
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
        app.GetMainFrame()->RunCommand(id);
        ASSERT_TRUE(opened) << id;
        EXPECT_TRUE(screen.contains(shown)) << id;
        EXPECT_LE(std::abs(shown.center().x() - centre.x()), 4) << id << " at " << shown.x() << "," << shown.y();
        EXPECT_LE(std::abs(shown.center().y() - centre.y()), 4) << id << " at " << shown.x() << "," << shown.y();
        EXPECT_FALSE(caption.IsEmpty()) << id;
        EXPECT_NE(caption, g_strAppTitle) << id;
        EXPECT_EQ(title, caption) << id;
    }
    // The Level-Window tool window, which its command shows and hides, opens on the main window too.
    QWidget* pTool = app.GetMainFrame()->m_dlgLevelWindow.GetWidget();
    ASSERT_NE(pTool, nullptr);
    ASSERT_FALSE(pTool->isVisible());
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LEVEL_WINDOW_DIALOG));
    ASSERT_TRUE(settled(pTool));
    const QRect tool = pTool->frameGeometry();
    EXPECT_TRUE(screen.contains(tool));
    // A tool window's frame is its own (a lower caption than the main window's): centred within that.
    EXPECT_TRUE(pMain->frameGeometry().contains(tool)) << "at " << tool.x() << "," << tool.y();
    EXPECT_LE(std::abs(tool.center().x() - centre.x()), 4) << "at " << tool.x() << "," << tool.y();
    EXPECT_LE(std::abs(tool.center().y() - centre.y()), 16) << "at " << tool.x() << "," << tool.y();
    ASSERT_TRUE(app.GetMainFrame()->RunCommand(ID_LEVEL_WINDOW_DIALOG));
    EXPECT_FALSE(pTool->isVisible());
    app.ExitInstance();
}

// Under the window manager, in Arabic and Hebrew chosen from the Language menu: the Series and DICOMDIR
// panes stand at the window's right and the thumbnails' scroll bar at the list's left, beside the
// pictures, as a window read from the right lays them out; English brings them back.
TEST_F(TarnwickDesktop, RightToLeftLanguagesPutThePanesAndTheThumbnailScrollBarOnTheRight)
{
    const auto disc = MakeDisc();
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(disc->path())}));
    CMainFrame* pFrame = app.GetMainFrame();
    QMainWindow* pMain = pFrame->GetMainWindow();
    QDockWidget* pSeries = pMain->findChild<QDockWidget*>(QStringLiteral("SeriesPane"));
    QDockWidget* pDir = pMain->findChild<QDockWidget*>(QStringLiteral("DicomDirPane"));
    ASSERT_NE(pSeries, nullptr);
    ASSERT_NE(pDir, nullptr);
    QListWidget* pList = pFrame->GetThumbnails()->GetList();
    ASSERT_NE(pList, nullptr);
    QWidget* pCentre = pMain->centralWidget();
    const QRect screen = pMain->screen()->availableGeometry();
    ASSERT_TRUE(
        Settle([&] { return pMain->frameGeometry(); },
               [&] { return pMain->isMaximized() && pMain->frameGeometry().width() >= screen.width() - 4; }));
    // Window coordinates of a widget.
    const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(pMain, QPoint(0, 0)), w->size()); };
    const auto settled = [&]
    { return Settle([&] { return inWindow(pSeries) | inWindow(pCentre); }, [] { return true; }); };
    const auto expectSide = [&](bool bRight, const char* language)
    {
        ASSERT_TRUE(settled()) << language;
        const QRect centre = inWindow(pCentre);
        for (QDockWidget* pDock : {pSeries, pDir})
        {
            const QRect dock = inWindow(pDock);
            EXPECT_TRUE(pDock->isVisible()) << language;
            EXPECT_GT(dock.width(), 40) << language;
            if (bRight)
            {
                EXPECT_GE(dock.left(), centre.right())
                    << language << " " << pDock->objectName().toStdString();
                EXPECT_GE(dock.right(), pMain->width() - 12) << language;
            }
            else
            {
                EXPECT_LE(dock.right(), centre.left())
                    << language << " " << pDock->objectName().toStdString();
                EXPECT_LE(dock.left(), 12) << language;
            }
        }
        // More thumbnails than fit: the scroll bar shows, at the pane's edge where the reading ends (beside
        // the pictures in either direction).
        pList->scrollToBottom();
        QScrollBar* pBar = pList->verticalScrollBar();
        ASSERT_TRUE(pBar->isVisible()) << language;
        const QRect bar = inWindow(pBar), list = inWindow(pList);
        if (bRight)
            EXPECT_LT(bar.center().x(), list.center().x()) << language;
        else
            EXPECT_GT(bar.center().x(), list.center().x()) << language;
    };
    pSeries->resize(pSeries->width(), 300);
    expectSide(false, "English");
    for (const int locale : {int(CLocale::Arabic), int(CLocale::Hebrew)})
    {
        ASSERT_TRUE(testsupport::ChooseFromMenu(*pFrame, ID_LANGUAGE_FIRST + locale));
        ASSERT_EQ(pMain->layoutDirection(), Qt::RightToLeft);
        expectSide(true, locale == int(CLocale::Arabic) ? "Arabic" : "Hebrew");
    }
    app.ExitInstance();

    // Started again in Hebrew, the language kept: the panes come up at the right; English brings them back.
    CKelmoDicomApp again;
    ASSERT_TRUE(again.InitInstance({FromQString(disc->path())}));
    pFrame = again.GetMainFrame();
    pMain = pFrame->GetMainWindow();
    pSeries = pMain->findChild<QDockWidget*>(QStringLiteral("SeriesPane"));
    pDir = pMain->findChild<QDockWidget*>(QStringLiteral("DicomDirPane"));
    pList = pFrame->GetThumbnails()->GetList();
    pCentre = pMain->centralWidget();
    ASSERT_EQ(pMain->layoutDirection(), Qt::RightToLeft);
    ASSERT_TRUE(
        Settle([&] { return pMain->frameGeometry(); },
               [&] { return pMain->isMaximized() && pMain->frameGeometry().width() >= screen.width() - 4; }));
    expectSide(true, "Hebrew at start");
    ASSERT_TRUE(testsupport::ChooseFromMenu(*pFrame, ID_LANGUAGE_FIRST + int(CLocale::English)));
    expectSide(false, "English again");
    again.ExitInstance();
}

// Dialogs open centred over the main window, with or without a parent of their own, and their windows
// carry their template's caption rather than the program's name.
TEST_F(TarnwickShell, DialogsOpenCentredOnTheMainWindowUnderTheirOwnCaption)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({AppFile("ct3.dcm")}));
    QWidget* pMain = app.GetMainFrame()->GetWidget();
    // Off the screen's middle, so that centring on the screen would not pass.
    const QRect screen = pMain->screen()->availableGeometry();
    pMain->setGeometry(screen.x() + screen.width() / 3, screen.y() + screen.height() / 3, screen.width() / 2,
                       screen.height() / 2);
    QApplication::processEvents();
    const QPoint centre = pMain->frameGeometry().center();
    for (UINT id : {UINT(ID_FILE_HEX_EDITOR), UINT(ID_FILE_CONTENTS), UINT(ID_FILE_INFORMATION)})
    {
        QRect shown;
        CString caption, band;
        bool opened = false;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                opened = true;
                shown = d.GetWidget()->frameGeometry();
                caption = d.GetWindowText();
                if (auto* ex = dynamic_cast<MCDialogEx*>(&d)) ex->GetTitle(band);
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
        app.GetMainFrame()->RunCommand(id);
        ASSERT_TRUE(opened) << id;
        // Centred on each axis, unless the screen's edge holds it back; always whole on the screen.
        // A dialog wider than the screen starts at its left edge.
        EXPECT_TRUE(screen.contains(shown) || (shown.width() > screen.width() && shown.x() == screen.x())) << id;
        EXPECT_TRUE(std::abs(shown.center().x() - centre.x()) <= 2 || shown.right() == screen.right() ||
                    (shown.width() > screen.width() && shown.x() == screen.x()))
            << id << " at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " screen " << screen.width() << "x" << screen.height();
        EXPECT_TRUE(std::abs(shown.center().y() - centre.y()) <= 2 || shown.bottom() == screen.bottom())
            << id << " at " << shown.y();
        EXPECT_NE(caption, g_strAppTitle) << id;
        EXPECT_FALSE(caption.IsEmpty()) << id;
        if (!band.IsEmpty())
        {
            EXPECT_EQ(caption, band) << id;
        }
    }
    app.ExitInstance();
}

TEST_F(TarnwickShell, AZipOfTheSampleDiscOpensItsSeries)
{
    const auto disc = MakeDisc();
    QTemporaryDir out;
    // Python's zipfile packs the disc three ways: at the top, inside one folder (as a zipped disc
    // folder comes), and with one entry that climbs out of the folder it is unpacked into.
    const QString script =
        QStringLiteral("import os, sys, zipfile\n"
                       "disc, out = sys.argv[1], sys.argv[2]\n"
                       "for name, prefix, evil in (('flat.zip', '', False), ('nested.zip', 'disc/', False),"
                       " ('evil.zip', '', True)):\n"
                       "    with zipfile.ZipFile(os.path.join(out, name), 'w', zipfile.ZIP_DEFLATED) as z:\n"
                       "        for root, _, files in os.walk(disc):\n"
                       "            for f in files:\n"
                       "                p = os.path.join(root, f)\n"
                       "                z.write(p, prefix + os.path.relpath(p, disc))\n"
                       "        if evil: z.writestr('../escaped.dcm', b'x')\n");
    int rc = -1;
    RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, disc->path(), out.path()},
               &rc);
    ASSERT_EQ(rc, 0);

    unsigned long nDiscFrames = 0;
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({FromQString(disc->path())}));
        for (int i = 0; i < app.GetDocument()->GetSeriesCount(); ++i)
            nDiscFrames += app.GetDocument()->GetSeries(i)->GetFrameCount();
        app.ExitInstance();
    }
    ASSERT_GE(nDiscFrames, 118u);
    const auto frames = [](CDicomDoc* pDoc)
    {
        unsigned long n = 0;
        for (int i = 0; i < pDoc->GetSeriesCount(); ++i)
            n += pDoc->GetSeries(i)->GetFrameCount();
        return n;
    };
    for (const char* name : {"flat.zip", "nested.zip"})
    {
        // From the command line.
        {
            CKelmoDicomApp app;
            ASSERT_TRUE(app.InitInstance({FromQString(out.filePath(QString::fromUtf8(name)))}));
            EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 8) << name;
            EXPECT_EQ(frames(app.GetDocument()), nDiscFrames) << name;
            EXPECT_EQ(app.GetMainFrame()->GetThumbnails()->GetItemCount(), 8) << name;
            app.ExitInstance();
        }
        // By File Open (Ctrl+O), whose filter offers zip files.
        {
            CKelmoDicomApp app;
            ASSERT_TRUE(app.InitInstance({}));
            driver.fileAnswers.push_back(FromQString(out.filePath(QString::fromUtf8(name))));
            app.GetMainFrame()->SendMessage(WM_COMMAND, ID_FILE_OPEN);
            ASSERT_FALSE(driver.fileRequests.empty());
            EXPECT_TRUE(ToQString(driver.fileRequests.back().filter).contains(QStringLiteral("*.zip")));
            EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 8) << name;
            EXPECT_EQ(frames(app.GetDocument()), nDiscFrames) << name;
            app.ExitInstance();
        }
    }
    EXPECT_TRUE(driver.messages.empty()) << ToQString(driver.messages.front().text).toStdString();

    // An entry that would leave the folder refuses the whole archive: nothing opens, nothing escapes.
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(out.filePath(QStringLiteral("evil.zip")))}));
    EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 0);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_TRUE(ToQString(driver.messages[0].text)
                    .startsWith(QStringLiteral("The zip file could not be decompressed")));
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(QStringLiteral("escaped.dcm"))));
    app.ExitInstance();
}

// A one-megabyte zip holding a gigabyte of zeros in one entry stops before it is unpacked, with a
// message naming the entry; nothing of it is left in the temporary folder and memory stays small.
TEST_F(TarnwickShell, AZipBombStopsWithAMessageNamingItsEntry)
{
    const HostileFile bomb("zipbomb", QStringLiteral("bomb.zip"), {"1024"});
    ASSERT_EQ(bomb.made.exitCode, 0) << bomb.made.err;
    const QStringList before =
        QDir::temp().entryList({QStringLiteral("tarnwick-zip-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    const testsupport::PeakRssGrowth peak;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(bomb.path)}));
    EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 0);
    ASSERT_EQ(driver.messages.size(), 1u);
    const QString text = ToQString(driver.messages[0].text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The zip file could not be decompressed")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("IMAGES/BIG.dcm > 256 MB"))) << text.toStdString();
    EXPECT_EQ(
        QDir::temp().entryList({QStringLiteral("tarnwick-zip-*")}, QDir::AllEntries | QDir::NoDotAndDotDot),
        before);
    EXPECT_LT(peak.KiB(), 500L * 1024) << "peak RSS growth in KiB";
    app.ExitInstance();
}

// A file of a million private elements out of tag order opens to its image from the command line, within
// bounded memory.
TEST_F(TarnwickShell, AMillionElementsOutOfOrderOpenInBoundedMemory)
{
    const HostileFile file("outoforder", QStringLiteral("falling.dcm"), {"1000000"});
    ASSERT_EQ(file.made.exitCode, 0) << file.made.err;
    const testsupport::PeakRssGrowth peak;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(file.path)}));
    EXPECT_TRUE(driver.messages.empty());
    ASSERT_EQ(app.GetDocument()->GetSeriesCount(), 1);
    EXPECT_EQ(app.GetDocument()->GetSeries(0)->GetFrameCount(), 1u);
    EXPECT_LT(peak.KiB(), 500L * 1024) << "peak RSS growth in KiB";
    app.ExitInstance();
}

// A file of a million items in one sequence after its image (each item of one element, empty, or holding a
// sequence of its own) opens to its image from the command line without a second copy of its header:
// the series takes the header of record only when an edit needs it, so memory grows by the read alone.
// One test per shape: memory a case gives back stays with the process and would hide the next one's.
class TarnwickManyItems : public TarnwickShell
{
  protected:
    void OpensInBoundedMemory(const char* shape, unsigned long count)
    {
        const HostileFile file("manyitems", QStringLiteral("items.dcm"), {std::to_string(count), shape});
        ASSERT_EQ(file.made.exitCode, 0) << file.made.err;
        const testsupport::PeakRssGrowth peak;
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({FromQString(file.path)}));
        EXPECT_TRUE(driver.messages.empty());
        ASSERT_EQ(app.GetDocument()->GetSeriesCount(), 1);
        CDicomSeries* series = app.GetDocument()->GetSeries(0);
        EXPECT_EQ(series->GetFrameCount(), 1u);
        const CDicomTag* sequence = series->GetDicomFile()->GetTag(0x7FE1, 0x1001);
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->GetSQTagCount(), count);
        // The read takes some 180 bytes an element (items and their elements); the copy took as much
        // again. 200 bytes an element and 40 MiB for the viewer itself.
        const unsigned long elements = count * (shape == std::string("nested")  ? 4
                                                : shape == std::string("empty") ? 1
                                                                                : 2);
        EXPECT_LT(peak.KiB(), long(elements / 1024 * 200 + 40 * 1024)) << "peak RSS growth in KiB";
        app.ExitInstance();
    }
};

TEST_F(TarnwickManyItems, OfOneElementEachOpenInBoundedMemory)
{
    OpensInBoundedMemory("one", 1000000);
}
TEST_F(TarnwickManyItems, EmptyOpenInBoundedMemory)
{
    OpensInBoundedMemory("empty", 1000000);
}
TEST_F(TarnwickManyItems, HoldingASequenceEachOpenInBoundedMemory)
{
    OpensInBoundedMemory("nested", 500000);
}

// Past what one read may hold here (an address limit leaving the process some 700 MB, four million
// elements in a 40 MB file), the file is refused with the bound named and nothing opens.
TEST_F(TarnwickManyItems, PastTheReadsBudgetAreRefusedWithTheBoundNamed)
{
    const HostileFile file("manyitems", QStringLiteral("nested.dcm"), {"1000000", "nested"});
    ASSERT_EQ(file.made.exitCode, 0) << file.made.err;
    long mappedKiB = 0;
    {
        QFile status(QStringLiteral("/proc/self/status"));
        ASSERT_TRUE(status.open(QIODevice::ReadOnly));
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:")) mappedKiB = line.mid(7).trimmed().split(' ').value(0).toLong();
    }
    ASSERT_GT(mappedKiB, 0);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    rlimit lowered = before;
    lowered.rlim_cur = rlim_t(mappedKiB) * 1024 + (rlim_t(700) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    CKelmoDicomApp app;
    const bool opened = app.InitInstance({FromQString(file.path)});
    const int series = app.GetDocument() ? app.GetDocument()->GetSeriesCount() : -1;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    (void)opened;
    EXPECT_EQ(series, 0);
    ASSERT_EQ(driver.messages.size(), 1u);
    const QString text = ToQString(driver.messages[0].text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The file could not be read"))) << text.toStdString();
    EXPECT_TRUE(text.contains(file.path)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The file holds more elements than a read may hold here")))
        << text.toStdString();
    app.ExitInstance();
}

// A deflated file of a megabyte whose private element inflates to a gigabyte, and files whose private
// element holds 200 MB (plain, sparse on disc, or deflated), open to their image without a message, the
// element left in the file: memory stays far below the element's size.
TEST_F(TarnwickShell, ADeflateBombAndLargePrivateValuesOpenLeftInTheirFiles)
{
    const std::string largeValue = QM_SOURCE_DIR "/tests/core/dicom/large_value.py";
    QTemporaryDir out;
    const testsupport::PeakRssGrowth peak;
    for (const QString& name : {QStringLiteral("bomb.dcm"), QStringLiteral("plain.dcm"), QStringLiteral("deflated.dcm")})
    {
        SCOPED_TRACE(name.toStdString());
        const QString path = out.filePath(name);
        const testsupport::CommandResult made =
            name == QStringLiteral("bomb.dcm")
                ? testsupport::MakeHostileFixture(testsupport::kDeflateBomb, {path.toStdString()})
                : testsupport::MakeHostileFixture(largeValue, {path.toStdString(), "209715200",
                                                               name.section(QLatin1Char('.'), 0, 0).toStdString()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        driver.messages.clear();
        CKelmoDicomApp app;
        EXPECT_TRUE(app.InitInstance({FromQString(path)}));
        EXPECT_EQ(driver.messages.size(), 0u)
            << (driver.messages.empty() ? std::string() : ToQString(driver.messages[0].text).toStdString());
        EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 1);
        app.ExitInstance();
    }
    EXPECT_LT(peak.KiB(), 200L * 1024) << "peak RSS growth in KiB";
}

// A DICOMDIR whose records name files outside its folder, a device or a pipe opens its good image and
// says once which records were refused and why.
TEST_F(TarnwickShell, RefusedDICOMDIRRecordsAreToldInOneMessage)
{
    QTemporaryDir disc;
    const testsupport::CommandResult made = testsupport::MakeHostileFixture(
        testsupport::kHostileLoading, {"unsafedicomdir", disc.path().toStdString()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(disc.filePath(QStringLiteral("DICOMDIR")))}));
    ASSERT_EQ(driver.messages.size(), 1u);
    const QString text = ToQString(driver.messages[0].text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("These files of the DICOMDIR were refused and not opened:"),
                           QStringLiteral("..\\..\\etc\\passwd: it leads outside the DICOMDIR's folder"),
                           QStringLiteral("/etc/passwd: it leads outside the DICOMDIR's folder"),
                           QStringLiteral("\\dev\\zero: it leads outside the DICOMDIR's folder"),
                           QStringLiteral("IMAGES\\PIPE: it is no file but a device, pipe or folder"),
                           QStringLiteral("IMAGES\\SUB: it is no file but a device, pipe or folder")}));
    EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 1);
    app.ExitInstance();
}

// A DICOMDIR whose one file is missing opens no series and says which series could not be read and why,
// in one message.
TEST_F(TarnwickShell, ADICOMDIRWhoseFileIsMissingSaysSo)
{
    QTemporaryDir disc;
    const testsupport::CommandResult made = testsupport::MakeHostileFixture(
        testsupport::kHostileLoading, {"missingdicomdir", disc.path().toStdString()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    CKelmoDicomApp app;
    app.InitInstance({FromQString(disc.filePath(QStringLiteral("DICOMDIR")))});
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(ToQString(driver.messages[0].text), QStringLiteral("Series 1 could not be read: its file is missing."));
    EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 0);
    app.ExitInstance();
}

// A DICOMDIR whose series lost some of its files opens the rest and says, in one message, which files
// it opened without and why: missing, or there but unreadable.
TEST_F(TarnwickShell, ADICOMDIRSeriesMissingSomeFilesSaysWhichAndOpensTheRest)
{
    QTemporaryDir disc;
    const testsupport::CommandResult made = testsupport::MakeHostileFixture(
        testsupport::kHostileLoading, {"partdicomdir", disc.path().toStdString()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(disc.filePath(QStringLiteral("DICOMDIR")))}));
    ASSERT_EQ(app.GetDocument()->GetSeriesCount(), 1);
    EXPECT_EQ(app.GetDocument()->GetSeries(0)->GetFrameCount(), 6u);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].type & MB_ICONWARNING, UINT(MB_ICONWARNING));
    EXPECT_EQ(ToQString(driver.messages[0].text).split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Series 1 opened without 6 of its 12 files:"),
                           QStringLiteral("IMAGES/IM2: the file is missing"),
                           QStringLiteral("IMAGES/IM5: the file is missing"),
                           QStringLiteral("IMAGES/IM7: the file is missing"),
                           QStringLiteral("IMAGES/IM9: the file is missing"),
                           QStringLiteral("IMAGES/IM10: it could not be read"),
                           QStringLiteral("IMAGES/IM12: the file is missing")}));
    app.ExitInstance();
}

// A disc's frames keep their decoded images only near the active frame; a frame far from it decodes again
// when shown, to the samples pydicom reads from its file, and stepping to it leaves the others released.
TEST_F(TarnwickShell, DiscFramesFarFromTheActiveOneAreReleasedAndDecodeAgainAsStored)
{
    const auto disc = MakeDisc();
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(disc->path())}));
    CDicomDoc* pDoc = app.GetDocument();
    for (int i = 0; i < pDoc->GetSeriesCount(); ++i)
        if (pDoc->GetSeries(i)->GetFrameCount() == 64) pDoc->SetActiveSeries(i, true);
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    ASSERT_EQ(pSeries->GetFrameCount(), 64u);
    int decoded = 0;
    for (unsigned long i = 0; i < 64; ++i)
        decoded += pSeries->GetFrame(i)->HasImage() ? 1 : 0;
    EXPECT_LE(decoded, 20) << "frames far from the active one still hold their images";

    QTemporaryDir out;
    for (unsigned long n : {63ul, 40ul})
    {
        pDoc->SetActiveFrame(static_cast<int>(n));
        pDoc->RedrawImageViews(false);
        CDicomFrame* pFrame = pSeries->GetFrame(n);
        ASSERT_NE(pFrame, nullptr);
        MCImage* pImage = pFrame->GetImage();
        ASSERT_NE(pImage, nullptr) << n;
        const QString path = QString::fromUtf8(pFrame->GetDicomFile()->GetPathFileName().GetString());
        const QString raw = out.filePath(QStringLiteral("%1.raw").arg(n));
        int rc = -1;
        RunProgram(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import pydicom,sys; a=pydicom.dcmread(sys.argv[1]).pixel_array; "
                            "open(sys.argv[2],'wb').write(a.astype(a.dtype.newbyteorder('<')).tobytes())"),
             path, raw},
            &rc);
        ASSERT_EQ(rc, 0);
        QFile f(raw);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray peer = f.readAll();
        const size_t row = static_cast<size_t>(pImage->GetWidth()) * 2;
        ASSERT_EQ(static_cast<size_t>(peer.size()), row * pImage->GetHeight()) << n;
        for (unsigned y = 0; y < pImage->GetHeight(); ++y)
            ASSERT_EQ(std::memcmp(pImage->GetImageBits() + size_t(y) * pImage->GetLineWidth(),
                                  peer.constData() + size_t(y) * row, row),
                      0)
                << "frame " << n << " row " << y;
    }
    app.ExitInstance();
}

// The 64-file series of the sample disc paged as a user pages it (each frame painted, decoding ahead let
// finish): the files give their pixel bytes back once the frame's image is made, so that the frames
// shown do not all stay in memory; then Image > Apply Palette > Hotiron colours every frame shown after
// it, as on a single file, and View Palette... opens on it.
TEST_F(TarnwickShell, PagingAMultiFileSeriesKeepsNoPixelsAndAppliesItsPalette)
{
    const auto disc = MakeDisc();
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(disc->path())}));
    CMainFrame* pFrame = app.GetMainFrame();
    CDicomDoc* pDoc = app.GetDocument();
    for (int i = 0; i < pDoc->GetSeriesCount(); ++i)
        if (pDoc->GetSeries(i)->GetFrameCount() == 64) pDoc->SetActiveSeries(i, true);
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    ASSERT_EQ(pSeries->GetFrameCount(), 64u);
    ASSERT_NE(pSeries->GetFrame(0)->GetDicomFile(), pSeries->GetFrame(1)->GetDicomFile());
    // The series tab comes first: the frames tab is brought up to be drawn.
    CDicomImageView* pImageView = pFrame->GetTabView()->GetImageView();
    pFrame->GetTabView()->GetTabWidget()->setCurrentWidget(pImageView->GetWidget());
    QImage shot;
    const auto settle = [&]
    {
        shot = pImageView->GetWidget()->grab().toImage();
        QElapsedTimer timer;
        timer.start();
        while (pSeries->GetDecodeAhead() && pSeries->GetDecodeAhead()->Busy() && timer.elapsed() < 20000)
            QApplication::processEvents();
    };
    const auto filesHoldingPixels = [&]
    {
        int n = 0;
        for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
            n += pSeries->GetFrame(i)->GetDicomFile()->IsPixelDataDeferred() ? 0 : 1;
        return n;
    };
    pDoc->FirstFrame();
    settle();
    for (int i = 0; i < 40; ++i)
    {
        pDoc->NextFrame();
        settle();
    }
    // Only what decoding ahead made and nobody has shown yet keeps the bytes it was decoded from.
    EXPECT_LE(filesHoldingPixels(), static_cast<int>(CDicomSeries::GetDecodeAheadFrames()));

    ASSERT_TRUE(pFrame->RunCommand(ID_PALETTE_FIRST + 8));
    const tagINVRGBQUAD* hot = GetDisplayColourMap(8);
    for (int i = 0; i < 3; ++i)
    {
        if (i) pDoc->NextFrame();
        settle();
        CDicomFrame* pShown = pSeries->GetFrame();
        EXPECT_EQ(pShown->GetImage()->GetPalette(), 8);
        // On screen, inside the frame's tile, the greys of the window come out as Hotiron's entries.
        const CTile* pTile = pImageView->GetMode().GetTile(0);
        ASSERT_NE(pTile, nullptr);
        int coloured = 0, hotEntries = 0;
        const CRect& dest = pTile->m_rcDest;
        for (int y = dest.top + 2; y < dest.bottom - 2; y += 3)
            for (int x = dest.left + 2; x < dest.right - 2; x += 3)
            {
                if (!shot.rect().contains(x, y)) continue;
                const QRgb px = shot.pixel(x, y);
                if (qRed(px) == qGreen(px) && qGreen(px) == qBlue(px)) continue;
                ++coloured;
                for (int g = 0; g < 256; ++g)
                    if (hot[g].rgbRed == qRed(px) && hot[g].rgbGreen == qGreen(px) && hot[g].rgbBlue == qBlue(px))
                    {
                        ++hotEntries;
                        break;
                    }
            }
        EXPECT_GT(coloured, 100) << "frame " << pSeries->GetActiveFrame() << " is drawn grey";
        EXPECT_GE(hotEntries, coloured * 9 / 10) << "frame " << pSeries->GetActiveFrame();
    }
    ASSERT_TRUE(pFrame->IsCommandEnabled(ID_VIEW_PALETTE));
    int rows = 0;
    COLORREF swatch = 0;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            if (auto* pDlg = dynamic_cast<MCDlgPalette*>(&d))
                rows = pDlg->m_listPalette.GetItemCount(), swatch = pDlg->GetCellBackground(200, 4);
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    ASSERT_TRUE(pFrame->RunCommand(ID_VIEW_PALETTE));
    EXPECT_EQ(rows, 256);
    EXPECT_EQ(swatch, RGB(hot[200].rgbRed, hot[200].rgbGreen, hot[200].rgbBlue));
    app.ExitInstance();
}

// A disc of thousands of records in several series holds few decoded frames once open, and stepping
// through a whole series keeps the decoded images within the series' budget while every frame shown
// carries the samples pydicom reads from its file.
TEST_F(TarnwickShell, ADiscOfThousandsOfRecordsHoldsFewDecodedFramesAndShowsEachAsStored)
{
    constexpr int kSeries = 4, kPerSeries = 500, kSize = 16;
    QTemporaryDir disc;
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QM_SOURCE_DIR "/bench/make_tarnwick_disc.py"), disc.path(),
                 QString::number(kSeries * kPerSeries), QString::number(kSeries), QString::number(kSize)});
        ASSERT_TRUE(p.waitForFinished(600000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        CDicomDir dir;
        dir.CreateFromPath(CStringA(QFile::encodeName(disc.path() + QLatin1Char('/')).constData()), true,
                           CStringA(), false);
        ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, false));
    }
    // Decoded images a frame holds, or that wait in its file's slot having been decoded ahead.
    const auto decodedFrames = [](CDicomSeries& s)
    {
        unsigned long n = 0;
        for (unsigned long i = 0; i < s.GetFrameCount(); ++i)
            if (CDicomFrame* f = s.GetFrame(i))
                n += f->HasImage() ||
                     (f->GetDicomFile() && f->GetFrameNumber() >= 0 &&
                      f->GetDicomFile()->PeekImage(static_cast<unsigned>(f->GetFrameNumber())));
        return n;
    };
    // A budget of a few frames, so that stepping through a series has to give images back.
    constexpr size_t kBudgetFrames = 24;
    const size_t budget = CDicomSeries::GetDecodedImageBudget();
    CDicomSeries::SetDecodedImageBudget(kBudgetFrames * kSize * kSize * 2);
    struct BudgetBack
    {
        size_t bytes;
        ~BudgetBack() { CDicomSeries::SetDecodedImageBudget(bytes); }
    } budgetBack{budget};

    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(disc.path())}));
    CDicomDoc* pDoc = app.GetDocument();
    ASSERT_EQ(pDoc->GetSeriesCount(), kSeries);
    for (int s = 0; s < kSeries; ++s)
    {
        ASSERT_EQ(pDoc->GetSeries(s)->GetFrameCount(), static_cast<unsigned long>(kPerSeries)) << s;
        EXPECT_LE(decodedFrames(*pDoc->GetSeries(s)), 20u) << "series " << s << " holds frames nobody shows";
    }

    // The series stepped through: the first one the document shows, its files in the order shown.
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    ASSERT_NE(pSeries, nullptr);
    pDoc->FirstFrame();
    QTemporaryDir out;
    QFile list(out.filePath(QStringLiteral("files.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
        list.write(QByteArray(pSeries->GetFrame(i)->GetDicomFile()->GetPathFileName().GetString()) + '\n');
    list.close();
    const QString raw = out.filePath(QStringLiteral("frames.raw"));
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import pydicom,sys\n"
                                "with open(sys.argv[2],'wb') as o:\n"
                                "  for n in open(sys.argv[1]).read().split('\\n')[:-1]:\n"
                                "    a=pydicom.dcmread(n).pixel_array\n"
                                "    o.write(a.astype(a.dtype.newbyteorder('<')).tobytes())\n"),
                 list.fileName(), raw});
        ASSERT_TRUE(p.waitForFinished(600000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QFile peerFile(raw);
    ASSERT_TRUE(peerFile.open(QIODevice::ReadOnly));
    const QByteArray peer = peerFile.readAll();
    constexpr size_t kFrameBytes = size_t(kSize) * kSize * 2;
    ASSERT_EQ(static_cast<size_t>(peer.size()), kFrameBytes * kPerSeries);

    QWidget* pView = app.GetMainFrame()->GetTabView()->GetImageView()->GetWidget();
    unsigned long mostHeld = 0;
    for (unsigned long n = 0; n < pSeries->GetFrameCount(); ++n)
    {
        if (n > 0) pDoc->NextFrame();
        pView->repaint();
        ASSERT_EQ(static_cast<unsigned long>(pSeries->GetActiveFrame()), n);
        MCImage* pImage = pSeries->GetFrame(n)->GetImage();
        ASSERT_NE(pImage, nullptr) << n;
        ASSERT_EQ(pImage->GetWidth(), static_cast<unsigned>(kSize));
        ASSERT_EQ(pImage->GetHeight(), static_cast<unsigned>(kSize));
        const size_t row = size_t(kSize) * 2;
        for (unsigned y = 0; y < pImage->GetHeight(); ++y)
            ASSERT_EQ(std::memcmp(pImage->GetImageBits() + size_t(y) * pImage->GetLineWidth(),
                                  peer.constData() + n * kFrameBytes + y * row, row),
                      0)
                << "frame " << n << " row " << y;
        mostHeld = std::max(mostHeld, decodedFrames(*pSeries));
    }
    // The budget, the frames decoded ahead of the active one and the active one itself.
    EXPECT_LE(mostHeld, kBudgetFrames + CDicomSeries::GetDecodeAheadFrames() + 1);
    EXPECT_GT(mostHeld, 0u);
    for (int s = 0; s < kSeries; ++s)
        if (pDoc->GetSeries(s) != pSeries)
        {
            EXPECT_LE(decodedFrames(*pDoc->GetSeries(s)), 20u) << s;
        }
    app.ExitInstance();
}

TEST_F(TarnwickShell, FrameChoiceFileInformationAndVolumeCommands)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({AppFile("ct3.dcm")}));
    CMainFrame* pFrame = app.GetMainFrame();
    CDicomDoc* pDoc = app.GetDocument();
    ASSERT_NE(pDoc->GetActiveSeries(), nullptr);
    ASSERT_EQ(pDoc->GetActiveSeries()->GetFrameCount(), 3u);

    // 140: the chosen frame becomes active and the status bar follows.
    ASSERT_TRUE(pFrame->IsCommandEnabled(ID_SELECT_FRAME));
    driver.AnswerModal(
        [](CDialog& d)
        {
            qobject_cast<QComboBox*>(d.GetDlgItem(3066)->GetWidget())->setCurrentIndex(2);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_TRUE(pFrame->RunCommand(ID_SELECT_FRAME));
    EXPECT_EQ(pDoc->GetActiveSeries()->GetActiveFrame(), 2);
    EXPECT_EQ(pFrame->GetPaneText(1).ToUtf8(), "Frame 3 / 3");

    // 33331: one block per frame, the values as pydicom reads them.
    const QString ct3 = ToQString(AppFile("ct3.dcm"));
    const QStringList peer =
        RunProgram(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
                 "print(d.SOPClassUID); print(d.SOPInstanceUID); print(d.file_meta.TransferSyntaxUID)"),
             ct3})
            .trimmed()
            .split(QLatin1Char('\n'));
    ASSERT_EQ(peer.size(), 3);
    QString shown;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            shown = qobject_cast<QPlainTextEdit*>(d.GetDlgItem(2779)->GetWidget())->toPlainText();
            d.SendMessage(WM_COMMAND, IDOK);
        });
    EXPECT_TRUE(pFrame->RunCommand(ID_FILE_INFORMATION));
    QString block;
    for (int k = 1; k <= 3; ++k)
        block +=
            QStringLiteral(
                "File: %1\nFrame: %2 of 3\nSOP Class UID: %3\nSOP Instance UID: %4\n"
                "Transfer Syntax: %5\nRows x Columns: 4 x 4\nPhotometric Interpretation: MONOCHROME2\n\n")
                .arg(ct3)
                .arg(k)
                .arg(peer[0], peer[1], peer[2]);
    EXPECT_EQ(shown, block);

    // Volume commands on a two-volume series: the active frame moves to the volume's first frame and
    // the frames view shows it.
    ASSERT_TRUE(app.OpenPath(AppFile("us2.dcm")));
    CDicomSeries* pUS = pDoc->GetActiveSeries();
    ASSERT_NE(pUS, nullptr);
    ASSERT_EQ(pUS->GetVolumeCount(), 2u);
    ASSERT_TRUE(pFrame->IsCommandEnabled(ID_NEXT_VOLUME));
    CDicomImageView* pView = pFrame->GetTabView()->GetImageView();
    struct Step
    {
        UINT command;
        unsigned long volume;
        int frame;
    } steps[] = {{ID_NEXT_VOLUME, 1, 2}, {ID_NEXT_VOLUME, 1, 2},     {ID_FIRST_VOLUME, 0, 0},
                 {ID_LAST_VOLUME, 1, 2}, {ID_PREVIOUS_VOLUME, 0, 0}, {ID_PREVIOUS_VOLUME, 0, 0}};
    for (const Step& step : steps)
    {
        pFrame->RunCommand(step.command);
        EXPECT_EQ(pUS->GetCurrentVolume(), step.volume) << step.command;
        EXPECT_EQ(pUS->GetActiveFrame(), step.frame) << step.command;
        EXPECT_EQ(pView->GetActiveTile(), step.frame - static_cast<int>(pView->GetFirstVisible()));
        EXPECT_GE(pView->GetActiveTile(), 0);
    }
    app.ExitInstance();
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(TarnwickShell, ProtectedDiscAsksForThePasswordUntilItReads)
{
    const auto disc = MakeDisc(QStringLiteral("s3cret"));
    {
        driver.AnswerModal(TypePassword("wrong", IDOK));
        driver.AnswerModal(TypePassword("s3cret", IDOK));
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({FromQString(disc->path())}));
        EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 8);
        app.ExitInstance();
    }
    {
        // Giving up opens nothing and says nothing more.
        driver.AnswerModal(TypePassword("wrong", IDOK));
        driver.AnswerModal(TypePassword("", IDCANCEL));
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({FromQString(disc->path())}));
        EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 0);
        app.ExitInstance();
    }
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_TRUE(driver.messages.empty())
        << (driver.messages.empty() ? std::string() : driver.messages[0].text.ToUtf8());
}

TEST_F(TarnwickShell, ToolCommandsChooseTheToolAndShowWhatItDraws)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* pFrame = app.GetMainFrame();
    EXPECT_EQ(g_nMouseTool, 1);
    struct Case
    {
        UINT command;
        int tool;
        bool CDisplaySwitches::*shown;
    } cases[] = {{32835, 31, &CDisplaySwitches::bShowROIs},
                 {33573, 33, &CDisplaySwitches::bShowMeasurements},
                 {32820, 22, &CDisplaySwitches::bShowTextsAndArrows},
                 {32803, 3, nullptr}};
    for (const Case& c : cases)
    {
        if (c.shown) g_DisplaySwitches.*c.shown = false;
        EXPECT_TRUE(pFrame->RunCommand(c.command));
        EXPECT_EQ(g_nMouseTool, c.tool);
        EXPECT_EQ(pFrame->GetCommandCheck(c.command), 1);
        EXPECT_EQ(pFrame->GetCommandCheck(32802), 0);
        if (c.shown)
        {
            EXPECT_TRUE(g_DisplaySwitches.*c.shown) << c.command;
        }
    }
    app.ExitInstance();
}

TEST_F(TarnwickShell, FramesViewTakesItsGridFromTheProfile)
{
    struct Case
    {
        int userDefined, userRows, userColumns, rows, columns, tiles;
    } cases[] = {{0, 1, 2, 2, 3, 6}, {1, 1, 2, 2, 3, 2}, {0, 1, 1, 1, 1, 1}};
    for (const Case& c : cases)
    {
        CWinApp profile;
        const LPCTSTR section = u"ImageView Tiles Layout";
        profile.WriteProfileInt(section, u"User Defined", c.userDefined);
        profile.WriteProfileInt(section, u"User Rows", c.userRows);
        profile.WriteProfileInt(section, u"User Columns", c.userColumns);
        profile.WriteProfileInt(section, u"Rows", c.rows);
        profile.WriteProfileInt(section, u"Columns", c.columns);
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(app.GetMainFrame()->GetTabView()->GetImageView()->GetTileCount(), c.tiles);
        app.ExitInstance();
    }
}

TEST_F(TarnwickShell, ViewMenuLineSwitchesBelongToTheShownSeriesOrMPRView)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* pFrame = app.GetMainFrame();
    CString text;
    pFrame->GetMenu()->GetSubMenu(2)->GetMenuString(ID_ALL_LOCALIZER_LINES, text, MF_BYCOMMAND);
    EXPECT_EQ(text, CString(u"All Locali&zer Lines"));
    pFrame->GetMenu()->GetSubMenu(2)->GetMenuString(ID_CROSS_REFERENCE_LINES, text, MF_BYCOMMAND);
    EXPECT_EQ(text, CString(u"&Cross Reference Lines"));

    CKelmoDicomView* pTabs = pFrame->GetTabView();
    for (CWnd* pView : {static_cast<CWnd*>(pTabs->GetSeriesView()), static_cast<CWnd*>(pTabs->GetMPRView())})
    {
        pTabs->GetTabWidget()->setCurrentWidget(pView->GetWidget());
        // All localizer lines start off, cross-reference lines on; each view keeps its own pair.
        EXPECT_EQ(pFrame->GetCommandCheck(ID_ALL_LOCALIZER_LINES), 0);
        EXPECT_EQ(pFrame->GetCommandCheck(ID_CROSS_REFERENCE_LINES), 1);
        EXPECT_TRUE(pFrame->RunCommand(ID_ALL_LOCALIZER_LINES));
        EXPECT_TRUE(pFrame->RunCommand(ID_CROSS_REFERENCE_LINES));
        EXPECT_EQ(pFrame->GetCommandCheck(ID_ALL_LOCALIZER_LINES), 1);
        EXPECT_EQ(pFrame->GetCommandCheck(ID_CROSS_REFERENCE_LINES), 0);
    }
    // The frames view draws no such lines: the items are greyed there.
    pTabs->GetTabWidget()->setCurrentWidget(pTabs->GetImageView()->GetWidget());
    EXPECT_FALSE(pFrame->IsCommandEnabled(ID_ALL_LOCALIZER_LINES));
    EXPECT_FALSE(pFrame->IsCommandEnabled(ID_CROSS_REFERENCE_LINES));
    app.ExitInstance();
}

TEST_F(TarnwickShell, DocumentProgressShowsOverTheMainWindowUntilItEnds)
{
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    const auto shownProgress = []() -> QWidget*
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->property("qm_template").toInt() == 1005 && w->isVisible()) return w;
        return nullptr;
    };
    ASSERT_TRUE(app.GetDocument()->m_fnBeginProgress);
    auto pProgress = app.GetDocument()->m_fnBeginProgress(u"Creating Orientation Volumes", 4);
    pProgress->SetStep(3);
    QWidget* pWindow = shownProgress();
    ASSERT_NE(pWindow, nullptr);
    auto* pBar = pWindow->findChild<QProgressBar*>();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->maximum(), 4);
    EXPECT_EQ(pBar->value(), 3);
    pProgress.reset();
    EXPECT_EQ(shownProgress(), nullptr);
    app.ExitInstance();
}

TEST_F(TarnwickShell, AFileWhoseFramesNoDecoderMakesSaysWhichFeatureIsMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bits24.dcm"));
    int rc = -1;
    RunProgram(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/odd_layout.py"), path}, &rc);
    ASSERT_EQ(rc, 0);
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    app.OpenFile(FromQString(path));
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_NE(driver.messages[0].text.ToUtf8().find("24 bits allocated"), std::string::npos)
        << driver.messages[0].text.ToUtf8();
    app.ExitInstance();
}

TEST_F(TarnwickShell, AFileIsReadOnAWorkerWhileTheWindowAnswersAndAQuitOpensNothing)
{
    const CString path = AppFile("ct3.dcm");
    // The file as pydicom reads it: rows, columns and frames.
    const QStringList told =
        RunProgram(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import pydicom, sys\n"
                                   "d = pydicom.dcmread(sys.argv[1])\n"
                                   "print(d.Rows, d.Columns, int(getattr(d, 'NumberOfFrames', 1)))"),
                    ToQString(path)})
            .split(QLatin1Char(' '));
    ASSERT_EQ(told.size(), 3);
    // The read waits on the worker until the test lets it go or the load is stopped.
    heldread::HeldFileRead hold(SeriesLoadThread::s_fnBeforeFileRead);
    for (const bool quit : {false, true})
    {
        SCOPED_TRACE(quit);
        hold.Reset();
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame* pFrame = app.GetMainFrame();
        QMainWindow* pWindow = pFrame->GetMainWindow();
        heldread::KeyCounter keys;
        pWindow->installEventFilter(&keys);
        // While the read is held a timer fires, the status bar says to wait and a key posted to the window
        // arrives; then the read is let go, or the main window closed.
        CString shownWhileHeld;
        heldread::WhileHeld poll(
            hold, pWindow, keys,
            [&]
            {
                shownWhileHeld = pFrame->GetPaneText(0);
                return true;
            },
            [&]
            {
                if (quit)
                    pFrame->OnClose();
                else
                    hold.release = true;
            });
        const BOOL opened = app.OpenFile(path);
        EXPECT_EQ(keys.presses, 1);
        EXPECT_EQ(shownWhileHeld.ToUtf8(), "Please wait...");
        EXPECT_EQ(pFrame->GetPaneText(0).ToUtf8(), "Ready");
        EXPECT_NE(hold.reader.load(), std::this_thread::get_id());
        EXPECT_TRUE(driver.messages.empty());
        CDicomDoc* pDoc = app.GetDocument();
        if (quit)
        {
            EXPECT_FALSE(opened);
            EXPECT_EQ(pDoc->GetSeriesCount(), 0);
            EXPECT_EQ(pDoc->GetActiveSeries(), nullptr);
        }
        else
        {
            EXPECT_TRUE(opened);
            ASSERT_EQ(pDoc->GetSeriesCount(), 1);
            CDicomSeries* pSeries = pDoc->GetActiveSeries();
            ASSERT_NE(pSeries, nullptr);
            EXPECT_EQ(pSeries->GetFrameCount(), told[2].trimmed().toULong());
            ASSERT_NE(pSeries->GetImage(0), nullptr);
            EXPECT_EQ(pSeries->GetImage(0)->GetHeight(), told[0].toInt());
            EXPECT_EQ(pSeries->GetImage(0)->GetWidth(), told[1].toInt());
        }
        app.ExitInstance();
    }
}

namespace
{
// pydicom's series of the DICOM files below a folder (its DICOMDIR aside): each Series Instance UID
// with its frames, in UID order.
QStringList PydicomSeriesOf(const QString& folder)
{
    return RunProgram(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import collections, os, sys, pydicom\n"
                                      "frames = collections.Counter()\n"
                                      "for root, _, names in os.walk(sys.argv[1]):\n"
                                      "    for n in names:\n"
                                      "        if n.upper() == 'DICOMDIR': continue\n"
                                      "        d = pydicom.dcmread(os.path.join(root, n))\n"
                                      "        frames[d.SeriesInstanceUID] += int(getattr(d, 'NumberOfFrames', 1) or 1)\n"
                                      "for uid in sorted(frames): print(uid, frames[uid])"),
                       folder})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList SeriesOf(CDicomDoc* pDoc)
{
    std::map<std::string, unsigned long> frames;
    for (int i = 0; i < pDoc->GetSeriesCount(); ++i)
        frames[pDoc->GetSeries(i)->GetSeriesInstanceUID().GetString()] += pDoc->GetSeries(i)->GetFrameCount();
    QStringList lines;
    for (const auto& [uid, n] : frames)
        lines << QStringLiteral("%1 %2").arg(QString::fromStdString(uid)).arg(n);
    return lines;
}
} // namespace

// A folder (named as on the command line), a DICOMDIR chosen with File > Open and one chosen with Open
// Study are read on the worker: while the read is held a window timer fires, the status bar says to
// wait and a key posted to the main window arrives. Let go, the folder and the DICOMDIR open pydicom's
// series with their frames and Open Study shows the disc's patients; with the main window closed
// meanwhile nothing opens, no dialog comes and nothing is said.
TEST_F(TarnwickShell, AFolderOrDICOMDIRIsReadOnAWorkerWhileTheWindowAnswersAndAQuitOpensNothing)
{
    const auto disc = MakeDisc();
    const auto folder = MakeDisc();
    ASSERT_TRUE(QFile::remove(folder->filePath(QStringLiteral("DICOMDIR"))));
    const QStringList discSeries = PydicomSeriesOf(disc->path());
    const QStringList folderSeries = PydicomSeriesOf(folder->path());
    ASSERT_EQ(discSeries.size(), 8);
    ASSERT_EQ(folderSeries.size(), 8);
    std::atomic<bool> held{false}, release{false};
    std::atomic<std::thread::id> reader{};
    SeriesLoadThread::s_fnBeforeFileRead = [&](const std::atomic<bool>& keepGoing)
    {
        reader = std::this_thread::get_id();
        held = true;
        QElapsedTimer waited;
        waited.start();
        while (!release && keepGoing && waited.elapsed() < 120000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    struct Unhook
    {
        ~Unhook() { SeriesLoadThread::s_fnBeforeFileRead = nullptr; }
    } unhook;
    const CString dicomdir = FromQString(disc->filePath(QStringLiteral("DICOMDIR")));
    for (const char* way : {"folder", "File > Open", "Open Study"})
        for (const bool quit : {false, true})
        {
            SCOPED_TRACE(std::string(way) + (quit ? ", closed" : ", let go"));
            const std::string kind = way;
            held = false;
            release = false;
            reader = std::thread::id();
            driver.messages.clear();
            driver.unansweredModals = 0;
            CKelmoDicomApp app;
            ASSERT_TRUE(app.InitInstance({}));
            CMainFrame* pFrame = app.GetMainFrame();
            QMainWindow* pWindow = pFrame->GetMainWindow();
            struct KeyCounter : QObject
            {
                int presses = 0;
                bool eventFilter(QObject*, QEvent* event) override
                {
                    if (event->type() == QEvent::KeyPress) ++presses;
                    return false;
                }
            } keys;
            pWindow->installEventFilter(&keys);
            CString shownWhileHeld;
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout,
                             [&]
                             {
                                 if (!held) return;
                                 shownWhileHeld = pFrame->GetPaneText(0);
                                 if (keys.presses == 0)
                                 {
                                     QCoreApplication::postEvent(
                                         pWindow, new QKeyEvent(QEvent::KeyPress, Qt::Key_F35, Qt::NoModifier));
                                     return;
                                 }
                                 poll.stop();
                                 if (quit)
                                     pFrame->OnClose();
                                 else
                                     release = true;
                             });
            poll.start();
            unsigned long shownPatients = 0;
            int dialogs = 0;
            if (kind == "folder")
            {
                if (app.OpenPath(FromQString(folder->path()))) app.WaitForSeriesThreads();
            }
            else if (kind == "File > Open")
            {
                driver.fileAnswers.push_back(dicomdir);
                pFrame->RunCommand(ID_FILE_OPEN);
            }
            else
            {
                driver.fileAnswers.push_back(dicomdir);
                // A close during the read leaves no dialog to answer: one shown would count unanswered.
                if (!quit)
                    driver.AnswerModal(
                    [&](CDialog& d)
                    {
                        ++dialogs;
                        if (auto* pOpen = dynamic_cast<CDlgOpenStudy*>(&d); pOpen && pOpen->m_pDicomDir)
                            shownPatients = pOpen->m_pDicomDir->GetPatientCount();
                        d.SendMessage(WM_COMMAND, IDCANCEL);
                    });
                pFrame->RunCommand(ID_OPEN_STUDY);
            }
            EXPECT_TRUE(held.load());
            EXPECT_EQ(keys.presses, 1);
            EXPECT_EQ(shownWhileHeld.ToUtf8(), "Please wait...");
            EXPECT_EQ(pFrame->GetPaneText(0).ToUtf8(), "Ready");
            EXPECT_NE(reader.load(), std::this_thread::get_id());
            EXPECT_TRUE(driver.messages.empty());
            EXPECT_EQ(driver.unansweredModals, 0);
            CDicomDoc* pDoc = app.GetDocument();
            if (quit || kind == "Open Study")
            {
                EXPECT_EQ(pDoc->GetSeriesCount(), 0);
            }
            if (kind == "Open Study")
            {
                EXPECT_EQ(dialogs, quit ? 0 : 1);
                if (!quit)
                {
                    EXPECT_EQ(shownPatients, 3u);
                }
            }
            else if (!quit)
            {
                EXPECT_EQ(SeriesOf(pDoc), kind == "folder" ? folderSeries : discSeries);
            }
            EXPECT_FALSE(app.AreSeriesThreadsRunning());
            app.ExitInstance();
        }
}

// The main window closed while a file of a million elements is being read: the stop reaches the parse
// itself, which ends as cancelled with no file, and nothing opens or is said.
TEST_F(TarnwickShell, AClosedWindowEndsTheParseOfALargeFileAsCancelled)
{
    const HostileFile file("outoforder", QStringLiteral("falling.dcm"), {"1000000"});
    ASSERT_EQ(file.made.exitCode, 0) << file.made.err;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* pFrame = app.GetMainFrame();
    QMainWindow* pWindow = pFrame->GetMainWindow();
    // The close is posted to the window from the worker, which goes on to the read once the stop came.
    SeriesLoadThread::s_fnBeforeFileRead = [&](const std::atomic<bool>& keepGoing)
    {
        QMetaObject::invokeMethod(pWindow, [pFrame] { pFrame->OnClose(); }, Qt::QueuedConnection);
        QElapsedTimer waited;
        waited.start();
        while (keepGoing && waited.elapsed() < 120000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::string problem;
    bool gotFile = true;
    int reads = 0;
    SeriesLoadThread::s_fnAfterFileRead = [&](const SeriesLoadThread& load)
    {
        ++reads;
        problem = load.strProblem.GetString();
        gotFile = load.pFile || load.pImage;
    };
    struct Unhook
    {
        ~Unhook()
        {
            SeriesLoadThread::s_fnBeforeFileRead = nullptr;
            SeriesLoadThread::s_fnAfterFileRead = nullptr;
        }
    } unhook;
    EXPECT_FALSE(app.OpenFile(FromQString(file.path)));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(problem, ReadCancelScope::kProblem);
    EXPECT_FALSE(gotFile);
    EXPECT_EQ(app.GetDocument()->GetSeriesCount(), 0);
    EXPECT_TRUE(driver.messages.empty());
    app.ExitInstance();
}

namespace
{
// Every text drawn into a composed picture, as a box of the size the canvas measures it, with its colour;
// one list a picture. The canvas draws for real meanwhile.
struct DrawnText
{
    std::u16string text;
    CRect box;
    GfxColor color;
};
std::mutex g_drawnMutex;
std::vector<std::shared_ptr<std::vector<DrawnText>>> g_drawn;

class TextRecordingCanvas : public ICanvas
{
  public:
    explicit TextRecordingCanvas(std::unique_ptr<ICanvas> real) : m_real(std::move(real))
    {
        std::lock_guard<std::mutex> lock(g_drawnMutex);
        g_drawn.push_back(m_texts);
    }
    void FillRect(const CRect& r, GfxColor c) override { m_real->FillRect(r, c); }
    void Rectangle(const CRect& r, GfxColor p, int w, GfxColor b) override { m_real->Rectangle(r, p, w, b); }
    void Line(const CPoint& a, const CPoint& b, GfxColor c, int w) override { m_real->Line(a, b, c, w); }
    void DrawText(std::u16string_view t, const CRect& box, unsigned f, const GfxFont& font, GfxColor c,
                  std::optional<GfxColor> bg) override
    {
        m_real->DrawText(t, box, f, font, c, bg);
    }
    void DrawLine(GfxPointF a, GfxPointF b, GfxColor c, double w) override { m_real->DrawLine(a, b, c, w); }
    void DrawTextAt(std::u16string_view t, GfxPointF at, const GfxFont& font, GfxColor c,
                    double angle) override
    {
        const CSize z = m_real->MeasureText(t, font);
        const int x = int(std::lround(at.x)), y = int(std::lround(at.y));
        m_texts->push_back({std::u16string(t), CRect(x, y, x + z.cx, y + z.cy), c});
        m_real->DrawTextAt(t, at, font, c, angle);
    }
    void SetDash(const GfxDash& d) override { m_real->SetDash(d); }
    void DrawEllipse(GfxPointF c, double rx, double ry, GfxColor k, double w) override
    {
        m_real->DrawEllipse(c, rx, ry, k, w);
    }
    void FillEllipse(GfxPointF c, double rx, double ry, GfxColor k) override
    {
        m_real->FillEllipse(c, rx, ry, k);
    }
    void DrawPolygon(std::span<const GfxPointF> p, GfxColor c, double w) override
    {
        m_real->DrawPolygon(p, c, w);
    }
    void FillPolygon(std::span<const GfxPointF> p, GfxColor c, GfxFillRule r) override
    {
        m_real->FillPolygon(p, c, r);
    }
    void DrawArc(const GfxArc& a, GfxColor c, double w) override { m_real->DrawArc(a, c, w); }
    void DrawArc(const GfxRectF& b, double s, double sw, GfxColor c, double w) override
    {
        m_real->DrawArc(b, s, sw, c, w);
    }
    void SetSmoothing(bool on) override { m_real->SetSmoothing(on); }
    double GetDpiX() const override { return m_real->GetDpiX(); }
    void DrawBitmap(const GfxBitmap& b, const CRect& d, const CRect& s) override
    {
        m_real->DrawBitmap(b, d, s);
    }
    CSize MeasureText(std::u16string_view t, const GfxFont& f) override { return m_real->MeasureText(t, f); }
    void PushClip(const CRect& r) override { m_real->PushClip(r); }
    void PopClip() override { m_real->PopClip(); }

    static std::unique_ptr<ICanvas> ForBitmap(GfxBitmap& bitmap)
    {
        return std::make_unique<TextRecordingCanvas>(QPainterCanvas::ForBitmap(bitmap));
    }

  private:
    std::unique_ptr<ICanvas> m_real;
    std::shared_ptr<std::vector<DrawnText>> m_texts = std::make_shared<std::vector<DrawnText>>();
};

bool IsRulerColour(GfxColor c)
{
    return (c.r == 255 && c.g == 64 && c.b == 64) || (c.r == 128 && c.g == 32 && c.b == 32);
}
} // namespace

// Print Images at six a page of a 512 x 512 CT series, previewed and printed to PDF: in every picture of
// a cell no corner text covers another, an orientation letter ("P") or a ruler's label ("10cm"); the
// lines that do not fit are left out. The preview's pictures and the printed ones are drawn alike.
TEST_F(TarnwickShell, SixImagesAPageKeepEveryCornerTextClearOfTheOthers)
{
    QTemporaryDir series;
    int rc = -1;
    RunProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, pydicom, numpy as np\n"
                        "from pydicom.uid import generate_uid\n"
                        "src = '/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm'\n"
                        "for i in range(6):\n"
                        "    d = pydicom.dcmread(src)\n"
                        "    a = d.pixel_array\n"
                        "    d.PixelData = np.kron(a, np.ones((4, 4), dtype=a.dtype)).tobytes()\n"
                        "    d.Rows = d.Columns = 512\n"
                        "    d.PixelSpacing = [0.9765625, 0.9765625]\n"
                        "    d.ReconstructionDiameter = '500'\n"
                        "    d.InstanceNumber = i + 1\n"
                        "    d.SOPInstanceUID = d.file_meta.MediaStorageSOPInstanceUID = generate_uid()\n"
                        "    d.save_as('%s/CT%d.dcm' % (sys.argv[1], i + 1))\n"),
         series.path()},
        &rc);
    ASSERT_EQ(rc, 0);
    SetBitmapCanvasFactory(&TextRecordingCanvas::ForBitmap);
    struct Restore
    {
        ~Restore()
        {
            SetBitmapCanvasFactory(&QPainterCanvas::ForBitmap);
            g_drawn.clear();
        }
    } restore;

    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(series.path())}));
    ASSERT_EQ(app.GetDocument()->GetActiveSeries()->GetFrameCount(), 6u);
    app.WriteProfileInt(u"Settings", u"Print Images Per Page", 3); // "6"
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("six.pdf"));
    size_t nPreviewPictures = 0;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            auto* pDlg = dynamic_cast<CDlgPrintPreview*>(&d);
            ASSERT_NE(pDlg, nullptr);
            EXPECT_EQ(pDlg->m_pPrintView->m_nImagesPerPage, 6);
            pDlg->m_pPrintView->GetWidget()->grab();
            nPreviewPictures = g_drawn.size();
            driver.fileAnswers.push_back(FromQString(pdf));
            d.SendMessage(WM_COMMAND, 8050); // Print, into a PDF without a printer
            d.SendMessage(WM_COMMAND, IDOK);
        });
    ASSERT_TRUE(testsupport::ChooseFromMenu(*app.GetMainFrame(), ID_FILE_PRINT_PREVIEW));
    EXPECT_GE(nPreviewPictures, 6u);
    EXPECT_GE(g_drawn.size(), nPreviewPictures + 6);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);

    size_t nPictures = 0;
    bool bSawDfov = false, bSawRuler = false;
    for (const auto& pTexts : g_drawn)
    {
        const std::vector<DrawnText>& texts = *pTexts;
        if (texts.empty()) continue;
        ++nPictures;
        for (size_t a = 0; a < texts.size(); ++a)
        {
            bSawDfov = bSawDfov || texts[a].text.starts_with(u"DFOV");
            bSawRuler = bSawRuler || texts[a].text == u"10cm";
            for (size_t b = a + 1; b < texts.size(); ++b)
            {
                const DrawnText &p = texts[a], &q = texts[b];
                // A text and its own shadow, and the ruler's two-line label, stand together by design.
                if (p.text == q.text && std::abs(p.box.left - q.box.left) <= 1 && std::abs(p.box.top - q.box.top) <= 1)
                    continue;
                if (IsRulerColour(p.color) && IsRulerColour(q.color)) continue;
                // Shadows lie a pixel right and down: lines stacked edge to edge share that pixel.
                const CRect &r = p.box, &o = q.box;
                const bool meet =
                    r.left < o.right - 1 && o.left < r.right - 1 && r.top < o.bottom - 1 && o.top < r.bottom - 1;
                EXPECT_FALSE(meet) << CString(p.text).ToUtf8() << " at " << r.left << "," << r.top << " "
                                   << r.Width() << "x" << r.Height() << " covers " << CString(q.text).ToUtf8()
                                   << " at " << o.left << "," << o.top << " " << o.Width() << "x" << o.Height();
            }
        }
    }
    EXPECT_GE(nPictures, 12u);
    EXPECT_TRUE(bSawRuler);
    (void)bSawDfov;
    app.ExitInstance();
}
