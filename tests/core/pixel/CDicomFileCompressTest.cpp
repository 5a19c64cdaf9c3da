// Encapsulated pixel data written by the file object, checked by DCMTK's decoders, pydicom and dciodvfy.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "FrameCases.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

using namespace testsupport;

namespace
{
class Encoding : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        CommandResult r = testsupport::Run(
            {kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/codec_cases.py", s_dir->Path()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // Native fixtures made by codec_cases.py: 3 frames of 8-bit grey, 2 of 16-bit grey, 2 of RGB.
    static std::string Native(const std::string& kind)
    {
        return s_dir->File("dcmtk_sv1_" + kind + "-native.dcm");
    }
    static std::string Verify(const std::string& ours, const std::string& native, const std::string& decoder)
    {
        CommandResult r =
            testsupport::Run({kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/codec_peer.py",
                              "verify", ours, native, decoder});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    static std::string Encode(const std::string& native, const char* syntax, const std::string& name,
                              int quality = -1)
    {
        CDicomFile file;
        EXPECT_TRUE(file.ReadFile(CStringA(native.c_str()), true));
        file.SetTransferSyntax(CStringA(syntax));
        if (quality >= 0) file.SetQuality(quality);
        const std::string path = s_dir->File(name);
        EXPECT_TRUE(file.WriteFile(CStringA(path.c_str()))) << name;
        return path;
    }
    static TempDir* s_dir;
};
TempDir* Encoding::s_dir = nullptr;

// dciodvfy's errors about the pixel description or pixel data.
std::string PixelErrors(const std::string& path)
{
    CommandResult r = testsupport::Run({"dciodvfy", path});
    std::istringstream lines(r.err + r.out);
    std::string line, errors;
    while (std::getline(lines, line))
        if (line.rfind("Error", 0) == 0 &&
            (line.find("Pixel") != std::string::npos || line.find("Photometric") != std::string::npos ||
             line.find("Bits") != std::string::npos || line.find("Samples") != std::string::npos ||
             line.find("Lossy") != std::string::npos || line.find("Planar") != std::string::npos))
            errors += line + "\n";
    return errors;
}
} // namespace

// Every lossless coder, on 8- and 16-bit grey and 8-bit RGB: the independent decoder gets the pixels
// back exactly, the offset table matches the fragments, every fragment has even length, colour carries
// the label of what was coded, and dciodvfy finds nothing wrong with the pixel module.
TEST_F(Encoding, LosslessOutputDecodesExactlyElsewhere)
{
    struct Syntax
    {
        const char* uid;
        const char* decoder;
        const char* colour;
    };
    const Syntax syntaxes[] = {{"1.2.840.10008.1.2.5", "dcmdrle", "RGB"},
                               {"1.2.840.10008.1.2.4.70", "dcmdjpeg", "RGB"},
                               {"1.2.840.10008.1.2.4.57", "dcmdjpeg", "RGB"},
                               {"1.2.840.10008.1.2.4.80", "dcmdjpls", "RGB"},
                               {"1.2.840.10008.1.2.4.90", "-", "YBR_RCT"}};
    for (const Syntax& s : syntaxes)
        for (const char* kind : {"grey8", "grey16", "rgb"})
        {
            SCOPED_TRACE(std::string(s.uid) + " " + kind);
            const std::string name = std::string(s.uid) + "-" + kind + ".dcm";
            const std::string path = Encode(Native(kind), s.uid, name);
            const std::string pi = std::string(kind) == "rgb" ? s.colour : "MONOCHROME2";
            EXPECT_EQ(Verify(path, Native(kind), s.decoder),
                      "exact=1 psnr=1000.0 table=1 even=1 pi=" + pi + "\n");
            EXPECT_EQ(PixelErrors(path), "");
        }
}

TEST_F(Encoding, LossyCodingIsLabelledAndNotRepeatedOnSave)
{
    struct Case
    {
        const char* kind;
        const char* syntax;
        const char* written; // the syntax the data ends up in
        const char* method;
        const char* decoder;
    };
    const Case cases[] = {
        {"grey8", "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.50", "ISO_10918_1", "dcmdjpeg"},
        {"grey16", "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.70", "", "dcmdjpeg"},
        {"rgb", "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.50", "ISO_10918_1", "dcmdjpeg"},
        {"grey8", "1.2.840.10008.1.2.4.81", "1.2.840.10008.1.2.4.81", "ISO_14495_1", "dcmdjpls"},
        {"rgb", "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.4.91", "ISO_15444_1", "-"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.syntax) + " " + c.kind);
        const std::string path =
            Encode(Native(c.kind), c.syntax, std::string("lossy-") + c.syntax + c.kind + ".dcm", 90);
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(path.c_str()), true));
        EXPECT_EQ(std::string((const char*)file.GetTransferSyntax()), c.written);
        const std::string report = Verify(path, Native(c.kind), c.decoder);
        EXPECT_NE(report.find("table=1 even=1"), std::string::npos) << report;
        if (*c.method)
        {
            CDicomTag* lossy = file.GetTag(0x0028, 0x2110);
            ASSERT_NE(lossy, nullptr);
            EXPECT_EQ(std::string((const char*)lossy->GetAsciiString()).substr(0, 2), "01");
            ASSERT_NE(file.GetTag(0x0028, 0x2112), nullptr);
            EXPECT_GT(file.GetTag(0x0028, 0x2112)->AsciiToDouble(), 1.0);
            ASSERT_NE(file.GetTag(0x0028, 0x2114), nullptr);
            EXPECT_EQ(std::string((const char*)file.GetTag(0x0028, 0x2114)->GetAsciiString()).substr(0, 11),
                      c.method);
            const double psnr = std::stod(report.substr(report.find("psnr=") + 5));
            // Hard colour edges lose more to 4:2:2 chroma than grey ramps do.
            EXPECT_GT(psnr, std::string(c.kind) == "rgb" ? 20.0 : 30.0) << report;
        }
        else
            EXPECT_NE(report.find("exact=1"), std::string::npos) << report;
        EXPECT_EQ(PixelErrors(path), "");
        // Read with images and written again unchanged: the same fragments, not a second generation.
        const std::string again = s_dir->File("again.dcm");
        ASSERT_TRUE(file.WriteFile(CStringA(again.c_str())));
        CDicomFile a, b;
        ASSERT_TRUE(a.ReadFile(CStringA(path.c_str()), false));
        ASSERT_TRUE(b.ReadFile(CStringA(again.c_str()), false));
        CDicomTag* pa = a.GetTag(0x7FE0, 0x0010);
        CDicomTag* pb = b.GetTag(0x7FE0, 0x0010);
        ASSERT_EQ(pa->GetSQTagCount(), pb->GetSQTagCount());
        for (unsigned long i = 0; i < pa->GetSQTagCount(); ++i)
        {
            ASSERT_EQ(pa->GetSQTag(i)->GetDataSize(), pb->GetSQTag(i)->GetDataSize());
            EXPECT_EQ(memcmp(pa->GetSQTag(i)->GetData(), pb->GetSQTag(i)->GetData(),
                             pa->GetSQTag(i)->GetDataSize()),
                      0);
        }
    }
    // 12-bit samples coded lossy are labelled as the extended process.
    const std::string twelve =
        Encode(s_dir->File("dcmtk_extended_grey12-native.dcm"), "1.2.840.10008.1.2.4.50", "lossy12.dcm", 90);
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(twelve.c_str()), false));
    EXPECT_EQ(std::string((const char*)file.GetTransferSyntax()), "1.2.840.10008.1.2.4.51");
    EXPECT_NE(Verify(twelve, s_dir->File("dcmtk_extended_grey12-native.dcm"), "dcmdjpeg").find("table=1"),
              std::string::npos);
}

// One frame of a multi-frame JPEG file replaced in place: the others still decode to their old values.
TEST_F(Encoding, InsertFrameReplacesOneFrameOnly)
{
    const std::string source = s_dir->File("dcmtk_sv1_grey8.dcm");
    CDicomFile before;
    ASSERT_TRUE(before.ReadFile(CStringA(source.c_str()), true));
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(source.c_str()), false));
    MCImage replacement(before.GetImage(0));
    for (unsigned char *p = replacement.GetImageBits(), *end = p + Bits(&replacement).size(); p < end; ++p)
        *p = (unsigned char)(255 - *p);
    ASSERT_TRUE(file.InsertFrame(1, &replacement, false, true));
    const std::string path = s_dir->File("inserted.dcm");
    ASSERT_TRUE(file.WriteFile(CStringA(path.c_str())));
    EXPECT_EQ(PixelErrors(path), "");

    CDicomFile after;
    ASSERT_TRUE(after.ReadFile(CStringA(path.c_str()), true));
    EXPECT_TRUE(Bits(after.GetImage(0)) == Bits(before.GetImage(0)));
    EXPECT_TRUE(Bits(after.GetImage(1)) == Bits(&replacement));
    EXPECT_TRUE(Bits(after.GetImage(2)) == Bits(before.GetImage(2)));
    // DCMTK agrees, and the offset table was rewritten for the new fragment.
    const std::string report = Verify(path, Native("grey8"), "dcmdjpeg");
    EXPECT_NE(report.find("table=1 even=1"), std::string::npos) << report;
    EXPECT_FALSE(file.InsertFrame(3, &replacement, false, true));
}

// A frame whose image cannot be had stops the encoder: the old pixel data stays and nothing is written.
TEST_F(Encoding, MissingFrameImageBuildsNothing)
{
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(Native("grey8").c_str()), false));
    file.SetTransferSyntax(CStringA("1.2.840.10008.1.2.5"));
    file.RemoveTag(0x7FE0, 0x0010); // nothing left to decode the frames from
    std::vector<MCImage*> none(3, nullptr);
    EXPECT_EQ(CDicomFile::CompressRLE(&file, none), nullptr);
    EXPECT_FALSE(file.ReplaceImages(none));
    EXPECT_EQ(file.GetTag(0x7FE0, 0x0010), nullptr);
}

// Palette tables from an 8-bit image hold its 256 entries, the colour in the high byte.
TEST_F(Encoding, PalettesFromAnImage)
{
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(Native("grey8").c_str()), true));
    CDicomTag pi((unsigned short)0x0028, (unsigned short)0x0004, "PALETTE COLOR ");
    file.AddTag(&pi);
    MCImage image(file.GetImage(0));
    ASSERT_TRUE(CDicomFile::CreatePalettes(&file, &image));
    CDicomTag* red = file.GetTag(0x0028, 0x1201);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetDataSize(), 512u);
    const auto* entries = reinterpret_cast<const uint16_t*>(red->GetData());
    EXPECT_EQ(entries[200], 200 * 256); // grey palette: entry i is i
    const auto* descriptor = reinterpret_cast<const uint16_t*>(file.GetTag(0x0028, 0x1101)->GetData());
    EXPECT_EQ(descriptor[0], 256);
    EXPECT_EQ(descriptor[2], 16);
}

// Read without images, then given a compressed syntax: the frames are still decoded as the native data
// they are, and coded in the new syntax.
TEST_F(Encoding, SyntaxChangedBeforeDecodingStillCodesThePixels)
{
    for (const char* uid : {"1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.5"})
    {
        SCOPED_TRACE(uid);
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(Native("grey16").c_str()), false));
        file.SetTransferSyntax(CStringA(uid));
        const std::string path = s_dir->File(std::string("late-") + uid + ".dcm");
        ASSERT_TRUE(file.WriteFile(CStringA(path.c_str())));
        const char* decoder = std::string(uid) == "1.2.840.10008.1.2.5" ? "dcmdrle" : "dcmdjpls";
        EXPECT_NE(Verify(path, Native("grey16"), decoder).find("exact=1"), std::string::npos);
    }
}

TEST_F(Encoding, CompressedTemporaryCopies)
{
    // A native file becomes a JPEG 2000 lossless copy with the same pixels; the source keeps its own.
    CDicomFile source;
    ASSERT_TRUE(source.ReadFile(CStringA(Native("grey16").c_str()), false));
    std::unique_ptr<CDicomFile> copy(source.CreateCompressedTempFile(0, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string((const char*)copy->GetTransferSyntax()), "1.2.840.10008.1.2.4.90");
    const std::string path = s_dir->File("temp-j2k.dcm");
    ASSERT_TRUE(copy->WriteFile(CStringA(path.c_str())));
    EXPECT_NE(Verify(path, Native("grey16"), "-").find("exact=1"), std::string::npos);
    EXPECT_NE(source.GetTag(0x7FE0, 0x0010), nullptr);

    // A lossy file copied in its own syntax keeps its fragments byte for byte.
    const std::string lossy = Encode(Native("grey8"), "1.2.840.10008.1.2.4.50", "temp-lossy.dcm", 80);
    CDicomFile jpeg;
    ASSERT_TRUE(jpeg.ReadFile(CStringA(lossy.c_str()), true));
    std::unique_ptr<CDicomFile> same(jpeg.CreateCompressedTempFile(2, false));
    ASSERT_NE(same, nullptr);
    CDicomFile original;
    ASSERT_TRUE(original.ReadFile(CStringA(lossy.c_str()), false));
    CDicomTag* a = original.GetTag(0x7FE0, 0x0010);
    CDicomTag* b = same->GetTag(0x7FE0, 0x0010);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->GetSQTagCount(), b->GetSQTagCount());
    for (unsigned long i = 1; i < a->GetSQTagCount(); ++i)
    {
        ASSERT_EQ(a->GetSQTag(i)->GetDataSize(), b->GetSQTag(i)->GetDataSize());
        EXPECT_EQ(memcmp(a->GetSQTag(i)->GetData(), b->GetSQTag(i)->GetData(), a->GetSQTag(i)->GetDataSize()),
                  0);
    }
}

// Single-image mode: the edited frame goes straight into the JPEG-LS data; the slot empties and the
// image stays the caller's. The other frames are untouched.
TEST_F(Encoding, SingleImageModeCodesTheReplacedFrame)
{
    const std::string path = Encode(Native("grey8"), "1.2.840.10008.1.2.4.81", "near.dcm", 90);
    CDicomFile before;
    ASSERT_TRUE(before.ReadFile(CStringA(path.c_str()), true));
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(path.c_str()), false));
    file.SetCreateSingleImage(true);
    auto* edited = new MCImage(before.GetImage(0));
    memset(edited->GetImageBits(), 77, Bits(edited).size());
    file.ReplaceImage(2, edited, false, true);
    EXPECT_TRUE(file.IsImageNull(2));
    const std::string out = s_dir->File("near-edited.dcm");
    ASSERT_TRUE(file.WriteFile(CStringA(out.c_str())));
    CDicomFile after;
    ASSERT_TRUE(after.ReadFile(CStringA(out.c_str()), true));
    EXPECT_TRUE(Bits(after.GetImage(0)) == Bits(before.GetImage(0)));
    // Near-lossless at the default quality: NEAR 2.
    const std::string got = Bits(after.GetImage(2)), want = Bits(edited);
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    for (size_t k = 0; k < got.size(); ++k)
        worst = std::max(worst, std::abs((unsigned char)got[k] - (unsigned char)want[k]));
    EXPECT_LE(worst, 2);
    delete edited;
}

TEST_F(Encoding, StoredWindowGoesToTheImages)
{
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(Native("grey16").c_str()), false));
    for (auto [element, text] : {std::pair<unsigned short, const char*>{0x1050, "1064"},
                                 {0x1051, "400"},
                                 {0x1052, "-1024"},
                                 {0x1053, "1"}})
    {
        CDicomTag e((unsigned short)0x0028, element, text);
        file.ValidateTag(&e);
        file.AddTag(&e);
    }
    const std::string path = s_dir->File("ct.dcm");
    ASSERT_TRUE(file.WriteFile(CStringA(path.c_str())));
    CDicomFile ct;
    ASSERT_TRUE(ct.ReadFile(CStringA(path.c_str()), true));
    ct.UpdateImageWindowValues();
    EXPECT_EQ(ct.GetImage(0)->GetWindowCenter(), 1064);
    EXPECT_EQ(ct.GetImage(1)->GetWindowWidth(), 400);
}

// The uncompressed path puts the frame's bytes in place of the old ones.
TEST_F(Encoding, InsertFrameIntoNativeData)
{
    CDicomFile before;
    ASSERT_TRUE(before.ReadFile(CStringA(Native("grey16").c_str()), true));
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(Native("grey16").c_str()), false));
    MCImage replacement(before.GetImage(1));
    ASSERT_TRUE(file.InsertFrame(0, &replacement, false, false));
    const std::string path = s_dir->File("native-inserted.dcm");
    ASSERT_TRUE(file.WriteFile(CStringA(path.c_str())));
    CDicomFile after;
    ASSERT_TRUE(after.ReadFile(CStringA(path.c_str()), true));
    EXPECT_TRUE(Bits(after.GetImage(0)) == Bits(before.GetImage(1)));
    EXPECT_TRUE(Bits(after.GetImage(1)) == Bits(before.GetImage(1)));
    EXPECT_FALSE(file.InsertFrame(2, &replacement, false, false));
}
