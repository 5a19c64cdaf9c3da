// Test-pattern movies made by ffmpeg become DICOM files, checked with dcmdump, dciodvfy and pydicom.
#include "CDicomFile.h"
#include "HeaderTemplate.h"
#include "MacTestSupport.h"
#include "MovieTestSupport.h"
#include "MovieToDicom.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <sys/stat.h>

using namespace movietest;

namespace
{
// Each test puts a generated movie in a temporary folder, runs MovieToDicom::convert on it and
// judges the result from the disk, mostly through outside programs rather than the converter's own
// word. RunTool starts those programs, while Dump and IodErrors reduce their text to values and
// error lines that can be compared. Element and US build a header template byte by byte. The
// RunOutputs object passed to convert is the state that matters between calls: a new one knows no
// files, while a shared one lets a later conversion replace what an earlier one wrote.
struct Ran
{
    int code = -1;
    std::string out;
    std::string err;
};

// The exit code is only handed on, so a caller that needs success has to check it. The output
// becomes std::string for use with std::regex, std::getline and the failure messages.
Ran RunTool(const QString& program, const QStringList& args)
{
    const ProcessResult r = RunProcess(program, args);
    return {r.exitCode, r.out.toStdString(), r.err.toStdString()};
}

// The values dcmdump prints, by "(gggg,eeee)".
std::map<std::string, std::string> Dump(const std::string& path)
{
    // "-Un" keeps UIDs as numbers instead of names, which the expected values rely on. Each "+P"
    // selects one tag, so a tag has to be added here before a test can check it.
    const Ran r = RunTool(QStringLiteral("dcmdump"), {"-Un", "+P", "0002,0002", "+P", "0008,0016", "+P", "0008,0018",
                                                      "+P", "0010,0010", "+P", "0018,1063", "+P", "0020,000d",
                                                      "+P", "0028,0002", "+P", "0028,0004", "+P", "0028,0008",
                                                      "+P", "0028,0010", "+P", "0028,0011", "+P", "0028,0100",
                                                      "+P", "0002,0010", QString::fromStdString(path)});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a map.
    EXPECT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> values;
    // Group 2 takes a bracketed value and group 3 a bare one: "(0018,1063) DS [40.00]" gives
    // "40.00" and "(0028,0010) US 120" gives "120". Bracketed text may hold spaces, bare text ends
    // at the first one. Lines that don't start with a tag are passed over.
    const std::regex line(R"(^\((\w{4},\w{4})\) \w\w (?:\[([^\]]*)\]|(\S+)))");
    std::istringstream in(r.out);
    for (std::string text; std::getline(in, text);)
        if (std::smatch m; std::regex_search(text, m, line)) values["(" + m[1].str() + ")"] = m[2].matched ? m[2].str() : m[3].str();
    return values;
}

// Each value dcmdump printed for its tag.
void ExpectValues(std::map<std::string, std::string>& values,
                  std::initializer_list<std::pair<const char*, const char*>> expected)
{
    // operator[] adds an empty string for a tag that was not printed, so a missing element fails
    // the comparison; this is why the map is not const. Tags must be spelled with the lower-case
    // hex digits of dcmdump, as in "(0020,000d)".
    for (const auto& [tag, value] : expected)
        EXPECT_EQ(values[tag], value) << tag;
}

// dciodvfy's errors (its warnings about optional attributes are not ours to mend).
std::string IodErrors(const std::string& path)
{
    // Both streams are searched, so an error line counts wherever it was printed.
    const Ran r = RunTool(QStringLiteral("dciodvfy"), {QString::fromStdString(path)});
    std::string errors;
    std::istringstream in(r.err + r.out);
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (std::string text; std::getline(in, text);)
        if (text.rfind("Error", 0) == 0) errors += text + "\n";
    return errors;
}

// Hidden and system entries are listed too, so that a leftover temporary file with a leading dot
// still shows up.
std::vector<std::string> Entries(const QString& folder)
{
    std::vector<std::string> names;
    for (const QString& n : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.push_back(n.toStdString());
    return names;
}

// One explicit little-endian element of a header template.
void Element(QByteArray& out, uint16_t group, uint16_t element, const char* vr, const QByteArray& value)
{
    QByteArray v = value;
    if (v.size() % 2) v.append(std::string(vr) == "UI" ? '\0' : ' ');
    // Low bytes come first, so group 0x0010 is stored as 10 00. This is the short header form with
    // a 16-bit length, so it suits only VRs that use that form and values under 65536 bytes.
    const char head[] = {char(group), char(group >> 8), char(element), char(element >> 8), vr[0], vr[1],
                         char(v.size()), char(v.size() >> 8)};
    // The size is passed because the header contains zero bytes, at which a plain C string append
    // would stop.
    out.append(head, sizeof head);
    out.append(v);
}

// 60 becomes the bytes 3C 00. The constructor with a count keeps a zero byte that a C string would
// lose.
QByteArray US(uint16_t v)
{
    return QByteArray(1, char(v)) + QByteArray(1, char(v >> 8));
}
} // namespace

// The movie from the acceptance line in both modes: one multi-frame true colour file with its frame
// time and count, valid for dciodvfy, with the frames ffmpeg decodes; disk mode leaves nothing behind.
TEST(MovieToDicom, MovieBecomesMultiFrameFileInEitherMode)
{
    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "memory" : "disk");
        // The movie and its output live in one folder and the converter's temporary files in the
        // other, so the second can be required to be empty at the end.
        QTemporaryDir dir, temp;
        const QString movie = dir.filePath(QStringLiteral("clip.mov"));
        MakeMovie(movie.toStdString(), 10);
        MovieToDicomOptions options;
        options.inMemory = inMemory;
        options.tempRoot = temp.path().toStdString();
        RunOutputs outputs;
        const MovieToDicomResult r = MovieToDicom::convert(movie.toStdString(), options, outputs);
        ASSERT_TRUE(r.done) << r.errorText;
        const std::string out = dir.filePath(QStringLiteral("clip.dcm")).toStdString();
        ASSERT_EQ(r.written, std::vector<std::string>{out});
        auto v = Dump(out);
        // 40.00 is the frame time in milliseconds at 25 frames per second (1000 / 25). The class
        // is multi-frame true colour secondary capture and the transfer syntax JPEG baseline,
        // which goes with the YBR_FULL_422 colour.
        ExpectValues(v, {{"(0018,1063)", "40.00"}, {"(0028,0008)", "10"}, {"(0008,0016)", "1.2.840.10008.5.1.4.1.1.7.4"}, {"(0002,0010)", "1.2.840.10008.1.2.4.50"}, {"(0028,0004)", "YBR_FULL_422"}, {"(0028,0002)", "3"}, {"(0028,0010)", "120"}, {"(0028,0011)", "160"}});
        EXPECT_EQ(IodErrors(out), "");
        // DCMTK's decoding of frame 8 against ffmpeg's own.
        const QString png = temp.filePath(QStringLiteral("frame.png"));
        const Ran dj = RunTool(QStringLiteral("dcmj2pnm"), {"+F", "8", "+on", QString::fromStdString(out), png});
        ASSERT_EQ(dj.code, 0) << dj.err;
        // dcmj2pnm counts frames from 1 and ffmpeg's n from 0, so frame 8 there is n = 7 here. The
        // comma is escaped because ffmpeg would otherwise take it as the start of another filter.
        const std::string peer = DecodedFrames(movie.toStdString(), "rgb24", {"-vf", "select=eq(n\\,7)"});
        ASSERT_EQ(peer.size(), 160u * 120 * 3);
        // RGB888 has the same three bytes per pixel as ffmpeg's rgb24. An unreadable PNG gives a
        // null image, which the size check below catches before any scan line is read.
        const QImage ours = QImage(png).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(ours.size(), QSize(160, 120));
        double diff = 0;
        // JPEG is lossy, so the mean difference per sample is limited instead of asking for
        // equality: over 57600 samples the sum must stay below 288000. The cast to unsigned char
        // matters where char is signed, as 200 would be read as -56.
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160 * 3; ++x)
                diff += std::abs(int(ours.constScanLine(y)[x]) -
                                 int(static_cast<unsigned char>(peer[size_t(y) * 480 + size_t(x)])));
        EXPECT_LT(diff / (160.0 * 120 * 3), 5.0);
        // The PNG was put in the folder that must now be empty, so it has to go first.
        QFile::remove(png);
        // The streamed part runs only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(Entries(temp.path()).empty()) << Entries(temp.path()).front();
    }
}

// A grey template: grey frames of its size, 8 bits in one sample, MONOCHROME2, with the template's
// patient and study but not its pixel description or SOP instance.
TEST(MovieToDicom, GreyTemplateGivesEightBitMonochromeFrames)
{
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("clip.mp4"));
    MakeMovie(movie.toStdString(), 4);
    QByteArray bytes;
    // The elements follow one another in ascending tag order, as a data set needs. This UID is the
    // one value that must not reach the output.
    Element(bytes, 0x0008, 0x0018, "UI", "1.2.3.4");
    Element(bytes, 0x0010, 0x0010, "PN", "TEMPLATE^NAME");
    Element(bytes, 0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.2.1125.99.1");
    Element(bytes, 0x0028, 0x0004, "CS", "MONOCHROME2");
    Element(bytes, 0x0028, 0x0010, "US", US(60));
    Element(bytes, 0x0028, 0x0011, "US", US(80));
    // 16 bits differ on purpose from the 8 expected below, so a copied pixel description would be
    // noticed.
    Element(bytes, 0x0028, 0x0100, "US", US(16));
    const QString kdt = dir.filePath(QStringLiteral("grey.kdt"));
    ASSERT_TRUE(WriteFileBytes(kdt, bytes));
    const std::unique_ptr<CDicomFile> tmpl = HeaderTemplate::read(kdt);
    ASSERT_TRUE(tmpl);
    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "memory" : "disk");
        MovieToDicomOptions options;
        options.inMemory = inMemory;
        // The options hold a plain pointer, while tmpl keeps ownership and outlives both passes.
        options.headerTemplate = tmpl.get();
        RunOutputs outputs;
        const MovieToDicomResult r = MovieToDicom::convert(movie.toStdString(), options, outputs);
        ASSERT_TRUE(r.done) << r.errorText;
        const std::string out = dir.filePath(QStringLiteral("clip.dcm")).toStdString();
        auto v = Dump(out);
        // Rows and columns are the template's 60 and 80, not the 120 and 160 of the movie. The
        // class is multi-frame greyscale byte secondary capture.
        ExpectValues(v, {{"(0028,0004)", "MONOCHROME2"}, {"(0028,0002)", "1"}, {"(0028,0100)", "8"}, {"(0028,0010)", "60"}, {"(0028,0011)", "80"}, {"(0008,0016)", "1.2.840.10008.5.1.4.1.1.7.2"}, {"(0010,0010)", "TEMPLATE^NAME"}, {"(0020,000d)", "1.2.826.0.1.3680043.2.1125.99.1"}});
        EXPECT_NE(v["(0008,0018)"], "1.2.3.4");
        EXPECT_EQ(IodErrors(out), "");
        const Ran py = RunTool(QStringLiteral("/usr/bin/python3"),
                               {"-c", "import sys, pydicom; a = pydicom.dcmread(sys.argv[1]).pixel_array; "
                                      "print(a.shape, a.dtype, int(a.max()))",
                                QString::fromStdString(out)});
        ASSERT_EQ(py.code, 0) << py.err;
        // The script prints something like "(4, 60, 80) uint8 255"; the text up to the first
        // bracket is the shape as frames, rows, columns. Without a bracket npos + 1 wraps to 0 and
        // the empty string fails.
        EXPECT_EQ(py.out.substr(0, py.out.find(')') + 1), "(4, 60, 80)");
        EXPECT_NE(py.out.find("uint8"), std::string::npos);
        // Later runs may replace what an earlier run wrote only through their own record.
        QFile::remove(QString::fromStdString(out));
    }
}

// Volumes: with a size of 0 every frame ends its volume, and each volume is a study of its own.
TEST(MovieToDicom, VolumeSizeZeroGivesOneFramePerVolume)
{
    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "memory" : "disk");
        QTemporaryDir dir;
        const QString movie = dir.filePath(QStringLiteral("clip.avi"));
        MakeMovie(movie.toStdString(), 3);
        MovieToDicomOptions options;
        options.inMemory = inMemory;
        options.splitToVolumes = true;
        options.volumeSizeMB = 0;
        RunOutputs outputs;
        const MovieToDicomResult r = MovieToDicom::convert(movie.toStdString(), options, outputs);
        ASSERT_TRUE(r.done) << r.errorText;
        // ASSERT, because the loop below indexes the list up to its third entry.
        ASSERT_EQ(r.written.size(), 3u);
        std::set<std::string> studies;
        // Volume numbers start at 1, since 0 asks outputName for the name without a part number.
        for (int n = 1; n <= 3; ++n)
        {
            const std::string out = MovieToDicom::outputName(movie.toStdString(), n);
            EXPECT_EQ(r.written[size_t(n - 1)], out);
            auto v = Dump(out);
            // A volume of one frame gets the plain secondary capture class instead of a
            // multi-frame one.
            EXPECT_EQ(v["(0008,0016)"], "1.2.840.10008.5.1.4.1.1.7");
            EXPECT_EQ(v["(0028,0008)"], "1");
            studies.insert(v["(0020,000d)"]);
        }
        EXPECT_EQ(studies.size(), 3u);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("clip.dcm"))));
    }
}

// A file at the output that this run did not write stays byte for byte, also a link there, and the
// movie is reported; what this run wrote it may write again. New files honour the umask.
TEST(MovieToDicom, NeverReplacesFilesOfOthersAndHonoursTheUmask)
{
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("x.mov"));
    MakeMovie(movie.toStdString(), 2);
    const std::string out = dir.filePath(QStringLiteral("x.dcm")).toStdString();
    for (bool link : {false, true})
    {
        SCOPED_TRACE(link ? "link" : "file");
        const QString kept = dir.filePath(QStringLiteral("kept"));
        ASSERT_TRUE(WriteFileBytes(kept, "someone else's"));
        if (link)
            ASSERT_TRUE(QFile::link(kept, QString::fromStdString(out)));
        else
            ASSERT_TRUE(QFile::copy(kept, QString::fromStdString(out)));
        // A new record in each pass knows of no written file, so whatever lies at the output
        // counts as someone else's.
        RunOutputs outputs;
        const MovieToDicomResult r = MovieToDicom::convert(movie.toStdString(), MovieToDicomOptions{}, outputs);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.skipped, std::vector<std::string>{out});
        EXPECT_TRUE(r.written.empty());
        // Opening the output follows a link, so this also proves that nothing was written through
        // it into the kept file.
        QFile o(QString::fromStdString(out));
        ASSERT_TRUE(o.open(QIODevice::ReadOnly));
        EXPECT_EQ(o.readAll(), QByteArray("someone else's"));
        o.close();
        // Both names must be free for the next pass, because QFile::copy and QFile::link refuse an
        // existing target. Removing a link leaves the file it points to, hence the second call.
        QFile::remove(QString::fromStdString(out));
        QFile::remove(kept);
    }

    const mode_t old = ::umask(027);
    RunOutputs outputs;
    MovieToDicomOptions split;
    split.splitToVolumes = true; // every name is checked as its volume is written
    split.volumeSizeMB = 0;
    EXPECT_TRUE(MovieToDicom::convert(movie.toStdString(), MovieToDicomOptions{}, outputs).done);
    // The second run succeeds over the first one's file only because both share the same record.
    EXPECT_TRUE(MovieToDicom::convert(movie.toStdString(), MovieToDicomOptions{}, outputs).done);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // Read and write for everyone, 0666, less the mask 027 leaves 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::umask(old);

    // A volume name held by someone else stops the movie at that volume; the volumes before it stay.
    const std::string second = MovieToDicom::outputName(movie.toStdString(), 2);
    // The copy holds bytes this run made but is not in its record, so it counts as foreign:
    // ownership goes by the record, not the content.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(out), QString::fromStdString(second)));
    const QByteArray before = [&] { QFile f(QString::fromStdString(second)); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Two frames at size 0 make two volumes. The first is written and the second meets the copy.
    const MovieToDicomResult r = MovieToDicom::convert(movie.toStdString(), split, outputs);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.written, std::vector<std::string>{MovieToDicom::outputName(movie.toStdString(), 1)});
    EXPECT_EQ(r.skipped, std::vector<std::string>{second});
    QFile f(QString::fromStdString(second));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Names taken, names made, and what cannot be read.
TEST(MovieToDicom, NamesAndUnreadableMovies)
{
    // The match is case-sensitive and looks at the file name alone, so a folder called "a.mov"
    // does not make its content a movie.
    const struct
    {
        const char* path;
        bool taken;
    } cases[] = {{"/a/clip.mov", true}, {"/a/clip.mp4", true}, {"/a/clip.wmv", true}, {"/a/clip.avi", true},
                 {"/a/CLIP.MOV", false}, {"/a/clip.Mp4", false}, {"/a/clip.mkv", false}, {"/a.mov/clip", false}};
    for (const auto& c : cases)
        EXPECT_EQ(MovieToDicom::isMovie(c.path), c.taken) << c.path;
    EXPECT_EQ(MovieToDicom::outputName("/a/clip.mov", 0), "/a/clip.dcm");
    EXPECT_EQ(MovieToDicom::outputName("/a/clip.mov", 12), "/a/clip_part_0012.dcm");
    // A known rate gives 1000 / 25 = 40. A rate of 0 can't be divided by, so a fixed time is used,
    // chosen by the flag.
    EXPECT_DOUBLE_EQ(MovieToDicom::frameTime(25, true), 40.0);
    EXPECT_DOUBLE_EQ(MovieToDicom::frameTime(0, true), 30.0);
    EXPECT_DOUBLE_EQ(MovieToDicom::frameTime(0, false), 33.0);

    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.mov"));
    ASSERT_TRUE(WriteFileBytes(bad, QByteArray(5000, 'x')));
    RunOutputs outputs;
    const MovieToDicomResult r = MovieToDicom::convert(bad.toStdString(), MovieToDicomOptions{}, outputs);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.error, 21);
    // The reader's reason follows the message.
    const std::string said = "Error 21: The movie could not be read: ";
    EXPECT_EQ(r.errorText.compare(0, said.size(), said), 0) << r.errorText;
    // Being longer than the prefix shows that the reader's reason was really appended.
    EXPECT_GT(r.errorText.size(), said.size()) << r.errorText;
    // The failed run left neither an output nor a temporary file beside the movie.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"bad.mov"});
}
