// What the comparison lists show without a window: the texts of each merged row, the cell colours
// of the rows by result in the light and dark appearance, and the value-by-value rows of two
// numeric elements.
#pragma once

#include "CStringA.h"
#include "TagListMerge.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class CDicomTag;

namespace CompareRows
{
// One row of a comparison list, every text formatted when the row is built. A side that lacks the
// element has no length and no value (as opposed to an empty one).
struct Texts
{
    CDicomTag* first = nullptr;
    CDicomTag* second = nullptr;
    std::string tag;         // "GGGG, EEEE"
    std::string vr;          // of the first side when both have the element
    std::string description; // decoded with the character set of the side it comes from
    std::optional<std::string> firstLength, firstValue, secondLength, secondValue;
    int result = int(TagMergeResult::Differ);
};

// "FFFFFFFF" for an undefined length, else the length in decimal.
std::string LengthText(const CDicomTag* tag);
// The value as displayed: DA and TM in display form, decoded with the given Specific Character Set.
std::string ValueText(const CDicomTag* tag, const CStringA& charset);
std::string DescriptionText(const CDicomTag* tag, const CStringA& charset);

// The texts of merged rows, each side's texts decoded with its own character set.
std::vector<Texts> Describe(const std::vector<TagMergeRow>& rows, const CStringA& charset1,
                            const CStringA& charset2);

using Colour = std::array<double, 3>;
// True for the columns of the side a one-sided row lacks: "First Length" and "First Value" of a
// second-only row, "Second Length" and "Second Value" of a first-only row.
bool IsMissingSideColumn(int result, const std::string& column);
// The background of a cell of a comparison list.
Colour CellColour(int result, const std::string& column, bool dark);
// The background of a row of the number comparison.
Colour NumberRowColour(int result, bool dark);

// The VRs whose values two elements can be compared number by number when a row is opened.
bool IsNumberVR(const std::string& vr);

// One value position of two numeric elements.
struct NumberRow
{
    std::optional<std::string> first, second;
    int result = int(TagMergeResult::Differ);
};
// The rows of two elements, either may be null: a block of rows for each of US, SS, UL, SL, OF, FL
// and FD that either element has, in that order, each reading both elements as its own type in host
// byte order; a partial value at the end is not listed. Both sides present: Equal or Differ (a NaN
// equals nothing); only one: SecondOnly or FirstOnly.
std::vector<NumberRow> NumberRows(const CDicomTag* first, const CDicomTag* second);
} // namespace CompareRows
