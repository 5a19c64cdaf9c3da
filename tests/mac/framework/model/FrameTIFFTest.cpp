/*
 * Renders DICOM frames to TIFF in memory and has a Python script judge the pixels. Each Case names
 * a file, a frame and the display settings; Oracle::Add renders it and stores the picture with a
 * JSON note of the values used, and Oracle::Check runs the script once over the folder. All cases
 * must therefore be added before the check. The other tests build their images by hand to cover
 * refused input, short palettes and an inverted value range.
 */
#include "CDicomFile.h"
#include "FrameTIFF.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace testsupport;

namespace
{
// One script serves both sides: "make" creates the input files and "check" compares the pictures.
const std::string kScript = std::string(QM_SOURCE_DIR) + "/tests/mac/framework/model/frame_files.py";

const TempDir& FrameFiles()
{
    return testsupport::ScriptFolder(kScript, {"make"});
}

// The cases below fill this by position, so the order of the fields matters: after the frame come
// overlays, voi, empty, centre and width.
struct Case
{
    std::string name, file;
    unsigned long frame = 0;
    bool overlays = false, voi = false, empty = false;
    int centre = 0, width = -1; // width -1 keeps the file's window
};

// Renders each case, writes the picture and what the oracle needs beside it, and asks the oracle.
class Oracle
{
  public:
    // A failed ASSERT leaves only this function. The test is marked as failed, but the remaining
    // cases are still rendered and checked.
    void Add(const Case& c)
    {
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(c.file.c_str()), true)) << c.name;
        MCImage* image = file.GetImage(unsigned(c.frame));
        ASSERT_NE(image, nullptr) << c.name;
        // Zero is a real width here and not a request for the file's window; the mr_zero case
        // relies on that. The window must be set before rendering.
        if (c.width >= 0) image->SetWindow(c.centre, unsigned(c.width));
        constexpr int colour = 0x20A0F0; // red F0, green A0, blue 20
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // Taken from the file and handed to the renderer. The image keeps an answer of its own, so
        // the note for the script records both.
        const bool mono1 = file.IsMonochrome1();
        const bool ok =
            c.empty ? CreateEmptyTIFFImage(&file, image, c.frame, c.overlays, colour, buffer, size)
                    : GetTIFFImage(&file, image, c.frame, c.overlays, colour, mono1, c.voi, 0, buffer, size);
        ASSERT_TRUE(ok) << c.name;
        // 146 bytes come before the pixels, then three bytes per pixel without padding. A 512 by
        // 512 picture gives 146 + 786432 = 786578.
        ASSERT_EQ(size, 146 + image->GetWidth() * image->GetHeight() * 3UL) << c.name;
        WriteWholeFile(m_dir.File(c.name + ".tiff"), std::string(reinterpret_cast<char*>(buffer), size));
        // The buffer belongs to the caller and is released with free, not delete[].
        std::free(buffer);
        // Read after any SetWindow, so the script gets the window in force and not just the one
        // stored in the file.
        const _MIMAGEHEADER* h = image->GetImageHeader();
        std::ostringstream json;
        // The path goes in without escaping, so it must not contain quotes or backslashes.
        json << "{\"file\":\"" << c.file << "\",\"frame\":" << c.frame << ",\"c\":" << h->nWindowCenter
             << ",\"w\":" << h->nWindowWidth << ",\"m\":" << h->nMinValue << ",\"M\":" << h->nMaxValue
             << ",\"fileMono1\":" << (mono1 ? "true" : "false")
             << ",\"imageMono1\":" << (image->IsMonochrome1() ? "true" : "false")
             << ",\"voi\":" << (c.voi ? "true" : "false")
             << ",\"overlays\":" << (c.overlays ? "true" : "false")
             << ",\"empty\":" << (c.empty ? "true" : "false") << ",\"colour\":" << colour << "}";
        WriteWholeFile(m_dir.File(c.name + ".json"), json.str());
    }
    CommandResult Check() const { return testsupport::Run({kPython, kScript, "check", m_dir.Path()}); }
    std::string File(const std::string& name) const { return m_dir.File(name + ".tiff"); }

  private:
    // Lives as long as the Oracle, so the pictures can still be opened after Check.
    TempDir m_dir;
};
} // namespace

TEST(FrameTIFF, PixelsEqualNumpysTransferOverPydicom)
{
    const std::string corpus = PydicomTestFiles();
    const std::string here = FrameFiles().Path() + "/";
    Oracle oracle;
    std::vector<Case> cases = {
        {"mono1", here + "mono1.dcm"},
        {"voilut", here + "voilut.dcm", 0, false, true},
        {"voilut_off", here + "voilut.dcm"},
        {"palette", here + "palette.dcm"},
        {"palette_window", here + "palette.dcm", 0, false, false, false, 100, 120},
        {"gap", here + "ov_gap.dcm", 0, true},
        {"types", here + "ov_types.dcm", 0, true},
        {"frame0", here + "ov_frames.dcm", 0, true},
        {"frame1", here + "ov_frames.dcm", 1, true},
        {"frame2", here + "ov_frames.dcm", 2, true},
        {"scale", here + "ov_scale.dcm", 0, true},
        {"scale_empty", here + "ov_scale.dcm", 0, true, false, true},
        {"scale_empty_off", here + "ov_scale.dcm", 0, false, false, true},
        {"short", here + "ov_short.dcm", 0, true},
    };
    // Without pydicom's test files these cases are left out and the generated ones still run.
    if (!corpus.empty())
    {
        // Signed 16-bit, the file's window, a window of width 1 and one whose bounds come out 0 and 0.
        cases.push_back({"ct", corpus + "/CT_small.dcm"});
        cases.push_back({"ct_w1", corpus + "/CT_small.dcm", 0, false, false, false, 100, 1});
        cases.push_back({"mr_zero", corpus + "/MR_small.dcm", 0, false, false, false, -1, 0});
    }
    for (const Case& c : cases)
        oracle.Add(c);
    const CommandResult r = oracle.Check();
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

    if (HaveProgram("tiffinfo"))
    {
        // A second, independent reader of the header. Its error output must be empty as well,
        // since libtiff's warnings go there while the exit code can stay 0.
        const CommandResult info = testsupport::Run({"tiffinfo", oracle.File("scale")});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find("Image Width: 512 Image Length: 512"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Samples/Pixel: 3"), std::string::npos) << info.out;
        EXPECT_EQ(info.err, "");
    }
}

TEST(FrameTIFF, RefusesWithoutFileOrImage)
{
    unsigned char marker = 0;
    // A non-null pointer and an odd size make any write to the outputs visible. A missing file or
    // image must leave both as they were.
    unsigned char* buffer = &marker;
    unsigned long size = 7;
    CDicomFile file;
    MCImage image;
    EXPECT_FALSE(GetTIFFImage(nullptr, &image, 0, true, 0, false, false, 0, buffer, size));
    EXPECT_FALSE(CreateEmptyTIFFImage(&file, nullptr, 0, true, 0, buffer, size));
    EXPECT_EQ(buffer, &marker);
    EXPECT_EQ(size, 7UL);
    // An image without pixels: nothing to render.
    EXPECT_FALSE(GetTIFFImage(&file, &image, 0, true, 0, false, false, 0, buffer, size));
    // Unlike the null cases, the outputs are reset here, so a caller that frees the buffer after a
    // failure passes null.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0UL);
}

TEST(FrameTIFF, SixteenBitPaletteIndicesAndEmptyRangesStayInBounds)
{
    CDicomFile file;
    // Indices 0..5 through a palette of 3 entries: the last entry stands in for those past it.
    short values[6] = {0, 1, 2, 3, 4, 5};
    unsigned char red[3] = {10, 20, 30}, green[3] = {1, 2, 3}, blue[3] = {100, 110, 120};
    MCImage palette(values, 6, 1, false, 3, red, green, blue);
    ASSERT_TRUE(palette.IsPaletteColor());
    palette.SetWindow(127, 256);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(GetTIFFImage(&file, &palette, 0, false, 0, false, false, 0, buffer, size));
    const unsigned char* px = buffer + 146;
    // Compares the first colour byte of pixels 3 to 5 with that of pixel 2, the last one with a
    // palette entry of its own: offsets 9, 12 and 15 against 6.
    for (int k = 3; k < 6; ++k)
        EXPECT_EQ(px[3 * k], px[3 * 2]) << k;
    std::free(buffer);

    // A grey image whose maximum lies below its minimum.
    short grey[4] = {-5, 0, 5, 30000};
    MCImage unscanned(grey, true, 4, 1, 100, -100, 0, 10);
    ASSERT_TRUE(GetTIFFImage(&file, &unscanned, 0, false, 0, false, false, 0, buffer, size));
    // The first byte of the fourth pixel. Its value of 30000 lies far above a window of width 10
    // around 0, so it must be white despite the inverted range.
    EXPECT_EQ(buffer[146 + 3 * 3], 255);
    std::free(buffer);
}
