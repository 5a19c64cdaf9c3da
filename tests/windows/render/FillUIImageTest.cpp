/*
 * Checks the bitmaps FillUIImage draws against independent sources: a numpy script, dcm2pnm, the
 * samples pydicom decodes, and a few values worked out by hand. For the script, OracleCases draws
 * each image and writes header, pixels, palette and result into one temporary directory, which
 * Check then hands over in a single run. The peers are called as programs, and the tests that need
 * dcm2pnm or pydicom's corpus are skipped where these are missing. Pixels brings a bitmap into the
 * unpadded blue, green, red form in which results are compared.
 */
#include "CDicomFile.h"
#include "FillUIImage.h"
#include "MCImage.h"
#include "RenderTestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

using namespace testsupport;

namespace
{
const std::string kHere = std::string(QM_SOURCE_DIR) + "/tests/windows/render/";

// The height follows from the number of values, so that number should be a multiple of the width,
// which must not be 0. Minimum and maximum are passed as 0 and then computed from the pixels; the
// window stays 0/0 until a caller sets it.
std::unique_ptr<MCImage> Gray16(const std::vector<int>& values, unsigned width, bool isSigned)
{
    std::vector<int16_t> words(values.begin(), values.end());
    auto image = std::make_unique<MCImage>(reinterpret_cast<unsigned char*>(words.data()), width,
                                           unsigned(values.size()) / width, 16, isSigned, 0, 0, 0, 0);
    image->CalculateMinMaxValues();
    return image;
}

// Writes the window straight into the header fields, which Add later copies into the JSON, so the
// script works with the same numbers as FillUIImage.
void SetHeader(MCImage& image, int c, int w)
{
    image.GetImageHeader()->nWindowCenter = c;
    image.GetImageHeader()->nWindowWidth = w;
}

// The bitmap's pixels without row padding: blue, green, red.
std::string Pixels(const GfxBitmap& b)
{
    // Takes three bytes a pixel, so the bitmap must be 24-bit. Going row by row through Row leaves
    // out the padding at the row ends.
    std::string out;
    for (int y = 0; y < b.GetHeight(); ++y)
        out.append(reinterpret_cast<const char*>(b.Row(y)), size_t(b.GetWidth()) * 3);
    return out;
}

// One case handed to the numpy oracle: the image, its header, the switches and our bitmap.
class OracleCases
{
  public:
    OracleCases() = default;
    // The name becomes the stem of the case's files, so it must be unique within one OracleCases,
    // or a later case overwrites an earlier one. A failed ASSERT leaves only this method: the test
    // goes on with its next case.
    void Add(const std::string& name, MCImage& image, CDicomFile* file, const std::string& filePath,
             bool invert, bool voi)
    {
        auto bitmap = FillUIImage(file, &image, invert, voi, 0);
        ASSERT_TRUE(bitmap) << name;
        const _MIMAGEHEADER* h = image.GetImageHeader();
        std::ostringstream json;
        json << "{\"width\":" << h->nWidth << ",\"height\":" << h->nHeight
             << ",\"bits\":" << int(h->nBitCount) << ",\"signed\":" << (h->bSigned ? "true" : "false")
             << ",\"mode\":" << h->nFileMode << ",\"c\":" << h->nWindowCenter << ",\"w\":" << h->nWindowWidth
             << ",\"m\":" << h->nMinValue << ",\"M\":" << h->nMaxValue
             << ",\"palette\":" << image.GetPalette() << ",\"invert\":" << (invert ? "true" : "false")
             << ",\"voi\":" << (voi ? "true" : "false") << ",\"file\":\"" << filePath << "\"}";
        const std::string base = m_dir.File(name);
        WriteWholeFile(base + ".json", json.str());
        const size_t bytes = size_t(image.GetLineWidth()) * image.GetHeight();
        WriteWholeFile(base + ".pix",
                       std::string(reinterpret_cast<const char*>(image.GetImageBits()), bytes));
        // Palette entries take 4 bytes. An 8-bit image has 256 of them, a 16-bit one as many as
        // its header says; for other depths, or a size of 0, no .pal file is written.
        const size_t palette = h->nBitCount == 8    ? 256 * 4
                               : h->nBitCount == 16 ? size_t(h->nPaletteSize) * 4
                                                    : 0;
        if (palette)
            WriteWholeFile(base + ".pal",
                           std::string(reinterpret_cast<const char*>(image.GetImagePalette()), palette));
        WriteWholeFile(base + ".out", Pixels(*bitmap));
    }
    // Runs the script once over everything Add has written, so it belongs after the last Add. The
    // verdict is the exit code, with the script's output kept for the failure message.
    CommandResult Check() const
    {
        return testsupport::Run({kPython, kHere + "fill_oracle.py", m_dir.Path()});
    }

  private:
    // Holds the files of all cases, so the object has to live until Check has returned.
    TempDir m_dir;
};

// Both ends are included: Ramp(-50, 49) gives 100 values. It is empty when from is above to.
std::vector<int> Ramp(int from, int to)
{
    std::vector<int> v;
    for (int k = from; k <= to; ++k)
        v.push_back(k);
    return v;
}
} // namespace

TEST(FillUIImage, EqualsANumpyVersionOfTheFormulas)
{
    OracleCases cases;

    // 8-bit grey: centre 127 width 256 gives lo 0, hi 256; plain, inverted and through Hotiron.
    std::vector<unsigned char> ramp8(256);
    for (int k = 0; k < 256; ++k)
        ramp8[k] = uint8_t(k);
    for (int variant = 0; variant < 3; ++variant)
    {
        // 64 x 4 pixels show each of the 256 byte values exactly once.
        MCImage image(ramp8.data(), 64, 4, 8, false, 0, 255, 127, 256);
        if (variant == 2) image.SetPalette(8);
        cases.Add("g8_" + std::to_string(variant), image, nullptr, "", variant == 1, false);
    }
    // 8-bit palette colour goes through its own palette, windowed per channel.
    {
        MCImage image(ramp8.data(), 16, 16, 8, false, 0, 255, 100, 150);
        // The entries are changed in the image itself. The three channels run differently, the
        // third wrapping at 256 (entry 37 gives 259, stored as 3), so mixed-up channels would
        // show.
        tagINVRGBQUAD* pal = image.GetImagePalette();
        for (int k = 0; k < 256; ++k)
            pal[k] = tagINVRGBQUAD{uint8_t(k), uint8_t(255 - k), uint8_t(k * 7), 0};
        cases.Add("p8", image, nullptr, "", false, false);
    }
    // Window widths 0, 1 and 10 on signed 16-bit values, one row and several.
    for (int w : {0, 1, 10})
    {
        // The 100 values form ten rows of ten and lie on both sides of centre 3, so even the
        // narrowest window has pixels below and above it.
        auto image = Gray16(Ramp(-50, 49), 10, true);
        SetHeader(*image, 3, w);
        cases.Add("w" + std::to_string(w), *image, nullptr, "", w == 10, false);
    }
    {
        // -300 to 700 are 1001 values, exactly one row. The window 200/600 spans about -100 to
        // 500, which leaves values beyond both ends.
        auto image = Gray16(Ramp(-300, 700), 1001, true);
        SetHeader(*image, 200, 600);
        image->SetPalette(8);
        cases.Add("onerow", *image, nullptr, "", false, false);
    }
    // Padding shows black, inverted or not; the VOI LUT replaces the window.
    for (const char* name : {"padding", "voilut", "mono1"})
        for (bool invert : {false, true})
        {
            const std::string path = RenderTestFiles().File(std::string(name) + ".dcm");
            // Read anew for each case, so the window set below and the drawing of one case cannot
            // carry over into the next.
            CDicomFile file;
            ASSERT_TRUE(file.ReadFile(CStringA(path.c_str()), true)) << name;
            MCImage* image = file.GetImage(0);
            ASSERT_NE(image, nullptr) << name;
            SetHeader(*image, 20, 30);
            cases.Add(std::string(name) + (invert ? "_inv" : ""), *image, &file, path, invert, true);
        }
    // 16-bit palette colour, with indices past its end.
    {
        // Red wraps after 255 (entry 299 holds 43), green climbs at half the pace to 149 and blue
        // falls, so neighbouring entries differ.
        std::vector<unsigned char> r(300), g(300), b(300);
        for (int k = 0; k < 300; ++k)
            r[k] = uint8_t(k), g[k] = uint8_t(k / 2), b[k] = uint8_t(255 - k % 256);
        // The indices go up in threes to 1197. From the 101st pixel on, with index 300, they lie
        // past the last entry, 299.
        std::vector<int16_t> idx;
        for (int k = 0; k < 400; ++k)
            idx.push_back(int16_t(k * 3));
        MCImage image(idx.data(), 20, 20, false, 300, r.data(), g.data(), b.data());
        SetHeader(image, 127, 200);
        cases.Add("p16", image, nullptr, "", true, false);
    }
    // 32-bit grey, a narrow range (table) and one wider than any table (per pixel).
    for (int wide = 0; wide < 2; ++wide)
    {
        std::vector<unsigned> values;
        for (int k = 0; k < 200; ++k)
            values.push_back(unsigned(wide ? int64_t(k - 100) * 21000000 : int64_t(k * 13 - 900)));
        // The bounds match the values made above: -900 to 1687 in the narrow case, -2100000000 to
        // 2079000000 in the wide one. The wide span of 4179000000 does not fit a signed 32-bit
        // integer, so a difference taken in that type would overflow.
        MCImage image(values.data(), 20, 10, true, wide ? -2100000000 : -900, wide ? 2079000000 : 1687,
                      wide ? 5000000 : 100, wide ? 900000000 : 1500);
        image.SetPalette(8);
        cases.Add("g32_" + std::to_string(wide), image, nullptr, "", wide == 1, false);
    }
    // RGB and RGBA: the fourth byte is skipped.
    for (int bits : {24, 32})
    {
        // Steps of 37 modulo 256 make neighbouring bytes differ, the fourth ones included, so a
        // byte taken from the wrong place changes the result.
        std::vector<unsigned char> px(size_t(12 * 7) * (bits / 8));
        for (size_t k = 0; k < px.size(); ++k)
            px[k] = uint8_t(k * 37 + 11);
        MCImage image(px.data(), 12, 7, uint8_t(bits), false, 0, 255, 140, 120);
        image.GetImageHeader()->nFileMode = bits == 24 ? MCImage::kMode24BitRGB : MCImage::kMode32BitColor;
        cases.Add("rgb" + std::to_string(bits), image, nullptr, "", bits == 24, false);
    }

    const CommandResult r = cases.Check();
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(FillUIImage, HotironEntry127AndPaletteLimits)
{
    // Value 127 through centre 127, width 256 is level 127: Hotiron's (253, 0, 0).
    unsigned char v = 127;
    MCImage grey(&v, 1, 1, 8, false, 0, 255, 127, 256);
    grey.SetPalette(8);
    auto bitmap = FillUIImage(nullptr, &grey, false, false, 0);
    ASSERT_TRUE(bitmap);
    // The bitmap stores blue first, so red 253 (0xFD) comes last. The explicit length is needed
    // because the literal begins with zero bytes, at which a plain C string would end.
    EXPECT_EQ(Pixels(*bitmap), std::string("\x00\x00\xFD", 3));

    // A 16-bit palette-colour image without a palette is black, whatever its indices.
    int16_t idx[2] = {0, 7};
    MCImage none(idx, 2, 1, false, 0, nullptr, nullptr, nullptr);
    // Set by hand so that the image counts as palette colour although it has no entries.
    none.GetImageHeader()->nFileMode = MCImage::kMode16BitPalette;
    SetHeader(none, 0, 0);
    bitmap = FillUIImage(nullptr, &none, true, false, 0);
    ASSERT_TRUE(bitmap);
    // Two pixels of three bytes. Inversion is switched on in this call, so the black must not be
    // turned into white.
    EXPECT_EQ(Pixels(*bitmap), std::string(6, '\0'));
}

TEST(FillUIImage, RefusesWhatItCannotDraw)
{
    EXPECT_FALSE(FillUIImage(nullptr, nullptr, false, false, 0));
    MCImage empty;
    EXPECT_FALSE(FillUIImage(nullptr, &empty, false, false, 0));
    // A header maximum below its minimum has no table to build.
    auto image = Gray16({1, 2, 3, 4}, 2, false);
    // Set after Gray16 has computed the true bounds 1 and 4, which these two calls replace.
    image->SetMinValue(10);
    image->SetMaxValue(-10);
    EXPECT_FALSE(FillUIImage(nullptr, image.get(), false, false, 0));
    // No pixels across.
    MCImage thin(nullptr, 0, 5, 16, false, 0, 0, 0, 0);
    EXPECT_FALSE(FillUIImage(nullptr, &thin, false, false, 0));
}

// dcm2pnm windows rescaled values with the DICOM linear function; the image holds stored values and
// a stored-unit window, and its bounds sit a level off that function.
TEST(FillUIImage, AgreesWithDcm2pnmOnWidthsOf400AndMore)
{
    if (!HaveProgram("dcm2pnm")) GTEST_SKIP() << "dcm2pnm missing";
    // Centre and width are in rescaled units, as dcm2pnm takes them; the tolerance is the largest
    // difference allowed at a pixel, in grey levels.
    struct Case
    {
        const char* file;
        int centre, width, intercept, tolerance;
    } cases[] = {{"ct", 40, 400, -1024, 1}, {"ct", 300, 1500, -1024, 1}, {"mr", 500, 800, 0, 1},
                 {"mr", 700, 1401, 0, 1},   {"mono1", 2000, 3000, 0, 2}, {"mono1", 1500, 400, 0, 2}};
    TempDir out;
    for (const Case& c : cases)
    {
        const std::string path = RenderTestFiles().File(std::string(c.file) + ".dcm");
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(path.c_str()), true)) << c.file;
        MCImage* image = file.GetImage(0);
        ASSERT_NE(image, nullptr);
        // Moves the centre into stored units: 40 with intercept -1024 becomes 1064. The width
        // stays as it is, which holds for a rescale slope of 1.
        image->SetWindow(c.centre - c.intercept, unsigned(c.width));
        auto bitmap = FillUIImage(&file, image, file.IsMonochrome1(), false, 0);
        ASSERT_TRUE(bitmap);

        const std::string pgm = out.File("peer.pgm");
        const CommandResult r = testsupport::Run(
            {"dcm2pnm", "+Ww", std::to_string(c.centre), std::to_string(c.width), path, pgm});
        // The same file name serves every case, so a failed run must stop here, or the picture of
        // the case before would be compared.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string peer = ReadWholeFile(pgm);
        std::istringstream head(peer);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        head >> magic >> w >> h >> maxval;
        ASSERT_EQ(magic, "P5");
        ASSERT_EQ(w, bitmap->GetWidth());
        ASSERT_EQ(h, bitmap->GetHeight());
        // The samples are the last w * h bytes at one byte each, so counting back from the end
        // finds them however long the text header is.
        const size_t start = peer.size() - size_t(w) * size_t(h);
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* p = bitmap->Row(y) + 3 * x;
                // With all three channels equal, comparing the first one is enough.
                ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
                const int theirs = uint8_t(peer[start + size_t(y) * w + x]);
                worst = std::max(worst, std::abs(int(p[0]) - theirs));
            }
        EXPECT_LE(worst, c.tolerance) << c.file << " " << c.centre << "/" << c.width;
    }
}

// Colour frames of files other tools wrote are drawn with the samples pydicom decodes from them, under
// the window they open with: 255 stays 255 and 192 stays 192.
TEST(FillUIImage, ColourFramesAreDrawnAsStored)
{
    if (PydicomTestFiles().empty()) GTEST_SKIP() << "pydicom's corpus missing";
    for (const char* name : {"SC_rgb_rle.dcm", "SC_rgb_jpeg_dcmd.dcm", "SC_rgb_small_odd.dcm"})
    {
        SCOPED_TRACE(name);
        const std::string path = PydicomTestFiles() + "/" + name;
        // The script reverses the channel axis, turning RGB into the blue, green, red order of
        // Pixels, and writes the rows without padding.
        const auto decoded = testsupport::Run(
            {kPython, "-c",
             "import sys, pydicom\nsys.stdout.buffer.write(pydicom.dcmread(sys.argv[1]).pixel_array"
             "[..., ::-1].astype('uint8').tobytes())\n",
             path});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(path.c_str()), true));
        MCImage* image = file.GetImage(0);
        ASSERT_NE(image, nullptr);
        auto bitmap = FillUIImage(&file, image, false, false, 0);
        ASSERT_TRUE(bitmap);
        const std::string drawn = Pixels(*bitmap);
        // Must hold before the loop, which uses the same index for both strings.
        ASSERT_EQ(drawn.size(), decoded.out.size());
        size_t wrong = 0;
        for (size_t k = 0; k < drawn.size(); ++k)
            wrong += drawn[k] != decoded.out[k];
        EXPECT_EQ(wrong, 0u);
    }
}
