// Header texts and frame files of one file, checked against dcmdump and pydicom.
#include "BatchExportWork.h"
#include "BatchFixtures.h"
#include "BatchTestSupport.h"
#include "CDicomFile.h"
#include "TestSupport.h"
#include "UIDRootsScope.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace batchtest;

namespace
{
// "(gggg,eeee)" with its nesting depth, for every element a listing names; items and delimiters left out.
QStringList TagsWithDepth(const QString& listing, const QRegularExpression& line)
{
    // Splitting on an optional CR before LF lets one function read both listings, ours with CR LF
    // and dcmdump's with bare LF.
    QStringList out;
    for (const QString& l : listing.split(QRegularExpression(QStringLiteral("\r?\n"))))
    {
        const auto m = line.match(l);
        // Header and blank lines of a listing fail the match and drop out. Group fffe holds the
        // item and delimiter tags, which would otherwise add lines that are not elements.
        if (!m.hasMatch() || m.captured(2).compare(QLatin1String("fffe"), Qt::CaseInsensitive) == 0) continue;
        // The depth is the raw length of the indentation, in whatever unit the listing uses: two
        // tabs before (0010,0010) give "2 (0010,0010)", eight spaces give "8 (0010,0010)". Lower
        // case makes the hex digits comparable between the two listings.
        out << QStringLiteral("%1 (%2,%3)")
                   .arg(m.capturedLength(1))
                   .arg(m.captured(2).toLower(), m.captured(3).toLower());
    }
    return out;
}

// The -q option keeps dcmdump's own warnings and errors out of the text that the tests match
// against.
QString Dcmdump(const QString& path)
{
    return QString::fromStdString(DcmDump(path.toStdString(), {QStringLiteral("-q")}));
}

// Makes a std::string copy, so that gtest compares the characters and prints them when a
// comparison fails.
std::string Text(const CStringA& s)
{
    return s.GetString();
}
} // namespace

TEST(BatchExportWork, HeaderTextListsWhatDcmdumpListsWithBomAndCrLf)
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/scan.dcm");
    Make(dir.path(), {QStringLiteral("scan.dcm,name=DOE^JOHN,nested=DOE^JOHN,frames=2")});
    // The base goes in without ".dcm"; headerTextPath only has to append "-header.txt" to it.
    const CStringA out = BatchExportWork::headerTextPath(Narrow(dir.path() + QStringLiteral("/scan")));
    EXPECT_EQ(Text(out), (dir.path() + QStringLiteral("/scan-header.txt")).toStdString());
    ASSERT_TRUE(BatchExportWork::exportHeaderText(Narrow(source), out));

    QFile text(QString::fromUtf8(out.GetString()));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Equal counts mean that no LF stands without its CR, since each CR LF pair also counts once
    // as an LF.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    // Our lines indent sequence contents by a tab a level; dcmdump indents items by two spaces and their
    // contents by two more.
    const QStringList ours =
        TagsWithDepth(QString::fromUtf8(bytes.mid(3)),
                      QRegularExpression(QStringLiteral("^(\\t*)\\(([0-9A-Fa-f]{4}),([0-9A-Fa-f]{4})\\)")));
    // The pattern takes indentation in pairs of spaces only, so a line indented by an odd number
    // of spaces would drop out and show up as a difference in the comparison below.
    QStringList theirs = TagsWithDepth(
        Dcmdump(source), QRegularExpression(QStringLiteral("^((?:  )*)\\(([0-9a-f]{4}),([0-9a-f]{4})\\)")));
    // Brings dcmdump's depth to our unit. An item and its contents together add four spaces a
    // level, so "8 (0010,0010)" becomes "2 (0010,0010)" and top-level elements stay at 0.
    for (QString& t : theirs)
    {
        const int spaces = t.section(u' ', 0, 0).toInt();
        t = QStringLiteral("%1 %2").arg(spaces / 4).arg(t.section(u' ', 1));
    }
    // Comparing the joined lists checks order, number and depth of the elements at once, and a
    // failure prints both listings whole.
    EXPECT_EQ(ours.join(u'\n').toStdString(), theirs.join(u'\n').toStdString());
    // Guards against both listings agreeing only because nothing was nested: the patient's name
    // has to appear two sequence levels down.
    EXPECT_TRUE(ours.contains(QStringLiteral("2 (0010,0010)"))) << ours.join(u'\n').toStdString();
}

TEST(BatchExportWork, HeaderTextOfAnUnreadableFileOrAnUnwritablePathIsNotDone)
{
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("ok.dcm")});
    const QString junk = dir.path() + QStringLiteral("/junk.dcm");
    ASSERT_TRUE(WriteFileBytes(junk, "plain text, no data set"));
    EXPECT_FALSE(BatchExportWork::exportHeaderText(Narrow(junk), Narrow(dir.path() + "/junk-header.txt")));
    // The output path runs through ok.dcm, which is a regular file and not a folder, so it cannot
    // be opened whatever rights the test runs with.
    EXPECT_FALSE(BatchExportWork::exportHeaderText(Narrow(dir.path() + "/ok.dcm"),
                                                   Narrow(dir.path() + "/ok.dcm/x-header.txt")));
    // Only ok.dcm and junk.dcm remain, so neither failed export left a partial text file behind.
    EXPECT_EQ(FilesIn(dir.path()).size(), 2);
}

TEST(BatchExportWork, FrameNamesCountFromOneWithAtLeastThreeDigits)
{
    // The frame number counts from 1 and is padded, not cut: 12 gives 012 and 1000 keeps its four
    // digits. The base is used whole, so the ".001" of "IM.001" is not taken for an extension.
    EXPECT_EQ(Text(BatchExportWork::framePath("/d/scan", 1)), "/d/scan-frame_001.dcm");
    EXPECT_EQ(Text(BatchExportWork::framePath("/d/IM.001", 12)), "/d/IM.001-frame_012.dcm");
    EXPECT_EQ(Text(BatchExportWork::framePath("/d/scan", 1000)), "/d/scan-frame_1000.dcm");
}

// Twenty frames give twenty files, each valid in pydicom with its own SOP Instance UID, one frame, its
// number as Instance Number and the source's pixels of that frame.
TEST(BatchExportWork, EveryFrameFileHasItsOwnSOPInstanceUID)
{
    UIDRootsScope roots;
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("cine.dcm,frames=20,rows=6,cols=5,study=1.8,series=1.8.1")});
    const QString source = dir.path() + QStringLiteral("/cine.dcm");
    // The two null arguments are the cancel check and the overwrite question; without them the
    // split runs through and asks nothing.
    const auto result =
        BatchExportWork::splitFrames(Narrow(source), Narrow(dir.path() + "/cine"), nullptr, nullptr);
    EXPECT_TRUE(result.done());
    EXPECT_EQ(result.frames, 20u);
    EXPECT_EQ(result.written, 20u);

    const QStringList files = FilesIn(dir.path(), QStringLiteral("cine-frame_*.dcm"));
    ASSERT_EQ(files.size(), 20);
    // FilesIn sorts by name, and the padded numbers make name order the same as frame order for
    // these twenty files. That is why entry i can be compared with Instance Number i + 1 below.
    const auto read = Uids(files);
    const auto original = Uids({source}).front();
    std::set<std::string> sops;
    for (size_t i = 0; i < read.size(); ++i)
    {
        EXPECT_TRUE(read[i].problems.isEmpty()) << read[i].problems.join(u';').toStdString();
        EXPECT_EQ(read[i].frames, 1);
        EXPECT_EQ(read[i].instance, int(i) + 1);
        // DICOM wants the SOP Instance UID in the file meta group to equal the one in the data
        // set, so a new UID has to be written in both places.
        EXPECT_EQ(read[i].media, read[i].sop);
        EXPECT_NE(read[i].sop, original.sop);
        EXPECT_TRUE(read[i].sop.starts_with("1.2.826.0.1.3680043.77.1."));
        // Study and series stay those of the source; only the instance gets a new identity.
        EXPECT_EQ(read[i].study, "1.8");
        EXPECT_EQ(read[i].series, "1.8.1");
        sops.insert(read[i].sop);
    }
    // A UID used twice would collapse in the set and leave fewer than twenty entries.
    EXPECT_EQ(sops.size(), 20u);
    // The script gets the source first and then the frame files in frame order, and answers with
    // one boolean for each file.
    const QJsonArray same =
        QJsonDocument::fromJson(RunFixtures(QStringList{QStringLiteral("sameframes"), source} + files))
            .array();
    // Output that is not valid JSON parses to an empty array, over which the loop below would pass
    // without checking anything; the size rules that out.
    EXPECT_EQ(same.size(), 20);
    for (const QJsonValue& v : same)
        EXPECT_TRUE(v.toBool());
}

// The frames stay in the source's encoding: RLE and big-endian files split into frames that decode to
// the source's pixels.
TEST(BatchExportWork, FramesKeepTheSourceTransferSyntax)
{
    QTemporaryDir dir;
    // 1.2.840.10008.1.2.2 is Explicit VR Big Endian, where a frame's bytes need the right order to
    // decode to the same pixels.
    Make(dir.path(), {QStringLiteral("be.dcm,frames=3,rows=4,cols=4,syntax=1.2.840.10008.1.2.2")});
    const QString rle = dir.path() + QStringLiteral("/rle.dcm");
    // The RLE source comes from the test data of the system's pydicom package, so the test fails
    // here on a machine without it.
    ASSERT_TRUE(QFile::copy(
        QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/SC_rgb_rle_2frame.dcm"), rle));
    for (const QString& name : {QStringLiteral("be"), QStringLiteral("rle")})
    {
        const QString source = dir.path() + u'/' + name + QStringLiteral(".dcm");
        const auto result =
            BatchExportWork::splitFrames(Narrow(source), Narrow(dir.path() + u'/' + name), nullptr, nullptr);
        EXPECT_TRUE(result.done()) << name.toStdString();
        const QStringList files = FilesIn(dir.path(), name + QStringLiteral("-frame_*.dcm"));
        // Three frames were asked for in the big-endian fixture, and the RLE sample holds two.
        ASSERT_EQ(files.size(), name == QLatin1String("be") ? 3 : 2);
        const QJsonArray same =
            QJsonDocument::fromJson(RunFixtures(QStringList{QStringLiteral("sameframes"), source} + files))
                .array();
        for (const QJsonValue& v : same)
            EXPECT_TRUE(v.toBool()) << name.toStdString();
        EXPECT_TRUE(Dcmdump(files.front())
                        .contains(name == QLatin1String("be") ? QStringLiteral("BigEndianExplicit")
                                                              : QStringLiteral("RLELossless")))
            << name.toStdString();
    }
}

// A frame the overwrite question refuses is skipped and the next follows; Cancel stops the file's
// frames; a file without pixels or whose frames cannot be written does not count.
TEST(BatchExportWork, SkippedCanceledAndUnwrittenFrames)
{
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("three.dcm,frames=3"), QStringLiteral("bare.dcm,nopixels=1")});
    const CStringA source = Narrow(dir.path() + "/three.dcm"), base = Narrow(dir.path() + "/three");
    // An output of the second frame exists before the split, with contents that no export would
    // write, so any overwriting shows.
    QFile old(dir.path() + QStringLiteral("/three-frame_002.dcm"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();

    // Answers the overwrite question by output path: false refuses that one frame, true lets it be
    // written.
    auto skipSecond = [](const CStringA& output) { return !Text(output).ends_with("_002.dcm"); };
    auto result = BatchExportWork::splitFrames(source, base, nullptr, skipSecond);
    // A refused frame is no failure: the file still counts as done with two of its three frames
    // written. The three files found are those two and the older one.
    EXPECT_TRUE(result.done());
    EXPECT_EQ(result.written, 2u);
    EXPECT_EQ(FilesIn(dir.path(), QStringLiteral("three-frame_*.dcm")).size(), 3);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older"));
    old.close();

    // The check answers false the first time and true the second, so one frame is written before
    // the split stops. A canceled file with a frame written still counts as done.
    int asked = 0;
    result = BatchExportWork::splitFrames(
        source, Narrow(dir.path() + "/again"), [&] { return ++asked > 1; }, nullptr);
    EXPECT_TRUE(result.canceled);
    EXPECT_EQ(result.written, 1u);
    EXPECT_TRUE(result.done());

    result = BatchExportWork::splitFrames(Narrow(dir.path() + "/bare.dcm"), Narrow(dir.path() + "/bare"),
                                          nullptr, nullptr);
    // read and done() are separate answers: the data set could be read, but without pixels there
    // was no frame to write.
    EXPECT_TRUE(result.read);
    EXPECT_FALSE(result.done());
    EXPECT_TRUE(FilesIn(dir.path(), QStringLiteral("bare-frame_*")).isEmpty());

    // The target folder does not exist and is not created. One failed frame does not end the loop,
    // so all three are counted as failed.
    result = BatchExportWork::splitFrames(source, Narrow(dir.path() + "/missing/three"), nullptr, nullptr);
    EXPECT_EQ(result.failed, 3u);
    EXPECT_FALSE(result.done());
    EXPECT_FALSE(BatchExportWork::splitFrames(Narrow(dir.path() + "/none.dcm"), base, nullptr, nullptr).read);
}

// The batch window's frame files of files other tools wrote (and of the write tests' non-square ones): each
// frame keeps its stored values, and its coded bytes where the file keeps its syntax, as pydicom reads them.
TEST(BatchExportWorkTest, FrameFilesOfTheCorpusKeepEachFrameAsStored)
{
    // One folder takes the cases the script writes, the other the exported frames and the
    // manifest, so outputs do not mix with inputs.
    testsupport::TempDir own, dir;
    const auto cases =
        testsupport::Run({testsupport::kPython, QM_SOURCE_DIR "/tests/core/series/write_path_cases.py", own.Path()});
    ASSERT_EQ(cases.exitCode, 0) << cases.err;
    const std::vector<std::string> files = testsupport::PeerCorpusFiles(own.Path());
    if (files.empty()) GTEST_SKIP() << "no corpus folder here";
    std::string manifest;
    int exported = 0;
    for (size_t n = 0; n < files.size(); ++n)
    {
        CDicomFile header;
        // Passes over files that cannot be read, have no Pixel Data element (7FE0,0010), state no
        // frames or hold MPEG video.
        if (!header.ReadFile(CStringA(files[n].c_str()), false) || !header.GetTag(0x7FE0, 0x0010) ||
            header.m_nFrames <= 0 || header.IsMPEG())
            continue;
        // Naming outputs by position keeps two corpus files of the same name in different folders
        // from overwriting each other.
        const std::string base = dir.File(std::to_string(n));
        const auto result = BatchExportWork::splitFrames(CStringA(files[n].c_str()), CStringA(base.c_str()), nullptr,
                                                         nullptr);
        // Files whose frames the reader makes no images of are not exported, and say so.
        if (!result.done()) continue;
        ++exported;
        // Takes the first and the last frame; for a file of one frame both are 0 and the set keeps
        // a single entry. The manifest counts frames from 0 but framePath from 1, so frame 0 is
        // paired with "-frame_001.dcm".
        for (unsigned long k : std::set<unsigned long>{0ul, result.frames - 1})
            manifest += files[n] + "\t" + "batch@in:" + std::to_string(k) + "\t" +
                        BatchExportWork::framePath(CStringA(base.c_str()), k + 1).GetString() + "\n";
    }
    // The loop above passes over files quietly, so this lower bound keeps the test from succeeding
    // with hardly anything compared.
    ASSERT_GT(exported, 40);
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("manifest.txt"), manifest));
    const auto run = testsupport::Run(
        {testsupport::kPython, QM_SOURCE_DIR "/tests/core/series/written_pixels_peer.py", dir.File("manifest.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.find("\tFAIL\t"), std::string::npos) << line;
}

// The batch window's frame files of objects that keep values once a frame: each file holds its own
// frame's values (an RT Dose plane's position, the frame's value of each vector, an enhanced object's
// item of the per-frame groups with the shared ones), as pydicom reads them.
TEST(BatchExportWorkTest, FrameFilesCarryTheirOwnFramesValues)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "no corpus folder here";
    testsupport::TempDir dir;
    const std::string cases = QM_SOURCE_DIR "/tests/mac/viewer/files/one_frame_cases.py";
    // The script's "make" step writes the four inputs that are taken from dir below; the two dose
    // files are read from the corpus itself.
    const auto made = testsupport::Run({testsupport::kPython, cases, "make", corpus, dir.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string manifest;
    int n = 0;
    for (const std::string& input : {corpus + "/rtdose.dcm", corpus + "/rtdose_rle.dcm", dir.File("labels.dcm"),
                                     dir.File("cine.dcm"), dir.File("nm.dcm"), dir.File("enhanced_mr.dcm")})
    {
        const std::string base = dir.File("out" + std::to_string(n++));
        const auto result = BatchExportWork::splitFrames(CStringA(input.c_str()), CStringA(base.c_str()), nullptr, nullptr);
        EXPECT_TRUE(result.done()) << input;
        EXPECT_GT(result.frames, 2u) << input;
        // Here every frame goes into the manifest, not just the first and last, because a value
        // may be wrong in a middle frame alone.
        for (unsigned long k = 0; k < result.frames; ++k)
            manifest += input + "\tbatch@in:" + std::to_string(k) + "\t" +
                        BatchExportWork::framePath(CStringA(base.c_str()), k + 1).GetString() + "\n";
    }
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("manifest.txt"), manifest));
    const auto run = testsupport::Run({testsupport::kPython, cases, "check", dir.File("manifest.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    int checked = 0;
    for (std::string line; std::getline(lines, line); ++checked)
        EXPECT_EQ(line.find("\tFAIL\t"), std::string::npos) << line;
    // The check prints one line for each manifest entry. Comparing the counts catches a script
    // that ended early, whose output would hold no FAIL line either.
    EXPECT_EQ(checked, (int)std::count(manifest.begin(), manifest.end(), '\n'));
}
