#include "LoadJpeg2000File.h"
#include "LoadTiffFile.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The files made by OpenJPEG's, libtiff's and ImageMagick's tools, once per test program.
const testsupport::TempDir& LoaderFiles()
{
    static testsupport::TempDir dir;
    static bool made = false;
    if (!made)
    {
        const testsupport::CommandResult r = testsupport::Run(
            {testsupport::kPython,
             std::string(QM_SOURCE_DIR) + "/tests/windows/adapters/make_loader_files.py", dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        made = true;
    }
    return dir;
}

CString Path(const std::string& name)
{
    return CString::FromUtf8(LoaderFiles().File(name));
}

// The samples of a binary PGM or PPM as the tools write them (big-endian words above 255).
struct Pnm
{
    int width = 0, height = 0, maxval = 0, channels = 0;
    std::vector<int> samples;
};

Pnm ReadPnm(const std::string& name)
{
    const std::string bytes = testsupport::ReadWholeFile(LoaderFiles().File(name));
    std::istringstream in(bytes);
    // Header fields, with the comment lines the decoder writes skipped.
    const auto field = [&in]
    {
        std::string word;
        while (in >> word && word[0] == '#')
            std::getline(in, word);
        return word;
    };
    Pnm p;
    const std::string magic = field();
    p.width = std::stoi(field());
    p.height = std::stoi(field());
    p.maxval = std::stoi(field());
    in.get();
    p.channels = magic == "P6" ? 3 : 1;
    const size_t n = size_t(p.width) * p.height * p.channels;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + size_t(in.tellg());
    for (size_t k = 0; k < n; ++k)
        p.samples.push_back(p.maxval > 255 ? data[2 * k] << 8 | data[2 * k + 1] : data[k]);
    return p;
}

std::vector<int> Words(const MCImage& image)
{
    std::vector<int> out(size_t(image.GetWidth()) * image.GetHeight());
    const unsigned char* bits = image.GetImageBits();
    for (size_t k = 0; k < out.size(); ++k)
    {
        uint16_t v;
        std::memcpy(&v, bits + 2 * k, 2);
        out[k] = v;
    }
    return out;
}
} // namespace

TEST(Jpeg2000Loader, TwelveBitGreyHasTheDecodersSamplesUnderEveryJpeg2000Name)
{
    for (const char* name : {"grey12.j2k", "codestream.jp2", "IMAGE.J2K", "lossy12.j2k"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<MCImage> image(LoadJpeg2000File(Path(name)));
        ASSERT_TRUE(image && image->GetImage());
        const Pnm decoded =
            ReadPnm(std::string(name) == "lossy12.j2k" ? "lossy12-decoded.pgm" : "grey12-decoded.pgm");
        EXPECT_EQ(image->GetWidth(), unsigned(decoded.width));
        EXPECT_EQ(image->GetHeight(), unsigned(decoded.height));
        EXPECT_EQ(image->GetImageBitCount(), 16);
        EXPECT_FALSE(image->IsSigned());
        EXPECT_EQ(Words(*image), decoded.samples);
    }
    // The lossless file gives back exactly what was coded.
    std::unique_ptr<MCImage> image(LoadJpeg2000File(Path("grey12.j2k")));
    EXPECT_EQ(Words(*image), ReadPnm("grey12.pgm").samples);
}

TEST(Jpeg2000Loader, EightBitGreyAndColour)
{
    std::unique_ptr<MCImage> grey(LoadJpeg2000File(Path("grey8.j2k")));
    ASSERT_TRUE(grey && grey->GetImage());
    EXPECT_EQ(grey->GetImageBitCount(), 8);
    const Pnm greySource = ReadPnm("grey8.pgm");
    EXPECT_EQ(std::vector<int>(grey->GetImageBits(), grey->GetImageBits() + greySource.samples.size()),
              greySource.samples);

    std::unique_ptr<MCImage> colour(LoadJpeg2000File(Path("rgb.jp2")));
    ASSERT_TRUE(colour && colour->GetImage());
    EXPECT_EQ(colour->GetImageBitCount(), 24);
    const Pnm rgb = ReadPnm("rgb-decoded.ppm");
    // Red, green, blue in that order.
    EXPECT_EQ(std::vector<int>(colour->GetImageBits(), colour->GetImageBits() + rgb.samples.size()),
              rgb.samples);
}

TEST(Jpeg2000Loader, RefusesOtherNamesAndLayoutsItCannotShow)
{
    // A JPEG 2000 file under another extension is not tried; the layouts are refused whatever their name.
    for (const char* name :
         {"image.jpf", "two.j2k", "unequal-precision.jp2", "unequal-size.jp2", "missing.j2k", "grey16.tif"})
    {
        std::unique_ptr<MCImage> image(LoadJpeg2000File(Path(name)));
        EXPECT_EQ(image, nullptr) << name;
    }
    const std::string j2k = testsupport::ReadWholeFile(LoaderFiles().File("grey12.j2k"));
    // Cut short anywhere, the stream gives no image or a whole one, never a read past its end.
    for (size_t cut : {size_t(0), size_t(2), size_t(40), j2k.size() / 2, j2k.size() - 3})
    {
        std::unique_ptr<MCImage> image(
            LoadJpeg2000Memory({reinterpret_cast<const uint8_t*>(j2k.data()), cut}));
        if (image)
        {
            EXPECT_EQ(image->GetWidth(), 37u);
        }
    }
    // A cap on the decoder's buffers refuses the image before it is decoded.
    EXPECT_EQ(std::unique_ptr<MCImage>(LoadJpeg2000Memory(
                  {reinterpret_cast<const uint8_t*>(j2k.data()), j2k.size()}, 37 * 23 * 4 - 1)),
              nullptr);
}

TEST(TiffLoader, SixteenBitGreyIsWindowedOverItsRange)
{
    for (const char* name : {"grey16.tif", "strips.tif"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<MCImage> image(LoadTiffFile(Path(name)));
        ASSERT_TRUE(image && image->GetImage());
        EXPECT_EQ(image->GetWidth(), 40u);
        EXPECT_EQ(image->GetHeight(), 25u);
        EXPECT_EQ(image->GetImageBitCount(), 16);
        EXPECT_EQ(Words(*image), ReadPnm("grey16.pgm").samples);
        EXPECT_EQ(image->GetMinValue(), 100);
        EXPECT_EQ(image->GetMaxValue(), 1099);
        EXPECT_EQ(image->GetWindowCenter(), 600);
        EXPECT_EQ(image->GetWindowWidth(), 1000u);
    }
    // Without BitsPerSample the file is read as 16-bit.
    std::unique_ptr<MCImage> noBits(LoadTiffFile(Path("no-bits.tif")));
    ASSERT_TRUE(noBits && noBits->GetImage());
    EXPECT_EQ(Words(*noBits),
              std::vector<int>({1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011}));
}

TEST(TiffLoader, RefusesOtherLayoutsAndShortFiles)
{
    for (const char* name : {"big-endian.tif", "lzw.tif", "grey8.tif", "missing.tif", "grey12.j2k"})
        EXPECT_EQ(std::unique_ptr<MCImage>(LoadTiffFile(Path(name))), nullptr) << name;
    // Every cut of a good file is refused: the pixels are checked against the bytes that are there.
    const std::string tif = testsupport::ReadWholeFile(LoaderFiles().File("grey16.tif"));
    for (size_t cut = 0; cut < tif.size(); cut += 97)
        EXPECT_EQ(
            std::unique_ptr<MCImage>(LoadTiffMemory({reinterpret_cast<const uint8_t*>(tif.data()), cut})),
            nullptr)
            << cut;
    // A size whose byte count wraps to 0 in 32 bits (2^31 x 2 pixels of 2 bytes) is refused.
    std::string huge = testsupport::ReadWholeFile(LoaderFiles().File("no-bits.tif"));
    const uint16_t longType = 4;
    const uint32_t width = 0x80000000u, height = 2;
    std::memcpy(&huge[10 + 2], &longType, 2);
    std::memcpy(&huge[10 + 8], &width, 4);
    std::memcpy(&huge[10 + 12 + 2], &longType, 2);
    std::memcpy(&huge[10 + 12 + 8], &height, 4);
    EXPECT_EQ(std::unique_ptr<MCImage>(
                  LoadTiffMemory({reinterpret_cast<const uint8_t*>(huge.data()), huge.size()})),
              nullptr);
}
