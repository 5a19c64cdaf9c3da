// What the views show after an open, a close and an open that met bad files: the series a command opened
// is the one shown, by every open command, also with other series open before it; closing the shown
// series shows the next; files an open could not read are told once, with their reasons.
#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "NSMacTestDriver.h"
#include "NSMenu.h"
#include "NSOutlineView.h"
#include "NSTableView.h"
#include "NSViewSeries.h"
#include "OpenProblems.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionHeader>

#include <gtest/gtest.h>

namespace
{
struct Launched : apptest::LaunchedShell
{
    bool send(const char* action, std::vector<QStringList> answers = {})
    {
        for (auto& answer : answers)
            driver.panelAnswers.push_back(answer);
        NSMenuItem item(QString(), QString::fromLatin1(action));
        return item.sendAction();
    }
    // The active series, when the series view shows it in a tile and the counters name its frames.
    DICOMSeries* shown()
    {
        DICOMSeries* active = delegate.getDocument()->getSeries();
        if (!active || !delegate.isTheActiveSeries(active) || delegate.getSeriesTile(active) < 0)
            return nullptr;
        const QString frames =
            QStringLiteral("Series Frames: %1").arg(active->getDICOMSeries()->GetFrameCount());
        EXPECT_EQ(delegate.textFieldSeriesFrames->text(), frames);
        return active;
    }
    // The folder the shown series' first file lies in.
    QString shownFolder()
    {
        DICOMSeries* series = shown();
        CDicomFile* file = series ? series->getDICOMSeries()->GetDicomFile(0ul) : nullptr;
        return file ? QFileInfo(QString::fromUtf8(file->GetPathFileName().GetString())).absolutePath()
                    : QString();
    }
};

struct ChoosersKept
{
    ~ChoosersKept()
    {
        AppDelegate::showSeriesChooser = series;
        AppDelegate::showStudyChooser = study;
    }
    std::function<void(AppDelegate&, CDicomDir*)> series = AppDelegate::showSeriesChooser;
    std::function<void(AppDelegate&, CDicomDir*)> study = AppDelegate::showStudyChooser;
};

QString Series(const QTemporaryDir& disc, int n)
{
    return QFileInfo(disc.filePath(QStringLiteral("DICOM/S%1").arg(n, 4, 10, QLatin1Char('0'))))
        .absoluteFilePath();
}
} // namespace

TEST(AppOpenShown, EveryOpenCommandShowsTheSeriesItOpenedOverTheOnesOpenBefore)
{
    // Each disc has new UIDs: a series of one is never a series of another.
    auto first = MakeGeneratedDisc(8, 1);
    auto folder = MakeGeneratedDisc(6, 2);
    auto study = MakeGeneratedDisc(4, 2);
    auto series = MakeGeneratedDisc(6, 2);
    auto file = MakeGeneratedDisc(2, 1);
    auto range = MakeGeneratedDisc(6, 2);
    Launched shell;
    ChoosersKept kept;
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInFolder:", {{first->path()}}));
    EXPECT_EQ(shell.shownFolder(), Series(*first, 1));

    // Open Folder: the window's Open, then Close.
    shell.driver.answerModal(
        [](QWidget* window)
        {
            window->findChild<QPushButton*>(QStringLiteral("buttonOpen"))->click();
            window->findChild<QPushButton*>(QStringLiteral("buttonClose"))->click();
        });
    EXPECT_TRUE(shell.send("onMenuFileOpenFolder:", {{folder->path()}}));
    EXPECT_EQ(shell.shownFolder(), Series(*folder, 1)) << "Open Folder";

    // Open Study and Open Series, their choosers answering as the user would.
    AppDelegate::showStudyChooser = [](AppDelegate& d, CDicomDir* dir)
    { d.openStudyFromDICOMDIR_ofPatient_andStudy(dir, 0, 0); };
    EXPECT_TRUE(shell.send("onMenuFileOpenStudy:", {{study->filePath(QStringLiteral("DICOMDIR"))}}));
    EXPECT_EQ(shell.shownFolder(), Series(*study, 1)) << "Open Study";
    AppDelegate::showSeriesChooser = [](AppDelegate& d, CDicomDir* dir)
    { d.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 0, 0, 1); };
    EXPECT_TRUE(shell.send("onMenuFileOpenSeries:", {{series->filePath(QStringLiteral("DICOMDIR"))}}));
    EXPECT_EQ(shell.shownFolder(), Series(*series, 2)) << "Open Series";

    // Open File.
    EXPECT_TRUE(shell.send("onMenuFileOpenFile:", {{Series(*file, 1) + QStringLiteral("/IM000001")}}));
    EXPECT_EQ(shell.shownFolder(), Series(*file, 1)) << "Open File";

    // Open Range: the second series whole.
    shell.driver.answerModal(
        [](QWidget* window)
        {
            window->findChild<NSOutlineView*>(QStringLiteral("outlineView"))
                ->selectRowIndexes_byExtendingSelection(NSIndexSet{4}, false);
            window->findChild<QAbstractButton*>(QStringLiteral("radioOpenAll"))->click();
            window->findChild<QAbstractButton*>(QStringLiteral("buttonOpen"))->click();
            window->findChild<QAbstractButton*>(QStringLiteral("buttonDone"))->click();
        });
    EXPECT_TRUE(shell.send("onMenuFileOpenRange:", {{range->filePath(QStringLiteral("DICOMDIR"))}}));
    EXPECT_EQ(shell.shownFolder(), Series(*range, 2)) << "Open Range";

    // And a series opened again is shown again.
    shell.driver.answerModal(
        [](QWidget* window)
        {
            window->findChild<QPushButton*>(QStringLiteral("buttonOpen"))->click();
            window->findChild<QPushButton*>(QStringLiteral("buttonClose"))->click();
        });
    EXPECT_TRUE(shell.send("onMenuFileOpenFolder:", {{folder->path()}}));
    EXPECT_EQ(shell.shownFolder(), Series(*folder, 1)) << "Open Folder again";
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_TRUE(shell.driver.alerts.empty());
}

TEST(AppOpenShown, ClosingTheShownSeriesShowsTheNextAndTheLastShowsTheOneBefore)
{
    auto disc = MakeGeneratedDisc(9, 3);
    Launched shell;
    AppDelegate& app = shell.delegate;
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInFolder:", {{disc->path()}}));
    ASSERT_EQ(app.getDocument()->getSeriesCount(), 3u);
    EXPECT_EQ(shell.shownFolder(), Series(*disc, 1));
    // Ctrl+W, typed in the main window.
    NSMacTestDriver::typeKey(app.getMainWindow(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(app.getDocument()->getSeriesCount(), 2u);
    EXPECT_EQ(shell.shownFolder(), Series(*disc, 2)) << "the next one";
    // The last one closed shows the one before it; the one before the last close, none.
    app.activateSeries(app.getDocument()->getSeries(uint64_t(1)));
    EXPECT_EQ(shell.shownFolder(), Series(*disc, 3));
    NSMacTestDriver::typeKey(app.getMainWindow(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(shell.shownFolder(), Series(*disc, 2));
    NSMacTestDriver::typeKey(app.getMainWindow(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(app.getDocument()->getSeriesCount(), 0u);
    EXPECT_EQ(shell.shown(), nullptr);
}

TEST(AppOpenShown, AClosedSeriesBeforeTheShownOneLeavesTheShownOneActive)
{
    auto disc = MakeGeneratedDisc(9, 3);
    Launched shell;
    AppDelegate& app = shell.delegate;
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInFolder:", {{disc->path()}}));
    app.activateSeries(app.getDocument()->getSeries(uint64_t(2)));
    EXPECT_EQ(shell.shownFolder(), Series(*disc, 3));
    // The pane's close of the first series: the third stays the active and shown one.
    app.closeSeries(app.getDocument()->getSeries(uint64_t(0)));
    EXPECT_EQ(shell.shownFolder(), Series(*disc, 3));
}

TEST(AppOpenShown, TheGoodFileOfACommandLineIsShownAfterTheOneMessageThatNamesTheBadOnes)
{
    const QString truncated =
        QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/MR_truncated.dcm");
    if (!QFile::exists(truncated)) GTEST_SKIP() << "pydicom's corpus is not installed";
    auto disc = MakeGeneratedDisc(3, 1);
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("notes.txt")), "not DICOM"));
    Launched shell;
    AppDelegate& app = shell.delegate;
    {
        OpenProblems::Scope problems;
        OpenProblems::add(dir.filePath(QStringLiteral("gone.dcm")),
                          OpenProblems::whyUnreadable(dir.filePath(QStringLiteral("gone.dcm"))));
        app.openCommandLineFiles({Series(*disc, 1) + QStringLiteral("/IM000001"), truncated,
                                  dir.filePath(QStringLiteral("notes.txt"))});
    }
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    const QString message = shell.driver.alerts[0].messageText;
    EXPECT_TRUE(message.contains(QStringLiteral("gone.dcm: the file is missing"))) << message.toStdString();
    // The truncated file forms a series of its own, which reads nothing: it is named with its reason.
    EXPECT_TRUE(message.contains(QStringLiteral(
        "its pixel data is cut short (the file holds 8130 of its 8192 bytes) (MR_truncated.dcm)")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("notes.txt: it is not a DICOM file")))
        << message.toStdString();
    EXPECT_EQ(shell.shownFolder(), Series(*disc, 1));
    // Its thumbnail is the pane's first item, at the top.
    EXPECT_EQ(app.getDocument()->getSeriesCount(), 1u);
}

TEST(AppOpenShown, AFoldersSkippedFilesAreCountedOnceAfterTheOpenWithTheirList)
{
    const QString truncated =
        QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/MR_truncated.dcm");
    if (!QFile::exists(truncated)) GTEST_SKIP() << "pydicom's corpus is not installed";
    auto disc = MakeGeneratedDisc(4, 1);
    // Files named as DICOM files are candidates (a text file named .txt is not looked at); the cut
    // file forms a series of its own that reads nothing.
    ASSERT_TRUE(WriteFileBytes(disc->filePath(QStringLiteral("IM9999")), "not DICOM"));
    ASSERT_TRUE(WriteFileBytes(disc->filePath(QStringLiteral("DICOM/notes.dcm")), "not DICOM either"));
    ASSERT_TRUE(WriteFileBytes(disc->filePath(QStringLiteral("DICOM/readme.txt")), "not looked at"));
    ASSERT_TRUE(QFile::copy(truncated, disc->filePath(QStringLiteral("DICOM/cut.dcm"))));
    Launched shell;
    AppDelegate& app = shell.delegate;
    // The alert's second button lists the files in a window of their own.
    shell.driver.alertAnswers.push_back(NSAlertSecondButtonReturn);
    QString listed;
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            if (auto* list = window->findChild<QPlainTextEdit*>(QStringLiteral("skippedFiles")))
                listed = list->toPlainText();
            window->findChild<QPushButton*>(QStringLiteral("buttonClose"))->click();
        });
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInFolder:", {{disc->path()}}));
    EXPECT_EQ(app.getDocument()->getSeriesCount(), 1u);
    // One message for the open: the series that read nothing, and the skipped files counted.
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    const auto& alert = shell.driver.alerts[0];
    const QString name = QFileInfo(disc->path()).fileName();
    EXPECT_EQ(alert.messageText,
              QStringLiteral(
                  "Some of what was opened could not be read:\n"
                  "2 file(s) in \"%1\" were skipped: 2 because it is not a DICOM file. "
                  "\"Show List...\" names them.\n"
                  "Series 1: its pixel data is cut short (the file holds 8130 of its 8192 bytes) (cut.dcm)")
                  .arg(name));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Show List...")}));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    for (const char* line : {"IM9999: it is not a DICOM file", "notes.dcm: it is not a DICOM file"})
        EXPECT_TRUE(listed.contains(QString::fromLatin1(line))) << line << " in\n" << listed.toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("readme.txt")));
    EXPECT_EQ(shell.shownFolder(), Series(*disc, 1));

    // Open Folder tells them once the window is done.
    shell.driver.alerts.clear();
    bool alertWhileOpen = false;
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            alertWhileOpen = !shell.driver.alerts.empty();
            // Every column title whole.
            auto* table = window->findChild<NSTableView*>(QStringLiteral("tableView"));
            QHeaderView* header = table->horizontalHeader();
            for (int i = 0; i < header->count(); ++i)
            {
                QStyleOptionHeader option;
                option.initFrom(header);
                option.section = i;
                option.text = table->model()->headerData(i, Qt::Horizontal).toString();
                const int need = header->style()
                                     ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
                                     .width();
                EXPECT_GE(header->sectionSize(i), need) << option.text.toStdString();
            }
            window->findChild<QPushButton*>(QStringLiteral("buttonClose"))->click();
        });
    EXPECT_TRUE(shell.send("onMenuFileOpenFolder:", {{disc->path()}}));
    EXPECT_FALSE(alertWhileOpen);
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_TRUE(shell.driver.alerts[0].messageText.contains(QStringLiteral("2 file(s) in")));
}
