// Frame images against pydicom's pixel_array for every native photometric kind.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "DicomFixtures.h"
#include "FrameCases.h"
#include "MCImage.h"
#include "ScriptCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

namespace
{
using Case = FrameCase;

// pydicom writes the generated files and reads every file's frames; made once for all tests here.
class PydicomCases : public ScriptCases<PydicomCases, Case>
{
  public:
    static constexpr const char* kScript = "pixel_cases.py";
};
} // namespace

TEST_F(PydicomCases, EveryFrameEqualsPydicom)
{
    ASSERT_GE(s_cases.size(), 25u);
    for (const Case& c : s_cases)
    {
        if (c.name == "nonsquare") continue; // compared before its shape correction below
        SCOPED_TRACE(c.name);
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), true));
        ASSERT_NO_FATAL_FAILURE(ExpectFrames(file, c, Expected(c),
                                             [](MCImage* image, const std::string& want, int f)
                                             { EXPECT_TRUE(Bits(image) == want) << "frame " << f; }));
        // Every frame became an image that gives its stored samples back: the file no longer holds its
        // pixels twice. YBR samples and one-bit values held as bytes do not come back from the images
        // byte for byte, nor do padding bytes after the frames (128 in MR_small_padded), so those files
        // keep theirs, to write unchanged frames as they were read. Big-endian samples are held in the
        // machine's order once read, as the images hold them; 8-bit OB samples of a big-endian file come
        // back too, since a rebuild writes one-byte samples of a big-endian file as OB, never as words.
        const bool kept = file.GetPhotometricInterpretation().Left(3) == "YBR" ||
                          file.m_nBitsAllocated == 1 || c.name == "corpus_MR_small_padded";
        EXPECT_EQ(file.GetTag(0x7FE0, 0x0010) != nullptr, kept);
    }
}

// A file's frames go from the file straight into their images (or frames of their own); a file in
// memory is parsed from its bytes. Both give the same images, ranges, elements and written file.
TEST_F(PydicomCases, FileAndMemoryReadsAgree)
{
    TempDir out;
    for (const Case& c : s_cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes = ReadWholeFile(c.path);
        CDicomFile fromFile, fromMemory;
        ASSERT_TRUE(fromFile.ReadFile(CStringA(c.path.c_str()), true));
        ASSERT_TRUE(fromMemory.ReadFile(reinterpret_cast<unsigned char*>(bytes.data()),
                                        (unsigned long)bytes.size(), true));
        ASSERT_EQ(fromFile.GetImageSlotCount(), fromMemory.GetImageSlotCount());
        for (unsigned f = 0; f < fromFile.GetImageSlotCount(); ++f)
        {
            SCOPED_TRACE("frame " + std::to_string(f));
            ASSERT_NO_FATAL_FAILURE(ExpectSameImage(fromFile.GetImage(f), fromMemory.GetImage(f)));
        }
        EXPECT_EQ(fromFile.size(), fromMemory.size());
        EXPECT_EQ(fromFile.GetTag(0x7FE0, 0x0010) != nullptr, fromMemory.GetTag(0x7FE0, 0x0010) != nullptr);
        const std::string a = out.File(c.name + "_file.dcm"), b = out.File(c.name + "_memory.dcm");
        ASSERT_TRUE(fromFile.WriteFile(CStringA(a.c_str())));
        ASSERT_TRUE(fromMemory.WriteFile(CStringA(b.c_str())));
        EXPECT_TRUE(ReadWholeFile(a) == ReadWholeFile(b));
    }
}

// The range of a frame read in bands leaves the padding value out, as one measured whole does.
TEST_F(PydicomCases, RangeOfFramesReadInBandsLeavesPaddingOut)
{
    const Case& c = Get("mono2_u12_padding");
    const std::string expected = Expected(c);
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), true));
    const size_t frameBytes = size_t(c.rows) * c.cols * 2;
    for (unsigned f = 0; f < unsigned(c.frames); ++f)
    {
        int lo = 65535, hi = 0;
        for (size_t k = 0; k < frameBytes; k += 2)
        {
            const int v = (unsigned char)expected[f * frameBytes + k] |
                          (unsigned char)expected[f * frameBytes + k + 1] << 8;
            if (v == 4095) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_EQ(file.GetImage(f)->GetMinValue(), lo) << f;
        EXPECT_EQ(file.GetImage(f)->GetMaxValue(), hi) << f;
    }
}

TEST_F(PydicomCases, KindsCarryTheirFlagsAndPalettes)
{
    CDicomFile mono1;
    ASSERT_TRUE(mono1.ReadFile(CStringA(Get("mono1_s12").path.c_str()), true));
    EXPECT_TRUE(mono1.GetImage(0)->IsMono1());
    EXPECT_TRUE(mono1.GetImage(0)->IsSigned());

    CDicomFile u32;
    ASSERT_TRUE(u32.ReadFile(CStringA(Get("mono2_u32").path.c_str()), true));
    EXPECT_EQ(u32.GetImage(0)->GetFileMode(), (unsigned)MCImage::kMode32BitGray);

    // Palette entries come from the high byte of the 16-bit tables; pydicom's apply_color_lut agrees.
    for (const char* name : {"palette8", "palette16"})
    {
        SCOPED_TRACE(name);
        const Case& c = Get(name);
        CommandResult r =
            testsupport::Run({kPython, "-c",
                              "import sys,pydicom,numpy as np\n"
                              "from pydicom.pixel_data_handlers.util import apply_color_lut\n"
                              "ds=pydicom.dcmread(sys.argv[1]);a=apply_color_lut(ds.pixel_array,ds)\n"
                              "sys.stdout.buffer.write((a.reshape(-1,3)>>8).astype(np.uint8).tobytes())",
                              c.path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), true));
        MCImage* image = file.GetImage(0);
        ASSERT_TRUE(image->IsPaletteColor());
        const tagINVRGBQUAD* palette = image->GetImagePalette();
        const unsigned char* bits = image->GetImageBits();
        for (int k = 0; k < c.rows * c.cols; ++k)
        {
            const unsigned index = c.bpp == 1 ? bits[k] : (unsigned)(bits[2 * k] | bits[2 * k + 1] << 8);
            ASSERT_EQ(palette[index].rgbRed, (unsigned char)r.out[3 * k]) << k;
            ASSERT_EQ(palette[index].rgbGreen, (unsigned char)r.out[3 * k + 1]) << k;
            ASSERT_EQ(palette[index].rgbBlue, (unsigned char)r.out[3 * k + 2]) << k;
        }
    }
}

TEST_F(PydicomCases, NonSquarePixelsAreCorrectedAfterDecoding)
{
    const Case& c = Get("nonsquare");
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), false));
    // The stored samples, before any shape correction, are pydicom's.
    unsigned int size = 0;
    short* samples = file.GetShortImage(0u, &size);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(samples), size), Expected(c));
    free(samples);
    // Rows 1.0 apart and columns 0.5: each pixel is twice as tall as wide, so the image doubles its height.
    MCImage* image = file.GetImage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ((int)image->GetWidth(), c.cols);
    EXPECT_EQ((int)image->GetHeight(), 2 * c.rows);
}

TEST_F(PydicomCases, GetImageFromTwoThreadsAtOnce)
{
    for (const char* name : {"mono2_u12", "mono1_u8"})
    {
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(Get(name).path.c_str()), false));
        std::vector<MCImage*> seen(2 * file.m_nFrames);
        std::thread a(
            [&]
            {
                for (int f = 0; f < file.m_nFrames; ++f)
                    seen[f] = file.GetImage((unsigned)f);
            });
        std::thread b(
            [&]
            {
                for (int f = file.m_nFrames - 1; f >= 0; --f)
                    seen[file.m_nFrames + f] = file.GetImage((unsigned)f);
            });
        a.join();
        b.join();
        for (int f = 0; f < file.m_nFrames; ++f)
        {
            EXPECT_NE(seen[f], nullptr);
            EXPECT_EQ(seen[f], seen[file.m_nFrames + f]); // one image per slot, none lost
        }
    }
}

namespace
{
std::vector<std::string> ElementFrames(CDicomFile& file)
{
    std::vector<std::string> frames;
    auto* element = dynamic_cast<CDicomTag7FE0*>(file.GetTag(0x7FE0, 0x0010));
    if (!element) return frames;
    for (unsigned long f = 0; f < element->GetFrameCount(); ++f)
        frames.emplace_back(reinterpret_cast<const char*>(element->GetFrame(f)), element->GetFrameSize(f));
    return frames;
}
} // namespace

TEST_F(PydicomCases, RefreshedPixelDataEqualsTheFile)
{
    for (const char* name :
         {"mono2_u8", "mono1_u8", "mono2_u12", "mono2_s16", "mono1_s12", "mono2_u32", "rgb_p0", "rgb_p1",
          "palette8", "palette16", "corpus_CT_small", "corpus_MR_small_bigendian"})
    {
        SCOPED_TRACE(name);
        const CStringA path(Get(name).path.c_str());
        CDicomFile stored, decoded;
        ASSERT_TRUE(stored.ReadFile(path, false));
        ASSERT_TRUE(decoded.ReadFile(path, true));
        // The images give every sample back (see EveryFrameEqualsPydicom).
        ASSERT_EQ(decoded.GetTag(0x7FE0, 0x0010), nullptr);
        ASSERT_TRUE(decoded.RefreshImages());
        EXPECT_EQ(ElementFrames(decoded), ElementFrames(stored));
        // Frames never decoded are taken from the element itself.
        ASSERT_TRUE(stored.RefreshImages());
        EXPECT_EQ(ElementFrames(stored), ElementFrames(decoded));
    }
    // Unedited YBR data keeps its stored samples; once a frame is edited, the data is written back as
    // the RGB the frames hold.
    CDicomFile ybr, ybrStored;
    ASSERT_TRUE(ybr.ReadFile(CStringA(Get("ybr_full_p1").path.c_str()), true));
    ASSERT_TRUE(ybrStored.ReadFile(CStringA(Get("ybr_full_p1").path.c_str()), false));
    ASSERT_TRUE(ybr.RefreshImages());
    EXPECT_STREQ(ybr.GetPhotometricInterpretation(), "YBR_FULL");
    EXPECT_EQ(ElementFrames(ybr), ElementFrames(ybrStored));
    MCImage* edited = new MCImage(ybr.GetImage(0));
    std::string first = Bits(edited);
    edited->GetImageBits()[0] ^= 0xFF;
    first[0] ^= (char)0xFF;
    ybr.ReplaceImage(0, edited, false, false);
    ASSERT_TRUE(ybr.RefreshImages());
    EXPECT_STREQ(ybr.GetPhotometricInterpretation(), "RGB");
    const std::vector<std::string> frames = ElementFrames(ybr);
    ASSERT_EQ(frames.size(), 2u);
    // Planar configuration 1 stays: the planes of the expected interleaved RGB.
    const std::string rgb = Expected(Get("ybr_full_p1"));
    std::string planes;
    const size_t n = rgb.size() / 6;
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c)
            for (size_t k = 0; k < n; ++k)
                planes += rgb[f * 3 * n + 3 * k + c];
    // Frame 0 holds the edit, frame 1 the RGB of its image.
    EXPECT_EQ(frames[1], planes.substr(planes.size() / 2));
    EXPECT_NE(frames[0], planes.substr(0, planes.size() / 2));
}

namespace
{
// pydicom's frames of a written file, laid out as the expected files of the fixture.
std::string PydicomFrames(const std::string& path)
{
    CommandResult r = testsupport::Run({kPython, "-c",
                                        "import sys,numpy as np,pydicom\n"
                                        "ds=pydicom.dcmread(sys.argv[1]);a=ds.pixel_array\n"
                                        "a=a.astype(a.dtype.newbyteorder('<')) if a.dtype.itemsize>1 else a\n"
                                        "sys.stdout.buffer.write(a.tobytes())",
                                        path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}
} // namespace

TEST_F(PydicomCases, WrittenFilesCarryTheFrames)
{
    TempDir out;
    // Frames decoded at read time are encoded again for the write, and dropped again afterwards.
    for (const char* name :
         {"mono2_u8", "mono2_u12", "mono1_s12", "mono2_s32", "rgb_p1", "ybr_full_p0", "palette8",
          "corpus_MR_small_bigendian", "mono2_s16_bands", "mono2_u16_oddcols", "mono2_u16_trailing"})
    {
        SCOPED_TRACE(name);
        const Case& c = Get(name);
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(c.path.c_str()), true));
        const std::string path = out.File(std::string(name) + ".dcm");
        ASSERT_TRUE(file.WriteFile(CStringA(path.c_str())));
        // YBR samples stay as read (see EveryFrameEqualsPydicom): the file is written with them.
        const bool kept = file.GetPhotometricInterpretation().Left(3) == "YBR";
        EXPECT_EQ(file.GetTag(0x7FE0, 0x0010) != nullptr, kept);
        EXPECT_TRUE(PydicomFrames(path) == (kept ? PydicomFrames(c.path) : Expected(c)));
        // Serialising gives the bytes of the written file.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        ASSERT_TRUE(file.SerializeFile(buffer, size));
        EXPECT_TRUE(std::string(reinterpret_cast<char*>(buffer), size) == ReadWholeFile(path));
        free(buffer);
        EXPECT_EQ(file.GetTag(0x7FE0, 0x0010) != nullptr, kept);
        size = 0;
        ASSERT_TRUE(file.SerializeFileForNetTransfer(buffer, size));
        // The element list ends with the pixel data, as in the file.
        const std::string file10 = ReadWholeFile(path);
        const size_t tail = std::min<size_t>(64, size);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + size - tail, tail),
                  file10.substr(file10.size() - tail));
        free(buffer);
    }
}

TEST_F(PydicomCases, ChangedTransferSyntaxIsHonouredOrRefused)
{
    TempDir out;
    // Read without decoding, then switched to big endian: the frames are decoded and written in the new
    // order.
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(Get("mono2_s16").path.c_str()), false));
    file.SetTransferSyntax(CStringA("1.2.840.10008.1.2.2"));
    const std::string big = out.File("big.dcm");
    ASSERT_TRUE(file.WriteFile(CStringA(big.c_str())));
    EXPECT_TRUE(PydicomFrames(big) == Expected(Get("mono2_s16")));
    // Pixel data read as it stands is kept after serialising.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(file.SerializeFile(buffer, size));
    free(buffer);
    EXPECT_NE(file.GetTag(0x7FE0, 0x0010), nullptr);

    // A compressed syntax is coded from the frames, and the file says so.
    CDicomFile jpeg;
    ASSERT_TRUE(jpeg.ReadFile(CStringA(Get("mono2_u8").path.c_str()), true));
    jpeg.SetTransferSyntax(CStringA("1.2.840.10008.1.2.4.50"));
    const std::string lossy = out.File("jpeg.dcm");
    ASSERT_TRUE(jpeg.WriteFile(CStringA(lossy.c_str())));
    CDicomFile back;
    ASSERT_TRUE(back.ReadFile(CStringA(lossy.c_str()), true));
    EXPECT_STREQ(back.m_szCompression, "JPEG");
    EXPECT_NE(back.GetImage(1), nullptr);
}

TEST_F(PydicomCases, PaletteElementsOfGreyDataAreNotWritten)
{
    TempDir out;
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(Get("mono2_u8").path.c_str()), true));
    const uint16_t descriptor[3] = {256, 0, 16};
    CDicomTag red(0x0028, 0x1101, 6u, (unsigned char*)descriptor);
    file.AddTag(&red);
    const std::string path = out.File("grey.dcm");
    ASSERT_TRUE(file.WriteFile(CStringA(path.c_str())));
    EXPECT_NE(file.GetTag(0x0028, 0x1101), nullptr); // back in the object
    CommandResult r = testsupport::Run(
        {kPython, "-c", "import sys,pydicom;print((0x0028,0x1101) in pydicom.dcmread(sys.argv[1]))", path});
    EXPECT_EQ(r.out, "False\n") << r.err;
}

TEST_F(PydicomCases, ReadModesAndCopies)
{
    TempDir out;
    // A three-frame ultrasound file: single-image mode when the user turned undo off for such files.
    CDicomFile source;
    ASSERT_TRUE(source.ReadFile(CStringA(Get("mono2_u12").path.c_str()), false));
    CDicomTag modality((unsigned short)0x0008, (unsigned short)0x0060, "US");
    source.AddTag(&modality);
    const std::string us = out.File("us.dcm");
    ASSERT_TRUE(source.WriteFile(CStringA(us.c_str())));

    CDicomFile::SetDisableUndoInUS(true);
    CDicomFile single;
    ASSERT_TRUE(single.ReadFile(CStringA(us.c_str()), true));
    EXPECT_TRUE(single.GetCreateSingleImage());
    EXPECT_FALSE(single.IsImageNull(0)); // only frame 0 is made at read time
    EXPECT_TRUE(single.IsImageNull(1));
    MCImage* frame2 = single.GetImage(2);
    ASSERT_NE(frame2, nullptr);
    single.SetImageNull(2); // the caller takes the image over
    EXPECT_TRUE(single.IsImageNull(2));
    delete frame2;
    CDicomFile serial;
    ASSERT_TRUE(serial.ReadFileForSerialization(CStringA(us.c_str()), true));
    EXPECT_FALSE(serial.GetCreateSingleImage());
    CDicomFile::SetDisableUndoInUS(false);

    // Safe mode decodes nothing and keeps the pixel data of multi-frame files.
    CDicomFile safe;
    ASSERT_TRUE(safe.ReadFileInSafeMode(CStringA(us.c_str()), false));
    EXPECT_EQ(safe.GetImageSlotCount(), 3ul);
    EXPECT_TRUE(safe.IsImageNull(0));
    EXPECT_NE(safe.GetTag(0x7FE0, 0x0010), nullptr);

    // Copies: with pixel data they decode the same frames; without, they have none to decode.
    CDicomFile with(&source, true), without(&source, false);
    ASSERT_NE(with.GetImage(1), nullptr);
    EXPECT_EQ(Bits(with.GetImage(1)), Bits(source.GetImage(1)));
    EXPECT_EQ(without.GetTag(0x7FE0, 0x0010), nullptr);
    EXPECT_EQ(without.GetImage(0), nullptr);
    CDicomFile fromHeader(static_cast<CDicomHeader*>(&source));
    EXPECT_FALSE(fromHeader.GetFreeImages());
    EXPECT_EQ(fromHeader.m_nFrames, 3);
    EXPECT_EQ(fromHeader.GetTag(0x7FE0, 0x0010), nullptr);

    // A data set without frames reads with frame creation on; it simply has no image.
    const std::string corpus = PydicomTestFiles();
    CDicomFile plan;
    ASSERT_TRUE(plan.ReadFile(CStringA((corpus + "/rtplan.dcm").c_str()), true));
    EXPECT_EQ(plan.GetImage(0), nullptr);
}

TEST_F(PydicomCases, DecodedCompressedDataIsWrittenAsRead)
{
    const std::string corpus = PydicomTestFiles();
    const std::string rle = corpus + "/MR_small_RLE.dcm";
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(rle.c_str()), true));
    EXPECT_STREQ(file.m_szCompression, "RLE");
    // The frame is decoded, and the encoded pixel data stays to be written back as it was.
    EXPECT_NE(file.GetImage(0), nullptr);
    ASSERT_NE(file.GetTag(0x7FE0, 0x0010), nullptr);
    TempDir out;
    const std::string path = out.File("rle.dcm");
    ASSERT_TRUE(file.WriteFile(CStringA(path.c_str())));
    EXPECT_NE(file.GetTag(0x7FE0, 0x0010), nullptr);
    EXPECT_TRUE(PydicomFrames(path) == PydicomFrames(rle));
}

// Frames large enough to go from the file straight into their memory, over pixel data that holds whole
// frames, a short last one (kept zero-filled from half a frame on), bytes after the frames, or an odd
// frame with its pad byte: the file's read and the memory's read make the same images and write the
// same file.
TEST(FramesReadFromTheFile, ShortAndTrailingPixelDataReadAsFromMemory)
{
    struct Case
    {
        uint16_t rows, columns, bits, frames;
        size_t bytes;
        unsigned expectFrames;
    } cases[] = {
        {128, 128, 16, 3, 3 * 32768, 3},         // whole frames
        {128, 128, 16, 3, 2 * 32768 + 16384, 3}, // two and a half
        {128, 128, 16, 3, 2 * 32768 + 8192, 2},  // two and a quarter
        {128, 128, 16, 2, 2 * 32768 + 6, 2},     // bytes after the frames
        {135, 135, 8, 1, 18226, 1},              // an odd frame and its pad byte
        {135, 135, 8, 2, 2 * 18225 + 100, 2},    // byte frames and bytes after them
    };
    TempDir out;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " " +
                     std::to_string(c.bytes));
        fixtures::Bytes samples(c.bytes);
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = uint8_t(k * 7 + k / 300);
        fixtures::DataSet d(true);
        d.Identity("1.2.840.10008.5.1.4.1.1.7", "1.2.3.4.5.6")
            .GreyImage(c.rows, c.columns, c.bits, c.frames)
            .Element(0x7FE0, 0x0010, c.bits == 8 ? "OB" : "OW", samples);
        const fixtures::Bytes bytes = fixtures::Part10("1.2.840.10008.1.2.1", d.Get());
        const std::string path = out.File("short.dcm");
        ASSERT_TRUE(WriteWholeFile(path, std::string(bytes.begin(), bytes.end())));
        std::string held(bytes.begin(), bytes.end());
        CDicomFile fromFile, fromMemory;
        ASSERT_TRUE(fromFile.ReadFile(CStringA(path.c_str()), true));
        ASSERT_TRUE(fromMemory.ReadFile(reinterpret_cast<unsigned char*>(held.data()),
                                        (unsigned long)held.size(), true));
        ASSERT_EQ(fromFile.GetImageSlotCount(), c.expectFrames);
        ASSERT_EQ(fromMemory.GetImageSlotCount(), c.expectFrames);
        for (unsigned f = 0; f < c.expectFrames; ++f)
            ASSERT_NO_FATAL_FAILURE(ExpectSameImage(fromFile.GetImage(f), fromMemory.GetImage(f))) << f;
        const std::string a = out.File("a.dcm"), b = out.File("b.dcm");
        ASSERT_TRUE(fromFile.WriteFile(CStringA(a.c_str())));
        ASSERT_TRUE(fromMemory.WriteFile(CStringA(b.c_str())));
        EXPECT_TRUE(ReadWholeFile(a) == ReadWholeFile(b));
    }
}
