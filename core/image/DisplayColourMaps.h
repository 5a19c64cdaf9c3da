// The display colour maps that grey images are rendered through: twelve built-in maps and the custom list.
#pragma once

#include <cstdint>

// One palette entry of an image buffer: red first (the reverse of the Windows order).
struct tagINVRGBQUAD
{
    uint8_t rgbRed;
    uint8_t rgbGreen;
    uint8_t rgbBlue;
    uint8_t rgbReserved;
};
static_assert(sizeof(tagINVRGBQUAD) == 4);

// A user colour map as the front ends load it; entry k takes the low bytes of red[k], green[k], blue[k].
struct tagCUSTOMPALETTE
{
    char szName[256];
    uint32_t nRed[256];
    uint32_t nGreen[256];
    uint32_t nBlue[256];
};

// Filled by a front end; null and 0 until then. Palette numbers from 12 select entry number - 12.
extern tagCUSTOMPALETTE* g_lpCustomPalette;
extern int g_nCustomPalette;

// Number of built-in maps: Grayscale, Blackbody, Cardiac, Fiveramp, Flow, Fusion16, Ge_color,
// Grayrain, Hotiron, Nih, Spectrum, Slope, in palette-number order.
constexpr int kDisplayColourMapCount = 12;

// The 256 entries of built-in map 0..11; null for any other index.
const tagINVRGBQUAD* GetDisplayColourMap(int index);

// The 256 entries an image with this palette number is shown through: a built-in map, a custom map
// (12 and above, when the list holds it) or Grayscale for anything else.
void GetDisplayColours(int paletteNumber, tagINVRGBQUAD* entries256);
