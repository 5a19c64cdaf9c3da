// The batch frame on fixture folders without a window: what the scan keeps, output names, the
// overwrite question, Cancel between files, the summary's time, the log, and a failed write in place.
#include "BatchFrame.h"

#include "BatchTestSupport.h"
#include "CDicomFile.h"
#include "MacTestSupport.h"
#include "NSMacTestDriver.h"
#include "NSWaitProgressCancel.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace
{
// Window texts shared by the tests below. The suffix carries its own extension, so it replaces a
// ".dcm" ending: scan.dcm becomes scan_uc.dcm.
BatchWindowSpec ConvertSpec()
{
    BatchWindowSpec spec;
    spec.progressText = QStringLiteral("Converting file %d from %lu");
    spec.progressTextEach = QStringLiteral("Converting file %ld from %lu");
    spec.summaryTitle = QStringLiteral("Batch Test");
    spec.summaryText = QStringLiteral("%zu files were converted in %d min and %d sec");
    spec.helpAnchor = QStringLiteral("batch_test");
    spec.actionButton = QStringLiteral("buttonConvert");
    spec.suffix = QStringLiteral("_uc.dcm");
    return spec;
}

// Paths relative to the root in a set, so expectations depend neither on the temporary folder's
// name nor on the order in which the scan finds files.
std::set<std::string> Names(const std::vector<std::string>& paths, const std::string& root)
{
    std::set<std::string> names;
    for (const std::string& p : paths)
        names.insert(fs::relative(p, root).string());
    return names;
}

// The defaults scan subfolders, ask before overwriting and write beside the source; passing suffix
// as false makes the output path the source itself.
BatchOptions Folder(const QTemporaryDir& dir, bool subfolders = true, bool prompt = true, bool suffix = true)
{
    return BatchOptions{dir.path(), subfolders, prompt, suffix};
}
} // namespace

TEST(BatchFrame, ScanSkipsNamesIgnoringCaseAndUnreadableFiles)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    const std::string dicom = BatchFixtureImage(dir.filePath(QStringLiteral("keep.dcm")));
    // Each of these holds a readable data set: only its name keeps it out.
    for (const char* name :
         {"a.txt", "b.JPG", "c.Jpe", "d.TIFF", "e.png", "f.bmp", "dicomdir", "DICOMDIR.OLD", ".ds_store"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(dicom), dir.filePath(QString::fromLatin1(name))));
    // The opposite case: the name is acceptable, but the contents cannot be read as a data set.
    ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("junk.dcm")), "not a data set at all"));

    BatchFrame frame(QString(), ConvertSpec());
    frame.setOptions(Folder(dir));
    EXPECT_EQ(Names(frame.scanFolder(), dir.path().toStdString()), std::set<std::string>{"keep.dcm"});

    // With the one acceptable file gone, the folder still holds ten files, yet the run has nothing
    // to work on: it returns 0 and shows one alert instead of a summary.
    fs::remove(dicom);
    EXPECT_EQ(frame.run([](BatchFile&) { return true; }), 0u);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Nothing to do."));

    // A folder that is gone by the time of the run: the same.
    frame.setOptions(BatchOptions{dir.filePath(QStringLiteral("gone")), true, true, true});
    EXPECT_EQ(frame.run([](BatchFile&) { return true; }), 0u);
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("Nothing to do."));
}

TEST(BatchFrame, SubfoldersHiddenFoldersAndLinks)
{
    QTemporaryDir dir, outside;
    const std::string dicom = BatchFixtureImage(dir.filePath(QStringLiteral("top.dcm")));
    for (const char* sub : {"sub/deeper", ".hidden"})
        fs::create_directories(dir.filePath(QString::fromLatin1(sub)).toStdString());
    for (const char* name : {"sub/a.dcm", "sub/deeper/b", ".hidden/c.dcm"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(dicom), dir.filePath(QString::fromLatin1(name))));
    // This file can be reached from the scanned folder only through the link made next, so finding
    // it would mean that the scan follows links.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(dicom), outside.filePath(QStringLiteral("away.dcm"))));
    fs::create_directory_symlink(outside.path().toStdString(),
                                 dir.filePath(QStringLiteral("link")).toStdString());
    // A link inside sub that points back to sub; a scan that followed it would meet the same files
    // again at ever deeper paths.
    fs::create_directory_symlink(dir.filePath(QStringLiteral("sub")).toStdString(),
                                 dir.filePath(QStringLiteral("sub/loop")).toStdString());

    const std::string root = dir.path().toStdString();
    BatchFrame frame(QString(), ConvertSpec());
    frame.setOptions(Folder(dir, false));
    EXPECT_EQ(Names(frame.scanFolder(), root), std::set<std::string>{"top.dcm"});
    // Hidden folders are scanned like others and "b" is accepted without an extension, while
    // nothing under link or sub/loop appears.
    frame.setOptions(Folder(dir, true));
    EXPECT_EQ(Names(frame.scanFolder(), root),
              (std::set<std::string>{"top.dcm", "sub/a.dcm", "sub/deeper/b", ".hidden/c.dcm"}));
}

TEST(BatchFrame, OutputNames)
{
    BatchFrame frame(QString(), ConvertSpec());
    // The folder may stay empty because the output name follows from the source path and the
    // suffix option alone.
    frame.setOptions(BatchOptions{QString(), true, true, true});
    const std::pair<const char*, const char*> cases[] = {
        {"/d/scan.dcm", "/d/scan_uc.dcm"},
        {"/d/image.DCM", "/d/image_uc.dcm"},
        {"/d/IM0001", "/d/IM0001_uc.dcm"},
        {"/d/IM.001", "/d/IM.001_uc.dcm"},
        {"/d/1.2.840.5.7", "/d/1.2.840.5.7_uc.dcm"},
        {"/d.x/IM", "/d.x/IM_uc.dcm"},
        {"/d/a.b.dcm", "/d/a.b_uc.dcm"},
    };
    // Only a final ".dcm", in either case, gives way to the suffix. Other endings are part of the
    // name: IM.001 becomes IM.001_uc.dcm, and the dot in the folder d.x plays no part.
    for (const auto& [source, output] : cases)
        EXPECT_EQ(frame.outputPathFor(source), output) << source;
    frame.setOptions(BatchOptions{QString(), true, true, false});
    EXPECT_EQ(frame.outputPathFor("/d/scan.dcm"), "/d/scan.dcm");
}

TEST(BatchFrame, OverwriteQuestionPerRun)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    const std::string dicom = BatchFixtureImage(dir.filePath(QStringLiteral("f0.dcm")));
    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(dicom), dir.filePath(QStringLiteral("f%1.dcm").arg(i))));

    BatchFrame frame(QString(), ConvertSpec());
    // In place every output exists.
    frame.setOptions(Folder(dir, true, true, false));
    struct Case
    {
        // Answers are button codes in the order the questions come. 1000 accepts one file and 1002
        // refuses one, so {1002, 1001} skips the first file, accepts the remaining three at the
        // second question and ends with 3 done after 2 questions.
        std::vector<NSModalResponse> answers;
        size_t done, questions;
    } cases[] = {
        {{1001}, 4, 1}, // Yes To All
        {{1003}, 0, 1}, // No To All
        {{1000, 1002, 1000, 1002}, 2, 4},
        {{1002, 1001}, 3, 2},
    };
    for (const Case& c : cases)
    {
        // The same frame serves all the cases, so a "To All" answer must end with its run: after
        // the first case answers 1001, the second must be asked again.
        driver.alerts.clear();
        driver.alertAnswers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(frame.run([](BatchFile&) { return true; }), c.done);
        // The questions, then the summary.
        ASSERT_EQ(driver.alerts.size(), c.questions + 1);
        EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Overwrite the existing file?"));
        EXPECT_TRUE(driver.alerts[0].informativeText.startsWith(QStringLiteral("The file f")));
        EXPECT_TRUE(driver.alerts[0].informativeText.endsWith(QStringLiteral(".dcm already exists!")));
    }

    // Without the prompt nothing is asked; with a suffix and no existing output neither.
    driver.alerts.clear();
    // With the prompt off the outputs still exist, but the one alert left is the summary.
    frame.setOptions(Folder(dir, true, false, false));
    EXPECT_EQ(frame.run([](BatchFile&) { return true; }), 4u);
    EXPECT_EQ(driver.alerts.size(), 1u);
    driver.alerts.clear();
    // The work here only returns true and writes nothing, so no _uc.dcm file exists and there is
    // nothing to ask about.
    frame.setOptions(Folder(dir, true, true, true));
    EXPECT_EQ(frame.run([](BatchFile&) { return true; }), 4u);
    EXPECT_EQ(driver.alerts.size(), 1u);
}

TEST(BatchFrame, CancelDuringAFileStopsAfterTheNextAndSummaryCountsTime)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    const std::string dicom = BatchFixtureImage(dir.filePath(QStringLiteral("f0.dcm")));
    for (int i = 1; i < 10; ++i)
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(dicom), dir.filePath(QStringLiteral("f%1.dcm").arg(i))));

    BatchFrame frame(QString(), ConvertSpec());
    frame.setOptions(Folder(dir));
    // The clock: 89.6 s pass between the start and the end, the scan included.
    std::vector<double> times = {1000.0, 1089.6};
    size_t tick = 0;
    // Hands out the first time at the start and the second at the end; any later reading repeats
    // the last one. The lambda holds times and tick by reference, which lets the second run below
    // reset the clock by assigning to them.
    frame.setClock([&] { return times[std::min(tick++, times.size() - 1)]; });
    std::vector<NSString> texts;
    size_t calls = 0;
    const size_t done = frame.run(
        [&](BatchFile& file)
        {
            ++calls;
            texts.push_back(frame.progressWindow()->outlet<QLabel>("textFieldMessage")->text());
            // The click is posted while the third file is worked on and takes effect only after
            // the fourth, which is why four calls are expected and not three.
            if (file.index == 2)
                NSMacTestDriver::postClick(frame.progressWindow()->outlet<QPushButton>("buttonCancel"));
            return true;
        });
    EXPECT_EQ(calls, 4u);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(texts.front(), QStringLiteral("Converting file 1 from 10"));
    EXPECT_EQ(texts.back(), QStringLiteral("Converting file 4 from 10"));
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Batch Test"));
    // 89.6 s is rounded to 90 s before it is split, which gives 1 min and 30 sec.
    EXPECT_EQ(driver.alerts[0].informativeText, QStringLiteral("4 files were converted in 1 min and 30 sec"));
    EXPECT_EQ(driver.alerts[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(driver.alerts[0].style, NSAlertStyleInformational);

    // The log: one line per file done, joined by CR LF, kept by the next run.
    EXPECT_EQ(frame.processedFiles().count(QStringLiteral("\r\n")), 3);
    // Sets the clock back for a second run of 0.4 s, which rounds down to zero seconds.
    times = {0.0, 0.4};
    tick = 0;
    // The work accepts the first file only, so the summary counts 1 although the log still holds
    // the earlier run's lines.
    EXPECT_EQ(frame.run([](BatchFile& file) { return file.index == 0; }), 1u);
    EXPECT_EQ(frame.lastSummary(), QStringLiteral("1 files were converted in 0 min and 0 sec"));
    const QStringList lines = frame.processedFiles().split(QStringLiteral("\r\n"));
    // Four lines from the canceled run and one from this run. The line break between the runs is
    // neither lost nor doubled.
    EXPECT_EQ(lines.size(), 5);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(dir.path() + QStringLiteral("/f"))) << line.toStdString();
    EXPECT_FALSE(frame.processedFiles().contains(QStringLiteral("\n\n")));
}

TEST(BatchFrame, ElapsedRounding)
{
    // Rounding comes before the split: 59.5 becomes 60 and so 1 min 0 sec, not 0 min 60 sec.
    // Minutes do not carry into hours, so 3600.2 gives 60 min.
    const std::pair<double, std::pair<int, int>> cases[] = {
        {0.4, {0, 0}}, {0.5, {0, 1}}, {59.4, {0, 59}}, {59.5, {1, 0}}, {89.6, {1, 30}}, {3600.2, {60, 0}}};
    for (const auto& [seconds, expected] : cases)
    {
        // Starting from -1 makes a value that splitElapsed leaves unset fail, even where 0 is
        // expected.
        int minutes = -1, rest = -1;
        BatchFrame::splitElapsed(seconds, minutes, rest);
        EXPECT_EQ(std::make_pair(minutes, rest), expected) << seconds;
    }
}

TEST(BatchFrame, FailedWriteInPlaceKeepsTheSourceAndIsNotCounted)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    const std::string a = BatchFixtureImage(dir.filePath(QStringLiteral("a.dcm")));
    const std::string b = dir.filePath(QStringLiteral("b.dcm")).toStdString();
    ASSERT_TRUE(fs::copy_file(a, b));
    const QByteArray before = ReadAll(b);

    // The hook is static, so it acts on every BatchFrame, and it refers to the local b. It
    // therefore has to be cleared before the test returns, as done right after the run.
    BatchFrame::setWriteFailureForTests([&](const std::string& path) { return path == b; });
    BatchFrame frame(QString(), ConvertSpec());
    // A clock that stands still keeps the summary's whole seconds at zero however busy the machine is.
    frame.setClock([] { return 0.0; });
    frame.setOptions(Folder(dir, true, false, false));
    // Without a suffix file.output equals file.source, so the write replaces the file just read.
    // Returning false, from the read or the write, keeps a file out of the count and the log.
    const size_t done = frame.run(
        [](BatchFile& file)
        {
            CDicomFile dicom;
            if (!dicom.ReadFileForSerialization(CStringA(file.source.c_str()), false)) return false;
            return BatchFrame::writeDicomFile(dicom, file.output);
        });
    BatchFrame::setWriteFailureForTests({});
    EXPECT_EQ(done, 1u);
    // The source must be byte for byte what it was, so a failing write may not touch it before the
    // new contents are complete.
    EXPECT_EQ(ReadAll(b), before);
    EXPECT_EQ(frame.processedFiles(), QString::fromStdString(a));
    EXPECT_EQ(frame.lastSummary(), QStringLiteral("1 files were converted in 0 min and 0 sec"));
    // Nothing of the broken write is left beside the source.
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST(BatchFrame, BrowseAndHelp)
{
    NSMacTestDriver driver;
    HelpBookScope book;
    QTemporaryDir dir;
    BatchFrame frame(QString(), ConvertSpec());
    // Answers are used in order: the empty one stands for a canceled panel, which must leave the
    // folder option as it was, and the second picks the folder.
    driver.panelAnswers.push_back(std::nullopt);
    driver.panelAnswers.push_back(QStringList{dir.path()});
    frame.onButtonBrowse();
    EXPECT_TRUE(frame.options().folder.isEmpty());
    frame.onButtonBrowse();
    EXPECT_EQ(frame.options().folder, dir.path());
    ASSERT_EQ(driver.panels.size(), 2u);
    EXPECT_EQ(driver.panels[0].title, QStringLiteral("Select Folder"));
    EXPECT_EQ(driver.panels[0].prompt, QStringLiteral("Select Folder"));
    EXPECT_TRUE(driver.panels[0].canChooseDirectories);
    EXPECT_FALSE(driver.panels[0].canChooseFiles);
    EXPECT_FALSE(driver.panels[0].allowsMultipleSelection);

    // The page name comes from the window's help anchor: "batch_test" opens batch_test.html in the
    // help book.
    frame.onButtonHelp();
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toString().endsWith(QStringLiteral("Book/batch_test.html")));
}

TEST(BatchFrame, RunHooksOrderConfirmAndLogWhatTheWorkSays)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    const std::string dicom = BatchFixtureImage(dir.filePath(QStringLiteral("c.dcm")));
    for (const char* name : {"a.dcm", "b.dcm"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(dicom), dir.filePath(QString::fromLatin1(name))));

    BatchWindowSpec spec = ConvertSpec();
    // Sorting through reverse iterators puts the list in descending order, so the run works on c,
    // b and a instead of the usual a, b, c.
    spec.arrange = [](std::vector<std::string>& files) { std::sort(files.rbegin(), files.rend()); };
    bool confirm = false;
    std::vector<std::string> planned;
    // Called with the arranged list before any file is worked on; returning false ends the run
    // with no work call, no alert and a count of 0. The lambda refers to confirm, so changing the
    // variable later lets the second run go ahead.
    spec.beforeProgress = [&](const std::vector<std::string>& files)
    {
        planned = files;
        return confirm;
    };
    BatchFrame frame(QString(), spec);
    frame.setClock([] { return 0.0; });
    frame.setOptions(Folder(dir));
    size_t calls = 0;
    EXPECT_EQ(frame.run([&](BatchFile&) { return ++calls, true; }), 0u);
    EXPECT_EQ(calls, 0u);
    EXPECT_TRUE(driver.alerts.empty());
    ASSERT_EQ(planned.size(), 3u);
    // Having c.dcm first shows that the list was arranged before it was handed over.
    EXPECT_EQ(fs::path(planned[0]).filename(), "c.dcm");

    // c: logged with its own line but not counted; b: done, and it also stands for a.
    confirm = true;
    const size_t done = frame.run(
        [&](BatchFile& file)
        {
            // The work sees the whole arranged list with its own position in it, which lets one
            // call act for files further on.
            EXPECT_EQ(file.list->at(file.index), file.source);
            if (file.index == 0)
            {
                // logLine takes the place of the plain path in the log, and logAlways has it
                // written even though the work returns false.
                file.logLine = file.source + " (0 occurrence(s) replaced)";
                file.logAlways = true;
                return false;
            }
            if (file.index == 1)
            {
                // Counts and logs a.dcm at once, while b.dcm is still being worked on, so a's line
                // comes before b's in the log.
                frame.recordDone(file.list->at(2));
                return true;
            }
            // The turn of a.dcm itself, at index 2. It was already recorded, and returning true
            // would count it a second time.
            return false;
        });
    // b by its return value and a through recordDone make 2; c appears in the log but not in the
    // count.
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(frame.lastSummary(), QStringLiteral("2 files were converted in 0 min and 0 sec"));
    const QString d = dir.path() + QLatin1Char('/');
    EXPECT_EQ(frame.processedFiles(),
              d + "c.dcm (0 occurrence(s) replaced)\r\n" + d + "a.dcm\r\n" + d + "b.dcm");
}
