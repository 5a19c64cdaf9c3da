/*
 * Maps a row number to a label and to the HexGridState member function that produces its text.
 * Name and Value index the same table, so label and readout cannot drift apart, and both check the
 * row before indexing. RowColour depends on the row number alone and accepts rows beyond the
 * table.
 */
#include "HexValueRows.h"

#include "HexGridState.h"

namespace
{
using Readout = std::optional<std::string> (HexGridState::*)() const;
struct Row
{
    const char* name;
    Readout readout;
};
// The position in the table is the row number. An entry added or removed needs kRows changed with
// it, as a shorter list would leave null names.
const std::array<Row, HexValueRows::kRows> kTable{{
    {"HEX Value", &HexGridState::HexValue},
    {"Char", &HexGridState::Char},
    {"Signed Byte", &HexGridState::SignedByte},
    {"Unsigned Byte", &HexGridState::UnsignedByte},
    {"Signed Short", &HexGridState::SignedShort},
    {"Unsigned Short", &HexGridState::UnsignedShort},
    {"Signed Long", &HexGridState::SignedLong},
    {"Unsigned Long", &HexGridState::UnsignedLong},
    {"Float", &HexGridState::Float},
    {"Double", &HexGridState::Double},
    {"String", &HexGridState::String},
    {"", nullptr},
    {"Position", &HexGridState::Position},
}};

} // namespace

std::string HexValueRows::Name(long row)
{
    return row >= 0 && row < kRows ? kTable[size_t(row)].name : "";
}

std::optional<std::string> HexValueRows::Value(const HexGridState& grid, long row)
{
    // The blank spacer row has no readout, and calling through a null member pointer is undefined,
    // so it is caught here.
    if (row < 0 || row >= kRows || !kTable[size_t(row)].readout) return std::nullopt;
    return (grid.*kTable[size_t(row)].readout)();
}

std::array<double, 3> HexValueRows::RowColour(long row, bool dark)
{
    const bool even = row % 2 == 0;
    if (dark) return even ? std::array<double, 3>{0.1, 0.12, 0.14} : std::array<double, 3>{0.14, 0.16, 0.18};
    return even ? std::array<double, 3>{0.8, 0.83, 0.8} : std::array<double, 3>{1, 1, 1};
}
