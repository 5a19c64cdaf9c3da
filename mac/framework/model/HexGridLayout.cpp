#include "HexGridLayout.h"

void HexGridLayout::Calculate(Size offsetText, Size hexText, Size charText)
{
    arSizes[0] = {offsetText.width, offsetText.height + 4};
    nLineHeight = int64_t(arSizes[0].height) + 4;
    arSizes[1] = {hexText.width, hexText.height + 4};
    arSizes[2] = {charText.width + 2, charText.height + 4};

    arCountPos = {0, int64_t(arSizes[0].width)};
    int64_t left = arCountPos.second;
    for (auto& cell : arHexPos)
    {
        cell = {left, int64_t(double(left) + arSizes[1].width)};
        left = cell.second;
    }
    // At least a 4-point band between the hex and the character columns.
    left = int64_t(double(arCountPos.second) + 16 * arSizes[1].width + 4);
    for (auto& cell : arValPos)
    {
        cell = {left, int64_t(double(left) + arSizes[2].width)};
        left = cell.second;
    }
}

HexGridLayout::Hit HexGridLayout::HitTest(double x, int64_t y) const
{
    constexpr uint64_t none = UINT64_MAX;
    if (nLineHeight <= 0 || y < 0 || x <= arSizes[0].width) return {none, false, false};
    const uint64_t line = LineAt(y);
    const auto find = [&](const std::array<Span, 16>& cells, bool right) -> Hit
    {
        for (uint64_t c = 0; c < 16; ++c)
            if (double(cells[c].first) <= x && x <= double(cells[c].second))
                return {line * 16 + c, right, true};
        return {none, false, false};
    };
    if (x < double(arHexPos[15].second)) return find(arHexPos, false);
    if (x < double(arValPos[15].second))
    {
        // The band between the columns holds no cell.
        if (x < double(arValPos[0].first)) return {none, false, false};
        return find(arValPos, true);
    }
    return {none, false, false};
}
