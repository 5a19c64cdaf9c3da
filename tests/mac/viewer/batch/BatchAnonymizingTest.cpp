// The batch anonymisation's own work, run without its window on fixture folders made by pydicom: the
// study mode with automatic names and new UIDs, the folders' DICOMDIRs read back by dcmdump and pydicom's
// FileSet, writes that fail, and the log file's bytes.
#include "BatchAnonymizing.h"
#include "CDicomFile.h"
#include "MacTestSupport.h"
#include "NSAutoNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

// Readable failures for the Qt strings the checks compare.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{
// Adjacent string literals join at compile time, so the path is fixed by the build. The script's
// first argument picks its job: "studies" writes the fixture files, "read" and "fileset" report on
// files as JSON.
const QString kScript = QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/batch/anonymize_fixtures.py");

// Returns standard output only. Without exitCode a non-zero exit is recorded as a failure along
// with the tool's error text, yet the test goes on; a caller that passes exitCode takes over that
// check.
QByteArray RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    const ProcessResult r = RunProcess(program, args);
    if (exitCode)
        *exitCode = r.exitCode;
    else
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

// Output that isn't JSON parses to a null document, whose object() and array() are empty, so a
// broken script also shows up later as a wrong count or a missing key.
QJsonDocument Python(const QStringList& args)
{
    return QJsonDocument::fromJson(RunTool(QStringLiteral("/usr/bin/python3"), QStringList{kScript} + args));
}

// The ASSERT leaves this helper only, not the calling test, and it needs the void return type.
void Write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

// The paths cross to the tested class as UTF-8 bytes; the way back throughout is QString::fromUtf8
// on GetString().
CStringA A(const QString& s)
{
    return CStringA(s.toUtf8().constData());
}

// Every switch on, as a first launch has them, apart from the ones a test names.
struct Switches
{
    // The options are a global array shared by all tests, so the old values are saved before the
    // fill overwrites them. Index 36 turns on automatic names, 37 new UIDs.
    Switches(bool autoNames, bool newUIDs)
    {
        std::memcpy(saved, g_uAnonOptions, sizeof saved);
        std::fill(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), 1);
        g_uAnonOptions[36] = autoNames ? 1 : 0;
        g_uAnonOptions[37] = newUIDs ? 1 : 0;
    }
    // Runs also when a failed ASSERT returns early from the test, so one test's switches don't
    // leak into the next.
    ~Switches() { std::memcpy(g_uAnonOptions, saved, sizeof saved); }
    unsigned char saved[kAnonOptionCount];
};

// The "_anon.dcm" copy beside the source, the base kept whole for names without a real extension.
CStringA Suffixed(const CStringA& source)
{
    QString path = QString::fromUtf8(source.GetString());
    const QFileInfo info(path);
    const QString ext = info.suffix();
    // An all-digit extension is part of the name, not a file type: "j1.dcm" becomes "j1_anon.dcm",
    // "IM.003" becomes "IM.003_anon.dcm" and "r1" becomes "r1_anon.dcm".
    const bool digits =
        !ext.isEmpty() && std::all_of(ext.begin(), ext.end(), [](QChar c) { return c.isDigit(); });
    if (!ext.isEmpty() && !digits) path.chop(ext.size() + 1);
    return A(path + QStringLiteral("_anon.dcm"));
}

// Month, day, hour and minute have one digit and the seconds are zero, so the log text "2024/03/07
// 09:05:00" also proves the zero padding.
const CDateTimeValue kStamp(2024, 3, 7, 9, 5, 0);

// The studies fixture in the folder; the files in it and in its direct subfolder.
QStringList ShallowStudies(const QTemporaryDir& dir)
{
    // The fixture also writes sub/deeper/r3.dcm, a seventh file. The list below leaves it out, to
    // match a scan that goes one level down.
    Python({QStringLiteral("studies"), dir.path()});
    QStringList paths;
    for (const char* name : {"j1.dcm", "j2.dcm", "IM.003", "r1", "r2.dcm", "sub/j3.dcm"})
        paths << dir.filePath(QString::fromLatin1(name));
    return paths;
}

// Joins a directory entry into one string, so whole listings can be sorted and compared as plain
// string lists.
QString Row(const QString& patient, const QString& file)
{
    return patient + QStringLiteral(" ") + file;
}
} // namespace

// Runs the whole chain of scan, prepare and anonymise over three folders, then compares each copy
// with its source. The two are paired through the log, because the final output names can't be
// foretold from the source names.
TEST(BatchAnonymizing, StudyModeGroupsNewUIDsAndNamesPerPatientAndWritesEachFolderDicomdir)
{
    MacHomeScope home;
    Switches switches(true, true);
    QTemporaryDir dir;
    const QString root = dir.path();
    Python({QStringLiteral("studies"), root});
    // Only the top folder starts with a DICOMDIR, so the test can tell a kept older one from a
    // backup made without need.
    Write(root + QStringLiteral("/DICOMDIR"), "an older directory");
    // The result is keyed by the paths passed in. Its keys drive the loops below, and its values
    // are what the copies are held against.
    const QJsonObject sources =
        Python(QStringList{QStringLiteral("read")} +
               QStringList{root + "/j1.dcm", root + "/j2.dcm", root + "/IM.003", root + "/r1",
                           root + "/r2.dcm", root + "/sub/j3.dcm", root + "/sub/deeper/r3.dcm"})
            .object();

    const std::vector<CStringA> folders = BatchAnonymizing::scanForFolders(A(root), true);
    ASSERT_EQ(folders.size(), 3u);
    BatchAnonymizing work;
    work.now = [] { return kStamp; };
    work.beginRun();
    // Five files lie in the top folder, one in sub and one in sub/deeper. The plan must cover them
    // all before the first write, because patients and studies may span folders.
    ASSERT_EQ(work.prepareStudies(folders), 7u);
    std::vector<unsigned long> steps;
    QStringList done;
    BatchAnonymizing::StudyRun run;
    // The count runs on across the folders from 1 to 7 and doesn't start again in each; the total
    // is the whole run's from the first call.
    run.progress = [&](unsigned long n, unsigned long total)
    {
        EXPECT_EQ(total, 7u);
        steps.push_back(n);
    };
    run.outputFor = Suffixed;
    run.done = [&](const CStringA& source) { done << QString::fromUtf8(source.GetString()); };
    const BatchAnonymizing::StudyResult result = work.anonymizeStudies(run);
    EXPECT_FALSE(result.canceled);
    EXPECT_EQ(result.done, 7u);
    EXPECT_EQ(steps, (std::vector<unsigned long>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(done.size(), 7);
    EXPECT_EQ(work.logData.size(), 7u);
    EXPECT_TRUE(result.failedDicomdirs.empty());

    // Every source has its copy, under a media file ID beside it in place of its "_anon.dcm" name (the
    // log names it); the sources are untouched.
    QMap<QString, QString> outputOf;
    for (const tagANONYMIZE_LOG_DATA& entry : work.logData)
        outputOf[QString::fromUtf8(entry.strInputPath.GetString())] = QString::fromUtf8(entry.strOutputPath.GetString());
    QStringList outputs;
    for (const QString& source : sources.keys())
    {
        // Stops the test on a missing entry, since operator[] would otherwise add an empty path
        // and the later checks would be about nothing.
        ASSERT_TRUE(outputOf.contains(source)) << source.toStdString();
        outputs << outputOf[source];
        const QFileInfo output(outputs.back());
        EXPECT_TRUE(output.exists()) << outputs.back().toStdString();
        EXPECT_EQ(output.absolutePath(), QFileInfo(source).absolutePath());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^FILE\\d{4}$")).match(output.fileName()).hasMatch())
            << output.fileName().toStdString();
        // DICOM media file IDs allow at most eight characters per component, from capitals, digits
        // and the underscore. "j1_anon.dcm" breaks that, so the copy must have moved to its new
        // name, not been duplicated.
        EXPECT_FALSE(QFile::exists(QString::fromUtf8(Suffixed(A(source)).GetString())));
    }
    const QJsonObject anonymised = Python(QStringList{QStringLiteral("read")} + outputs).object();
    ASSERT_EQ(anonymised.size(), 7);
    // Each map gathers, for one source value, the different values found in the copies. A set of
    // one means the group stayed together; two would mean that a patient, study or series was
    // split.
    QMap<QString, QSet<QString>> namesOfSourcePatient, studiesOfSourceStudy, seriesOfSourceSeries;
    QSet<QString> sops;
    for (const QString& source : sources.keys())
    {
        const QJsonObject in = sources[source].toObject();
        const QJsonObject out = anonymised[outputOf[source]].toObject();
        // Name and ID are joined before they enter the set, so a patient whose name stays the same
        // but whose ID changes between files also counts as two.
        namesOfSourcePatient[in["name"].toString()] << out["name"].toString() + "|" + out["id"].toString();
        studiesOfSourceStudy[in["study"].toString()] << out["study"].toString();
        seriesOfSourceSeries[in["series"].toString()] << out["series"].toString();
        EXPECT_NE(out["study"].toString(), in["study"].toString());
        EXPECT_NE(out["series"].toString(), in["series"].toString());
        EXPECT_NE(out["sop"].toString(), in["sop"].toString());
        // The file's meta header repeats the SOP instance UID of its data set, so the two must
        // change together.
        EXPECT_EQ(out["mediasop"].toString(), out["sop"].toString());
        sops << out["sop"].toString();
        EXPECT_EQ(out["institution"].toString(), QString());
        EXPECT_EQ(out["birth"].toString(), QString());
        EXPECT_EQ(out["referring"].toString(), QString());
        // No rectangles are set in this run, so the pixel data has to come through unchanged.
        EXPECT_EQ(out["pixels"], in["pixels"]);
    }
    EXPECT_EQ(sops.size(), 7);
    // One name per patient, also where a patient's study lies in two folders; one new UID per study and per
    // series. Which patient comes first is the tree's affair; each gets its own pair.
    ASSERT_EQ(namesOfSourcePatient["DOE^JOHN"].size(), 1);
    ASSERT_EQ(namesOfSourcePatient["ROE^JANE"].size(), 1);
    // The two size checks above must come first: dereferencing begin() of an empty set is
    // undefined.
    const QString john = *namesOfSourcePatient["DOE^JOHN"].begin(),
                  jane = *namesOfSourcePatient["ROE^JANE"].begin();
    // The number is padded to six digits and put after the prefix, which here ends in a digit
    // itself: "OPERATOR1" and 1 give "OPERATOR1000001". Comparing sets leaves open which patient
    // was numbered first.
    EXPECT_EQ((QSet<QString>{john, jane}),
              (QSet<QString>{"ANONYMOUS^000001|OPERATOR1000001", "ANONYMOUS^000002|OPERATOR1000002"}));
    const QString johnName = john.section('|', 0, 0), janeName = jane.section('|', 0, 0);
    EXPECT_EQ(studiesOfSourceStudy["1.2.826.0.1.7.1"].size(), 1);
    EXPECT_EQ(studiesOfSourceStudy["1.2.826.0.1.7.2"].size(), 1);
    EXPECT_NE(studiesOfSourceStudy["1.2.826.0.1.7.1"], studiesOfSourceStudy["1.2.826.0.1.7.2"]);
    QSet<QString> allSeries;
    for (const auto& s : seriesOfSourceSeries)
    {
        EXPECT_EQ(s.size(), 1);
        allSeries += s;
    }
    // The union shrinks when two source series end up with the same new UID, which the size of
    // each single set wouldn't show.
    EXPECT_EQ(allSeries.size(), 3);
    // The store holds the next free numbers, not the last used ones: two patients took 1 and 2, so
    // both counters stand at 3.
    EXPECT_EQ(NSAutoNames::readStore(), (NSAutoNames::Store{"ANONYMOUS", "3", "OPERATOR1", "3"}));

    // dcmdump shows the new name and the blanked elements.
    const QString dump = QString::fromUtf8(RunTool(QStringLiteral("dcmdump"), {outputOf[root + "/r1"]}));
    EXPECT_TRUE(dump.contains("[" + janeName + "]")) << dump.toStdString();
    // An emptied element may be printed as having no value or as blanks in brackets; both count as
    // blanked.
    EXPECT_TRUE(dump.contains(
        QRegularExpression(QStringLiteral(R"(\(0008,0080\) LO (\[ *\]|\(no value available\)))"))))
        << dump.toStdString();

    // Each folder's DICOMDIR lists its copies only; the older one of the chosen folder is kept.
    EXPECT_EQ(FileBytes(root + QStringLiteral("/DICOMDIR.old")), QByteArray("an older directory"));
    // Looks up the name a source's copy finally got, so the expected rows below follow whatever
    // numbers the run gave out.
    auto name = [&](const char* source) { return QFileInfo(outputOf[root + "/" + source]).fileName(); };
    const struct
    {
        QString folder;
        QStringList rows;
    } sets[] = {
        {root,
         {Row(johnName, name("IM.003")), Row(johnName, name("j1.dcm")), Row(johnName, name("j2.dcm")),
          Row(janeName, name("r1")), Row(janeName, name("r2.dcm"))}},
        {root + "/sub", {Row(johnName, name("sub/j3.dcm"))}},
        {root + "/sub/deeper", {Row(janeName, name("sub/deeper/r3.dcm"))}},
    };
    for (const auto& set : sets)
    {
        const QString dicomdir = set.folder + QStringLiteral("/DICOMDIR");
        // Passing code switches off RunTool's own exit check, so that the failure message can name
        // the DICOMDIR. The start value of -1 can't be taken for success.
        int code = -1;
        RunTool(QStringLiteral("dcmdump"), {dicomdir}, &code);
        EXPECT_EQ(code, 0) << dicomdir.toStdString();
        // The verifier finds no fault in the directory: its file IDs keep the media rules.
        QProcess verifier;
        verifier.start(QStringLiteral("dciodvfy"), {dicomdir});
        verifier.waitForFinished(120000);
        // The verdict is judged by its text, so both output streams are searched.
        const QString verdict = QString::fromUtf8(verifier.readAllStandardError() + verifier.readAllStandardOutput());
        EXPECT_FALSE(verdict.contains(QStringLiteral("Error"))) << verdict.toStdString();
        QStringList rows;
        for (const QJsonValue& row : Python({QStringLiteral("fileset"), dicomdir}).array())
            rows << Row(row[0].toString(), row[1].toString());
        QStringList expected = set.rows;
        // The order of records in the directory isn't part of the check, so both lists are sorted.
        rows.sort();
        expected.sort();
        EXPECT_EQ(rows, expected) << dicomdir.toStdString();
    }
    // This folder had no DICOMDIR before the run, so there was nothing to keep.
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/sub/DICOMDIR.old")));
    EXPECT_TRUE(result.nonConformingNames.empty());
}

TEST(BatchAnonymizing, StoredNamesAdvanceOncePerPatientWithAFileWritten)
{
    MacHomeScope home;
    Switches switches(true, false);
    // The fields are name prefix, next name number, ID prefix and next ID number. The numbers 7
    // and 12 differ so that a mix-up of the two counters shows. The store must be filled before
    // the run reads it.
    NSAutoNames::writeStore({"ANON", "7", "ID", "12"});
    QTemporaryDir dir;
    Python({QStringLiteral("studies"), dir.path()});

    BatchAnonymizing work;
    work.beginRun();
    // Only the folders handed over are searched, not those below them, hence five files and not
    // seven.
    ASSERT_EQ(work.prepareStudies({A(dir.path())}), 5u);
    // Every write of DOE^JOHN's files fails: he takes no number, and ROE^JANE gets the one he would have had.
    work.write = [](CDicomFile& file, const CStringA& output)
    {
        // The name seen here still comes from the source, as in "r1_anon.dcm"; a media file ID
        // such as FILE0001 wouldn't begin with r. For other files the && skips WriteFile, so
        // nothing reaches the disk.
        const QString name = QFileInfo(QString::fromUtf8(output.GetString())).fileName();
        return name.startsWith(QLatin1Char('r')) && file.WriteFile(output);
    };
    BatchAnonymizing::StudyRun run;
    run.outputFor = Suffixed;
    const auto result = work.anonymizeStudies(run);
    EXPECT_EQ(result.done, 2u);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("j1_anon.dcm"))));
    QStringList written;
    for (const tagANONYMIZE_LOG_DATA& entry : work.logData)
        written << QString::fromUtf8(entry.strOutputPath.GetString());
    ASSERT_EQ(written.size(), 2);
    const QJsonObject out = Python(QStringList{QStringLiteral("read")} + written).object();
    ASSERT_EQ(out.size(), 2);
    for (const QJsonValue& v : out)
    {
        EXPECT_EQ(v["name"].toString(), QStringLiteral("ANON^000007"));
        EXPECT_EQ(v["id"].toString(), QStringLiteral("ID000012"));
    }
    // Two files were written but for one patient, so each counter moves by one: 7 to 8 and 12 to
    // 13.
    EXPECT_EQ(NSAutoNames::readStore(), (NSAutoNames::Store{"ANON", "8", "ID", "13"}));
    // The DICOMDIR lists the files written only.
    const QJsonArray rows =
        Python({QStringLiteral("fileset"), dir.filePath(QStringLiteral("DICOMDIR"))}).array();
    EXPECT_EQ(rows.size(), 2);
}

TEST(BatchAnonymizing, WithoutSwitch37TheUIDsStayAndCancelStillWritesTheFolderInHand)
{
    MacHomeScope home;
    Switches switches(false, false);
    QTemporaryDir dir;
    const QStringList paths = ShallowStudies(dir);
    const QJsonObject before = Python(QStringList{QStringLiteral("read")} + paths).object();

    BatchAnonymizing work;
    work.beginRun();
    // Without the deep scan the direct subfolders still count, which gives five files plus one.
    const auto folders = BatchAnonymizing::scanForFolders(A(dir.path()), false);
    ASSERT_EQ(folders.size(), 2u); // the chosen folder and sub, not sub/deeper
    ASSERT_EQ(work.prepareStudies(folders), 6u);
    int asked = 0;
    BatchAnonymizing::StudyRun run;
    // In place; the run is cancelled once two files are done.
    run.done = [&](const CStringA&) { ++asked; };
    // Turns true after the second finished file, so the run must stop before a third. With no
    // outputFor set, each file is its own output.
    run.isCanceled = [&] { return asked >= 2; };
    const auto result = work.anonymizeStudies(run);
    EXPECT_TRUE(result.canceled);
    EXPECT_EQ(result.done, 2u);
    EXPECT_EQ(work.logData.size(), 2u);
    for (const tagANONYMIZE_LOG_DATA& entry : work.logData)
    {
        // Which two files were done depends on the order of the run, so they are taken from the
        // log.
        const QString path = QString::fromUtf8(entry.strInputPath.GetString());
        const QJsonObject was = before[path].toObject();
        const QJsonObject now = Python({QStringLiteral("read"), path}).object()[path].toObject();
        EXPECT_EQ(now["name"].toString(), QString());
        // Shows that the source had a name to remove; an already empty one would satisfy the check
        // above by itself.
        EXPECT_NE(now["name"], was["name"]);
        for (const char* uid : {"study", "series", "sop", "mediasop"})
            EXPECT_EQ(now[uid], was[uid]) << uid;
    }
    // The folder in hand got its DICOMDIR of the two files done; the folder after it none.
    EXPECT_EQ(Python({QStringLiteral("fileset"), dir.filePath(QStringLiteral("DICOMDIR"))}).array().size(),
              2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sub/DICOMDIR"))));
}

TEST(BatchAnonymizing, AFileThatCannotBeReadOrWrittenIsNeitherWrittenNorLogged)
{
    MacHomeScope home;
    Switches switches(false, false);
    QTemporaryDir dir;
    Python({QStringLiteral("studies"), dir.path()});
    const QString source = dir.filePath(QStringLiteral("r1"));
    const QByteArray original = FileBytes(source);
    BatchAnonymizing work;
    work.beginRun();

    // An injected failure in place, and a real one (the output's folder is a file): the source stays.
    work.write = [](CDicomFile&, const CStringA&) { return false; };
    EXPECT_FALSE(work.anonymizeFile(A(source), A(source), 0));
    // The real writer has to be back before the next case, which is meant to fail on the disk and
    // not in the stub. It stays in place for the rest of the test.
    work.write = [](CDicomFile& file, const CStringA& output) { return file.WriteFile(output); };
    EXPECT_FALSE(work.anonymizeFile(A(source), A(source + QStringLiteral("/x_anon.dcm")), 0));
    EXPECT_EQ(FileBytes(source), original);
    // Not DICOM, and missing.
    Write(dir.filePath(QStringLiteral("junk.dcm")), QByteArray(300, 'x'));
    // With 300 bytes the junk is longer than the 128-byte preamble and four-byte mark of a DICOM
    // file, so it is its content that gets it refused, not its length.
    EXPECT_FALSE(work.anonymizeFile(A(dir.filePath(QStringLiteral("junk.dcm"))),
                                    A(dir.filePath(QStringLiteral("junk_anon.dcm"))), 0));
    EXPECT_FALSE(work.anonymizeFile(A(dir.filePath(QStringLiteral("gone"))),
                                    A(dir.filePath(QStringLiteral("gone_anon.dcm"))), 0));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("junk_anon.dcm"))));
    EXPECT_TRUE(work.logData.empty());
    // The five fixture files and junk.dcm make six. Hidden files are counted too, so a leftover
    // temporary with a leading dot would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 6); // no temporary left behind

    // The same file in place succeeds and is logged with its sizes.
    work.now = [] { return kStamp; };
    EXPECT_TRUE(work.anonymizeFile(A(source), A(source), 0));
    ASSERT_EQ(work.logData.size(), 1u);
    // Source and output are the same file here, so the input size has to be taken before the write
    // replaces it.
    EXPECT_EQ(work.logData[0].nInputSize, original.size());
    EXPECT_EQ(work.logData[0].nOutputSize, QFileInfo(source).size());
    EXPECT_NE(FileBytes(source), original);
}

TEST(BatchAnonymizing, RectanglesPaintTheFileWithItsOwnPixel)
{
    MacHomeScope home;
    Switches switches(false, false);
    QTemporaryDir dir;
    Python({QStringLiteral("studies"), dir.path()});
    const QString source = dir.filePath(QStringLiteral("r1")),
                  output = dir.filePath(QStringLiteral("r1_anon.dcm"));
    BatchAnonymizing work;
    // Rectangle 1 covers columns 1-2 of rows 1-3 (corners in either order); 5-8 are for multi-frame files.
    work.rcRect[0] = CRect(2, 3, 1, 1);
    // The fifth rectangle covers the whole 4 by 4 image. If it were applied to this file, pixels
    // outside the first rectangle would change and the check below would fail.
    work.rcRect[4] = CRect(0, 0, 3, 3);
    ASSERT_TRUE(work.anonymizeFile(A(source), A(output), 0));
    const QJsonArray in =
        Python({QStringLiteral("read"), source}).object()[source].toObject()["pixels"].toArray();
    const QJsonArray out =
        Python({QStringLiteral("read"), output}).object()[output].toObject()["pixels"].toArray();
    ASSERT_EQ(out.size(), 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // All four edges belong to the rectangle, unlike the usual CRect, whose right and
            // bottom edges lie outside.
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 3;
            // Pixels are stored row by row, so x 2, y 3 is index 14 and must equal index 5, the
            // rectangle's upper left pixel at x 1, y 1. Outside it, x 0, y 3 keeps its own value
            // at index 12.
            EXPECT_EQ(out[y * 4 + x], inside ? in[1 * 4 + 1] : in[y * 4 + x]) << x << "," << y;
        }
}

TEST(BatchAnonymizing, TheLogHasItsFixedLinesAndIsMadeUnderTheUmask)
{
    std::vector<tagANONYMIZE_LOG_DATA> entries(2);
    entries[0] = {"/Users/u/in/IM1", 52344, "/Users/u/in/IM1_anon.dcm", 52360, kStamp};
    // A size above the 32-bit range, a size of zero and a non-ASCII path, which must reach the log
    // as the UTF-8 bytes C3 BC.
    entries[1] = {"/data/ü.dcm", 0, "/data/ü.dcm", 5000000000, CDateTimeValue(2025, 12, 31, 23, 59, 59)};
    // Lines end in CR LF, and a blank line follows each entry, the last one included.
    const std::string expected = "Input file: /Users/u/in/IM1 (52344 Bytes)\r\n"
                                 "Output file: /Users/u/in/IM1_anon.dcm (52360 Bytes)\r\n"
                                 "Date of anonymizing: 2024/03/07 09:05:00\r\n"
                                 "\r\n"
                                 "Input file: /data/\xC3\xBC.dcm (0 Bytes)\r\n"
                                 "Output file: /data/\xC3\xBC.dcm (5000000000 Bytes)\r\n"
                                 "Date of anonymizing: 2025/12/31 23:59:59\r\n"
                                 "\r\n";
    EXPECT_EQ(BatchAnonymizing::logText(entries), expected);

    // A real run's log under a fixed clock, replacing an older one; nothing is written for no entries.
    MacHomeScope home;
    Switches switches(false, false);
    QTemporaryDir dir;
    Python({QStringLiteral("studies"), dir.path()});
    const QString log = dir.filePath(QStringLiteral("logfile.txt"));
    Write(log, "older log");
    BatchAnonymizing work;
    work.now = [] { return kStamp; };
    work.beginRun();
    // Having nothing to log counts as success, and the older file must stay as it is.
    EXPECT_TRUE(work.saveLogData(A(dir.path())));
    EXPECT_EQ(FileBytes(log), QByteArray("older log"));

    const QString source = dir.filePath(QStringLiteral("r1"));
    const qint64 size = QFileInfo(source).size();
    ASSERT_TRUE(work.anonymizeFile(A(source), A(dir.filePath(QStringLiteral("r1_anon.dcm"))), 0));
    // The log it replaces keeps its own mode, whatever the umask.
    ASSERT_EQ(chmod(log.toUtf8().constData(), 0640), 0);
    // Mode 0640 is what neither mask would give a new file: 0666 becomes 0644 under 022 and 0600
    // under 077. Finding 0640 therefore proves that the old mode was carried over.
    for (const mode_t mask : {mode_t(022), mode_t(077)})
    {
        // Saving empties logData, so a copy refills it for the second round and for the failing
        // save after the loop, which needs entries to drop.
        auto again = work.logData;
        const mode_t old = umask(mask);
        // The folder is given with a trailing slash here and without one above; both must lead to
        // the same logfile.txt.
        EXPECT_TRUE(work.saveLogData(A(dir.path() + QStringLiteral("/"))));
        const QString copy = dir.filePath(QStringLiteral("r1_anon.dcm"));
        struct stat st
        {
        };
        ASSERT_EQ(stat(log.toUtf8().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        // The umask belongs to the whole process, so it is put back before the files are read and
        // the next round starts.
        umask(old);
        const std::string bytes = FileBytes(log).toStdString();
        // An exact match also shows that the log was replaced: appending would leave the older
        // text or the first round's entry in front.
        EXPECT_EQ(bytes, "Input file: " + source.toStdString() + " (" + std::to_string(size) +
                             " Bytes)\r\nOutput file: " + copy.toStdString() + " (" +
                             std::to_string(QFileInfo(copy).size()) +
                             " Bytes)\r\nDate of anonymizing: 2024/03/07 09:05:00\r\n\r\n");
        EXPECT_TRUE(work.logData.empty());
        work.logData = again;
    }

    // A log that cannot be made (its folder is a file) fails, and the entries are dropped all the same.
    EXPECT_FALSE(work.saveLogData(A(source)));
    EXPECT_TRUE(work.logData.empty());
}

TEST(BatchAnonymizing, FoldersOfTheStudyModeWithAndWithoutSubfolders)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    // mkpath makes the parents as well, so these three calls create six folders.
    for (const char* folder : {"a/b/c", ".hidden/x", "d"})
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
    Write(root.filePath(QStringLiteral("a/file")), "x");
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("link"))));
    // This link lies deeper and points to a folder outside its own branch. Following it would add
    // a/b/back to the deep list, just as the link above would add "link" and repeat everything
    // below a.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("d")), root.filePath(QStringLiteral("a/b/back"))));
    const auto names = [&](bool sub)
    {
        QStringList out;
        for (const CStringA& f : BatchAnonymizing::scanForFolders(A(dir.path()), sub))
            out << root.relativeFilePath(QString::fromUtf8(f.GetString()));
        return out;
    };
    QStringList flat = names(false), deep = names(true);
    // The chosen folder has to come first, which must be checked before sorting loses the order.
    // Its path relative to itself is ".".
    EXPECT_EQ(flat.front(), QStringLiteral("."));
    EXPECT_EQ(deep.front(), QStringLiteral("."));
    flat.sort();
    deep.sort();
    EXPECT_EQ(flat, (QStringList{".", ".hidden", "a", "d"}));
    EXPECT_EQ(deep, (QStringList{".", ".hidden", ".hidden/x", "a", "a/b", "a/b/c", "d"}));
    // The chosen folder is listed even when it doesn't exist, so callers can't take a non-empty
    // result as proof that it does.
    EXPECT_EQ(BatchAnonymizing::scanForFolders(A(dir.filePath(QStringLiteral("missing"))), true).size(), 1u);
}

TEST(BatchAnonymizing, FileModeWithSwitch37GroupsNewUIDsOverTheScannedFilesInPlace)
{
    MacHomeScope home;
    Switches switches(true, true);
    QTemporaryDir dir;
    const QStringList paths = ShallowStudies(dir);
    const QJsonObject before = Python(QStringList{QStringLiteral("read")} + paths).object();

    BatchAnonymizing work;
    work.beginRun();
    std::vector<std::string> scanned;
    for (const QString& p : paths)
        scanned.push_back(p.toStdString());
    // The plan has to see all files before the first is changed, so that files of one study share
    // a new UID. The index passed to anonymizeFile below is the file's place in this list.
    work.planFiles(scanned);
    for (int i = 0; i < paths.size(); ++i)
        ASSERT_TRUE(work.anonymizeFile(A(paths[i]), A(paths[i]), unsigned(i)));
    const QJsonObject after = Python(QStringList{QStringLiteral("read")} + paths).object();
    QMap<QString, QSet<QString>> studies, series;
    QSet<QString> sops;
    for (const QString& p : paths)
    {
        const QJsonObject in = before[p].toObject(), out = after[p].toObject();
        studies[in["study"].toString()] << out["study"].toString();
        series[in["series"].toString()] << out["series"].toString();
        sops << out["sop"].toString();
        EXPECT_NE(out["study"], in["study"]);
        EXPECT_EQ(out["mediasop"], out["sop"]);
        // Automatic names are the study mode's alone.
        EXPECT_EQ(out["name"].toString(), QString());
    }
    // Each file needs a SOP UID of its own, while the six files must still fall into two studies
    // and three series.
    EXPECT_EQ(sops.size(), paths.size());
    EXPECT_EQ(studies.size(), 2);
    for (const auto& s : studies)
        EXPECT_EQ(s.size(), 1);
    EXPECT_EQ(series.size(), 3);
    for (const auto& s : series)
        EXPECT_EQ(s.size(), 1);
    // Grouping alone would also hold if both studies had been given the same new UID, so the two
    // are compared directly.
    EXPECT_NE(*studies["1.2.826.0.1.7.1"].begin(), *studies["1.2.826.0.1.7.2"].begin());
}
