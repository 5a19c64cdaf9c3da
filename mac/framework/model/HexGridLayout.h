// The byte grid's columns without a window: the offset column, sixteen hex cells and sixteen character
// cells laid out from three measured text sizes, and which byte a point falls on.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

class HexGridLayout
{
  public:
    struct Size
    {
        double width = 0, height = 0;
    };
    using Span = std::pair<int64_t, int64_t>; // left and right x

    // The sizes of "00000000H: ", " 00 " and "0" in the grid's font.
    void Calculate(Size offsetText, Size hexText, Size charText);

    // Entry 0 the offset column, 1 a hex cell, 2 a character cell (each height plus 4, the character
    // width plus 2).
    std::array<Size, 3> arSizes{};
    int64_t nLineHeight = 0;
    Span arCountPos{0, 0};
    std::array<Span, 16> arHexPos{};
    std::array<Span, 16> arValPos{};

    // The right edge of the last character cell: the grid's width.
    int64_t Width() const { return arValPos[15].second; }
    // The line a y falls on (0 before any layout).
    uint64_t LineAt(int64_t y) const
    {
        return nLineHeight > 0 && y >= 0 ? uint64_t(y) / uint64_t(nLineHeight) : 0;
    }

    struct Hit
    {
        uint64_t index; // line × 16 + column; UINT64_MAX outside the cells
        bool rightEdit; // the character column was hit
        bool onCell;    // false outside the cells (rightEdit then means nothing)
    };
    // The byte under a point; not limited to the data's length.
    Hit HitTest(double x, int64_t y) const;
};
