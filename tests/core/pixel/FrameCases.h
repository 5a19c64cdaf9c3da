// The frame cases the pixel tests' generator scripts list (a manifest line each), an image's rows as the
// bytes those cases are compared with, and the check of a whole file's frames against them.
#pragma once

#include "CDicomFile.h"
#include "MCImage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <istream>
#include <string>

// A case's name, its file, its frame count, rows, columns and bytes a pixel; scripts that tell more add
// fields after these.
struct FrameCase
{
    std::string name, path;
    int frames = 0, rows = 0, cols = 0, bpp = 0;
};

inline std::istream& operator>>(std::istream& in, FrameCase& c)
{
    return in >> c.name >> c.path >> c.frames >> c.rows >> c.cols >> c.bpp;
}

// Every row of the image with its padding, as the image holds them.
inline std::string Bits(MCImage* image)
{
    return std::string(reinterpret_cast<const char*>(image->GetImageBits()),
                       (size_t)image->GetLineWidth() * image->GetHeight());
}

// Two images of one frame made by two paths: the same bits, range, sign, window, polarity and palette.
// Call it in ASSERT_NO_FATAL_FAILURE.
inline void ExpectSameImage(MCImage* a, MCImage* b)
{
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Bits(a) == Bits(b));
    EXPECT_EQ(a->GetMinValue(), b->GetMinValue());
    EXPECT_EQ(a->GetMaxValue(), b->GetMaxValue());
    EXPECT_EQ(a->IsSigned(), b->IsSigned());
    EXPECT_EQ(a->GetWindowCenter(), b->GetWindowCenter());
    EXPECT_EQ(a->GetWindowWidth(), b->GetWindowWidth());
    EXPECT_EQ(a->IsMono1(), b->IsMono1());
    ASSERT_EQ(a->GetPaletteSize(), b->GetPaletteSize());
    if (a->GetPaletteSize())
    {
        EXPECT_EQ(std::memcmp(a->GetImagePalette(), b->GetImagePalette(), a->GetPaletteSize()), 0);
    }
}

// Checks the frames of the case's file, read into `file`, against the samples its script wrote, one
// frame after another in `expected`: the frame count, then each image's width, height and depth, then
// `check(image, that frame's expected bytes, frame number)`. Call it in ASSERT_NO_FATAL_FAILURE.
template <class Check>
void ExpectFrames(CDicomFile& file, const FrameCase& c, const std::string& expected, Check check)
{
    ASSERT_EQ(file.m_nFrames, c.frames);
    const size_t frameBytes = (size_t)c.rows * c.cols * c.bpp;
    ASSERT_EQ(expected.size(), frameBytes * c.frames);
    for (int f = 0; f < c.frames; ++f)
    {
        SCOPED_TRACE("frame " + std::to_string(f));
        MCImage* image = file.GetImage((unsigned)f);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ((int)image->GetWidth(), c.cols);
        ASSERT_EQ((int)image->GetHeight(), c.rows);
        ASSERT_EQ(image->GetImageBitCount(), c.bpp * 8);
        check(image, expected.substr(f * frameBytes, frameBytes), f);
    }
}
