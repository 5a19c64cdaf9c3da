/*
 * Pins the built-in colour maps to known entries and checks how a number selects a built-in map, a
 * custom palette or grey. GetDisplayColourMap hands out a table, or null outside 0 to 11, while
 * GetDisplayColours fills the caller's 256 entries and falls back to grey. Custom palettes come
 * from two globals, which the second test sets and must clear again.
 */
#include "DisplayColourMaps.h"

#include <array>
#include <gtest/gtest.h>

namespace
{
// One expected colour: the map's number, the index within it and the three channels.
struct Telling
{
    int map;
    int entry;
    int r, g, b;
};

// Entries 0, 64, 128, 192 and 255 of every built-in map as published with the viewer.
const Telling kTelling[] = {
    {1, 0, 0, 0, 0},         {1, 64, 192, 0, 0},      {1, 128, 255, 129, 0},   {1, 192, 255, 255, 66},
    {1, 255, 255, 255, 255}, {2, 0, 72, 192, 0},      {2, 64, 0, 68, 255},     {2, 128, 99, 0, 165},
    {2, 192, 235, 104, 0},   {2, 255, 71, 191, 0},    {3, 0, 0, 0, 0},         {3, 64, 0, 65, 0},
    {3, 128, 130, 130, 0},   {3, 192, 195, 0, 0},     {3, 255, 255, 255, 255}, {4, 0, 32, 200, 255},
    {4, 64, 16, 19, 252},    {4, 128, 3, 0, 0},       {4, 192, 255, 5, 0},     {4, 255, 255, 255, 255},
    {5, 0, 0, 0, 0},         {5, 64, 0, 0, 0},        {5, 128, 0, 0, 0},       {5, 192, 0, 0, 0},
    {5, 255, 255, 255, 255}, {6, 0, 0, 0, 0},         {6, 64, 1, 126, 128},    {6, 128, 129, 1, 252},
    {6, 192, 255, 129, 3},   {6, 255, 255, 255, 255}, {7, 0, 0, 0, 0},         {7, 64, 0, 64, 255},
    {7, 128, 0, 255, 128},   {7, 192, 192, 255, 0},   {7, 255, 255, 255, 255}, {8, 0, 0, 0, 0},
    {8, 64, 127, 0, 0},      {8, 128, 255, 0, 0},     {8, 192, 255, 128, 3},   {8, 255, 255, 255, 255},
    {9, 0, 0, 0, 0},         {9, 64, 0, 5, 255},      {9, 128, 7, 255, 5},     {9, 192, 255, 110, 0},
    {9, 255, 171, 0, 0},     {10, 0, 255, 0, 255},    {10, 64, 0, 65, 255},    {10, 128, 0, 255, 125},
    {10, 192, 195, 255, 0},  {10, 255, 255, 0, 0},    {11, 0, 0, 0, 8},        {11, 64, 0, 255, 252},
    {11, 128, 8, 255, 0},    {11, 192, 255, 126, 0},  {11, 255, 255, 0, 0},
};
} // namespace

TEST(DisplayColourMaps, BuiltInMapsReproducePublishedEntries)
{
    for (const Telling& t : kTelling)
    {
        const tagINVRGBQUAD* map = GetDisplayColourMap(t.map);
        ASSERT_NE(map, nullptr);
        const tagINVRGBQUAD& e = map[t.entry];
        // Comparing arrays of int shows all channels as numbers in one failure. The outer
        // parentheses keep the macro from splitting at the commas.
        EXPECT_EQ((std::array<int, 4>{e.rgbRed, e.rgbGreen, e.rgbBlue, e.rgbReserved}),
                  (std::array<int, 4>{t.r, t.g, t.b, 0}))
            << "map " << t.map << " entry " << t.entry;
    }
    const tagINVRGBQUAD* grey = GetDisplayColourMap(0);
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(grey[i].rgbRed == i && grey[i].rgbGreen == i && grey[i].rgbBlue == i);
    EXPECT_EQ(GetDisplayColourMap(-1), nullptr);
    EXPECT_EQ(GetDisplayColourMap(12), nullptr);
}

TEST(DisplayColourMaps, PaletteNumbersSelectBuiltInCustomOrGrey)
{
    tagINVRGBQUAD out[256];
    GetDisplayColours(8, out);
    // Fits the table above, where red is 127 at entry 64 and 255 at 128: 2 * 127 - 1 is 253.
    EXPECT_EQ(out[127].rgbRed, 253);

    // With a palette already installed, 12 could select it and the grey checks below would mean
    // nothing.
    ASSERT_EQ(g_lpCustomPalette, nullptr);
    for (int number : {-1, 12, 40})
    {
        GetDisplayColours(number, out);
        EXPECT_EQ(out[77].rgbRed, 77);
        EXPECT_EQ(out[77].rgbBlue, 77);
    }

    // Custom numbers start at 12, so 13 selects index 1; index 0 stays black and would expose an
    // offset error.
    tagCUSTOMPALETTE custom[2] = {};
    for (int i = 0; i < 256; ++i)
    {
        custom[1].nRed[i] = 0xFF00u | uint32_t(255 - i); // only the low byte counts
        custom[1].nGreen[i] = 7;
        custom[1].nBlue[i] = uint32_t(i);
    }
    g_lpCustomPalette = custom;
    g_nCustomPalette = 2;
    GetDisplayColours(13, out);
    EXPECT_EQ(out[10].rgbRed, 245);
    EXPECT_EQ(out[10].rgbGreen, 7);
    EXPECT_EQ(out[10].rgbBlue, 10);
    // 14 means index 2, which equals the count, so grey is used.
    GetDisplayColours(14, out); // beyond the list
    EXPECT_EQ(out[10].rgbRed, 10);
    // The array lives on this test's stack, so the global must not outlast it.
    g_lpCustomPalette = nullptr;
    g_nCustomPalette = 0;
}
