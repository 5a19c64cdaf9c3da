// The save commands: the proposed names, what is written where, and how failures are told while the
// old files stay as they were.
#include "FileSaving.h"
#include "FilesTestSupport.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSPopUpView.h"
#include "SeriesScopes.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

namespace
{
// Runs the call while no file of more than `limit` bytes can be written.
template <class F> void WithFileSizeLimit(rlim_t limit, F call)
{
    // The scope object lives until this helper returns, so the limit covers the save alone and the
    // Python and byte checks that follow run outside it.
    FileSizeLimit scope(limit);
    call();
}

// Prepends the lines that open `path` as `d`, so callers pass just the statements that print. The
// expected strings carry no newline although print adds one.
std::string Python(const std::string& code, const QString& path)
{
    return RunPython("import sys, pydicom\nd = pydicom.dcmread(sys.argv[1])\n" + code, path);
}
} // namespace

// Follows one multi-frame file through Save As, then Save, then a failing Save As. The three steps
// share one series and one driver, so the panel and alert counts below add up over the whole test.
TEST(FileSavingTest, SaveAsProposesTheNameAndWritesEveryFrameOfTheFile)
{
    MacHomeScope home;
    QTemporaryDir dir;
    const QString cine = dir.filePath("CINE.dcm"), copyOf = dir.filePath("copy of X.dcm");
    WriteImage(cine, {"frames=5", "rows=6", "cols=7"});
    WriteImage(copyOf);
    auto series = ReadSeries({cine});
    auto other = ReadSeries({copyOf});
    // Never read from disk, so it has no path to take a name from. The proposal falls back to
    // "copy of Untitled", without the .dcm ending.
    CDicomFile untitled;
    EXPECT_EQ(FileSaving::proposedName(series->GetDicomFile()), "copy of CINE.dcm");
    // A name that already begins with "copy of" is proposed as it stands, not as "copy of copy of
    // X.dcm".
    EXPECT_EQ(FileSaving::proposedName(other->GetDicomFile()), "copy of X.dcm");
    EXPECT_EQ(FileSaving::proposedName(&untitled), "copy of Untitled");

    NSMacTestDriver driver;
    series->SetActiveFrame(3); // the whole file is written whatever frame is active
    const QString target = dir.filePath("saved.dcm");
    // The answer has to be queued before the command runs, because the panel is shown and answered
    // inside the call.
    driver.panelAnswers.push_back(QStringList{target});
    FileSaving::saveCurrentFileAs(series.get());
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_FALSE(driver.panels[0].open);
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{"dcm"});
    // Pending events are delivered before the pop-up text is read, so a message posted to the
    // queue has arrived by the next line.
    NSApp->sendPendingEvents();
    EXPECT_EQ(thePopUpMessage, "The file was saved successfully");
    EXPECT_TRUE(driver.alerts.empty());
    // pixel_array has the shape (frames, rows, columns), so 5 frames of 6 x 7 print as (5, 6, 7).
    // Writing just the active frame would change both values.
    EXPECT_EQ(Python("import numpy\nprint(d.NumberOfFrames, d.pixel_array.shape)", target), "5 (5, 6, 7)");
    // The open file keeps its path and stays never written: the next Save asks again.
    EXPECT_EQ(QString::fromUtf8(series->GetDicomFile()->GetPathFileName().GetString()), cine);
    // nullopt stands for a cancelled panel. The panel count going from 1 to 2 is the proof that
    // Save asked for a path instead of writing over CINE.dcm.
    driver.panelAnswers.push_back(std::nullopt);
    FileSaving::saveCurrentFile(series.get());
    EXPECT_EQ(driver.panels.size(), 2u);

    // A write that fails is told with the warning, and the target is not touched.
    const QByteArray before = Bytes(target);
    // The same target is chosen again, so a complete file is at stake: truncating it before the
    // write succeeds would show in the byte comparison. 64 bytes is less than the 128-byte
    // preamble of a DICOM file, so no whole file can fit.
    driver.panelAnswers.push_back(QStringList{target});
    WithFileSizeLimit(64, [&] { FileSaving::saveCurrentFileAs(series.get()); });
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file could not be saved.");
    EXPECT_EQ(Bytes(target), before);
    // Three panels were shown and three answers queued (target, cancel, target), so none may be
    // left without an answer.
    EXPECT_EQ(driver.unansweredPanels, 0);
}

// Covers Save on a file that needs no panel: first a write that must fail and leave the disk as it
// was, then one that must succeed.
TEST(FileSavingTest, SaveWritesTheFileBackAndWarnsWhenThatFailsKeepingTheOriginal)
{
    MacHomeScope home;
    QTemporaryDir dir;
    const QString path = dir.filePath("CT1.dcm");
    // 3 frames of 16 x 16 are 768 samples, so the file is well above the 256-byte limit used
    // below.
    WriteImage(path, {"frames=3", "rows=16", "cols=16", "name=Doe^Jane"});
    auto series = ReadSeries({path});
    CDicomFile* file = series->GetDicomFile();
    // A file the program wrote itself is saved to its own path without asking.
    ASSERT_TRUE(file->WriteFile(file->GetPathFileName()));
    // A precondition of the test: while this flag is set, Save would open a panel, and the empty
    // panel list below would no longer say anything about the write.
    ASSERT_FALSE(file->GetFirstSave());
    // Taken after WriteFile, which has replaced the bytes pydicom wrote.
    const QByteArray original = Bytes(path);

    NSMacTestDriver driver;
    WithFileSizeLimit(256, [&] { FileSaving::saveCurrentFile(series.get()); });
    EXPECT_TRUE(driver.panels.empty());
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file could not be saved.");
    EXPECT_EQ(Bytes(path), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"CT1.dcm"}); // no temporary left

    // With "stale" on disk, the name and frame count read back below can come only from the new
    // write. The alert count staying at 1 shows that no second warning followed.
    Overwrite(path, "stale");
    FileSaving::saveCurrentFile(series.get());
    EXPECT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(Python("print(d.PatientName, d.NumberOfFrames)", path), "Doe^Jane 3");
}

TEST(FileSavingTest, SavingSeriesAsksOnceAndTellsEachFailedFile)
{
    MacHomeScope home;
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 1; i <= 3; ++i)
    {
        // Each file gets a folder of its own, so that one folder can be taken away without
        // touching the others. Both %1 are replaced by the same number: 2 gives 2/IM2.dcm.
        QDir(dir.path()).mkdir(QString::number(i));
        paths << dir.filePath(QStringLiteral("%1/IM%1.dcm").arg(i));
        WriteImage(paths.back(), {"name=Doe^Jane", "id=7"});
    }
    std::vector<QByteArray> originals;
    for (const QString& p : paths)
        originals.push_back(Bytes(p));
    // One run of the command: `written` has one entry per file, and `alerts` counts the opening
    // question together with the failure boxes.
    struct Case
    {
        std::deque<NSModalResponse> answers; // the question, then each failure box
        bool secondFails;
        std::vector<bool> written;
        size_t alerts;
        bool result;
    };
    const Case cases[] = {
        {{1001}, false, {false, false, false}, 1, false},      // NO: nothing written
        {{1000}, false, {true, true, true}, 1, true},          // YES: every file, no closing message
        {{1000, 1000}, true, {true, false, true}, 2, true},    // OK after a failure goes on
        {{1000, 1001}, true, {true, false, false}, 2, false},  // CANCEL stops before the next file
    };
    for (const Case& c : cases)
    {
        // The previous case leaves "stale" or rewritten files behind, and ReadSeries needs valid
        // images, so the original bytes are put back first.
        for (int i = 0; i < 3; ++i)
            Overwrite(paths[i], originals[size_t(i)]);
        auto series = ReadSeries(paths);
        // The series is in memory by now. Marking the files on disk lets the last loop tell a
        // written file from an untouched one.
        for (const QString& p : paths)
            Overwrite(p, "stale");
        QTemporaryDir moved;
        if (c.secondFails) QDir().rename(dir.filePath("2"), moved.filePath("2")); // its folder is gone
        NSMacTestDriver driver;
        driver.alertAnswers = c.answers;
        EXPECT_EQ(FileSaving::saveSeries(SeriesOfScope({series.get()}, series.get(), SeriesScope::Series)), c.result);
        // The folder returns before any check: Bytes must find 2/IM2.dcm, still "stale", the next
        // case writes to it again, and `moved` deletes its contents when it goes out of scope.
        if (c.secondFails) QDir().rename(moved.filePath("2"), dir.filePath("2"));
        ASSERT_EQ(driver.alerts.size(), c.alerts);
        EXPECT_EQ(driver.alerts[0].messageText, "ATTENTION");
        EXPECT_EQ(driver.alerts[0].informativeText, "This function will overwrite all the files.\nAre you sure?");
        EXPECT_EQ(driver.alerts[0].buttons, (QStringList{"YES", "NO"}));
        if (c.alerts > 1)
        {
            EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("The file %1 could not be written").arg(paths[1]));
            EXPECT_EQ(driver.alerts[1].buttons, (QStringList{"OK", "CANCEL"}));
        }
        // In the CANCEL case the first file is rewritten, the second fails and the third is never
        // reached, which gives true, false, false.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Bytes(paths[i]) != "stale", c.written[size_t(i)]) << i;
    }
}

// Four series are told apart by patient and study description, and each scope must pick its own
// subset from the same list and active series.
TEST(SeriesScopesTest, StudyPatientAndAllHoldEachOpenSeriesOnceInDocumentOrder)
{
    QTemporaryDir dir;
    struct Spec
    {
        const char* name;
        const char* id;
        const char* description;
    };
    // Against the active last entry, the first matches in everything, the second differs in its
    // description, and the third belongs to another patient.
    const Spec specs[] = {{"Doe^Jane", "7", "A"}, {"Doe^Jane", "7", "B"}, {"Roe^Rick", "9", "A"}, {"Doe^Jane", "7", "A"}};
    std::vector<std::unique_ptr<CDicomSeries>> owned;
    std::vector<CDicomSeries*> open;
    for (int i = 0; i < 4; ++i)
    {
        const QString p = dir.filePath(QStringLiteral("%1.dcm").arg(i));
        WriteImage(p, {QStringLiteral("name=") + specs[i].name, QStringLiteral("id=") + specs[i].id});
        auto s = ReadSeries({p});
        // The fixture is given just the name and ID, so the Study Description (0008,1030) is set
        // on the series once it is read. It is what separates the second series from the others of
        // its patient.
        CDicomTag description(0x0008, 0x1030, specs[i].description);
        s->ModifyFiles(&description, true);
        // The raw pointer is taken before the unique_ptr is moved. Moving the owner does not move
        // the series, so the pointer stays valid as long as `owned` lives.
        open.push_back(s.get());
        owned.push_back(std::move(s));
    }
    open.push_back(open[0]); // listed twice, kept once
    CDicomSeries* active = open[3];
    using V = std::vector<CDicomSeries*>;
    EXPECT_EQ(SeriesOfScope(open, active, SeriesScope::Series), V{active});
    // The result keeps the order of `open`: the active series, open[3], comes last and is not
    // pulled to the front.
    EXPECT_EQ(SeriesOfScope(open, active, SeriesScope::Study), (V{open[0], open[3]}));
    EXPECT_EQ(SeriesOfScope(open, active, SeriesScope::Patient), (V{open[0], open[1], open[3]}));
    EXPECT_EQ(SeriesOfScope(open, active, SeriesScope::All), (V{open[0], open[1], open[2], open[3]}));
    // Without an active series there is no study to match, so the scope is empty. All needs no
    // active series and still gives the four distinct ones.
    EXPECT_TRUE(SeriesOfScope(open, nullptr, SeriesScope::Study).empty());
    EXPECT_EQ(SeriesOfScope(open, nullptr, SeriesScope::All).size(), 4u);
}
