// The reader on hand-made data sets: detection of the form of a file, byte
// order, sequences, encapsulated data, the stop rules and the tolerant reader.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "DicomFixtures.h"
#include "PasswordContainer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

using fixtures::Ascii;
using fixtures::Bytes;
using fixtures::DataSet;
using fixtures::Part10;
using fixtures::ReadBytes;
using fixtures::SmallImage;
using fixtures::Text;
using fixtures::Uid;

namespace
{
std::string WriteTemp(testsupport::TempDir& dir, const std::string& name, const Bytes& bytes)
{
    const std::string path = dir.File(name);
    testsupport::WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}
} // namespace

TEST(CDicomHeader, ReadsBareDataSetsInEitherVRMode)
{
    // ACR-NEMA form: no preamble, implicit VR little endian.
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, SmallImage(false).Get()));
    EXPECT_FALSE(h.GetHasPreable());
    EXPECT_TRUE(h.IsImplicitVR());
    EXPECT_EQ(Ascii(h, 0x0010, 0x0010), "Doe^John");
    EXPECT_EQ(h.GetTag(0x0002, 0x0010), nullptr);
    EXPECT_EQ(h.m_nRows, 2);
    EXPECT_EQ(h.m_nColumns, 4);

    // Explicit VR without preamble is recognised by the VR at offset 4.
    ASSERT_TRUE(ReadBytes(h, SmallImage(true).Get()));
    EXPECT_FALSE(h.IsImplicitVR());
    EXPECT_EQ(h.GetTag(0x0002, 0x0010), nullptr);

    // Below 132 bytes the first attempt is implicit; an explicit data set is read on the
    // retry and gains the transfer syntax that says how it was read.
    DataSet tiny(true);
    tiny.Identity()
        .Element(0x0010, 0x0010, "PN", Text("A^B"))
        .Element(0x0010, 0x0020, "LO", Text("ID1"))
        .Element(0x0020, 0x0010, "SH", Text("S1"));
    ASSERT_LT(tiny.Size(), 132u);
    ASSERT_TRUE(ReadBytes(h, tiny.Get()));
    EXPECT_FALSE(h.IsImplicitVR());
    EXPECT_EQ(Ascii(h, 0x0002, 0x0010), "1.2.840.10008.1.2.1");
    EXPECT_EQ(Ascii(h, 0x0010, 0x0020), "ID1");
}

TEST(CDicomHeader, WrongDeclaredVRModeIsRetriedAndOnlyUncompressedSyntaxesAreRewritten)
{
    CDicomHeader h;
    // Declared explicit, written implicit: read, and the syntax becomes implicit VR little endian.
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", SmallImage(false).Get())));
    EXPECT_TRUE(h.IsImplicitVR());
    EXPECT_EQ(Ascii(h, 0x0002, 0x0010), "1.2.840.10008.1.2");

    // Declared JPEG (explicit), written implicit with encapsulated pixel data: read on the retry,
    // and the syntax stays JPEG, since the pixel data is still JPEG.
    DataSet d(false);
    d.Identity()
        .Element(0x0028, 0x0010, "US", d.Raw16(2))
        .Element(0x0028, 0x0011, "US", d.Raw16(2))
        .Element(0x0028, 0x0100, "US", d.Raw16(8))
        .Encapsulated({{0xFF, 0xD8, 0xFF, 0xD9}});
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.4.50", d.Get())));
    EXPECT_TRUE(h.IsImplicitVR());
    EXPECT_EQ(Ascii(h, 0x0002, 0x0010), "1.2.840.10008.1.2.4.50");
    CDicomTag* pixels = h.GetTag(0x7FE0, 0x0010);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->GetSQTagCount(), 2u);
    EXPECT_EQ(pixels->GetSQTag(1ul)->GetDataSize(), 4u);

    // Papyrus 3 syntax: a Part 10 file read as implicit VR little endian.
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.20", SmallImage(false).Get())));
    EXPECT_TRUE(h.IsImplicitVR());
    EXPECT_EQ(Ascii(h, 0x0002, 0x0010), "1.2.840.10008.1.20");
    EXPECT_EQ(Ascii(h, 0x0010, 0x0010), "Doe^John");
}

TEST(CDicomHeader, PapyrusSignatureAndTooFewElementsAreRefused)
{
    CDicomHeader h;
    Bytes papyrus = Part10("1.2.840.10008.1.2", SmallImage(false).Get());
    std::memcpy(papyrus.data(), "PaPyRuS", 7);
    EXPECT_FALSE(ReadBytes(h, papyrus));
    EXPECT_EQ(h.GetTagCount(), 0u);

    DataSet five(false);
    five.Identity().Element(0x0010, 0x0010, "PN", Text("A^B")).Element(0x0010, 0x0020, "LO", Text("ID1"));
    EXPECT_FALSE(ReadBytes(h, five.Get()));
    EXPECT_EQ(h.GetTagCount(), 0u);
}

TEST(CDicomHeader, StrayBytesAfterTheLastElement)
{
    const Bytes file = Part10("1.2.840.10008.1.2.1", SmallImage(true).Get());
    struct Case
    {
        size_t stray;
        bool reads;
    } cases[] = {{0, true}, {1, false}, {3, false}, {5, true}};
    for (const Case& c : cases)
    {
        CDicomHeader h;
        Bytes bytes = file;
        bytes.insert(bytes.end(), c.stray, 0x20);
        EXPECT_EQ(ReadBytes(h, bytes), c.reads) << c.stray << " stray bytes";
    }
}

TEST(CDicomHeader, BigEndianValuesAreSwappedByTheirElementSize)
{
    DataSet d(true, ByteOrder::Big);
    d.Identity()
        .Element(0x0009, 0x0010, "LO", Text("TEST"))
        .Element(0x0009, 0x1001, "AT", {0x00, 0x18, 0x10, 0x63})
        .Element(0x0009, 0x1002, "OL", {1, 2, 3, 4, 5, 6, 7, 8})
        .Element(0x0009, 0x1003, "OD", {1, 2, 3, 4, 5, 6, 7, 8})
        .Element(0x0009, 0x1004, "SV", {1, 2, 3, 4, 5, 6, 7, 8})
        .Element(0x0009, 0x1005, "UV", {1, 2, 3, 4, 5, 6, 7, 8})
        .Element(0x0009, 0x1006, "FD", {1, 2, 3, 4, 5, 6, 7, 8})
        .Element(0x0009, 0x1007, "SS", {0xFF, 0xFE})
        .Element(0x0009, 0x1008, "OB", {1, 2, 3})
        .Element(0x0028, 0x0010, "US", d.Raw16(0x0102));
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.2", d.Get())));
    EXPECT_TRUE(h.IsBigEndian());
    auto bytes = [&](unsigned short element)
    {
        CDicomTag* t = h.GetTag(static_cast<unsigned short>(0x0009), static_cast<unsigned short>(element));
        return t ? Bytes(t->GetData(), t->GetData() + t->GetDataSize()) : Bytes();
    };
    uint16_t at[2];
    std::memcpy(at, h.GetTag(0x0009, 0x1001)->GetData(), 4);
    EXPECT_EQ(at[0], 0x0018);
    EXPECT_EQ(at[1], 0x1063);
    EXPECT_EQ(bytes(0x1002), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
    for (unsigned short e : {0x1003, 0x1004, 0x1005, 0x1006})
        EXPECT_EQ(bytes(e), (Bytes{8, 7, 6, 5, 4, 3, 2, 1})) << std::hex << e;
    EXPECT_EQ(bytes(0x1007), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(bytes(0x1008), (Bytes{1, 2, 3}));
    EXPECT_EQ(h.GetTag(0x0028, 0x0010)->GetIntegerValue(), 0x0102);
}

TEST(CDicomHeader, SequencesItemsAndUNSequences)
{
    DataSet d(true);
    d.Identity()
        // Undefined-length sequence with two undefined-length items.
        .Header(0x0008, 0x1115, "SQ", 0xFFFFFFFF)
        .Item()
        .Element(0x0020, 0x000E, "UI", Uid("1.2.5"))
        .ItemEnd()
        .Item()
        .Element(0x0020, 0x000E, "UI", Uid("1.2.6"))
        .Element(0x0020, 0x0011, "IS", Text("7"))
        .ItemEnd()
        .SequenceEnd()
        // Defined length 0: a sequence without items.
        .Header(0x0008, 0x1140, "SQ", 0)
        .Element(0x0010, 0x0010, "PN", Text("A^B"));
    // A UN element of undefined length whose items are implicit VR.
    DataSet inner(false);
    inner.Element(0x0008, 0x1150, "UI", Uid("1.2.840.10008.5.1.4.1.1.2"));
    d.Header(0x0011, 0x1010, "UN", 0xFFFFFFFF).Item().Raw(inner.Get()).ItemEnd().SequenceEnd();
    d.Element(0x0020, 0x0010, "SH", Text("STUDY1"));

    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", d.Get())));
    CDicomTag* seq = h.GetTag(0x0008, 0x1115);
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->GetSQTagCount(), 2u);
    EXPECT_EQ(seq->GetSQTag(0ul)->GetSQTagCount(), 1u);
    EXPECT_EQ(seq->GetSQTag(1ul)->GetSQTagCount(), 2u);
    EXPECT_EQ(seq->GetSQTag(1ul)->GetSQTag(0x0020, 0x0011)->GetParentTag(), seq->GetSQTag(1ul));
    ASSERT_NE(h.GetTag(0x0008, 0x1140), nullptr);
    EXPECT_EQ(h.GetTag(0x0008, 0x1140)->GetSQTagCount(), 0u);
    EXPECT_EQ(Ascii(h, 0x0010, 0x0010), "A^B");
    CDicomTag* un = h.GetTag(0x0011, 0x1010);
    ASSERT_NE(un, nullptr);
    ASSERT_EQ(un->GetSQTagCount(), 1u);
    ASSERT_NE(un->GetSQTag(0ul)->GetSQTag(0x0008, 0x1150), nullptr);
    EXPECT_EQ(Ascii(h, 0x0020, 0x0010), "STUDY1"); // explicit VR again after the UN sequence

    // A sequence delimiter with a non-zero length fails the read.
    DataSet bad(true);
    bad.Identity()
        .Header(0x0008, 0x1115, "SQ", 0xFFFFFFFF)
        .Item()
        .Element(0x0020, 0x000E, "UI", Uid("1.2.5"))
        .ItemEnd()
        .SequenceEnd(4)
        .Element(0x0010, 0x0010, "PN", Text("A^B"))
        .Element(0x0010, 0x0020, "LO", Text("X"))
        .Element(0x0020, 0x0010, "SH", Text("Y"));
    EXPECT_FALSE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", bad.Get())));
}

TEST(CDicomHeader, NativeFramesAndEncapsulatedPreview)
{
    testsupport::TempDir dir;
    // 16 bits allocated, 8 stored: frames are split at one byte per sample.
    DataSet d = SmallImage(true, ByteOrder::Little, 16);
    Bytes file = Part10("1.2.840.10008.1.2.1", d.Get());
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, file));
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(h.GetTag(0x7FE0, 0x0010));
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->GetFrameCount(), 1u);
    EXPECT_EQ(pixels->GetFrameSize(0), 16u);

    // Encapsulated data: offset table and one item per fragment; the preview keeps the first only.
    DataSet e(true);
    e.Identity()
        .Element(0x0028, 0x0010, "US", e.Raw16(2))
        .Element(0x0028, 0x0011, "US", e.Raw16(2))
        .Element(0x0028, 0x0100, "US", e.Raw16(8))
        .Encapsulated({{1, 2, 3, 4}, {5, 6}});
    const std::string path = WriteTemp(dir, "jpeg.dcm", Part10("1.2.840.10008.1.2.4.50", e.Get()));
    ASSERT_TRUE(h.ReadFile(CStringA(path.c_str()), true));
    EXPECT_EQ(h.GetTag(0x7FE0, 0x0010)->GetSQTagCount(), 3u);
    ASSERT_TRUE(h.PreviewFile(CStringA(path.c_str()), true));
    EXPECT_TRUE(h.IsPreview());
    EXPECT_EQ(h.GetTag(0x7FE0, 0x0010)->GetSQTagCount(), 2u);
}

TEST(CDicomHeader, HeaderOnlyReadFramesProbeAndPaths)
{
    testsupport::TempDir dir;
    DataSet d(true);
    d.Identity("1.2.3", "1.2.3.4", "US")
        .Element(0x0028, 0x0004, "CS", Text("RGB"))
        .Element(0x0028, 0x0008, "IS", Text("12"))
        .Element(0x0028, 0x0010, "US", d.Raw16(2))
        .Element(0x0029, 0x0010, "LO", Text("after the stop"));
    const std::string withFrames = WriteTemp(dir, "frames.dcm", Part10("1.2.840.10008.1.2.1", d.Get()));
    CDicomHeader h;
    ASSERT_TRUE(h.ReadHeader(CStringA(withFrames.c_str()), true));
    EXPECT_EQ(h.m_nFrames, 12);
    EXPECT_EQ(h.GetTag(0x7FE0, 0x0010), nullptr);
    EXPECT_EQ(h.GetFileName(), CStringA("frames.dcm"));
    EXPECT_EQ(std::string(h.GetFolder().GetString()), dir.Path() + "/");
    EXPECT_FALSE(h.ReadHeader(CStringA(withFrames.c_str()), false));

    const std::string single =
        WriteTemp(dir, "one.dcm", Part10("1.2.840.10008.1.2.1", SmallImage(true).Get()));
    ASSERT_TRUE(h.ReadHeader(CStringA(single.c_str()), true));
    EXPECT_EQ(h.m_nFrames, 1);
    EXPECT_TRUE(h.IsDicomImage(CStringA(single.c_str())));
    EXPECT_EQ(h.GetTagCount(), 0u);

    // A waveform ("HD") is no image, and neither is a DICOMDIR by name.
    DataSet hd = SmallImage(true, ByteOrder::Little, 8, "HD");
    const std::string wave = WriteTemp(dir, "wave.dcm", Part10("1.2.840.10008.1.2.1", hd.Get()));
    EXPECT_FALSE(h.IsDicomImage(CStringA(wave.c_str())));
    EXPECT_EQ(h.GetTagCount(), 0u);
    EXPECT_FALSE(h.IsDicomImage(CStringA("DICOMDIR")));

    h.CreatePathStrings(CStringA("bare.dcm"));
    EXPECT_EQ(h.GetFileName(), CStringA("bare.dcm"));
    EXPECT_FALSE(h.GetFolder().IsEmpty());
    EXPECT_EQ(h.GetFullPath(), h.GetFolder() + "bare.dcm");
}

TEST(CDicomHeader, AspectRatio)
{
    struct Case
    {
        const char* value;
        double ratio;
    } cases[] = {{"4\\3", 4.0 / 3.0}, {"100\\1", 1.0}, {"1/2", 1.0}, {"\\2", 1.0}};
    for (const Case& c : cases)
    {
        DataSet d = SmallImage(true);
        d.Element(0x0028, 0x0034, "IS", Text(c.value));
        CDicomHeader h;
        ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", d.Get())));
        double ratio = 0;
        EXPECT_TRUE(h.ParseAspectRatio(ratio));
        EXPECT_NEAR(ratio, c.ratio, 1e-9) << c.value;
    }
}

TEST(CDicomHeader, TolerantReaderKeepsFileOrderAndTheUnparsedRemainder)
{
    testsupport::TempDir dir;
    DataSet d(true);
    d.Element(0x0008, 0x0018, "UI", Uid("1.2.3.4"))
        .Element(0x0008, 0x0016, "UI", Uid("1.2.3"))
        .Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0010, 0x0010, "PN", Text("A^B"))
        .Element(0x0010, 0x0020, "LO", Text("ID"))
        .Element(0x0020, 0x0010, "SH", Text("S1"))
        .Element(0x0020, 0x4000, "LT", Text("a comment long enough to cut"));
    const Bytes whole = Part10("1.2.840.10008.1.2.1", d.Get());
    const std::string ordered = WriteTemp(dir, "order.dcm", whole);

    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA(ordered.c_str()), true));
    ASSERT_TRUE(h.ReadFileChecker(CStringA(ordered.c_str())));
    int first0016 = -1, first0018 = -1;
    for (unsigned long i = 0; i < h.GetTagCount(); ++i)
    {
        if (h.GetTag(i)->GetElement() == 0x0016 && h.GetTag(i)->GetGroup() == 8) first0016 = int(i);
        if (h.GetTag(i)->GetElement() == 0x0018 && h.GetTag(i)->GetGroup() == 8) first0018 = int(i);
    }
    EXPECT_LT(first0018, first0016); // file order kept

    // Cut in the middle of the last element's value.
    const Bytes cut(whole.begin(), whole.end() - 10);
    const std::string truncated = WriteTemp(dir, "cut.dcm", cut);
    EXPECT_FALSE(h.ReadFile(CStringA(truncated.c_str()), true));
    EXPECT_FALSE(h.ReadFileChecker(CStringA(truncated.c_str())));
    ASSERT_GT(h.GetTagCount(), 6u);
    CDicomTag* rest = h.GetTag(h.GetTagCount() - 1);
    ASSERT_EQ(rest->GetGroup(), 0xFFFF);
    ASSERT_EQ(rest->GetElement(), 0xFFFF);
    ASSERT_NE(h.GetTag(0x0020, 0x0010), nullptr);
    // The remainder starts after the last complete element: the cut element's header and value.
    const size_t restSize = rest->GetDataSize();
    ASSERT_GT(restSize, 8u);
    EXPECT_EQ(rest->GetOffset() + restSize, cut.size());
    EXPECT_EQ(0, std::memcmp(rest->GetData(), cut.data() + rest->GetOffset(), restSize));
}

TEST(CDicomHeader, EncryptedDicomdir)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's corpus is not installed";
    testsupport::TempDir dir;
    const std::string plain = corpus + "/dicomdirtests/DICOMDIR";
    const std::string sealed = dir.File("DICOMDIR");
    ASSERT_TRUE(EncryptFile(plain.c_str(), sealed.c_str(), "pw"));
    CDicomHeader h;
    ASSERT_TRUE(h.ReadDICOMDIR(CStringA(plain.c_str()), CStringA()));
    const unsigned long count = h.GetTagCount();
    EXPECT_EQ(h.GetFileType(), CDicomHeader::FILETYPE_DICOMDIR);
    ASSERT_TRUE(h.ReadDICOMDIR(CStringA(sealed.c_str()), CStringA("pw")));
    EXPECT_EQ(h.GetTagCount(), count);
    EXPECT_GT(h.GetTag(0x0004, 0x1220)->GetSQTagCount(), 0u);
    EXPECT_FALSE(h.ReadDICOMDIR(CStringA(sealed.c_str()), CStringA("")));
    EXPECT_FALSE(h.ReadDICOMDIR(CStringA(sealed.c_str()), CStringA("wrong")));
    EXPECT_EQ(h.GetTagCount(), 0u);
}

// A password container is never parsed as plain data, whichever way it is read without its password,
// even when what follows its marker would parse: here a whole implicit-VR data set.
TEST(CDicomHeader, APasswordContainerIsNotReadAsPlainData)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's corpus is not installed";
    testsupport::TempDir dir;
    const std::string plain = corpus + "/CT_small.dcm";
    const std::string sealed = dir.File("sealed.dcm");
    ASSERT_TRUE(EncryptFile(plain.c_str(), sealed.c_str(), "pw"));
    CDicomHeader h;
    EXPECT_FALSE(h.ReadFile(CStringA(sealed.c_str()), true));
    EXPECT_EQ(h.GetTagCount(), 0u);
    EXPECT_FALSE(h.ReadHeader(CStringA(sealed.c_str()), true));
    EXPECT_EQ(h.GetTagCount(), 0u);
    EXPECT_FALSE(h.PreviewFile(CStringA(sealed.c_str()), true));
    EXPECT_EQ(h.GetTagCount(), 0u);
    // The container's marker and header in front of bytes that read as a data set on their own.
    std::string bytes = testsupport::ReadWholeFile(sealed);
    const std::string body = testsupport::ReadWholeFile(plain).substr(132);
    bytes = bytes.substr(0, 64) + body;
    const std::string forged = dir.File("forged.dcm");
    testsupport::WriteWholeFile(forged, bytes);
    EXPECT_FALSE(h.ReadFile(CStringA(forged.c_str()), true));
    EXPECT_EQ(h.GetTagCount(), 0u);
}

TEST(CDicomHeader, MalformedLengthsAndNestingFailCleanly)
{
    const Bytes good = Part10("1.2.840.10008.1.2.1", SmallImage(true).Get());
    CDicomHeader h;
    // Every cut of a valid file, and every byte of it set to 0xFF in turn, must not crash or over-read.
    for (size_t n = 0; n < good.size(); ++n)
    {
        Bytes cut(good.begin(), good.begin() + long(n));
        ReadBytes(h, cut);
        Bytes flipped = good;
        flipped[n] = 0xFF;
        ReadBytes(h, flipped);
        h.ReadFileChecker(static_cast<FILE*>(nullptr));
    }
    // Deeply nested sequences are refused instead of exhausting the stack.
    DataSet deep(true);
    deep.Identity();
    for (int i = 0; i < 5000; ++i)
        deep.Header(0x0008, 0x1115, "SQ", 0xFFFFFFFF).Item();
    EXPECT_FALSE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", deep.Get())));
    EXPECT_EQ(h.GetTagCount(), 0u);
}

TEST(CDicomHeader, CopiesWithOrWithoutPixelData)
{
    CDicomHeader source;
    ASSERT_TRUE(ReadBytes(source, Part10("1.2.840.10008.1.2.2", SmallImage(true, ByteOrder::Big, 16).Get())));
    source.CreatePathStrings(CStringA("/data/a.dcm"));
    CDicomHeader full(&source, true);
    CDicomHeader header(&source, false);
    EXPECT_EQ(full.GetTagCount(), source.GetTagCount());
    EXPECT_EQ(header.GetTagCount(), source.GetTagCount() - 1);
    EXPECT_EQ(header.GetTag(0x7FE0, 0x0010), nullptr);
    EXPECT_TRUE(full.IsBigEndian());
    EXPECT_TRUE(full.GetHasPreable());
    EXPECT_EQ(full.GetFullPath(), CStringA("/data/a.dcm"));
    EXPECT_EQ(full.m_nRows, 2);
    EXPECT_EQ(Ascii(full, 0x0010, 0x0010), "Doe^John");
    CDicomHeader empty(nullptr, true);
    EXPECT_EQ(empty.GetTagCount(), 0u);
}

TEST(CDicomHeader, DeflatedDataSetIsInflated)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's corpus is not installed";
    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA((corpus + "/image_dfl.dcm").c_str()), true));
    EXPECT_EQ(Ascii(h, 0x0002, 0x0010), "1.2.840.10008.1.2.1.99");
    EXPECT_FALSE(h.IsImplicitVR());
    EXPECT_GT(h.m_nRows, 0);
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(h.GetTag(0x7FE0, 0x0010));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetFrameCount(), 1u);
}

// Native frames come from the bytes present: a short last frame is kept (zero-filled) only when at
// least half of it is there, so a large declared matrix over a few bytes allocates no huge frame.
TEST(CDicomHeader, ShortNativePixelDataMakesFramesOnlyFromHalfFramesOrMore)
{
    struct Case
    {
        uint16_t rows, columns, frames;
        size_t bytes;
        unsigned expectFrames; // 0: kept as one plain value
    } cases[] = {
        {2, 4, 1, 8, 1},         // exact
        {2, 4, 1, 4, 1},         // half of the only frame
        {2, 4, 1, 2, 0},         // a quarter: no frame
        {2, 4, 3, 20, 3},        // two and a half frames
        {2, 4, 3, 18, 2},        // two and a quarter
        {65535, 65535, 1, 64, 0} // a 4 GB frame declared over 64 bytes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " " + std::to_string(c.bytes));
        DataSet d(true);
        d.Identity("1.2.840.10008.5.1.4.1.1.7", "1.2.3.4.5.6")
            .GreyImage(c.rows, c.columns, 8, c.frames)
            .Element(0x7FE0, 0x0010, "OB", Bytes(c.bytes, 7));
        const Bytes file = Part10("1.2.840.10008.1.2.1", d.Get());
        CDicomHeader h;
        ASSERT_TRUE(h.ReadFile(const_cast<unsigned char*>(file.data()), (unsigned long)file.size()));
        CDicomTag* tag = h.GetTag(0x7FE0, 0x0010);
        ASSERT_NE(tag, nullptr);
        auto* pixels = dynamic_cast<CDicomTag7FE0*>(tag);
        const unsigned frames = pixels ? pixels->GetFrameCount() : 0;
        EXPECT_EQ(frames, c.expectFrames);
        if (c.expectFrames == 0)
        {
            EXPECT_EQ(tag->GetDataSize(), c.bytes); // the bytes are kept as they stand
        }
    }
}

namespace
{
Bytes RawDeflate(const Bytes& in)
{
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&zs, uLong(in.size())));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// An image header with frames of 256 x 256 bytes, declaring one count and holding another, and
// pixel bytes that do not compress, so the deflated file is mostly the pixel data.
DataSet FramedImage(int declared, int held)
{
    DataSet d(true);
    d.Identity("1.2.840.10008.5.1.4.1.1.7", "1.2.3.4.5.6")
        .Element(0x0010, 0x0010, "PN", Text("Doe^Jane"))
        .GreyImage(256, 256, 8, declared);
    Bytes pixels(size_t(held) * 256 * 256);
    uint32_t s = 1;
    for (uint8_t& b : pixels)
        b = uint8_t((s = s * 1664525u + 1013904223u) >> 24);
    d.Element(0x7FE0, 0x0010, "OB", pixels);
    return d;
}
} // namespace

// A header-only read of a deflated file inflates, and reads from the file, only as far as the header
// goes, yet reports what a plain file with the same data set reports: a declared frame count above
// one is still bounded by the frames the data holds.
TEST(CDicomHeader, DeflatedHeaderReadInflatesOnlyAsFarAsItReads)
{
    testsupport::TempDir dir;
    for (auto [declared, held] : {std::pair{1, 8}, std::pair{50, 3}, std::pair{2, 2}})
    {
        SCOPED_TRACE(std::to_string(declared) + " declared, " + std::to_string(held) + " held");
        const DataSet d = FramedImage(declared, held);
        const Bytes deflated = Part10("1.2.840.10008.1.2.1.99", RawDeflate(d.Get()));
        const std::string plainPath = WriteTemp(dir, "plain.dcm", Part10("1.2.840.10008.1.2.1", d.Get()));
        const std::string deflatedPath = WriteTemp(dir, "deflated.dcm", deflated);

        CDicomHeader plain, lazy;
        ASSERT_TRUE(plain.ReadHeader(CStringA(plainPath.c_str()), true));
        FILE* file = std::fopen(deflatedPath.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(lazy.ReadHeader(file, true));
        const long readTo = std::ftell(file);
        std::fclose(file);
        if (declared <= 1)
        {
            EXPECT_LT(readTo, long(deflated.size() / 4)) << "the whole file was read";
        }
        ASSERT_TRUE(lazy.ReadHeader(CStringA(deflatedPath.c_str()), true));

        EXPECT_EQ(lazy.m_nFrames, plain.m_nFrames);
        EXPECT_LE(lazy.m_nFrames, std::min(declared, held + 1)); // the bytes after the header bound it
        EXPECT_EQ(lazy.GetTagCount(), plain.GetTagCount());
        EXPECT_EQ(Ascii(lazy, 0x0010, 0x0010), "Doe^Jane");
        EXPECT_EQ(Ascii(lazy, 0x0028, 0x0008), std::to_string(declared));
        EXPECT_EQ(Ascii(lazy, 0x0002, 0x0010), "1.2.840.10008.1.2.1.99");

        // Taking the count as declared reads no further than the header, whatever the count; a plain
        // file is bounded all the same.
        CDicomHeader declaredOnly, plainDeclared;
        file = std::fopen(deflatedPath.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(declaredOnly.ReadHeader(file, true, CDicomHeader::HeaderFrames::Declared));
        EXPECT_LT(std::ftell(file), long(deflated.size() / 4)) << "the whole file was read";
        std::fclose(file);
        ASSERT_TRUE(declaredOnly.ReadHeader(CStringA(deflatedPath.c_str()), true,
                                            CDicomHeader::HeaderFrames::Declared));
        EXPECT_EQ(declaredOnly.m_nFrames, declared);
        EXPECT_EQ(declaredOnly.GetTagCount(), plain.GetTagCount());
        ASSERT_TRUE(plainDeclared.ReadHeader(CStringA(plainPath.c_str()), true,
                                             CDicomHeader::HeaderFrames::Declared));
        EXPECT_EQ(plainDeclared.m_nFrames, plain.m_nFrames);

        // The full read still inflates all of it.
        CDicomHeader full;
        ASSERT_TRUE(full.ReadFile(CStringA(deflatedPath.c_str()), true));
        auto* pixels = dynamic_cast<CDicomTag7FE0*>(full.GetTag(0x7FE0, 0x0010));
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(int(pixels->GetFrameCount()), std::min(declared, held));
    }
    // A data set cut off inside the header fails the header read as it always did.
    const Bytes whole = RawDeflate(FramedImage(1, 1).Get());
    const std::string cut =
        WriteTemp(dir, "cut.dcm", Part10("1.2.840.10008.1.2.1.99", Bytes(whole.begin(), whole.begin() + 40)));
    CDicomHeader h;
    EXPECT_FALSE(h.ReadHeader(CStringA(cut.c_str()), true));
}

// A length the deflated data set only claims, past what its stream holds, is found out by inflating
// what is there, not by making room for the claim first: the header read then ends as the plain
// file's read does. Claims beyond what the compressed bytes could ever make fail before any inflating.
TEST(CDicomHeader, DeflatedHeaderReadOfALengthPastTheStreamEndsAsThePlainRead)
{
    testsupport::TempDir dir;
    const size_t run = 256 * 1024; // zeros after the claim: far more than the first inflated block
    for (uint32_t claim : {uint32_t(run + 1000), uint32_t(0x7FF00000)})
    {
        SCOPED_TRACE("claim " + std::to_string(claim));
        DataSet d(true);
        d.Identity("1.2.840.10008.5.1.4.1.1.7", "1.2.3.4.5.6")
            .Element(0x0010, 0x0010, "PN", Text("Doe^Jane"))
            .Element(0x0010, 0x0020, "LO", Text("ID1"))
            .Element(0x0010, 0x0030, "DA", Text("19700101"))
            .Header(0x0009, 0x1010, "OB", claim)
            .Raw(Bytes(run, 0));
        const std::string plainPath = WriteTemp(dir, "plain.dcm", Part10("1.2.840.10008.1.2.1", d.Get()));
        const std::string deflatedPath =
            WriteTemp(dir, "deflated.dcm", Part10("1.2.840.10008.1.2.1.99", RawDeflate(d.Get())));
        CDicomHeader plain, lazy;
        const bool plainRead = plain.ReadHeader(CStringA(plainPath.c_str()), true);
        EXPECT_EQ(lazy.ReadHeader(CStringA(deflatedPath.c_str()), true), plainRead);
        EXPECT_EQ(lazy.GetTagCount(), plain.GetTagCount());
        if (plainRead)
        {
            EXPECT_EQ(Ascii(lazy, 0x0010, 0x0010), Ascii(plain, 0x0010, 0x0010));
        }
        // The whole read inflates all of it and agrees too.
        CDicomHeader plainFull, full;
        const bool plainFullRead = plainFull.ReadFile(CStringA(plainPath.c_str()), true);
        EXPECT_EQ(full.ReadFile(CStringA(deflatedPath.c_str()), true), plainFullRead);
    }
}
