// The File menu's open commands through their menu items and panels: the range window on a DICOMDIR
// with a series of it open, folders, chosen files, DICOMDIRs and the disc, closing and reverting.
#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DADisk.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSFileManager.h"
#include "NSMacTestDriver.h"
#include "NSMenu.h"
#include "NSOutlineView.h"
#include "NSTableView.h"
#include "OpenProblems.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

namespace
{
struct Launched : apptest::LaunchedShell
{
    // The open-panel answers in turn, then the action of the menu item.
    bool send(const char* action, std::vector<QStringList> answers = {})
    {
        for (auto& answer : answers)
            driver.panelAnswers.push_back(answer);
        NSMenuItem item(QString(), QString::fromLatin1(action));
        return item.sendAction();
    }
    bool sendOnly(const char* action) { return send(action); }
    std::vector<NSString> messages() const
    {
        std::vector<NSString> texts;
        for (const auto& alert : driver.alerts)
            texts.push_back(alert.messageText);
        return texts;
    }
};

// The shell's series and study choosers, put back when the scope ends.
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

// Copies a file under a new name.
void Copy(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

// The generator's 1-based numbers of the files of an open series, in the series' order.
std::vector<int> OpenNumbers(DICOMSeries* series)
{
    std::vector<int> numbers;
    CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
    for (unsigned long i = 0; core && i < core->GetDicomFileCount(); ++i)
    {
        const QString path = QString::fromUtf8(core->GetDicomFile(i)->GetPathFileName().GetString());
        numbers.push_back(path.mid(path.lastIndexOf(QStringLiteral("IM")) + 2).toInt());
    }
    return numbers;
}

std::vector<std::vector<int>> Opened(AppDelegate& app)
{
    std::vector<std::vector<int>> all;
    for (uint64_t i = 0; i < app.getDocument()->getSeriesCount(); ++i)
        all.push_back(OpenNumbers(app.getDocument()->getSeries(i)));
    return all;
}

std::vector<int> Files(std::initializer_list<int> indexes)
{
    std::vector<int> numbers;
    for (int i : indexes)
        numbers.push_back(i + 1);
    return numbers;
}
} // namespace

TEST(AppOpenCommandsTest, RangeAndSubSeriesOpenBesideASeriesOfTheSameDICOMDIRWhichRevertReloadsUnchanged)
{
    auto disc = MakeGeneratedDisc(24, 2);
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    Launched shell;
    AppDelegate& app = shell.delegate;
    shell.driver.panelAnswers.push_back(QStringList{dicomdir});
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            auto* outline = window->findChild<NSOutlineView*>(QStringLiteral("outlineView"));
            const auto button = [&](const char* name)
            { return window->findChild<QAbstractButton*>(QString::fromLatin1(name)); };
            const auto field = [&](const char* name, const char* text)
            { window->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QString::fromLatin1(text)); };
            // Rows: the DICOMDIR, the patient, the study, then its two series of 12 files.
            ASSERT_EQ(outline->numberOfRows(), 5);
            outline->selectRowIndexes_byExtendingSelection(NSIndexSet{4}, false);
            button("radioOpenAll")->click();
            button("buttonOpen")->click();
            outline->selectRowIndexes_byExtendingSelection(NSIndexSet{3}, false);
            button("radioOpenRange")->click();
            field("textFieldRange1", "2");
            field("textFieldRange2", "9");
            field("textFieldRange3", "3");
            button("buttonOpen")->click();
            button("radioOpenSubSeries")->click();
            field("textFieldSubSeries1", "4");
            field("textFieldSubSeries2", "2");
            button("buttonOpen")->click();
            // With series of that UID open, a range still opens the record as cut.
            button("radioOpenRange")->click();
            field("textFieldRange1", "10");
            button("buttonOpen")->click();
            button("buttonDone")->click();
        });
    EXPECT_TRUE(shell.send("onMenuFileOpenRange:"));
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_TRUE(shell.driver.panels[0].canChooseFiles && !shell.driver.panels[0].canChooseDirectories);
    EXPECT_EQ(shell.driver.panels[0].allowedFileTypes, QStringList{QString()});
    EXPECT_EQ(app.pathURL, QUrl::fromLocalFile(dicomdir));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_TRUE(shell.driver.alerts.empty());

    const std::vector<int> whole = Files({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const std::vector<std::vector<int>> expected = {whole,         Files({2, 5, 8}), Files({0, 2}),
                                                    Files({4, 6}), Files({8, 10}),   Files({10, 11})};
    ASSERT_EQ(Opened(app), expected);
    // The series of the second record is the other one of the study.
    EXPECT_NE(app.getDocument()->getSeries(uint64_t(0))->getDICOMSeries()->GetSeriesInstanceUID(),
              app.getDocument()->getSeries(uint64_t(1))->getDICOMSeries()->GetSeriesInstanceUID());

    // Revert reads each series again from its own record: the whole one whole, a cut one as cut.
    for (int32_t index : {0, 3})
    {
        app.getDocument()->setActiveSeries(index);
        EXPECT_TRUE(shell.send("onMenuFileRevert:"));
    }
    EXPECT_EQ(Opened(app), expected);
    EXPECT_TRUE(shell.driver.alerts.empty());
}

TEST(AppOpenCommandsTest, FoldersFilesAndDICOMDIRsOpenThroughTheirPanels)
{
    auto first = MakeGeneratedDisc(6, 2);
    auto second = MakeGeneratedDisc(4, 1);
    QTemporaryDir work;
    // A folder holding two studies in subfolders (their DICOMDIRs are not gathered).
    const QString folder = work.filePath(QStringLiteral("studies"));
    for (const auto& [disc, name] : {std::pair{first.get(), "a"}, std::pair{second.get(), "b"}})
        for (const char* file : {"S0001/IM000001", "S0001/IM000002", "S0002/IM000001"})
            if (QFileInfo::exists(disc->filePath(QStringLiteral("DICOM/") + QLatin1String(file))))
                Copy(disc->filePath(QStringLiteral("DICOM/") + QLatin1String(file)),
                     folder + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/') +
                         QLatin1String(file));
    const QString junk = work.filePath(QStringLiteral("junk.dcm"));
    ASSERT_TRUE(WriteFileBytes(junk, "not a DICOM file"));
    const QString one = first->filePath(QStringLiteral("DICOM/S0001/IM000001"));
    const QString two = first->filePath(QStringLiteral("DICOM/S0002/IM000001"));
    const QString three = second->filePath(QStringLiteral("DICOM/S0001/IM000001"));

    Launched shell;
    AppDelegate& app = shell.delegate;
    std::vector<unsigned long> chosenSeries, chosenStudies;
    const ChoosersKept kept;
    AppDelegate::showSeriesChooser = [&](AppDelegate&, CDicomDir* dir)
    { chosenSeries.push_back(dir->GetPatient(0)->GetStudy(0)->GetSeriesCount()); };
    AppDelegate::showStudyChooser = [&](AppDelegate&, CDicomDir* dir)
    { chosenStudies.push_back(dir->GetPatient(0)->GetStudy(0)->GetSeriesCount()); };
    const auto seriesCount = [&] { return app.getDocument()->getSeriesCount(); };

    // Every series of both studies, the first one shown.
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInFolder:", {{folder}}));
    EXPECT_EQ(seriesCount(), 3u);
    EXPECT_EQ(app.getDocument()->getActiveSeries(), 0);
    EXPECT_EQ(app.pathURL, QUrl::fromLocalFile(folder));
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_EQ(shell.driver.panels[0].title, QStringLiteral("Select Folder"));
    EXPECT_EQ(shell.driver.panels[0].prompt, QStringLiteral("Select"));
    EXPECT_TRUE(!shell.driver.panels[0].canChooseFiles && shell.driver.panels[0].canChooseDirectories);

    // Close takes the active series away, Close All the rest.
    EXPECT_TRUE(shell.send("onMenuFileClose:"));
    EXPECT_EQ(seriesCount(), 2u);
    EXPECT_TRUE(shell.send("onMenuFileCloseAll:"));
    EXPECT_EQ(seriesCount(), 0u);
    EXPECT_EQ(app.getDocument()->getActiveSeries(), -1);

    // Three files and a DICOMDIR: the files one after the other, then the DICOMDIR's series chooser.
    const QUrl before = app.pathURL;
    EXPECT_TRUE(
        shell.send("onMenuFileOpenFile:", {{one, first->filePath(QStringLiteral("DICOMDIR")), two, three}}));
    EXPECT_EQ(seriesCount(), 3u);
    EXPECT_EQ(chosenSeries, std::vector<unsigned long>{2});
    EXPECT_EQ(app.pathURL, before);
    EXPECT_TRUE(shell.driver.panels.back().allowsMultipleSelection);
    // A file that is not DICOM ends the walk there: the files after it and the DICOMDIR are not read,
    // and one message says which file did not open and why.
    shell.send("onMenuFileCloseAll:");
    EXPECT_TRUE(
        shell.send("onMenuFileOpenFile:", {{one, junk, two, first->filePath(QStringLiteral("DICOMDIR"))}}));
    EXPECT_EQ(seriesCount(), 1u);
    EXPECT_EQ(chosenSeries.size(), 1u);
    EXPECT_EQ(shell.messages(),
              std::vector<NSString>{QStringLiteral("junk.dcm could not be read: it is not a DICOM file.")});
    shell.driver.alerts.clear();

    // Open Series shows the chooser, Open Study the study window, each with the tree read.
    EXPECT_TRUE(shell.send("onMenuFileOpenSeries:", {{first->filePath(QStringLiteral("DICOMDIR"))}}));
    EXPECT_EQ(chosenSeries.size(), 2u);
    EXPECT_EQ(shell.driver.panels.back().title, QStringLiteral("Select DICOMDIR File"));
    EXPECT_TRUE(shell.send("onMenuFileOpenStudy:", {{second->filePath(QStringLiteral("DICOMDIR"))}}));
    EXPECT_EQ(chosenStudies, std::vector<unsigned long>{1});
    EXPECT_EQ(app.pathURL, QUrl::fromLocalFile(second->filePath(QStringLiteral("DICOMDIR"))));
    EXPECT_EQ(shell.driver.panels.back().allowedFileTypes, QStringList{QString()});

    // Every series of a DICOMDIR, only for a file named DICOMDIR in capitals; an unreadable one
    // opens nothing and says nothing, where the range window's command says it is invalid.
    shell.send("onMenuFileCloseAll:");
    const QString lower = work.filePath(QStringLiteral("dicomdir"));
    Copy(first->filePath(QStringLiteral("DICOMDIR")), lower);
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInDICOMDIR:", {{lower}}));
    EXPECT_EQ(shell.messages(), std::vector<NSString>{QStringLiteral("Please select a DICOMDIR file!")});
    EXPECT_EQ(seriesCount(), 0u);
    const QString broken = work.filePath(QStringLiteral("broken/DICOMDIR"));
    Copy(junk, broken);
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInDICOMDIR:", {{broken}}));
    EXPECT_EQ(shell.messages().size(), 1u);
    EXPECT_TRUE(shell.send("onMenuFileOpenRange:", {{broken}}));
    EXPECT_EQ(shell.messages().back(), QStringLiteral("Invalid DICOMDIR file."));
    EXPECT_TRUE(
        shell.send("onMenuFileOpenAllSeriesInDICOMDIR:", {{first->filePath(QStringLiteral("DICOMDIR"))}}));
    EXPECT_EQ(seriesCount(), 2u);
    EXPECT_EQ(app.getDocument()->getSeries(uint64_t(1))->getFileCount(), 3u);
    // Cancel in a panel changes nothing.
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInFolder:", {}));
    EXPECT_EQ(seriesCount(), 2u);
}

// A DICOMDIR whose second series lost its files opens the first and says, once, which series could not
// be read and why; a folder of files that are not DICOM says nothing of them.
TEST(AppOpenCommandsTest, ASeriesWhoseFilesAreMissingIsToldOnceAtTheEndOfTheOpen)
{
    auto disc = MakeGeneratedDisc(6, 2); // three files a series
    CDicomDir listed;
    ASSERT_TRUE(listed.CreateFromDICOMDIR(CStringA((disc->path() + QLatin1Char('/')).toUtf8().constData()),
                                          "DICOMDIR"));
    CDicomDirSeries* lost = listed.GetPatient(0)->GetStudy(0)->GetSeries(1);
    ASSERT_EQ(lost->GetFileCount(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
        ASSERT_TRUE(QFile::remove(
            QString::fromUtf8(CDicomSeries::GetRecordFilePath(lost, lost->GetPath(), i).GetString())));
    const QString name = OpenProblems::seriesName(lost);

    Launched shell;
    EXPECT_TRUE(
        shell.send("onMenuFileOpenAllSeriesInDICOMDIR:", {{disc->filePath(QStringLiteral("DICOMDIR"))}}));
    NSApp->sendPendingEvents();
    unsigned long shown = 0;
    for (uint64_t i = 0; i < shell.delegate.getDocument()->getSeriesCount(); ++i)
        if (shell.delegate.getDocument()->getSeries(i)->getDICOMSeries()->GetDicomFileCount() > 0) ++shown;
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(
        shell.messages(),
        std::vector<NSString>{QStringLiteral("%1 could not be read: its 3 files are missing.").arg(name)});
}

TEST(AppOpenCommandsTest, TheDiscCommandsReadTheDICOMDIRAtTheRootOfTheFirstEjectableMedium)
{
    auto disc = MakeGeneratedDisc(6, 2);
    const apptest::MediaScope media;
    for (const auto& [file, text] :
         {std::pair{"removable", "1\n"}, std::pair{"events", "media_change eject_request\n"}})
        ASSERT_NO_FATAL_FAILURE(media.Device("sr0", file, text));
    const auto mount = [&](const QByteArray& table) { ASSERT_NO_FATAL_FAILURE(media.Mount(table)); };
    mount("/dev/sda1 / ext4 rw 0 0\n");
    const ChoosersKept kept;
    std::vector<unsigned long> studies;
    AppDelegate::showStudyChooser = [&](AppDelegate&, CDicomDir* dir)
    { studies.push_back(dir->GetPatient(0)->GetStudy(0)->GetSeriesCount()); };

    Launched shell;
    // Without a medium nothing happens.
    EXPECT_TRUE(shell.send("onMenuFileOpenDICOMCDDVD:"));
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInDICOMCDDVD:"));
    EXPECT_TRUE(studies.empty());
    EXPECT_EQ(shell.delegate.getDocument()->getSeriesCount(), 0u);
    EXPECT_TRUE(shell.driver.panels.empty() && shell.driver.alerts.empty());

    mount("/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " + disc->path().toUtf8() + " iso9660 ro 0 0\n");
    EXPECT_TRUE(shell.send("onMenuFileOpenDICOMCDDVD:"));
    EXPECT_EQ(studies, std::vector<unsigned long>{2});
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInDICOMCDDVD:"));
    EXPECT_EQ(shell.delegate.getDocument()->getSeriesCount(), 2u);
    EXPECT_TRUE(shell.driver.panels.empty() && shell.driver.alerts.empty());
}

TEST(AppOpenCommandsTest, OpenFolderListsTheFolderAndOpensTheChosenStudyThroughTheShell)
{
    auto disc = MakeGeneratedDisc(6, 2);
    Launched shell;
    int rows = -1;
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            rows = int(window->findChild<NSTableView*>(QStringLiteral("tableView"))->numberOfRows());
            window->findChild<QPushButton*>(QStringLiteral("buttonOpen"))->click();
            window->findChild<QPushButton*>(QStringLiteral("buttonClose"))->click();
        });
    EXPECT_TRUE(shell.send("onMenuFileOpenFolder:", {{disc->path()}}));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(shell.delegate.pathURL, QUrl::fromLocalFile(disc->path()));
    ASSERT_EQ(shell.delegate.getDocument()->getSeriesCount(), 2u);
    EXPECT_EQ(shell.delegate.getDocument()->getSeries(uint64_t(1))->getFileCount(), 3u);
}

TEST(AppOpenCommandsTest, AboutRunsItsPanelModally)
{
    Launched shell;
    bool shown = false;
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            shown = window->objectName() == QStringLiteral("NSAboutPanel");
            window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    EXPECT_TRUE(shell.send("onMenuAbout:"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppOpenCommandsTest, AFolderOfLinksOpensTheFilesAndFoldersTheyNameAndAnEmptyOneSaysSo)
{
    auto disc = MakeGeneratedDisc(6, 2);
    QTemporaryDir work;
    const QString links = work.filePath(QStringLiteral("links"));
    ASSERT_TRUE(QDir().mkpath(links));
    // A link to a file and one to a folder, both outside the chosen folder, and a link back to the
    // folder itself, which must not make the walk go round.
    const QString series1 = disc->filePath(QStringLiteral("DICOM/S0001"));
    const QString series2 = disc->filePath(QStringLiteral("DICOM/S0002"));
    ASSERT_TRUE(QFile::link(series1 + QStringLiteral("/IM000002"), links + QStringLiteral("/IM000002")));
    ASSERT_TRUE(QFile::link(series2, links + QStringLiteral("/second")));
    ASSERT_TRUE(QFile::link(links, links + QStringLiteral("/loop")));
    const int secondFiles = int(QDir(series2).entryList(QDir::Files).size());
    ASSERT_GT(secondFiles, 0);

    Launched shell;
    AppDelegate& app = shell.delegate;
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInFolder:", {{links}}));
    std::vector<int> everyFile;
    for (int i = 1; i <= secondFiles; ++i)
        everyFile.push_back(i);
    EXPECT_EQ(Opened(app), (std::vector<std::vector<int>>{Files({1}), everyFile}));
    EXPECT_TRUE(shell.messages().empty());

    // A folder with nothing readable in it (a dangling link and a text file) says so and opens nothing.
    const QString empty = work.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QFile::link(work.filePath(QStringLiteral("gone")), empty + QStringLiteral("/dangling")));
    ASSERT_TRUE(WriteFileBytes(empty + QStringLiteral("/notes.txt"), "not DICOM"));
    const uint64_t before = app.getDocument()->getSeriesCount();
    EXPECT_TRUE(shell.send("onMenuFileOpenAllSeriesInFolder:", {{empty}}));
    EXPECT_EQ(app.getDocument()->getSeriesCount(), before);
    EXPECT_EQ(shell.messages(),
              (std::vector<NSString>{QStringLiteral("No DICOM file could be read in the folder.")}));
}
