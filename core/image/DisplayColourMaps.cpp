/*
 * Builds the display colour tables at compile time and hands them out by palette number. Most are
 * three Ramp channels joined by Combine; the grey, banded and marked tables have makers of their
 * own. Numbers below kDisplayColourMapCount select a built-in table through kMaps, and higher ones
 * index the global custom palettes. GetDisplayColours tries them in that order and falls back to
 * grey, so the caller's 256 entries are filled for any number.
 */
#include "DisplayColourMaps.h"

#include <array>
#include <cstring>
#include <initializer_list>

// Points to g_nCustomPalette palettes, or is null for none. Pointer and count must be changed
// together, since GetDisplayColours indexes up to the count without a lock.
tagCUSTOMPALETTE* g_lpCustomPalette = nullptr;
int g_nCustomPalette = 0;

namespace
{
using ColourMap = std::array<tagINVRGBQUAD, 256>;

// Entries in a list must rise strictly, since two equal ones would divide by zero in Ramp, and
// must stay within 0 to 255, as must the values.
struct Breakpoint
{
    int entry;
    int value;
};

// Linear between neighbouring breakpoints, the quotient truncated toward zero so every segment
// is rounded toward its start value; two neighbouring entries make a jump.
constexpr std::array<uint8_t, 256> Ramp(std::initializer_list<Breakpoint> points)
{
    // Entries outside the breakpoints would stay 0, which is why the lists run from entry 0 to
    // entry 255.
    std::array<uint8_t, 256> channel{};
    const Breakpoint* p = points.begin();
    for (size_t s = 0; s + 1 < points.size(); ++s)
    {
        const Breakpoint a = p[s], b = p[s + 1];
        // Both ends are included, so an inner breakpoint is computed twice with the same value.
        // Falling from 85 at entry 15 to 0 at 31, entry 16 is 85 + (-85 * 1 / 16) = 85 - 5 = 80.
        for (int k = a.entry; k <= b.entry; ++k)
            channel[k] =
                static_cast<uint8_t>(a.value + (b.value - a.value) * (k - a.entry) / (b.entry - a.entry));
    }
    return channel;
}

constexpr ColourMap Combine(const std::array<uint8_t, 256>& r, const std::array<uint8_t, 256>& g,
                            const std::array<uint8_t, 256>& b)
{
    ColourMap map{};
    for (int i = 0; i < 256; ++i)
        map[i] = tagINVRGBQUAD{r[i], g[i], b[i], 0};
    return map;
}

constexpr ColourMap MakeGrayscale()
{
    ColourMap map{};
    for (int i = 0; i < 256; ++i)
        map[i] = tagINVRGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return map;
}

// Sixteen bands of sixteen entries, each running from black to its end colour.
constexpr ColourMap MakeFusion16()
{
    constexpr uint8_t ends[16][3] = {{0, 31, 31},    {0, 63, 63},     {0, 95, 95},     {0, 127, 127},
                                     {31, 95, 159},  {63, 63, 191},   {95, 31, 223},   {127, 0, 255},
                                     {159, 191, 31}, {191, 63, 128},  {223, 95, 63},   {255, 127, 3},
                                     {255, 159, 63}, {255, 191, 127}, {255, 223, 191}, {255, 255, 255}};
    // Dividing by 15 lets the last entry of a band reach its end colour exactly. Entry 21 is band
    // 1, step 5: 63 * 5 / 15 = 21, so it is (0, 21, 21). Entries 0, 16, 32 and so on are black.
    ColourMap map{};
    for (int n = 0; n < 16; ++n)
        for (int k = 0; k < 16; ++k)
            map[16 * n + k] = tagINVRGBQUAD{uint8_t(ends[n][0] * k / 15), uint8_t(ends[n][1] * k / 15),
                                            uint8_t(ends[n][2] * k / 15), 0};
    return map;
}

// The grey ramp with fifteen coloured marks every sixteenth entry.
constexpr ColourMap MakeGrayrain()
{
    constexpr uint8_t marks[15][3] = {{175, 0, 255}, {95, 0, 255},  {15, 0, 255},  {0, 64, 255},
                                      {0, 143, 255}, {0, 223, 255}, {0, 255, 207}, {0, 255, 128},
                                      {0, 255, 47},  {31, 255, 0},  {111, 255, 0}, {192, 255, 0},
                                      {255, 239, 0}, {255, 159, 0}, {255, 79, 0}};
    // The marks overwrite entries 16, 32 and so on up to 240; the others, 0 and 255 among them,
    // keep their grey.
    ColourMap map = MakeGrayscale();
    for (int m = 0; m < 15; ++m)
        map[16 * (m + 1)] = tagINVRGBQUAD{marks[m][0], marks[m][1], marks[m][2], 0};
    return map;
}

constexpr ColourMap Grayscale = MakeGrayscale();
// Red rises first, then green, then blue, each over 85 entries. At entry 128 green is 255 * 43 /
// 85 = 129.
constexpr ColourMap Blackbody =
    Combine(Ramp({{0, 0}, {85, 255}, {255, 255}}), Ramp({{0, 0}, {85, 0}, {170, 255}, {255, 255}}),
            Ramp({{0, 0}, {170, 0}, {255, 255}}));
// The channels have separate breakpoints that need not line up. Red at entry 8 is 72 + (-27 * 8 /
// 16) = 72 - 13 = 59.
constexpr ColourMap Cardiac = Combine(
    Ramp({{0, 72},
          {16, 45},
          {31, 0},
          {65, 1},
          {79, 15},
          {95, 19},
          {111, 31},
          {159, 223},
          {175, 225},
          {223, 255},
          {239, 175},
          {255, 71}}),
    Ramp({{0, 192},
          {15, 223},
          {31, 233},
          {47, 127},
          {79, 15},
          {95, 0},
          {160, 1},
          {175, 31},
          {223, 239},
          {240, 221},
          {255, 191}}),
    Ramp({{0, 0}, {31, 255}, {79, 255}, {111, 207}, {144, 124}, {175, 0}, {223, 0}, {239, 11}, {255, 0}}));
// Five separate ramps, each climbing by 5 per entry: blue over 0 to 50, green to 101, red with
// green to 152, red to 203, and all three to 255. Neighbouring breakpoints such as 152 and 153
// drop a channel from 250 to 0 at once.
constexpr ColourMap Fiveramp =
    Combine(Ramp({{0, 0}, {102, 0}, {152, 250}, {153, 0}, {203, 250}, {204, 0}, {255, 255}}),
            Ramp({{0, 0}, {51, 0}, {101, 250}, {102, 0}, {152, 250}, {153, 0}, {204, 0}, {255, 255}}),
            Ramp({{0, 0}, {50, 250}, {51, 0}, {204, 0}, {255, 255}}));
// Entry 127 is black, the meeting point of two sides: blue tones fade into it from below, and
// above it red grows until 191, then turns to white.
constexpr ColourMap Flow = Combine(Ramp({{0, 32}, {127, 0}, {191, 255}, {255, 255}}),
                                   Ramp({{0, 200}, {60, 20}, {127, 0}, {191, 2}, {255, 255}}),
                                   Ramp({{0, 255}, {63, 255}, {127, 0}, {223, 0}, {255, 255}}));
constexpr ColourMap Fusion16 = MakeFusion16();
constexpr ColourMap Ge_color =
    Combine(Ramp({{0, 0}, {64, 1}, {191, 255}, {255, 255}}), Ramp({{0, 0}, {63, 127}, {127, 0}, {255, 255}}),
            Ramp({{0, 0}, {127, 255}, {191, 0}, {255, 255}}));
constexpr ColourMap Grayrain = MakeGrayrain();
constexpr ColourMap Hotiron =
    Combine(Ramp({{0, 0}, {128, 255}, {255, 255}}), Ramp({{0, 0}, {128, 0}, {255, 255}}),
            Ramp({{0, 0}, {191, 0}, {255, 255}}));
constexpr ColourMap Nih =
    Combine(Ramp({{0, 0}, {15, 85}, {31, 0}, {127, 0}, {159, 255}, {217, 255}, {251, 179}, {255, 171}}),
            Ramp({{0, 0}, {63, 0}, {111, 255}, {159, 255}, {217, 0}, {255, 0}}),
            Ramp({{0, 0},
                  {15, 170},
                  {31, 85},
                  {63, 255},
                  {79, 255},
                  {95, 170},
                  {111, 170},
                  {127, 0},
                  {143, 85},
                  {159, 0},
                  {255, 0}}));
// One channel moves in each stretch of 51 entries, by 5 per entry: magenta at 0, blue at 51, cyan
// at 102, green at 153, yellow at 204 and red at 255.
constexpr ColourMap Spectrum = Combine(Ramp({{0, 255}, {51, 0}, {153, 0}, {204, 255}, {255, 255}}),
                                       Ramp({{0, 0}, {51, 0}, {102, 255}, {204, 255}, {255, 0}}),
                                       Ramp({{0, 255}, {102, 255}, {153, 0}, {255, 0}}));
// Several stretches move by 8 per entry. Blue climbs from 8 to 248 at entry 30, where another 8
// would make 256 and overflow the byte, so a breakpoint one entry on sets 255.
constexpr ColourMap Slope = Combine(
    Ramp({{0, 0}, {127, 0}, {158, 248}, {159, 255}, {255, 255}}),
    Ramp({{0, 0},
          {31, 0},
          {62, 248},
          {63, 255},
          {159, 255},
          {185, 152},
          {186, 146},
          {187, 144},
          {191, 128},
          {255, 0}}),
    Ramp({{0, 8}, {30, 248}, {31, 255}, {63, 255}, {89, 152}, {90, 146}, {91, 144}, {127, 0}, {255, 0}}));

// The position here is the palette number callers pass, so reordering changes what existing
// numbers show. The count must match the list: a larger one would leave null pointers that
// GetDisplayColourMap dereferences.
constexpr const ColourMap* kMaps[kDisplayColourMapCount] = {&Grayscale, &Blackbody, &Cardiac,  &Fiveramp,
                                                            &Flow,      &Fusion16,  &Ge_color, &Grayrain,
                                                            &Hotiron,   &Nih,       &Spectrum, &Slope};

// Spot checks that the definitions above reproduce the published entries.
static_assert(Blackbody[128].rgbRed == 255 && Blackbody[128].rgbGreen == 129 && Blackbody[192].rgbBlue == 66);
// Green at 192 is 255 * 64 / 127 = 128 and blue is 255 * 1 / 64 = 3, both truncated.
static_assert(Hotiron[127].rgbRed == 253 && Hotiron[192].rgbGreen == 128 && Hotiron[192].rgbBlue == 3);
static_assert(Cardiac[255].rgbRed == 71 && Cardiac[255].rgbGreen == 191);
} // namespace

// The pointer leads to 256 constant entries that last for the whole program and must not be freed;
// a number outside the built-in range gives null.
const tagINVRGBQUAD* GetDisplayColourMap(int index)
{
    if (index < 0 || index >= kDisplayColourMapCount) return nullptr;
    return kMaps[index]->data();
}

void GetDisplayColours(int paletteNumber, tagINVRGBQUAD* entries256)
{
    if (const tagINVRGBQUAD* builtIn = GetDisplayColourMap(paletteNumber))
    {
        std::memcpy(entries256, builtIn, 256 * sizeof(tagINVRGBQUAD));
        return;
    }
    const int custom = paletteNumber - kDisplayColourMapCount;
    // The lower bound is tested too, because a negative palette number also gets this far and
    // would give a negative index.
    if (paletteNumber >= kDisplayColourMapCount && g_lpCustomPalette && custom < g_nCustomPalette)
    {
        const tagCUSTOMPALETTE& map = g_lpCustomPalette[custom];
        // A custom palette keeps its channels in separate arrays, so entries are put together one
        // at a time.
        for (int i = 0; i < 256; ++i)
            entries256[i] =
                tagINVRGBQUAD{uint8_t(map.nRed[i]), uint8_t(map.nGreen[i]), uint8_t(map.nBlue[i]), 0};
        return;
    }
    // Reached for negative numbers, for numbers past the last custom palette, and when no custom
    // palettes are set.
    std::memcpy(entries256, Grayscale.data(), 256 * sizeof(tagINVRGBQUAD));
}
