// The writer on small data sets: exact bytes in every encoding, sizes, memory forms, failures.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "DicomFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using fixtures::Bytes;
using fixtures::DataSet;
using fixtures::Part10;
using fixtures::ReadBytes;
using fixtures::Text;
using fixtures::Uid;

namespace
{
Bytes Serialized(CDicomHeader& h)
{
    unsigned char* buffer = nullptr;
    unsigned long capacity = 0;
    EXPECT_TRUE(h.SerializeFile(buffer, capacity));
    Bytes out;
    if (buffer) out.assign(buffer, buffer + h.CalculateFileSize());
    std::free(buffer);
    return out;
}

Bytes Written(CDicomHeader& h)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("out.dcm");
    EXPECT_TRUE(h.WriteFile(CStringA(path.c_str())));
    const std::string s = testsupport::ReadWholeFile(path);
    return Bytes(s.begin(), s.end());
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Le(uint64_t v, int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

// Empty when equal; else where the bytes first differ, with a few bytes of each around it.
std::string Difference(const Bytes& ours, const Bytes& expected)
{
    size_t i = 0;
    while (i < ours.size() && i < expected.size() && ours[i] == expected[i])
        ++i;
    if (i == ours.size() && i == expected.size()) return std::string();
    auto hex = [i](const Bytes& b)
    {
        std::string s;
        for (size_t k = i >= 8 ? i - 8 : 0; k < std::min(b.size(), i + 8); ++k)
        {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%02x ", b[k]);
            s += buf;
        }
        return s;
    };
    return "sizes " + std::to_string(ours.size()) + "/" + std::to_string(expected.size()) + ", offset " +
           std::to_string(i) + ": ours " + hex(ours) + "| expected " + hex(expected);
}

// A data set of every value kind the writer treats differently, in the given encoding.
Bytes EveryKind(bool explicitVR, ByteOrder order)
{
    DataSet d(explicitVR, order);
    auto be = [&](uint64_t v, int n)
    {
        Bytes b = Le(v, n);
        if (order == ByteOrder::Big) std::reverse(b.begin(), b.end());
        return b;
    };
    d.Element(0x0008, 0x0005, "CS", Text("ISO_IR 100"))
        .Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"))
        .Element(0x0008, 0x0018, "UI", Uid("1.2.3.4"))
        .Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0010, 0x0010, "PN", Text("M\xfcller^Hans"));
    // Numbers and tags, each in the data set's byte order.
    d.Element(0x0018, 0x1310, "US", be(0x0102, 2))
        .Element(0x0018, 0x9219, "SS", be(0xFFFE, 2))
        .Element(0x0020, 0x9165, "AT", Concat({be(0x0018, 2), be(0x9219, 2)}))
        .Element(0x0028, 0x0002, "US", be(1, 2))
        .Element(0x0028, 0x0010, "US", be(2, 2))
        .Element(0x0028, 0x0011, "US", be(2, 2))
        .Element(0x0028, 0x0100, "US", be(16, 2))
        .Element(0x0028, 0x0101, "US", be(16, 2))
        .Element(0x0028, 0x0102, "US", be(15, 2))
        .Element(0x0028, 0x0103, "US", be(0, 2))
        .Element(0x0028, 0x1052, "DS", Text("-1024"))
        .Element(0x0029, 0x0010, "LO", Text("PRIVATE"))
        .Element(0x0029, 0x1001, "FL", be(0x3F800000, 4))
        .Element(0x0029, 0x1002, "FD", be(0x3FF0000000000000ull, 8))
        .Element(0x0029, 0x1003, "SL", be(0xFFFFFFFE, 4))
        .Element(0x0029, 0x1004, "UL", be(7, 4))
        .Element(0x0029, 0x1005, "OL", be(0x01020304, 4))
        .Element(0x0029, 0x1006, "OD", be(0x4000000000000000ull, 8))
        .Element(0x0029, 0x1007, "SV", be(0xFFFFFFFFFFFFFFFEull, 8))
        .Element(0x0029, 0x1008, "UV", be(9, 8))
        .Element(0x0029, 0x1009, "OF", be(0x40400000, 4))
        .Element(0x0029, 0x100A, "OB", Bytes{1, 2, 3, 4})
        .Element(0x0029, 0x100B, "UT", Text("long text"));
    // A sequence of undefined length holding one defined-length and one undefined-length item;
    // the second holds a nested sequence of defined length.
    d.Header(0x0040, 0x0275, "SQ", 0xFFFFFFFF)
        .Item(18)
        .Element(0x0040, 0x0007, "LO", Text("First step"))
        .Item()
        .Element(0x0040, 0x0009, "SH", Text("S1"))
        .Header(0x0040, 0x0008, "SQ", 32)
        .Item(24)
        .Element(0x0008, 0x0100, "SH", Text("CODE-A"))
        .Element(0x0008, 0x0102, "SH", Text("L1"))
        .ItemEnd()
        .SequenceEnd();
    d.Element(0x7FE0, 0x0010, "OW", Concat({be(1, 2), be(2, 2), be(3, 2), be(4, 2)}));
    return d.Get();
}
} // namespace

// Reading and writing again gives the same bytes in every encoding: numbers and tags swapped back
// for big endian (AT, OL, OD, SV and UV included), sequences and items with their length forms. Only the
// implementation that wrote the file changes: another program's class UID and version become ours.
TEST(CDicomHeaderWrite, RoundTripIsByteExactInEveryEncoding)
{
    struct Case
    {
        const char* name;
        const char* syntax;
        bool explicitVR;
        ByteOrder order;
    } cases[] = {{"explicit little", "1.2.840.10008.1.2.1", true, ByteOrder::Little},
                 {"implicit little", "1.2.840.10008.1.2", false, ByteOrder::Little},
                 {"explicit big", "1.2.840.10008.1.2.2", true, ByteOrder::Big}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes read = Part10(c.syntax, EveryKind(c.explicitVR, c.order), "1.2.3.4", "OTHER 1.0");
        const Bytes file = Part10(c.syntax, EveryKind(c.explicitVR, c.order), CDicomHeader::ImplementationClassUID(),
                                  CDicomHeader::ImplementationVersionName());
        CDicomHeader h;
        ASSERT_TRUE(ReadBytes(h, read));
        const unsigned long size = h.CalculateFileSize();
        EXPECT_EQ(size, file.size());
        EXPECT_EQ(Difference(Serialized(h), file), "");
        EXPECT_EQ(Difference(Written(h), file), "");
        EXPECT_FALSE(h.GetFirstSave());
    }
}

TEST(CDicomHeaderWrite, EncapsulatedPixelDataGoesOutAsObWithItsFragments)
{
    DataSet d(true);
    d.Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"))
        .Element(0x0008, 0x0018, "UI", Uid("1.2.3"))
        .Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0028, 0x0002, "US", d.Raw16(1))
        .Element(0x0028, 0x0010, "US", d.Raw16(2))
        .Element(0x0028, 0x0011, "US", d.Raw16(2))
        .Element(0x0028, 0x0100, "US", d.Raw16(8));
    const Bytes head = d.Get();
    auto pixels = [&](const std::string& vr)
    {
        DataSet p(true);
        p.Header(0x7FE0, 0x0010, vr, 0xFFFFFFFF).Item(0).Item(4).Raw({9, 8, 7, 6}).SequenceEnd();
        return Concat({head, p.Get()});
    };
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.5", pixels("OW"))));
    EXPECT_EQ(Difference(Serialized(h), Part10("1.2.840.10008.1.2.5", pixels("OB"), CDicomHeader::ImplementationClassUID(),
                                               CDicomHeader::ImplementationVersionName())),
              "");
}

// Every writing step comes twice, on a stream and on a memory file: both give the same bytes (numbers and
// delimiters in the data set's byte order), and the value steps write nothing for a missing element.
TEST(CDicomHeaderWrite, EachStepGivesTheSameBytesOnAStreamAndInMemory)
{
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", EveryKind(true, ByteOrder::Little))));
    CDicomTag* name = h.GetTag(0x0010, 0x0010);
    CDicomTag* sequence = h.GetTag(0x0040, 0x0275);
    CDicomTag* pixels = h.GetTag(0x7FE0, 0x0010);
    ASSERT_TRUE(name && sequence && pixels);
    using Mem = CDicomHeader::_MEMFILE;
    struct Step
    {
        const char* name;
        std::function<bool(FILE*)> write;
        std::function<bool(Mem*)> serialize;
        bool ok;
        std::optional<Bytes> expected; // checked when given; empty: nothing is written
    };
    const Step steps[] = {
        {"preamble", [&](FILE* f) { return h.WritePreable(f); },
         [&](Mem* m) { return h.SerializePreable(m); }, true, std::nullopt},
        {"meta group", [&](FILE* f) { return h.WritePart10Tags(f); },
         [&](Mem* m) { return h.SerializePart10Tags(m); }, true, std::nullopt},
        {"tags", [&](FILE* f) { return h.WriteTags(f); }, [&](Mem* m) { return h.SerializeTags(m); }, true,
         std::nullopt},
        {"tag item", [&](FILE* f) { return h.WriteTagItem(f, sequence); },
         [&](Mem* m) { return h.SerializeTagItem(m, sequence); }, true, std::nullopt},
        {"vr", [&](FILE* f) { return h.WriteVR(f, name); }, [&](Mem* m) { return h.SerializeVR(m, name); },
         true, Bytes{'P', 'N'}},
        {"short", [&](FILE* f) { return h.WriteShort(f, 0x1234); },
         [&](Mem* m) { return h.SerializeShort(m, 0x1234); }, true, Bytes{0x34, 0x12}},
        {"long", [&](FILE* f) { return h.WriteLong(f, 0x01020304); },
         [&](Mem* m) { return h.SerializeLong(m, 0x01020304); }, true, Bytes{4, 3, 2, 1}},
        {"vr and sizes", [&](FILE* f) { return h.WriteVRAndSizes(f, name); },
         [&](Mem* m) { return h.SerializeVRAndSizes(m, name); }, true, std::nullopt},
        {"tag data", [&](FILE* f) { return h.WriteTagData(f, name); },
         [&](Mem* m) { return h.SerializeTagData(m, name); }, true, std::nullopt},
        {"sequence", [&](FILE* f) { return h.WriteSequence(f, sequence); },
         [&](Mem* m) { return h.SerializeSequence(m, sequence); }, true, std::nullopt},
        {"image sequence", [&](FILE* f) { return h.WriteImageSequence(f, pixels); },
         [&](Mem* m) { return h.SerializeImageSequence(m, pixels); }, true, std::nullopt},
        {"sequence delimiter", [&](FILE* f) { return h.WriteSequenceDelimiter(f); },
         [&](Mem* m) { return h.SerializeSequenceDelimiter(m); }, true,
         Bytes{0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0}},
        {"item delimiter", [&](FILE* f) { return h.WriteSequenceItemDelimiter(f); },
         [&](Mem* m) { return h.SerializeSequenceItemDelimiter(m); }, true,
         Bytes{0xFE, 0xFF, 0x0D, 0xE0, 0, 0, 0, 0}},
        {"item start", [&](FILE* f) { return h.WriteSequenceItemStart(f); },
         [&](Mem* m) { return h.SerializeSequenceItemStart(m); }, true, Bytes{0xFE, 0xFF, 0x00, 0xE0}},
        {"no tag data", [&](FILE* f) { return h.WriteTagData(f, nullptr); },
         [&](Mem* m) { return h.SerializeTagData(m, nullptr); }, false, Bytes{}},
        {"no sequence", [&](FILE* f) { return h.WriteSequence(f, nullptr); },
         [&](Mem* m) { return h.SerializeSequence(m, nullptr); }, false, Bytes{}},
        {"no image sequence", [&](FILE* f) { return h.WriteImageSequence(f, nullptr); },
         [&](Mem* m) { return h.SerializeImageSequence(m, nullptr); }, false, Bytes{}},
        {"no tag item", [&](FILE* f) { return h.WriteTagItem(f, nullptr); },
         [&](Mem* m) { return h.SerializeTagItem(m, nullptr); }, true, Bytes{}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(step.write(file), step.ok);
        std::fflush(file);
        Bytes streamed(size_t(std::ftell(file)));
        std::rewind(file);
        EXPECT_EQ(std::fread(streamed.data(), 1, streamed.size(), file), streamed.size());
        std::fclose(file);

        unsigned char* buffer = nullptr;
        Mem* mem = h.MemOpen(buffer, 0);
        ASSERT_NE(mem, nullptr);
        EXPECT_EQ(step.serialize(mem), step.ok);
        const Bytes held(buffer, buffer + mem->position);
        h.MemClose(mem);
        std::free(buffer);

        EXPECT_EQ(Difference(held, streamed), "");
        if (step.expected)
            EXPECT_EQ(Difference(streamed, *step.expected), "");
        else
            EXPECT_FALSE(streamed.empty());
    }
}

TEST(CDicomHeaderWrite, EmptyListWritesPreambleOnlyAndNetFormKeepsTheDataSetsEncoding)
{
    CDicomHeader empty;
    empty.SetPreable(true);
    EXPECT_EQ(empty.CalculateFileSize(), 132u);
    Bytes bytes = Serialized(empty);
    ASSERT_EQ(bytes.size(), 132u);
    EXPECT_EQ(std::string(bytes.begin() + 128, bytes.end()), "DICM");

    // The network form is the element list alone, group 0002 in the data set's own encoding.
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2", fixtures::SmallImage(false).Get())));
    unsigned char* net = nullptr;
    unsigned long capacity = 0;
    ASSERT_TRUE(h.SerializeFileForNetTransfer(net, capacity));
    CDicomHeader back;
    back.SetImplicitVR(true);
    std::string text(reinterpret_cast<char*>(net), 8);
    // (0002,0000) UL 4 in implicit VR: tag, 32-bit length 4.
    EXPECT_EQ(text, std::string("\x02\x00\x00\x00\x04\x00\x00\x00", 8));
    std::free(net);
}

TEST(CDicomHeaderWrite, OddPixelDataIsPaddedAndGroupLengthsFollowTheFlag)
{
    // 3 x 1 pixels of 8 bits: three bytes of frame, written as four.
    DataSet d(true);
    d.Element(0x0008, 0x0000, "UL", Le(10, 4))
        .Element(0x0008, 0x0060, "CS", Text("OT"))
        .GreyImage(1, 3, 8, 0, false)
        .Element(0x7FE0, 0x0010, "OB", Bytes{5, 6, 7, 0});
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", d.Get())));
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(h.GetTag(0x7FE0, 0x0010));
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->GetFramesSize(), 3u);
    Bytes out = Serialized(h);
    ASSERT_GE(out.size(), 16u);
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), Concat({Le(4, 4), Bytes{5, 6, 7, 0}}));
    EXPECT_TRUE(h.HasGroupLength());
    EXPECT_NE(h.GetTag(0x0008, 0x0000), nullptr);

    // Without the flag no top-level group length is written, except the meta group's.
    h.SetHasGroupLength(false);
    out = Serialized(h);
    CDicomHeader back;
    ASSERT_TRUE(ReadBytes(back, out));
    EXPECT_EQ(back.GetTag(0x0008, 0x0000), nullptr);
    EXPECT_NE(back.GetTag(0x0002, 0x0000), nullptr);
}

// A failed write says so, and the file it was to replace stays as it was.
TEST(CDicomHeaderWrite, FailuresAreReportedAndTheOriginalSurvives)
{
    CDicomHeader h;
    ASSERT_TRUE(
        ReadBytes(h, Part10("1.2.840.10008.1.2.1", fixtures::SmallImage(true, ByteOrder::Little, 16).Get())));
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(h.WriteFile(full));
    std::fclose(full);

    testsupport::TempDir dir;
    const std::string path = dir.File("keep.dcm");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, "original"));
    struct rlimit saved
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = h.WriteFile(CStringA(path.c_str()));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::ReadWholeFile(path), "original");
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), true).size(), 1u);
    EXPECT_FALSE(h.WriteFile(CStringA((dir.Path() + "/missing/x.dcm").c_str())));
}

TEST(CDicomHeaderWrite, WrittenFilesHonourTheUmask)
{
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", fixtures::SmallImage(true).Get())));
    testsupport::TempDir dir;
    const mode_t old = umask(027);
    const std::string path = dir.File("mode.dcm");
    const bool ok = h.WriteFile(CStringA(path.c_str()));
    const std::string text = dir.File("mode.kdt");
    const bool templ = h.WriteTemplate(CStringA(text.c_str()), false);
    umask(old);
    ASSERT_TRUE(ok && templ);
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(stat(text.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A file that is written again keeps its own mode, whatever the umask: a private file stays
    // private, a shared one shared.
    for (const mode_t mode : {mode_t(0600), mode_t(0664)})
    {
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_EQ(chmod(text.c_str(), mode), 0);
        const mode_t saved = umask(022);
        const bool again =
            h.WriteFile(CStringA(path.c_str())) && h.WriteTemplate(CStringA(text.c_str()), false);
        umask(saved);
        ASSERT_TRUE(again);
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
        ASSERT_EQ(stat(text.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
}

// A file written again as root stays its owner's, in its group, with its mode.
TEST(CDicomHeaderWrite, RewrittenFilesKeepTheirOwner)
{
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", fixtures::SmallImage(true).Get())));
    testsupport::TempDir dir;
    const std::string path = dir.File("owned.dcm");
    ASSERT_TRUE(h.WriteFile(CStringA(path.c_str())));
    ASSERT_EQ(chown(path.c_str(), 4321, 4322), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(h.WriteFile(CStringA(path.c_str())));
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Changing (0002,0010) changes the encoding at once, so a network send that follows (which
// does not look at the transfer syntax again) goes out in the declared byte order.
TEST(CDicomHeaderWrite, TransferSyntaxEditsSetTheEncodingAtOnce)
{
    CDicomHeader h;
    ASSERT_TRUE(
        ReadBytes(h, Part10("1.2.840.10008.1.2.2", fixtures::SmallImage(true, ByteOrder::Big, 16).Get())));
    ASSERT_TRUE(h.IsBigEndian());
    h.SetTransferSyntax("1.2.840.10008.1.2.1");
    EXPECT_FALSE(h.IsBigEndian());
    EXPECT_FALSE(h.IsImplicitVR());
    unsigned char* net = nullptr;
    unsigned long capacity = 0;
    ASSERT_TRUE(h.SerializeFileForNetTransfer(net, capacity));
    const unsigned long size = capacity;
    (void)size;
    // Rows (0028,0010) = 2 must appear little endian.
    const Bytes rows = {0x28, 0x00, 0x10, 0x00, 'U', 'S', 0x02, 0x00, 0x02, 0x00};
    unsigned long total = 0;
    for (unsigned long i = 0; i < h.GetTagCount(); ++i)
        total += h.CalculateTagItemSize(h.GetTag(i));
    const Bytes bytes(net, net + total);
    std::free(net);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), rows.begin(), rows.end()), bytes.end());

    CDicomTag implicit(0x0002, 0x0010, "1.2.840.10008.1.2");
    h.AddTag(&implicit);
    EXPECT_TRUE(h.IsImplicitVR());
}

// Written group lengths must measure the bytes the writer actually lays out: the implicit-VR
// content of an undefined-length UN sequence and the pad byte of odd native pixel data included.
TEST(CDicomHeaderWrite, GroupLengthsMeasureWhatIsWritten)
{
    DataSet inner(false);
    inner.Element(0x0009, 0x1001, "LO", Text("ABCD")).Element(0x0009, 0x1002, "US", inner.Raw16(7));
    DataSet d(true);
    d.Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0009, 0x0010, "LO", Text("QMTEST"))
        .Header(0x0009, 0x1010, "UN", 0xFFFFFFFF)
        .Item()
        .Raw(inner.Get())
        .ItemEnd()
        .SequenceEnd()
        .Element(0x0010, 0x0010, "PN", Text("Doe^Jo"))
        .GreyImage(1, 3, 8, 0, false)
        .Element(0x7FE0, 0x0010, "OB", Bytes{5, 6, 7, 0});
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", d.Get())));
    h.SetHasGroupLength(true);
    const Bytes out = Serialized(h);

    // Offset of the first occurrence of a tag header (group, element) followed by VR bytes.
    auto find = [&out](uint16_t group, uint16_t element, const char* vr) -> size_t {
        const Bytes needle = Concat({Le(group, 2), Le(element, 2), Bytes{uint8_t(vr[0]), uint8_t(vr[1])}});
        auto it = std::search(out.begin() + 132, out.end(), needle.begin(), needle.end());
        return it == out.end() ? std::string::npos : size_t(it - out.begin());
    };
    auto value32 = [&out](size_t at) {
        return uint32_t(out[at]) | uint32_t(out[at + 1]) << 8 | uint32_t(out[at + 2]) << 16 |
               uint32_t(out[at + 3]) << 24;
    };
    const size_t g9 = find(0x0009, 0x0000, "UL"), g10 = find(0x0010, 0x0000, "UL");
    const size_t g7fe0 = find(0x7FE0, 0x0000, "UL");
    ASSERT_NE(g9, std::string::npos);
    ASSERT_NE(g10, std::string::npos);
    ASSERT_NE(g7fe0, std::string::npos);
    EXPECT_EQ(value32(g9 + 8), g10 - (g9 + 12));
    EXPECT_EQ(value32(g7fe0 + 8), out.size() - (g7fe0 + 12));
}

// A tag that appears twice keeps its first value, whether it repeats at once or after other
// elements: a repeat of the pixel description after the pixel data must not leave a header
// that no longer fits the frames (the copy would then not read back).
TEST(CDicomHeaderWrite, RepeatedTagsKeepTheirFirstValueAndReadBack)
{
    DataSet d(true);
    d.Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0008, 0x0060, "CS", Text("MR"))
        .GreyImage(2, 2, 8, 0, false)
        .Element(0x7FE0, 0x0010, "OB", Bytes{1, 2, 3, 4})
        .Element(0x0028, 0x0100, "US", d.Raw16(16))
        .Element(0x0028, 0x0101, "US", d.Raw16(16));
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", d.Get())));
    EXPECT_EQ(h.GetTag(0x0008, 0x0060)->GetAsciiString(), CStringA("OT"));
    unsigned long modalities = 0;
    for (unsigned long i = 0; i < h.GetTagCount(); ++i)
        modalities += h.GetTag(i)->GetGroup() == 0x0008 && h.GetTag(i)->GetElement() == 0x0060;
    EXPECT_EQ(modalities, 1u);
    EXPECT_EQ(h.m_nBitsAllocated, 8);
    const Bytes out = Serialized(h);
    CDicomHeader back;
    ASSERT_TRUE(ReadBytes(back, out));
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(back.GetTag(0x7FE0, 0x0010));
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->GetFrameCount(), 1u);
    EXPECT_EQ(Bytes(pixels->GetFrame(0), pixels->GetFrame(0) + pixels->GetFrameSize(0)), (Bytes{1, 2, 3, 4}));
}

// A Part 10 file whose meta group holds nothing but its group length (or whose group length claims
// the rest of the group as its value), or that has no meta group and a command element sorted before
// its data set, goes out with the meta group length after "DICM": a data set that began right after
// the magic with an element no data set opens with would not read back.
TEST(CDicomHeaderWrite, ACopyWithoutAMetaGroupStartsWithItsLengthSoItReadsBack)
{
    DataSet data(false);
    data.Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0010, 0x0010, "PN", Text("Doe^Jane"))
        .Element(0x0010, 0x0020, "LO", Text("ID1"))
        .Element(0x0020, 0x0011, "IS", Text("3"))
        .Element(0x0020, 0x0013, "IS", Text("7"))
        .Element(0x0020, 0x4000, "LT", Text("Uncompressed"));
    DataSet meta(true);
    meta.Element(0x0002, 0x0001, "OB", Bytes{0, 1}).Element(0x0002, 0x0010, "UI", Uid("1.2.840.10008.1.2"));
    DataSet zeroLength(true), lengthOverGroup(true), commandFirst(false);
    zeroLength.Element(0x0002, 0x0000, "UL", Le(0, 4)).Raw(data.Get());
    // The length field says 4 + the group's size, so the value swallows the rest of the group.
    lengthOverGroup.Element(0x0002, 0x0000, "UL", Concat({Le(uint32_t(meta.Size()), 4), meta.Get()}))
        .Raw(data.Get());
    // The file opens with an element a data set may open with; the command element sorts first.
    commandFirst.Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"))
        .Raw(data.Get())
        .Element(0x0000, 0x0110, "US", commandFirst.Raw16(1));
    const std::pair<const char*, const DataSet*> cases[] = {
        {"a zero group length only", &zeroLength},
        {"a group length over the whole group", &lengthOverGroup},
        {"no meta group, a command element first", &commandFirst},
    };
    testsupport::TempDir dir;
    for (const auto& [name, afterMagic] : cases)
    {
        SCOPED_TRACE(name);
        Bytes file(128, 0);
        for (char m : {'D', 'I', 'C', 'M'})
            file.push_back(uint8_t(m));
        file.insert(file.end(), afterMagic->Get().begin(), afterMagic->Get().end());
        CDicomHeader h;
        ASSERT_TRUE(ReadBytes(h, file));
        ASSERT_NE(h.GetTag(0x0020, 0x4000), nullptr);

        const Bytes out = Serialized(h);
        ASSERT_GE(out.size(), 144u);
        EXPECT_EQ(Bytes(out.begin() + 128, out.begin() + 144),
                  Concat({Bytes{'D', 'I', 'C', 'M', 2, 0, 0, 0, 'U', 'L', 4, 0}, Le(0, 4)}));
        CDicomHeader back;
        ASSERT_TRUE(ReadBytes(back, out));
        EXPECT_EQ(back.GetTagCount(), h.GetTagCount());
        for (auto [group, element] : {std::pair{0x0008, 0x0060}, {0x0010, 0x0020}, {0x0020, 0x4000}})
        {
            ASSERT_NE(back.GetTag(group, element), nullptr);
            EXPECT_EQ(back.GetTag(group, element)->GetAsciiString(),
                      h.GetTag(group, element)->GetAsciiString());
        }
        if (!testsupport::HaveProgram("dcmdump")) continue;
        // DCMTK reads the copy's data set as ours does.
        const std::string path = dir.File("copy.dcm");
        ASSERT_TRUE(testsupport::WriteWholeFile(path, std::string(out.begin(), out.end())));
        const auto dump = testsupport::Run({"dcmdump", "-q", path});
        EXPECT_EQ(dump.exitCode, 0) << dump.out;
        EXPECT_NE(dump.out.find("(0010,0010) PN [Doe^Jane]"), std::string::npos) << dump.out;
        EXPECT_NE(dump.out.find("(0020,4000) LT [Uncompressed]"), std::string::npos) << dump.out;
    }
}
