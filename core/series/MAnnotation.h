// The plain annotation records every layer above copies as a whole: kind, colour, font and geometry.
#pragma once

#include "CRect.h"

#include <cstdint>

class CDicomTag;

// A colour in the byte order blue, green, red, reserved: as one little-endian 32-bit value red is in
// bits 16-23.
struct _MRGBQUAD
{
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;

    bool operator==(const _MRGBQUAD&) const = default;
    uint32_t ToUInt() const { return uint32_t(rgbBlue) | uint32_t(rgbGreen) << 8 | uint32_t(rgbRed) << 16; }
    // From an option colour packed with red in bits 0-7, green in 8-15 and blue in 16-23.
    static _MRGBQUAD FromOptionColor(uint32_t packed)
    {
        return _MRGBQUAD{uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed), 0};
    }
};

struct _MFONT
{
    char lfFaceName[256] = {};
    int32_t nSize = 0;
    bool bItalics = false;
    bool bUnderline = false;
    double dAngle = 0;   // text rotation in degrees
    int32_t nWeight = 0; // 400 normal, 800 bold
};

struct _MANNOTATION
{
    enum TYPE : int32_t
    {
        TEXT = 1,
        ARROW = 2,
        DISTANCE = 3,
        ANGLE = 4
    };
    // Stored and returned only; the front ends choose what the values mean.
    enum ALIGNMENT : int32_t
    {
        ALIGN_LEFT = 0,
        ALIGN_CENTER = 1,
        ALIGN_RIGHT = 2
    };

    TYPE nType = TYPE(0);
    ALIGNMENT nAlignment = ALIGNMENT(0);
    CDicomTag* lpTag = nullptr; // not owned
    bool bConnected = false;
    CRect rcParent;   // frame area the annotation must stay in
    CRect rcBoundary; // text box placed at the origin
    uint32_t nImageWidth = 0;
    CPoint ptBoundary[4];
    int32_t nOffsetX = 0;
    int32_t nOffsetY = 0;
    bool bSelected = false;
    _MRGBQUAD color;
    _MFONT* lpFont = nullptr;   // owned
    _POINT* lpPoints = nullptr; // owned, nPoints entries
    int32_t nPoints = 0;
    char* lpText = nullptr; // owned, NUL-terminated
    int32_t nLineWidth = 0;
};
