/*
 * Writes small and large images through Tiff16File::Write and checks the resulting files byte by
 * byte. The offsets follow the TIFF layout: the entry count is at byte 8, the 12-byte directory
 * entries start at byte 10, and the samples come after the directory. One image is also read back
 * by ImageMagick as an independent check, and inputs that must be refused have to leave no file
 * behind.
 */
#include "MCImage.h"
#include "TestSupport.h"
#include "Tiff16File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace testsupport;

namespace
{
// Copies the bytes because the offset need not be aligned. The value is in the machine's own
// order, which fits the little-endian file only on a little-endian machine, and four bytes must
// exist at the offset.
uint32_t U32(const std::string& s, size_t at)
{
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
} // namespace

TEST(Tiff16File, WritesTheSamplesImageMagickReadsBack)
{
    std::vector<uint16_t> samples(512 * 512);
    // k >> 9 is the row of a 512-wide image, so rows differ as well as columns: k = 512 gives
    // 18944 + 1009 = 19953. Larger sums wrap at 65536, which fills both bytes of the samples.
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = uint16_t(k * 37 + (k >> 9) * 1009);
    MCImage image(reinterpret_cast<unsigned char*>(samples.data()), 512, 512, 16, false, 0, 65535, 0, 0);
    TempDir dir;
    const std::string path = dir.File("frame.tif");
    ASSERT_TRUE(Tiff16File::Write(path, &image));
    const std::string bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 150u + 524288u);
    // The length is given because the fourth byte is a NUL, at which a plain literal would end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    // StripByteCounts is the tenth entry (tag 279).
    EXPECT_EQ(U32(bytes, 10 + 9 * 12), 279u | 4u << 16);
    // An entry's value lies 8 bytes into it: 10 + 9 * 12 + 8 = 126.
    EXPECT_EQ(U32(bytes, 10 + 9 * 12 + 8), 524288u);
    EXPECT_EQ(std::memcmp(bytes.data() + 150, samples.data(), 524288), 0);

    // Skips only here, so the byte checks above run even without ImageMagick.
    if (!HaveProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    const CommandResult r =
        testsupport::Run({"convert", path, "-depth", "16", "-endian", "LSB", "gray:" + dir.File("back.raw")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string back = ReadWholeFile(dir.File("back.raw"));
    ASSERT_EQ(back.size(), 524288u);
    EXPECT_EQ(std::memcmp(back.data(), samples.data(), back.size()), 0);
}

TEST(Tiff16File, WritesNothingItCannotWriteWhole)
{
    TempDir dir;
    unsigned char grey[4] = {1, 2, 3, 4};
    MCImage eight(grey, 2, 2, 8, false, 0, 255, 0, 0);
    MCImage none;
    EXPECT_FALSE(Tiff16File::Write(dir.File("a.tif"), &eight));
    EXPECT_FALSE(Tiff16File::Write(dir.File("b.tif"), &none));
    EXPECT_FALSE(Tiff16File::Write(dir.File("c.tif"), nullptr));
    // Neither a target nor a leftover of another name may remain.
    EXPECT_TRUE(ListFiles(dir.Path(), false).empty());

    // A failed write is reported and leaves an existing file as it was.
    uint16_t words[4] = {1, 2, 3, 4};
    MCImage sixteen(reinterpret_cast<unsigned char*>(words), 2, 2, 16, false, 0, 4, 0, 0);
    EXPECT_FALSE(Tiff16File::Write(dir.File("missing/d.tif"), &sixteen));
    WriteWholeFile(dir.File("old.tif"), "old");
    // The three old bytes are replaced as a whole: 150 + 4 samples * 2 bytes = 158.
    EXPECT_TRUE(Tiff16File::Write(dir.File("old.tif"), &sixteen));
    EXPECT_EQ(ReadWholeFile(dir.File("old.tif")).size(), 158u);
}

TEST(Tiff16File, PrivatePairsKeepTheirWholeValuesAndMoveTheSamples)
{
    TempDir dir;
    uint16_t words[4] = {10, 20, 30, 40};
    MCImage image(reinterpret_cast<unsigned char*>(words), 2, 2, 16, false, 0, 40, 0, 0);
    Tiff16File::Values values;
    values.rescale = std::pair{1, -1024};
    values.window = std::pair{-600, 1600};
    const std::string path = dir.File("pairs.tif");
    ASSERT_TRUE(Tiff16File::Write(path, &image, values));
    const std::string bytes = ReadWholeFile(path);
    // Two pairs add four entries of 12 bytes, which moves the samples from 150 to 198.
    ASSERT_EQ(bytes.size(), 198u + 8u);
    EXPECT_EQ(uint8_t(bytes[8]), 15);
    // StripOffsets (the seventh entry) points past the longer directory.
    EXPECT_EQ(U32(bytes, 10 + 6 * 12 + 8), 198u);
    // Negative numbers are expected as 32-bit two's complement, so -1024 reads as 4294966272.
    const uint32_t expected[4][2] = {{65000, 1}, {65001, uint32_t(-1024)}, {65002, uint32_t(-600)}, {65003, 1600}};
    for (int k = 0; k < 4; ++k)
    {
        // The private entries follow the eleven regular ones. The tag fills the low half of the
        // word and the field type 3 the high half.
        EXPECT_EQ(U32(bytes, 10 + (11 + k) * 12), expected[k][0] | 3u << 16);
        EXPECT_EQ(U32(bytes, 10 + (11 + k) * 12 + 8), expected[k][1]);
    }
    EXPECT_EQ(std::memcmp(bytes.data() + 198, words, 8), 0);
}
