// Uncompressed pixel data built in each colour model from frame images, read back by pydicom; 12-bit
// packing, palette tables and the builders' refusals.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{
using Builder = bool (*)(CDicomFile*, std::vector<MCImage*>&, CDicomTag7FE0*);
constexpr unsigned kColumns = 8, kRows = 6;

void SetUS(CDicomFile& file, unsigned short element, unsigned value)
{
    const uint16_t v = (uint16_t)value;
    CDicomTag e((unsigned short)0x0028, element, 2u, (unsigned char*)&v);
    file.ValidateTag(&e);
    file.AddTag(&e);
    file.UpdatePixelModule(file.GetTag((unsigned short)0x0028, element));
}

void SetText(CDicomFile& file, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag e(group, element, text);
    file.ValidateTag(&e);
    file.AddTag(&e);
    file.UpdatePixelModule(file.GetTag(group, element));
}

// A pixel description written over a new Secondary Capture object of `frames` copies of `first`.
std::unique_ptr<CDicomFile> NewFile(MCImage* first, unsigned frames, unsigned columns, unsigned rows,
                                    const char* photometric, unsigned samples, unsigned bits, unsigned planar)
{
    std::vector<MCImage*> own;
    for (unsigned i = 0; i < frames; ++i)
        own.push_back(new MCImage(first));
    auto file =
        std::make_unique<CDicomFile>(nullptr, "1.2.840.10008.1.2.1", "1.2.3.4.5", "1.2.3.4", "1.2.3.4.6",
                                     (int)columns, (int)rows, CDicomHeader::FILEMODE_RGB, 0.0, own);
    SetUS(*file, 0x0002, samples);
    SetText(*file, 0x0028, 0x0004, photometric);
    SetUS(*file, 0x0100, bits);
    SetUS(*file, 0x0101, bits);
    SetUS(*file, 0x0102, bits - 1);
    if (samples > 1)
        file->SetPlanarConfiguration((unsigned short)planar);
    else
        file->RemoveTag(0x0028, 0x0006);
    return file;
}

// Colour frames whose column pairs share a colour, so that 4:2:2 subsampling loses nothing.
MCImage* ColourFrame(unsigned seed, std::string& rgb)
{
    std::vector<unsigned char> r(kColumns * kRows), g(r.size()), b(r.size());
    for (unsigned y = 0; y < kRows; ++y)
        for (unsigned x = 0; x < kColumns; ++x)
        {
            const unsigned k = y * kColumns + x, pair = x / 2;
            r[k] = (unsigned char)(40 * pair + 17 * y + 30 * seed);
            g[k] = (unsigned char)(200 - 23 * y + 11 * pair + seed);
            b[k] = (unsigned char)((pair * y * 37 + 90 * seed) & 0xFF);
            rgb += (char)r[k];
            rgb += (char)g[k];
            rgb += (char)b[k];
        }
    return new MCImage(r.data(), g.data(), b.data(), kColumns, kRows, 128, 256);
}

struct ModelCase
{
    const char* name;
    Builder build;
    const char* photometric;
    unsigned samples, planar, bytesPerFrame;
    int tolerance; // the YBR models truncate on the way there and round on the way back
};

class ImageData : public ::testing::Test
{
  protected:
    TempDir m_dir;

    // Puts the element into the file as the writer of uncompressed data does, writes the data set as it
    // stands and has pydicom compare its frames with the expected bytes.
    std::string WriteAndRead(CDicomFile& file, CDicomTag7FE0* element, const std::string& name,
                             const std::string& expected)
    {
        element->SetVR(file.m_nBitsAllocated >= 9 ? CStringA("OW") : element->GetPossibleVR());
        element->SetLongSize((unsigned int)element->GetFramesSize());
        file.ValidateTag(element);
        file.ReplaceTag(element);
        const std::string path = m_dir.File(name + ".dcm"), raw = m_dir.File(name + ".raw");
        EXPECT_TRUE(file.CDicomHeader::WriteFile(CStringA(path.c_str())));
        EXPECT_TRUE(WriteWholeFile(raw, expected));
        const CommandResult r = testsupport::Run(
            {kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/image_data_peer.py", path, raw});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
};

int MaxDiff(const std::string& report)
{
    const size_t at = report.find("maxdiff=");
    return at == std::string::npos ? 1 << 20 : std::stoi(report.substr(at + 8));
}
} // namespace

// Every colour model: the frames pydicom reads back, after its own colour handling, are the source images.
TEST_F(ImageData, ColourModelsReadBackByPydicom)
{
    std::string rgb;
    std::unique_ptr<MCImage> frame0(ColourFrame(0, rgb)), frame1(ColourFrame(1, rgb));
    const unsigned pixels = kColumns * kRows;
    const ModelCase cases[] = {
        {"rgb", CDicomFile::CreateRGBImageData, "RGB", 3, 0, 3 * pixels, 0},
        {"rgb_planar", CDicomFile::CreateRGBImageData, "RGB", 3, 1, 3 * pixels, 0},
        {"argb", CDicomFile::CreateARGBImageData, "ARGB", 4, 0, 4 * pixels, 0},
        {"rgba", CDicomFile::CreateRGBAImageData, "RGBA", 4, 0, 4 * pixels, 0},
        {"cmyk", CDicomFile::CreateCMYKImageData, "CMYK", 4, 0, 4 * pixels, 0},
        {"cmyk_planar", CDicomFile::CreateCMYKImageData, "CMYK", 4, 1, 4 * pixels, 0},
        {"ybr_full", CDicomFile::CreateYBRFullImageData, "YBR_FULL", 3, 0, 3 * pixels, 3},
        {"ybr_full_planar", CDicomFile::CreateYBRFullImageData, "YBR_FULL", 3, 1, 3 * pixels, 3},
        {"ybr_ict", CDicomFile::CreateYBRICTImageData, "YBR_ICT", 3, 0, 3 * pixels, 3},
        {"ybr_full_422", CDicomFile::CreateYBRFull422ImageData, "YBR_FULL_422", 3, 0, 2 * pixels, 3},
        {"ybr_partial_422", CDicomFile::CreateYBRPartial422ImageData, "YBR_PARTIAL_422", 3, 0, 2 * pixels, 3},
    };
    for (const ModelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto file = NewFile(frame0.get(), 2, kColumns, kRows, c.photometric, c.samples, 8, c.planar);
        std::vector<MCImage*> images{frame0.get(), frame1.get()};
        auto* element = new CDicomTag7FE0(0x7FE0, 0x0010);
        ASSERT_TRUE(c.build(file.get(), images, element));
        ASSERT_EQ(element->GetFrameCount(), 2u);
        EXPECT_EQ(element->GetFrameSize(1), c.bytesPerFrame);
        const std::string report = WriteAndRead(*file, element, c.name, rgb);
        EXPECT_NE(report.find("frames=2 "), std::string::npos) << report;
        EXPECT_LE(MaxDiff(report), c.tolerance) << report;
    }
    // The caller's images are left as they were.
    std::string again;
    std::unique_ptr<MCImage> fresh(ColourFrame(0, again));
    EXPECT_EQ(frame0->GetImageBitCount(), 24);
    EXPECT_EQ(0, memcmp(frame0->GetImageBits(), fresh->GetImageBits(), 3 * pixels));
}

// Grey images at 8 and 16 bits, one of them of another size and resized to the frame, and palette
// images, whose tables are the image palette times 256.
TEST_F(ImageData, MonochromeAndPaletteReadBackByPydicom)
{
    const unsigned pixels = kColumns * kRows;
    {
        std::vector<uint16_t> words(pixels);
        std::string expected;
        for (unsigned k = 0; k < pixels; ++k)
        {
            words[k] = (uint16_t)(k * 85 % 4096);
            expected += (char)(words[k] & 0xFF);
            expected += (char)(words[k] >> 8);
        }
        MCImage grey(reinterpret_cast<unsigned char*>(words.data()), kColumns, kRows, 16, false, 0, 4095,
                     2048, 4096);
        auto file = NewFile(&grey, 1, kColumns, kRows, "MONOCHROME2", 1, 16, 0);
        std::vector<MCImage*> images{&grey};
        auto* element = new CDicomTag7FE0(0x7FE0, 0x0010);
        ASSERT_TRUE(CDicomFile::CreateMonochromeImageData(file.get(), images, element));
        EXPECT_EQ(MaxDiff(WriteAndRead(*file, element, "mono16", expected)), 0);
    }
    {
        // A frame of twice the size in each direction, every pixel doubled, comes back at the frame size.
        std::vector<unsigned char> big(4 * pixels);
        std::string expected;
        for (unsigned y = 0; y < kRows; ++y)
            for (unsigned x = 0; x < kColumns; ++x)
            {
                const unsigned char v = (unsigned char)(x * 30 + y * 7);
                expected += (char)v;
                for (unsigned k = 0; k < 4; ++k)
                    big[(2 * y + k / 2) * 2 * kColumns + 2 * x + k % 2] = v;
            }
        MCImage grey(big.data(), kColumns, kRows, 8, false, 0, 255, 128, 256);
        MCImage large(big.data(), 2 * kColumns, 2 * kRows, 8, false, 0, 255, 128, 256);
        auto file = NewFile(&grey, 1, kColumns, kRows, "MONOCHROME2", 1, 8, 0);
        std::vector<MCImage*> images{&large};
        auto* element = new CDicomTag7FE0(0x7FE0, 0x0010);
        ASSERT_TRUE(CDicomFile::CreateMonochromeImageData(file.get(), images, element));
        // Bilinear halving of doubled pixels may round by one.
        EXPECT_LE(MaxDiff(WriteAndRead(*file, element, "mono8", expected)), 1);
    }
    {
        tagINVRGBQUAD palette[256];
        for (unsigned i = 0; i < 256; ++i)
            palette[i] = tagINVRGBQUAD{(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i * 7), 0};
        std::vector<std::unique_ptr<MCImage>> frames;
        std::string rgb;
        for (unsigned f = 0; f < 2; ++f)
        {
            std::vector<unsigned char> index(pixels);
            for (unsigned k = 0; k < pixels; ++k)
            {
                index[k] = (unsigned char)(k * 5 + 100 * f);
                const tagINVRGBQUAD& e = palette[index[k]];
                rgb += (char)e.rgbRed;
                rgb += (char)e.rgbGreen;
                rgb += (char)e.rgbBlue;
            }
            frames.push_back(
                std::make_unique<MCImage>(index.data(), kColumns, kRows, 8, false, 0, 255, 128, 256));
            ASSERT_TRUE(frames.back()->SetPalette(palette, 256));
        }
        auto file = NewFile(frames[0].get(), 2, kColumns, kRows, "PALETTE COLOR", 1, 8, 0);
        std::vector<MCImage*> images{frames[0].get(), frames[1].get()};
        auto* element = new CDicomTag7FE0(0x7FE0, 0x0010);
        ASSERT_TRUE(CDicomFile::CreatePaletteImageData(file.get(), images, element));
        for (unsigned short k = 0; k < 3; ++k)
        {
            CDicomTag* table = file->GetTag(0x0028, 0x1201 + k);
            ASSERT_NE(table, nullptr);
            ASSERT_EQ(table->GetDataSize(), 512u);
            const auto* entries = reinterpret_cast<const uint16_t*>(table->GetData());
            for (unsigned i = 0; i < 256; ++i)
                ASSERT_EQ(entries[i], reinterpret_cast<const uint8_t*>(&palette[i])[k] * 256)
                    << k << " " << i;
        }
        const std::string report = WriteAndRead(*file, element, "palette", rgb);
        EXPECT_NE(report.find("frames=2 "), std::string::npos) << report;
        EXPECT_EQ(MaxDiff(report), 0) << report;
    }
}

// Two 12-bit pixels share three bytes: 0x123, 0x456 become 23 61 45.
TEST_F(ImageData, TwelveBitPacking)
{
    const uint16_t values[6] = {0x123, 0x456, 0x789, 0xABC, 0xDEF, 0x012};
    MCImage grey(reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(values)), 3, 2, 16, false, 0, 4095,
                 2048, 4096);
    auto file = NewFile(&grey, 1, 3, 2, "MONOCHROME2", 1, 12, 0);
    std::vector<MCImage*> images{&grey};
    CDicomTag7FE0 element(0x7FE0, 0x0010);
    ASSERT_TRUE(CDicomFile::CreateMonochromeImageData(file.get(), images, &element));
    ASSERT_EQ(element.GetFrameCount(), 1u);
    const unsigned char want[9] = {0x23, 0x61, 0x45, 0x89, 0xC7, 0xAB, 0xEF, 0x2D, 0x01};
    ASSERT_EQ(element.GetFrameSize(0), sizeof want);
    EXPECT_EQ(0, memcmp(element.GetFrame(0), want, sizeof want));
}

// Sizes of 4:2:2 frames: the chroma pairs are counted up to an even number.
TEST_F(ImageData, YBR422FrameSizes)
{
    for (const auto& [columns, bytes] : {std::pair{3u, 14u}, std::pair{4u, 16u}})
    {
        std::string rgb;
        std::unique_ptr<MCImage> source(ColourFrame(0, rgb));
        ASSERT_TRUE(source->Resize(columns, 2, 1));
        auto file = NewFile(source.get(), 1, columns, 2, "YBR_FULL_422", 3, 8, 0);
        std::vector<MCImage*> images{source.get()};
        CDicomTag7FE0 element(0x7FE0, 0x0010);
        ASSERT_TRUE(CDicomFile::CreateYBRFull422ImageData(file.get(), images, &element));
        EXPECT_EQ(element.GetFrameSize(0), bytes) << columns;
    }
}

// What the builders refuse, and that a refused build leaves the element as it was and the header untouched.
TEST_F(ImageData, RefusalsLeaveTheElementAsItWas)
{
    std::string rgb;
    std::unique_ptr<MCImage> frame(ColourFrame(0, rgb));
    auto prefilled = []
    {
        auto element = std::make_unique<CDicomTag7FE0>(0x7FE0, 0x0010);
        auto* bytes = static_cast<unsigned char*>(malloc(4));
        memset(bytes, 7, 4);
        element->AddFrame(bytes, 4);
        return element;
    };
    {
        // Frame count 0: nothing to build, which is success.
        auto file = NewFile(frame.get(), 1, kColumns, kRows, "RGB", 3, 8, 0);
        file->ChangeFrameCount(0);
        std::vector<MCImage*> none;
        auto element = prefilled();
        EXPECT_TRUE(CDicomFile::CreateRGBImageData(file.get(), none, element.get()));
        EXPECT_EQ(element->GetFrameCount(), 1u);
    }
    {
        // A frame of less than a byte, whatever the frame count.
        auto file = NewFile(frame.get(), 1, kColumns, kRows, "MONOCHROME2", 1, 8, 0);
        SetUS(*file, 0x0011, 0);
        std::vector<MCImage*> images{frame.get()};
        auto element = prefilled();
        EXPECT_FALSE(CDicomFile::CreateMonochromeImageData(file.get(), images, element.get()));
        file->ChangeFrameCount(0);
        EXPECT_FALSE(CDicomFile::CreateMonochromeImageData(file.get(), images, element.get()));
        EXPECT_FALSE(CDicomFile::CreateRGBImageData(file.get(), images, element.get()));
        EXPECT_FALSE(CDicomFile::CreatePaletteImageData(file.get(), images, element.get()));
        EXPECT_EQ(element->GetFrameCount(), 1u);
    }
    {
        // Grey samples of a depth no frame is written in.
        auto file = NewFile(frame.get(), 1, kColumns, kRows, "MONOCHROME2", 1, 24, 0);
        std::vector<MCImage*> images{frame.get()};
        auto element = prefilled();
        EXPECT_FALSE(CDicomFile::CreateMonochromeImageData(file.get(), images, element.get()));
        EXPECT_EQ(element->GetFrameCount(), 1u);
    }
    {
        // Three frames, the last of which cannot be had: no frame at all is appended, not two.
        auto file = NewFile(frame.get(), 3, kColumns, kRows, "RGB", 3, 8, 0);
        file->DiscardImages();
        file->RemoveTag(0x7FE0, 0x0010);
        std::vector<MCImage*> images{frame.get(), frame.get(), nullptr};
        auto element = prefilled();
        EXPECT_FALSE(CDicomFile::CreateRGBImageData(file.get(), images, element.get()));
        EXPECT_FALSE(CDicomFile::CreateYBRFullImageData(file.get(), images, element.get()));
        EXPECT_EQ(element->GetFrameCount(), 1u);
        // A list shorter than the frame count.
        std::vector<MCImage*> two{frame.get(), frame.get()};
        EXPECT_FALSE(CDicomFile::CreateRGBImageData(file.get(), two, element.get()));
        EXPECT_EQ(element->GetFrameCount(), 1u);
        // Palette data without its images adds no palette elements either.
        SetText(*file, 0x0028, 0x0004, "PALETTE COLOR");
        SetUS(*file, 0x0002, 1);
        EXPECT_FALSE(CDicomFile::CreatePaletteImageData(file.get(), images, element.get()));
        EXPECT_EQ(file->GetTag(0x0028, 0x1201), nullptr);
        EXPECT_EQ(element->GetFrameCount(), 1u);
    }
}

// The one-argument forms take every frame from the file itself, decoded from its pixel data as needed.
TEST_F(ImageData, OwnFramesFromThePixelData)
{
    std::string rgb;
    std::unique_ptr<MCImage> frame0(ColourFrame(0, rgb)), frame1(ColourFrame(1, rgb));
    auto file = NewFile(frame0.get(), 2, kColumns, kRows, "RGB", 3, 8, 0);
    std::vector<MCImage*> images{frame0.get(), frame1.get()};
    auto* element = new CDicomTag7FE0(0x7FE0, 0x0010);
    ASSERT_TRUE(CDicomFile::CreateRGBImageData(file.get(), images, element));
    file->ReplaceTag(element);
    const std::string path = m_dir.File("own.dcm");
    ASSERT_TRUE(file->CDicomHeader::WriteFile(CStringA(path.c_str())));

    CDicomFile read;
    ASSERT_TRUE(read.ReadFile(CStringA(path.c_str()), false));
    read.SetCreateSingleImage(true);
    // The builder's colour model is its own, whatever the header says.
    CDicomTag7FE0 cmyk(0x7FE0, 0x0010);
    ASSERT_TRUE(read.CreateCMYKImageData(&cmyk));
    ASSERT_EQ(cmyk.GetFrameCount(), 2u);
    // Single-image mode holds no decoded frame afterwards.
    EXPECT_TRUE(read.IsImageNull(0));
    EXPECT_TRUE(read.IsImageNull(1));
    // Pixel 0 of frame 1: CMYK of its RGB, where K is 255 minus the largest of the three.
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * kColumns * kRows;
    const unsigned char k = std::max({p[0], p[1], p[2]});
    const unsigned char want[4] = {(unsigned char)(k - p[0]), (unsigned char)(k - p[1]),
                                   (unsigned char)(k - p[2]), (unsigned char)(255 - k)};
    EXPECT_EQ(0, memcmp(cmyk.GetFrame(1), want, 4));
}
