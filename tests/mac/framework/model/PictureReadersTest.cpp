// The viewer's own picture readers: 16-bit TIFF files of the export's layout (with their four private
// entries) and files made by libtiff's and ImageMagick's tools; JPEG 2000 files made by opj_compress,
// whose samples must be those opj_decompress gives.
#include "MCImage.h"
#include "PictureReaders.h"
#include "TestSupport.h"
#include "Tiff16File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{
constexpr int32_t kAbsent = 65535;

// The image-loader files made by the imaging tools, once per test program.
const TempDir& ToolFiles()
{
    return testsupport::ScriptFolder(std::string(QM_SOURCE_DIR) +
                                     "/tests/windows/adapters/make_loader_files.py");
}

std::string Samples(const MCImage& image, unsigned bytesPerPixel)
{
    return std::string(reinterpret_cast<const char*>(image.GetImageBits()),
                       size_t(image.GetWidth()) * image.GetHeight() * bytesPerPixel);
}

// opj_decompress's own samples: little-endian words (or bytes) one component after the other.
std::string Decompressed(const std::string& source, const std::string& name)
{
    const std::string out = ToolFiles().File(name);
    const CommandResult r = Run({"opj_decompress", "-i", source, "-o", out});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadWholeFile(out);
}

void PutU32(std::string& bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

// The exported file of a 5 x 3 frame with rescale 1/-1024 and window 40/400.
std::string Exported(const std::string& path)
{
    std::vector<uint16_t> samples(15);
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = uint16_t(1000 + 100 * k);
    MCImage image(reinterpret_cast<unsigned char*>(samples.data()), 5, 3, 16, false, 0, 65535, 0, 0);
    Tiff16File::Values values;
    values.rescale = std::pair{1, -1024};
    values.window = std::pair{40, 400};
    EXPECT_TRUE(Tiff16File::Write(path, &image, values));
    return ReadWholeFile(path);
}

// The value field of directory entry `index` (8 bytes header, 2 bytes count, 12 bytes an entry).
size_t Field(unsigned index)
{
    return 10 + 12 * index + 8;
}
} // namespace

TEST(PictureReaders, ExportedTiffGivesBackItsSamplesRescaleAndWindow)
{
    TempDir dir;
    const std::string path = dir.File("frame.tif");
    const std::string bytes = Exported(path);
    int32_t centre = 0, width = 0, slope = 0, intercept = 0;
    std::unique_ptr<MCImage> image(ReadTiff16Image(path.c_str(), &centre, &width, &slope, &intercept));
    ASSERT_TRUE(image && image->GetImage());
    EXPECT_EQ(image->GetImageBitCount(), 16);
    EXPECT_EQ(image->GetWidth(), 5u);
    EXPECT_EQ(image->GetHeight(), 3u);
    EXPECT_EQ(Samples(*image, 2), bytes.substr(Tiff16File::HeaderSize(2)));
    EXPECT_EQ(centre, 40);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(slope, 1);
    EXPECT_EQ(intercept, -1024);
    // Windowed over its values, 1000 to 2400.
    EXPECT_EQ(image->GetWindowCenter(), 1000 + 700 + 1);
    EXPECT_EQ(image->GetWindowWidth(), 1401u);

    // The tools' 16-bit file reads (values 100 to 1099) and carries no entry: the caller's values stay.
    centre = width = slope = intercept = kAbsent;
    image.reset(ReadTiff16Image(ToolFiles().File("grey16.tif").c_str(), &centre, &width, &slope, &intercept));
    ASSERT_TRUE(image && image->GetImage());
    EXPECT_EQ(image->GetMinValue(), 100);
    EXPECT_EQ(image->GetMaxValue(), 1099);
    EXPECT_EQ(centre + width + slope + intercept, 4 * kAbsent);
}

TEST(PictureReaders, TiffReaderRefusesOtherLayoutsAndFilesThatClaimMoreThanTheyHold)
{
    TempDir dir;
    const std::string exported = Exported(dir.File("base.tif"));
    // Entries: 254, 256 (width), 257 (height), 258, 259 (compression), 262, 273 (strip offset), 277, 278,
    // 279, 284, 65000, 65001, 65002, 65003.
    struct Patch
    {
        const char* what;
        unsigned entry;
        uint32_t value;
    };
    const Patch patches[] = {
        {"a header claiming 65535 x 65535", 1, 65535},
        {"a width whose samples run past the end", 1, 6},
        {"a strip offset past the end", 6, 100000},
        {"LZW compression", 4, 5},
    };
    for (const Patch& p : patches)
    {
        std::string bytes = exported;
        PutU32(bytes, Field(p.entry), p.value);
        if (p.entry == 1 && p.value == 65535) PutU32(bytes, Field(2), 65535);
        const std::string path = dir.File("crafted.tif");
        ASSERT_TRUE(WriteWholeFile(path, bytes));
        int32_t centre = 0, width = 0, slope = 0, intercept = 0;
        EXPECT_EQ(
            std::unique_ptr<MCImage>(ReadTiff16Image(path.c_str(), &centre, &width, &slope, &intercept)),
            nullptr)
            << p.what;
        // The private entries were read before the file was refused.
        EXPECT_EQ(std::vector<int32_t>({centre, width, slope, intercept}),
                  std::vector<int32_t>({40, 400, 1, -1024}))
            << p.what;
    }

    // Entry 65001 renamed: the slope alone is stored, the intercept keeps the caller's value.
    std::string bytes = exported;
    const uint16_t other = 65100;
    std::memcpy(&bytes[10 + 12 * 12], &other, 2);
    ASSERT_TRUE(WriteWholeFile(dir.File("slope.tif"), bytes));
    int32_t slope = kAbsent, intercept = kAbsent;
    std::unique_ptr<MCImage> image(
        ReadTiff16Image(dir.File("slope.tif").c_str(), nullptr, nullptr, &slope, &intercept));
    EXPECT_TRUE(image);
    EXPECT_EQ(slope, 1);
    EXPECT_EQ(intercept, kAbsent);

    // Big-endian, compressed and 8-bit files of the tools are left to the platform's loader; so is a
    // file that is not there.
    for (const char* name : {"big-endian.tif", "lzw.tif", "grey8.tif", "missing.tif"})
        EXPECT_EQ(std::unique_ptr<MCImage>(
                      ReadTiff16Image(ToolFiles().File(name).c_str(), nullptr, nullptr, nullptr, nullptr)),
                  nullptr)
            << name;
}

TEST(PictureReaders, Jpeg2000FilesGiveTheDecodersSamples)
{
    const TempDir& files = ToolFiles();
    // 12-bit grey becomes a 16-bit grey image of the decoder's values; the .jp2 holds a bare code stream.
    const std::string grey12 = Decompressed(files.File("grey12.j2k"), "grey12.rawl");
    for (const char* name : {"grey12.j2k", "codestream.jp2", "IMAGE.J2K"})
    {
        std::unique_ptr<MCImage> image(ReadJpeg2000Image(files.File(name).c_str()));
        ASSERT_TRUE(image && image->GetImage()) << name;
        EXPECT_EQ(image->GetImageBitCount(), 16) << name;
        EXPECT_EQ(Samples(*image, 2), grey12) << name;
    }

    // Colour in a JP2 file, also under the code stream's extension: the code stream attempt fails first.
    ASSERT_TRUE(WriteWholeFile(files.File("jp2-file.j2k"), ReadWholeFile(files.File("rgb.jp2"))));
    const std::string planes = Decompressed(files.File("rgb.jp2"), "rgb.rawl");
    for (const char* name : {"rgb.jp2", "jp2-file.j2k"})
    {
        std::unique_ptr<MCImage> image(ReadJpeg2000Image(files.File(name).c_str()));
        ASSERT_TRUE(image && image->GetImage()) << name;
        ASSERT_EQ(image->GetImageBitCount(), 24) << name;
        const std::string rgb = Samples(*image, 3);
        const size_t pixels = size_t(image->GetWidth()) * image->GetHeight();
        ASSERT_EQ(planes.size(), 3 * pixels);
        std::string interleaved(3 * pixels, '\0');
        for (size_t k = 0; k < pixels; ++k)
            for (size_t c = 0; c < 3; ++c)
                interleaved[3 * k + c] = planes[c * pixels + k];
        EXPECT_EQ(rgb, interleaved) << name;
    }

    // Grey with alpha, subsampled colour, another extension and a missing file give nothing.
    for (const char* name : {"two.j2k", "unequal-size.jp2", "image.jpf", "missing.j2k"})
        EXPECT_EQ(std::unique_ptr<MCImage>(ReadJpeg2000Image(files.File(name).c_str())), nullptr) << name;
}
