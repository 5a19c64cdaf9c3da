// The rows of the readout list beside every byte grid: their names and the grid's readout for each,
// and the alternating row colours both hex lists paint.
#pragma once

#include <array>
#include <optional>
#include <string>

class HexGridState;

namespace HexValueRows
{
constexpr long kRows = 13;
// "HEX Value", "Char", ..., "String", "" (row 11), "Position"; empty outside the rows.
std::string Name(long row);
// The grid's readout for the row; nothing for row 11, outside the rows, or where the grid has none.
std::optional<std::string> Value(const HexGridState& grid, long row);
// Red, green and blue from 0 to 1 of the row's background: even rows and odd rows, light or dark.
std::array<double, 3> RowColour(long row, bool dark);
} // namespace HexValueRows
