// The rows of the element property list of the hex file viewer: tag, description, VR, where the
// element and its value lie in the bytes, the value's length and its value as text.
#pragma once

#include <optional>
#include <string>

class CDicomTag;
class CTagArray;

namespace TagPropertyRows
{
constexpr long kRows = 9;
// "Tag", "Description", "VR", "Tag Offset", "Data Offset", "Data Size", "Data Value", "", "".
std::string Name(long row);
// The row's UTF-8 text for the element of the data set; nothing without an element, for rows 7 and 8
// and where the row shows nothing for this element.
std::optional<std::string> Value(const CTagArray* dataSet, const CDicomTag* element, long row);
// Where the element's header starts, from its value offset.
int64_t TagOffset(const CTagArray* dataSet, const CDicomTag* element);
} // namespace TagPropertyRows
