// What the binary value panels decide without a window: the texts of an element's binary numbers and
// the bytes they parse back to, the edits of the number list, the hexadecimal fields of the AT panel
// and the modality and patient's sex choices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDicomTag;

namespace TagNumbers
{
// True for SS, US, SL, UL, FL and FD: the VRs whose values the number list edits.
bool IsListVR(const std::string& vr);
// The item size of such a VR in bytes, 0 for any other.
std::size_t ItemSize(const std::string& vr);
// "Signed Short", "Unsigned Short", ... ; empty for any other VR.
std::string WindowTitle(const std::string& vr);

// "%f" when that text reads back to the same bits, else the shortest fixed precision that always does,
// so opening a list and accepting it never changes a value.
std::string FloatText(float value);
std::string DoubleText(double value);

// One text per whole item of the value, read little endian; a partial item at the end is not listed.
std::vector<std::string> Texts(const std::string& vr, const unsigned char* data, std::size_t size);
std::vector<std::string> Texts(const CDicomTag* tag);

// The little-endian bytes of one text as an item of the VR, or nothing when NumberOfVR::fits refuses it;
// FL and FD also take the texts of their infinities and NaNs, so such values in a list survive its OK.
std::optional<std::vector<unsigned char>> ItemBytes(const std::string& vr, const std::string& text);
// The bytes of a whole list, or nothing when any entry fails ItemBytes.
std::optional<std::vector<unsigned char>> ListBytes(const std::string& vr, const std::vector<std::string>& texts);
} // namespace TagNumbers

// The list edits of the number list panel. Rows are indices into values; -1 is no selection.
class TagNumberList
{
  public:
    TagNumberList() = default;
    TagNumberList(std::string vr, std::vector<std::string> values);
    explicit TagNumberList(const CDicomTag* tag);

    std::string vr;
    std::vector<std::string> values;
    long selected = -1;

    long count() const { return long(values.size()); }
    bool hasRow(long row) const { return row >= 0 && row < count(); }

    // Each returns whether the list changed; the row to select afterwards is left in selected.
    bool moveFirst();
    bool movePrevious();
    bool moveNext();
    bool moveLast();
    // Inserts "0" after the selected row (at the top without one) and selects it.
    void insert();
    bool replace(long row, const std::string& text);
    // Removes the selected row; the row that followed it stays selected, or none at the end.
    bool remove();

    bool canEdit() const { return !values.empty(); }
    bool canMoveUp() const { return !values.empty() && selected > 0 && selected < count(); }
    bool canMoveDown() const { return !values.empty() && selected >= 0 && selected < count() - 1; }
};

namespace TagAT
{
// A field of the AT panel read as hexadecimal: blanks skipped, an optional 0x, digits up to the first
// other character, the low 16 bits kept ("12345" gives 0x2345). Nothing when no digit begins it.
std::optional<std::uint16_t> ParseHex(const std::string& text);
// "%X" of a number.
std::string HexText(std::uint16_t value);
} // namespace TagAT

namespace TagChoices
{
// The modality table row of a code, trimmed and compared ignoring case; 0 when it is not there.
long ModalityRow(const std::string& code);
// The codes of the rows in table order, entry i being row i (row 0 the empty code).
std::vector<std::string> ModalityCodes();
// The description of a row's code, empty for row 0 or outside the table.
std::string ModalityDescription(long row);

// The patient's sex entries: none, M, F, O.
constexpr int SexCount = 4;
// The entry of a stored value from its first byte: 1 M, 2 F, 3 O, else 0.
int SexIndex(const std::string& value);
// "not defined", "Male", "Female", "Other"; empty outside 0 to 3.
std::string SexText(int index);
// The value written: empty, "M ", "F ", "O "; empty outside 0 to 3.
std::string SexValue(int index);
} // namespace TagChoices
