/*
 * Builds the preset transfer functions from control points and appends them to the caller's list.
 * Four presets are written out point by point; the others lay a 17-colour sample set over the
 * value axis, either as a narrow band (Window) or over the whole range (Ramp). Each finished point
 * list goes through one lambda into the CTransferFunction constructor, which turns it into the
 * 512-entry table. Points must be in rising position order, because BuildTable fills entries only
 * between a point and a later one.
 */
#include "BuiltInTransferFunctions.h"

#include <array>

namespace
{
struct Rgb
{
    uint8_t r, g, b;
};
using Samples = std::array<Rgb, 17>;

// Entries 0, 16, 32 … 240 and 255 of the image palettes of the same names.
constexpr Samples kGrayscale{{{0, 0, 0},
                              {16, 16, 16},
                              {32, 32, 32},
                              {48, 48, 48},
                              {64, 64, 64},
                              {80, 80, 80},
                              {96, 96, 96},
                              {112, 112, 112},
                              {128, 128, 128},
                              {144, 144, 144},
                              {160, 160, 160},
                              {176, 176, 176},
                              {192, 192, 192},
                              {208, 208, 208},
                              {224, 224, 224},
                              {240, 240, 240},
                              {255, 255, 255}}};
constexpr Samples kBlackbody{{{0, 0, 0},
                              {48, 0, 0},
                              {96, 0, 0},
                              {144, 0, 0},
                              {192, 0, 0},
                              {240, 0, 0},
                              {255, 33, 0},
                              {255, 81, 0},
                              {255, 129, 0},
                              {255, 177, 0},
                              {255, 225, 0},
                              {255, 255, 18},
                              {255, 255, 66},
                              {255, 255, 114},
                              {255, 255, 162},
                              {255, 255, 210},
                              {255, 255, 255}}};
constexpr Samples kGeColor{{{0, 0, 0},
                            {0, 32, 32},
                            {0, 64, 64},
                            {0, 96, 96},
                            {1, 126, 128},
                            {33, 94, 160},
                            {65, 62, 192},
                            {97, 30, 224},
                            {129, 1, 252},
                            {161, 33, 188},
                            {193, 65, 124},
                            {225, 97, 60},
                            {255, 129, 3},
                            {255, 161, 67},
                            {255, 193, 131},
                            {255, 225, 195},
                            {255, 255, 255}}};
constexpr Samples kHotiron{{{0, 0, 0},
                            {31, 0, 0},
                            {63, 0, 0},
                            {95, 0, 0},
                            {127, 0, 0},
                            {159, 0, 0},
                            {191, 0, 0},
                            {223, 0, 0},
                            {255, 0, 0},
                            {255, 32, 0},
                            {255, 64, 0},
                            {255, 96, 0},
                            {255, 128, 3},
                            {255, 160, 67},
                            {255, 192, 131},
                            {255, 224, 195},
                            {255, 255, 255}}};
constexpr Samples kSpectrum{{{255, 0, 255},
                             {175, 0, 255},
                             {95, 0, 255},
                             {15, 0, 255},
                             {0, 65, 255},
                             {0, 145, 255},
                             {0, 225, 255},
                             {0, 255, 205},
                             {0, 255, 125},
                             {0, 255, 45},
                             {35, 255, 0},
                             {115, 255, 0},
                             {195, 255, 0},
                             {255, 235, 0},
                             {255, 155, 0},
                             {255, 75, 0},
                             {255, 0, 0}}};
constexpr Samples kSlope{{{0, 0, 8},
                          {0, 0, 136},
                          {0, 8, 255},
                          {0, 136, 255},
                          {0, 255, 252},
                          {0, 255, 188},
                          {0, 255, 124},
                          {0, 255, 60},
                          {8, 255, 0},
                          {136, 255, 0},
                          {255, 252, 0},
                          {255, 188, 0},
                          {255, 126, 0},
                          {255, 94, 0},
                          {255, 62, 0},
                          {255, 30, 0},
                          {255, 0, 0}}};

// Lets a single colour go through Window like a palette: all 17 samples are the same, so only the
// opacity varies across the band.
Samples Constant(Rgb c)
{
    Samples s;
    s.fill(c);
    return s;
}

// Opacity comes before position here, as in CTFPoint; both are floats, so swapped arguments would
// still compile.
CTFPoint P(Rgb c, float opacity, float position)
{
    return CTFPoint{c.r, c.g, c.b, opacity, position};
}

// A peak of width w starting at 0.25: opaque at its start, fading across the window, stepping to
// transparent at both ends.
std::vector<CTFPoint> Window(double w, const Samples& c)
{
    // For w = 0.125 the samples run from position 0.25 with opacity 0.5 (i = 0) to position 0.375
    // with opacity 0.25 (i = 16). In the table that is entries 128 to 191, four per colour step; w
    // = 0.25 gives eight per step and ends at entry 255.
    std::vector<CTFPoint> p;
    p.push_back(P({0, 0, 0}, 0, 0));
    p.push_back(P({0, 0, 0}, 0, 0.24f));
    // Same position as the loop's first point, but with opacity 0. BuildTable skips the empty
    // segment between the two, which makes the edge a step: entry 127 has opacity 0 and entry 128
    // already about 0.5. Without this point the opacity would slope up from 0.24.
    p.push_back(P(c[0], 0, 0.25f));
    for (int i = 0; i <= 16; ++i)
        p.push_back(P(c[size_t(i)], float(0.5 - i / 64.0), float(0.25 + i * w / 16.0)));
    // The mirror of the step at the start: it repeats the position of sample 16 with opacity 0, so
    // the band is cut off at 0.25 instead of fading on. The next point only takes the colour back
    // to black while it is invisible.
    p.push_back(P(c[16], 0, float(0.25 + w)));
    p.push_back(P({0, 0, 0}, 0, float(0.25 + w + 0.01)));
    p.push_back(P({0, 0, 0}, 0, 1));
    return p;
}

// Colour and opacity rise together over the whole axis. Sample i lands at i / 16, which is 32
// table entries per step: sample 4 has opacity 0.25 and is reached exactly at entry 127. Sample 16
// sits at 1.0, so entry 511 gets the palette's last colour at full opacity.
std::vector<CTFPoint> Ramp(const Samples& c)
{
    std::vector<CTFPoint> p;
    for (int i = 0; i <= 16; ++i)
        p.push_back(P(c[size_t(i)], float(i / 16.0), float(i / 16.0)));
    return p;
}
} // namespace

// Appends without clearing, so a second call on the same list would add every preset again. The
// order of the add calls is the order of the list.
void AddBuiltInTransferFunctions(std::vector<CTransferFunction>& list)
{
    // The strength is in tenths, so 25 means 2.5; the smoothness is 3 for every preset.
    // Constructing the element in place also builds its table, so no separate BuildTable call is
    // needed.
    auto add = [&](const char16_t* name, int strength, std::vector<CTFPoint> points)
    { list.emplace_back(CString(name), strength, 3, std::move(points)); };
    const Rgb white{255, 255, 255};
    // Two visible ranges with a gap: a low hump peaking at opacity 0.35 at 0.13, nothing from 0.3
    // to 0.44, then a steep rise to a plateau of 0.5 from 0.52 upwards.
    add(u"CT - Bones and Lungs", 12,
        {P({0, 0, 0}, 0, 0), P({255, 128, 64}, 0, 0.05f), P({255, 0, 0}, 0.35f, 0.13f),
         P({128, 64, 64}, 0.04f, 0.25f), P({128, 0, 0}, 0, 0.3f), P({64, 64, 64}, 0, 0.44f),
         P({128, 128, 128}, 0.37f, 0.46f), P({192, 192, 192}, 0.44f, 0.5f), P(white, 0.5f, 0.52f),
         P(white, 0.5f, 1)});
    add(u"CT - Bones", 10,
        {P({0, 0, 0}, 0, 0), P({128, 64, 48}, 0, 0.44f), P({255, 128, 0}, 0.75f, 0.46f),
         P({255, 255, 128}, 0.875f, 0.5f), P(white, 1, 0.52f), P(white, 1, 1)});
    // Only values between 0.11 and 0.31 show; the last two points hold the opacity at 0 up to the
    // end of the axis.
    add(u"CT - Lungs", 7,
        {P({0, 0, 0}, 0, 0), P({164, 0, 0}, 0, 0.11f), P({255, 64, 0}, 0.26f, 0.19f),
         P({255, 255, 0}, 0.14f, 0.26f), P({255, 192, 0}, 0, 0.31f), P(white, 0, 1)});
    // The opacity climbs from 0 at 0.44 to 1 at 0.52 and falls back to 0 at 0.6.
    add(u"Triangle", 10,
        {P({0, 0, 0}, 0, 0), P({48, 48, 48}, 0, 0.44f), P(white, 1, 0.52f), P({48, 48, 48}, 0, 0.6f),
         P({0, 0, 0}, 0, 1)});
    const Samples light = Constant({128, 196, 255});
    add(u"Window - Narrow", 25, Window(0.125, light));
    add(u"Window - Wide", 25, Window(0.25, light));
    add(u"WN - Ge Color", 25, Window(0.125, kGeColor));
    add(u"WW - Ge Color", 25, Window(0.25, kGeColor));
    add(u"WN - Slope", 25, Window(0.125, kSlope));
    add(u"WW - Slope", 25, Window(0.25, kSlope));
    add(u"WN - Spectrum", 25, Window(0.125, kSpectrum));
    add(u"WW - Spectrum", 25, Window(0.25, kSpectrum));
    add(u"Grayscale", 10, Ramp(kGrayscale));
    add(u"Blackbody", 10, Ramp(kBlackbody));
    add(u"Ge Color", 10, Ramp(kGeColor));
    add(u"Hotiron", 10, Ramp(kHotiron));
    add(u"Spectrum", 10, Ramp(kSpectrum));
    add(u"Slope", 10, Ramp(kSlope));
}
