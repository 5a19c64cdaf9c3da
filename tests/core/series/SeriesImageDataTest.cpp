// Pixel data built from a series' frames: the active file's own frames in display order, palettes
// made again from the first frame, and the refusals that keep frame count and data in step.
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDicomTag7FE0.h"
#include "SeriesFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using seriesfixtures::File;

std::vector<CDicomFile*> ReadFiles(const std::vector<std::string>& paths)
{
    std::vector<CDicomFile*> files;
    for (const auto& path : paths)
    {
        auto* file = new CDicomFile();
        EXPECT_TRUE(file->ReadFile(CStringA(path.c_str()), false)) << path;
        file->CreatePathStrings(CStringA(path.c_str()));
        files.push_back(file);
    }
    return files;
}

std::vector<CDicomFile*> CTFiles()
{
    auto paths = testsupport::ListFiles(File("ct"), false);
    std::sort(paths.begin(), paths.end());
    return ReadFiles(paths);
}

std::vector<int> FirstWords(const CDicomTag7FE0& element)
{
    std::vector<int> words;
    for (unsigned long i = 0; i < element.GetFrameCount(); ++i)
        words.push_back(element.GetFrame(i)[0] | element.GetFrame(i)[1] << 8);
    return words;
}
} // namespace

// The CT series sorts the 3-frame file (instance 4, pixels 1040 + frame) to visible frames 3 to 5.
TEST(SeriesImageData, FramesOfTheActiveFileInDisplayOrder)
{
    {
        auto files = CTFiles();
        CDicomSeries series(files);
        ASSERT_EQ(series.GetFrameCount(), 8u);
        series.SetActiveFrame(4);
        CDicomTag7FE0 element(0x7FE0, 0x0010);
        ASSERT_TRUE(series.CreateMonochromeImageData(&element));
        EXPECT_EQ(FirstWords(element), (std::vector<int>{1040, 1041, 1042}));
        EXPECT_EQ(element.GetFrameSize(2), 8u * 8u * 2u);
        // A single-frame file gives its one frame.
        series.SetActiveFrame(0);
        CDicomTag7FE0 one(0x7FE0, 0x0010);
        ASSERT_TRUE(series.CreateMonochromeImageData(&one));
        EXPECT_EQ(FirstWords(one), (std::vector<int>{1010}));
        // Reversed display order, reversed frames.
        series.InvertFrameOrder();
        series.SetActiveFrame(3);
        CDicomTag7FE0 reversed(0x7FE0, 0x0010);
        ASSERT_TRUE(series.CreateMonochromeImageData(&reversed));
        EXPECT_EQ(FirstWords(reversed), (std::vector<int>{1042, 1041, 1040}));
        // Colour models are the file builders' own: three samples a pixel.
        CDicomTag7FE0 rgb(0x7FE0, 0x0010);
        ASSERT_TRUE(series.CreateRGBImageData(&rgb));
        EXPECT_EQ(rgb.GetFrameCount(), 3u);
        EXPECT_EQ(rgb.GetFrameSize(0), 8u * 8u * 3u);
    }
    {
        // One frame of the file hidden: its frame count cannot be met, and nothing is appended.
        auto files = CTFiles();
        CDicomSeries series(files);
        series.SetFrameVisibility(4, false);
        series.SetActiveFrame(3);
        ASSERT_EQ(series.GetDicomFile()->m_nFrames, 3);
        CDicomTag7FE0 element(0x7FE0, 0x0010);
        EXPECT_FALSE(series.CreateMonochromeImageData(&element));
        EXPECT_FALSE(series.CreateYBRFull422ImageData(&element));
        EXPECT_EQ(element.GetFrameCount(), 0u);
    }
    CDicomSeries empty;
    CDicomTag7FE0 element(0x7FE0, 0x0010);
    EXPECT_FALSE(empty.CreateRGBImageData(&element));
}

// The palette tables are made again from the first frame's palette, times 256: the low bytes the file's
// tables carried are gone.
TEST(SeriesImageData, PaletteTablesFromTheFirstFrame)
{
    std::vector<CDicomFile*> files = ReadFiles({File("palette.dcm")});
    CDicomSeries series(files);
    ASSERT_EQ(series.GetFrameCount(), 3u);
    CDicomFile* file = series.GetDicomFile();
    CDicomTag7FE0 element(0x7FE0, 0x0010);
    ASSERT_TRUE(series.CreatePaletteImageData(&element));
    ASSERT_EQ(element.GetFrameCount(), 3u);
    for (unsigned long f = 0; f < 3; ++f)
    {
        ASSERT_EQ(element.GetFrameSize(f), 16u);
        for (unsigned k = 0; k < 16; ++k)
            EXPECT_EQ(element.GetFrame(f)[k], 16 * f + k);
    }
    const unsigned scale[3] = {1, 3, 7};
    for (unsigned short c = 0; c < 3; ++c)
    {
        CDicomTag* table = file->GetTag(0x0028, 0x1201 + c);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetDataSize(), 512u);
        uint16_t entries[256];
        memcpy(entries, table->GetData(), sizeof entries);
        for (unsigned i = 0; i < 256; ++i)
            ASSERT_EQ(entries[i], (i * scale[c]) % 256 * 256) << c << " " << i;
    }

    // A file without frames: false at once, and no palette elements appear.
    file->ChangeFrameCount(0);
    for (unsigned short c = 0; c < 3; ++c)
        file->RemoveTag(0x0028, 0x1201 + c);
    CDicomTag7FE0 none(0x7FE0, 0x0010);
    EXPECT_FALSE(series.CreatePaletteImageData(&none));
    EXPECT_EQ(file->GetTag(0x0028, 0x1201), nullptr);
    EXPECT_EQ(none.GetFrameCount(), 0u);
}
