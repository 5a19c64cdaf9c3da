// The batch anonymisation window on fixture folders without showing it: the file mode with a failed
// write in place and its log file under a fixed clock, the study mode's summary and Cancel, templates,
// the attention window and the loaded window's controls.
#include "NSBatchAnonymize.h"

#include "CDicomFile.h"
#include "MacTestSupport.h"
#include "NSMacTestDriver.h"
#include "NSWaitProgressCancel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>

namespace
{
// The tests call the window's handler or click its controls, then check the files on disk, the log
// and the alerts the test driver recorded. One Python script serves both ends: Studies has it fill
// a folder with fixtures, and Read has it report fields of the finished files as JSON. What gets
// anonymised is set in the global g_uAnonOptions, which a Switches object sets and later restores.
// Answers to modal windows and panels must be queued before the action that opens them, and the
// write-failure hook is set just before a run and cleared right after it.
const QString kScript = QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/batch/anonymize_fixtures.py");

// The result is one JSON object with a record for each file, so callers loop over its values. The
// exit code means something only once the process has ended, hence the wait of up to two minutes.
QJsonObject Read(const QStringList& paths)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{kScript, QStringLiteral("read")} + paths);
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Returns void so that ASSERT_EQ can be used in it.
void Studies(const QString& root)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {kScript, QStringLiteral("studies"), root});
    p.waitForFinished(120000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// 2024-03-07 09:05:00 local time, as the run's clock gives it.
double Stamp()
{
    tm local{};
    // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 7;
    local.tm_hour = 9;
    local.tm_min = 5;
    // -1 lets mktime work out daylight saving itself, so the clock reads 09:05 in whatever time
    // zone the test runs.
    local.tm_isdst = -1;
    return double(mktime(&local));
}

// Holds the global switches for the length of a test. It is a local object, so the old values come
// back even when an ASSERT leaves the test early.
struct Switches
{
    Switches()
    {
        // The copy has to be taken before the fill below overwrites the values.
        std::memcpy(saved, g_uAnonOptions, sizeof saved);
        std::fill(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), 1);
        // These two stay off while the others are on; the file mode test shows that no attention
        // window is due in this state.
        g_uAnonOptions[36] = 0;
        g_uAnonOptions[37] = 0;
    }
    ~Switches() { std::memcpy(g_uAnonOptions, saved, sizeof saved); }
    unsigned char saved[kAnonOptionCount];
};

// The fixtures in the top folder, with and without an extension. Five names are the base for the
// counts below: four successes when one write fails, and five copies in file mode.
const QStringList kTopFiles = {"j1.dcm", "j2.dcm", "IM.003", "r1", "r2.dcm"};
} // namespace

TEST(NSBatchAnonymize, FileModeInPlaceCountsOnlyVerifiedWritesAndLogsThemUnderTheRunsClock)
{
    NSMacTestDriver driver;
    MacHomeScope home;
    Switches switches;
    QTemporaryDir dir;
    Studies(dir.path());
    // Sizes are taken before the run, because it writes over the files and the log has to show the
    // old size too.
    std::map<QString, qint64> sizes;
    for (const QString& name : kTopFiles)
        sizes[dir.filePath(name)] = QFileInfo(dir.filePath(name)).size();
    const QString victim = dir.filePath(QStringLiteral("IM.003"));
    const QByteArray victimBytes = FileBytes(victim);

    NSBatchAnonymize window;
    window.setOptions(BatchOptions{dir.path(), false, false, false});
    // The first value chooses the study mode and the second the log file; the third limits the
    // work to the template's fields.
    window.setChoices(AnonymizeChoices{false, true, false});
    // A clock that stands still makes the duration exactly 0 min and 0 sec and gives each log
    // entry the same date.
    window.setClock([] { return Stamp(); });
    // The hook belongs to BatchFrame, not to this window, and refers to a local variable, so it is
    // cleared as soon as the run is over.
    BatchFrame::setWriteFailureForTests([&](const std::string& path)
                                        { return path == victim.toStdString(); });
    window.onButtonAnonymize();
    BatchFrame::setWriteFailureForTests({});

    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Batch Anonymize"));
    EXPECT_EQ(driver.alerts[0].informativeText, QStringLiteral("4 files were anonymized in 0 min and 0 sec"));
    // The failed write must leave the original bytes, although the output path is the input path.
    EXPECT_EQ(FileBytes(victim), victimBytes);
    const QStringList processed = window.processedFiles().split(QStringLiteral("\r\n"));
    EXPECT_EQ(processed.size(), 4);
    EXPECT_FALSE(processed.contains(victim));

    // The log: the files written, in the order they were done, with the sizes before and after.
    std::string expected;
    // The expected log is built from the window's own list, which makes the order of the entries
    // part of the check.
    for (const QString& path : processed)
    {
        const std::string p = path.toStdString();
        expected += "Input file: " + p + " (" + std::to_string(sizes[path]) + " Bytes)\r\nOutput file: " + p +
                    " (" + std::to_string(QFileInfo(path).size()) +
                    " Bytes)\r\nDate of anonymizing: 2024/03/07 09:05:00\r\n\r\n";
    }
    EXPECT_EQ(FileBytes(dir.filePath(QStringLiteral("logfile.txt"))).toStdString(), expected);
    // The collected text is dropped after writing, so the next run's log starts empty.
    EXPECT_TRUE(window.work().logData.empty());
    const QJsonObject out = Read(processed);
    for (const QJsonValue& file : out)
    {
        EXPECT_EQ(file[QStringLiteral("name")].toString(), QString());
        EXPECT_EQ(file[QStringLiteral("institution")].toString(), QString());
    }
    // Nothing was asked: every box of the attention rule is on.
    EXPECT_EQ(driver.unansweredModals, 0);

    // A log that cannot be written is said so; the older one stays.
    const QString logPath = dir.filePath(QStringLiteral("logfile.txt"));
    BatchFrame::setWriteFailureForTests([&](const std::string& path)
                                        { return path == logPath.toStdString(); });
    window.onButtonAnonymize();
    BatchFrame::setWriteFailureForTests({});
    // One alert came from the first run and two from this one, the complaint about the log being
    // the last.
    ASSERT_EQ(driver.alerts.size(), 3u);
    // Both texts are joined, so the check doesn't depend on which of them carries the sentence.
    EXPECT_EQ(driver.alerts[2].messageText + driver.alerts[2].informativeText,
              QStringLiteral("Log file could not be created."));
    EXPECT_EQ(FileBytes(logPath).toStdString(), expected);
    EXPECT_TRUE(window.work().logData.empty());

    // With the log box off nothing replaces the log; an empty folder has nothing to do.
    window.setChoices(AnonymizeChoices{false, false, false});
    // The old log is removed first; otherwise its presence would say nothing about this run.
    QFile::remove(dir.filePath(QStringLiteral("logfile.txt")));
    window.onButtonAnonymize();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("logfile.txt"))));
    QTemporaryDir empty;
    window.setOptions(BatchOptions{empty.path(), true, false, false});
    for (const bool study : {false, true})
    {
        window.setChoices(AnonymizeChoices{study, true, false});
        // Counting from here keeps the check independent of the alerts that earlier runs left in
        // the driver.
        const size_t before = driver.alerts.size();
        window.onButtonAnonymize();
        ASSERT_EQ(driver.alerts.size(), before + 1);
        EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("Nothing to do."));
    }
}

TEST(NSBatchAnonymize, StudyModeSumsUpUnlessCancelledAndTheAttentionWindowComesFirst)
{
    NSMacTestDriver driver;
    MacHomeScope home;
    Switches switches;
    g_uAnonOptions[23] = 0; // telephone numbers kept: the warning is due
    QTemporaryDir dir;
    Studies(dir.path());

    NSBatchAnonymize window;
    window.setOptions(BatchOptions{dir.path(), true, false, true});
    window.setChoices(AnonymizeChoices{true, true, false});
    window.setClock([] { return Stamp(); });
    // Starts as true so that the check after the run fails if the handler below was never called.
    bool progressOpen = true;
    // Queued before the button is pressed, because the handler runs while the attention window is
    // open. A missing progress window at that moment proves the order of the two.
    driver.answerModal(
        [&](QWidget* shown)
        {
            progressOpen = window.progressWindow() != nullptr;
            EXPECT_EQ(shown->objectName(), QStringLiteral("NSAnonymizingAttention"));
            // Ends the modal loop; with code 1 the run goes on, as the summary below shows.
            NSApp->stopModalWithCode(1);
        });
    window.onButtonAnonymize();
    EXPECT_FALSE(progressOpen);
    EXPECT_EQ(driver.unansweredModals, 0);
    ASSERT_EQ(driver.alerts.size(), 1u);
    // Seven is more than the five top files because this run also goes into the subfolders.
    EXPECT_EQ(driver.alerts[0].informativeText, QStringLiteral("7 files were mofified in 0 min and 0 sec"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("DICOMDIR"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sub/deeper/DICOMDIR"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("logfile.txt"))));
    // DICOMDIR files appear in more than one folder, but the log is written only at the top.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sub/logfile.txt"))));

    // A second run is cancelled while its first file is done: no summary, the log of what was done.
    g_uAnonOptions[39] = 0;
    window.setOptions(BatchOptions{dir.path(), false, false, false});
    // Replaces the window's write step: it presses Cancel and then still writes the file for real.
    // The progress window is looked up inside because it exists only during a run.
    window.work().write = [&](CDicomFile& file, const CStringA& output)
    {
        NSMacTestDriver::postClick(window.progressWindow()->outlet<QPushButton>("buttonCancel"));
        return BatchFrame::writeDicomFile(file, output.GetString());
    };
    window.onButtonAnonymize();
    // Still the one alert of the first run, so the cancelled run added no summary.
    EXPECT_EQ(driver.alerts.size(), 1u);
    const QByteArray log = FileBytes(dir.filePath(QStringLiteral("logfile.txt")));
    // Two entries, not the first run's added to them: the log was replaced and holds only the
    // files done before the run stopped.
    EXPECT_EQ(log.count("Input file: "), 2) << log.toStdString();
}

TEST(NSBatchAnonymize, TemplatesNumberTheirInstanceUIDByTheFilesPlace)
{
    NSMacTestDriver driver;
    MacHomeScope home;
    Switches switches;
    QTemporaryDir dir;
    Studies(dir.path());
    const QString kat = dir.filePath(QStringLiteral("t.kat"));
    {
        CDicomFile model;
        // This UID is a stem: each written file gets it with a number appended, such as
        // "1.2.826.0.1.42.1".
        CDicomTag sop(0x0008, 0x0018, "1.2.826.0.1.42");
        model.ValidateTag(&sop);
        model.AddTag(&sop);
        CDicomTag institution(0x0008, 0x0080, "TEMPLATE HOSPITAL");
        model.ValidateTag(&institution);
        model.AddTag(&institution);
        ASSERT_TRUE(model.WriteTemplate(CStringA(kat.toUtf8().constData()), true));
    }
    const QString bad = dir.filePath(QStringLiteral("bad.kat"));
    ASSERT_TRUE(WriteFileBytes(bad, "\x01\x02not a template"));

    NSBatchAnonymize window;
    // The bad file is tried while nothing is selected, so the null check below shows that a
    // refused template is not kept.
    EXPECT_FALSE(window.selectTemplate(bad));
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].informativeText.isEmpty() ? driver.alerts[0].messageText
                                                         : driver.alerts[0].informativeText,
              QStringLiteral("The template file could not be read."));
    EXPECT_EQ(window.templateFile(), nullptr);
    ASSERT_TRUE(window.selectTemplate(kat));

    QStringList paths;
    for (const QString& name : kTopFiles)
        paths << dir.filePath(name);
    // The order matters: the file mode leaves its five copies in the folder, and the study mode
    // then takes them as input.
    for (const bool study : {false, true})
    {
        window.setOptions(BatchOptions{dir.path(), false, false, true});
        window.setChoices(AnonymizeChoices{study, false, false});
        window.onButtonAnonymize();
        QStringList outputs;
        // Asked after the run, when the window knows where each input's copy went.
        for (const QString& p : paths)
            outputs << QString::fromUtf8(window.outputPathFor(p.toStdString()).c_str());
        // The study mode's folder is a file set: its new files go by media file IDs. It also takes the
        // file mode's five copies, so ten files are numbered.
        const int count = study ? 10 : 5;
        if (study)
        {
            outputs.clear();
            // The pattern takes names of exactly eight characters beginning with FILE, which none
            // of the fixture names in kTopFiles match.
            for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("FILE????")}, QDir::Files))
                outputs << dir.filePath(name);
            EXPECT_EQ(outputs.size(), count);
        }
        // A set drops duplicates, so two files sharing a UID would leave it smaller than the
        // expected one.
        std::set<QString> uids;
        for (const QJsonValue& file : Read(outputs))
        {
            uids.insert(file[QStringLiteral("sop")].toString());
            // The instance UID also stands in the file's meta header, and the two must agree after
            // the renumbering.
            EXPECT_EQ(file[QStringLiteral("mediasop")], file[QStringLiteral("sop")]);
            EXPECT_EQ(file[QStringLiteral("institution")].toString(), QStringLiteral("TEMPLATE HOSPITAL"));
        }
        // The file mode numbers from the place in the scan (0-based) + 1, the study mode from its running
        // number + 1.
        const int first = study ? 2 : 1;
        // The file mode ends in .1 to .5 and the study mode in .2 to .11.
        std::set<QString> expected;
        for (int k = first; k < first + count; ++k)
            expected.insert(QStringLiteral("1.2.826.0.1.42.%1").arg(k));
        EXPECT_EQ(uids, expected) << (study ? "study mode" : "file mode");
    }
}

TEST(NSBatchAnonymize, LoadedWindowEnablesItsTemplateControlsAndKeepsTheOnlyTemplateBox)
{
    NSMacTestDriver driver;
    MacHomeScope home;
    QTemporaryDir dir;
    const QString kat = dir.filePath(QStringLiteral("t.kat"));
    {
        CDicomFile model;
        CDicomTag institution(0x0008, 0x0080, "TEMPLATE HOSPITAL");
        model.ValidateTag(&institution);
        model.AddTag(&institution);
        ASSERT_TRUE(model.WriteTemplate(CStringA(kat.toUtf8().constData()), true));
    }
    NSBatchAnonymize window;
    ASSERT_NE(window.window(), nullptr);
    auto* action = window.outlet<QPushButton>("buttonAnonymize");
    auto* clear = window.outlet<QPushButton>("buttonClear");
    auto* only = window.outlet<QCheckBox>("checkAnonymizeOnlyTemplateFields");
    auto* field = window.outlet<QLineEdit>("textFieldTemplate");
    // The pointers are checked together before use, since a control that was not found would be
    // dereferenced below.
    ASSERT_TRUE(action && clear && only && field);
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_FALSE(only->isEnabled());

    // The Select button's panel offers .kat files in the template folder.
    driver.panelAnswers.push_back(QStringList{kat});
    window.outlet<QPushButton>("buttonSelectTemplate")->click();
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("kat")});
    EXPECT_EQ(field->text(), kat);
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_TRUE(only->isEnabled());
    // Ticked before the template is cleared, to show that clearing disables the box but leaves the
    // tick and the stored choice as they were.
    only->setChecked(true);
    clear->click();
    EXPECT_EQ(window.templateFile(), nullptr);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(only->isEnabled());
    EXPECT_TRUE(only->isChecked());
    EXPECT_TRUE(window.choices().onlyTemplateFields);
}
