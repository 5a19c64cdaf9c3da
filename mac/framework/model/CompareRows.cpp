/*
 * Prepares what two compared data sets display, keeping no state between calls. Describe turns
 * merged rows into text through LengthText, ValueText and DescriptionText; NumberRows expands one
 * pair of elements into a row per value through AddBlock. Both kinds of row carry a TagMergeResult
 * as an int, which the colour functions map to a background. The rows from Describe point at the
 * merged elements without owning them.
 */
#include "CompareRows.h"

#include "CDicomTag.h"
#include "NSDicomString.h"
#include "Utility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace CompareRows
{
namespace
{
std::string Decoded(const CStringA& text, const CStringA& charset, const char* vr)
{
    return NSDicomString::getString_ofCodepage(text.GetString(), charset.GetString(), vr).GetString();
}

std::string Format(const char* format, auto value)
{
    // Longer output is cut to 63 characters: 1e100 with "%f" would need 108. Results are
    // unaffected, since AddBlock compares the values and not these texts.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// One number block: values of width W read as T, shown with a format.
template <typename T> void AddBlock(const CDicomTag* a, const CDicomTag* b, const char* vr, const char* format,
                                    std::vector<NumberRow>& rows)
{
    // One side with this VR is enough, and the other is then read as T as well. US against UL, 4
    // bytes each, therefore gives a US block of two rows followed by a UL block of one.
    const bool aHas = a && a->GetVR() == vr, bHas = b && b->GetVR() == vr;
    if (!aHas && !bHas) return;
    // Each element is read as this block's type, whatever its own VR of the table.
    auto count = [](const CDicomTag* e) -> size_t
    {
        // An element without data or with undefined length counts as no values, so the other
        // side's values become one-sided rows. The division drops a partial value: 7 bytes of US
        // give 3.
        if (!e || !e->GetData() || e->IsUndefinedLength()) return 0;
        return e->GetDataSize() / sizeof(T);
    };
    auto value = [](const CDicomTag* e, size_t i)
    {
        T v;
        // Copied rather than dereferenced, as the data need not be aligned for T.
        std::memcpy(&v, e->GetData() + i * sizeof(T), sizeof(T));
        return v;
    };
    auto text = [format](T v)
    {
        // Variadic arguments must match the format, so each kind of T is widened to the type its
        // format expects.
        if constexpr (std::is_floating_point_v<T>)
            return Format(format, double(v));
        else if constexpr (std::is_signed_v<T>)
            return Format(format, int(v));
        else
            return Format(format, (unsigned int)v);
    };
    const size_t n1 = count(a), n2 = count(b);
    for (size_t i = 0; i < std::max(n1, n2); ++i)
    {
        NumberRow row;
        if (i < n1 && i < n2)
        {
            const T x = value(a, i), y = value(b, i);
            row.first = text(x);
            row.second = text(y);
            // Floating values compare by ==, so 0.0 equals -0.0 although their bytes differ;
            // integers compare by bytes.
            if constexpr (std::is_floating_point_v<T>)
                row.result = x == y ? int(TagMergeResult::Equal) : int(TagMergeResult::Differ);
            else
                row.result = std::memcmp(&x, &y, sizeof(T)) == 0 ? int(TagMergeResult::Equal) : int(TagMergeResult::Differ);
        }
        else if (i < n1)
        {
            row.first = text(value(a, i));
            row.result = int(TagMergeResult::FirstOnly);
        }
        else
        {
            row.second = text(value(b, i));
            row.result = int(TagMergeResult::SecondOnly);
        }
        rows.push_back(std::move(row));
    }
}
} // namespace

std::string LengthText(const CDicomTag* tag)
{
    if (!tag) return {};
    const unsigned int size = tag->GetDataSize();
    if (tag->IsUndefinedLength() || size == CDicomTag::UNDEFINED_LENGTH) return "FFFFFFFF";
    return std::to_string(size);
}

std::string ValueText(const CDicomTag* tag, const CStringA& charset)
{
    if (!tag) return {};
    // The given character set is not used here. It enters in the last step, after a date or time
    // has been put into display form.
    CStringA text = tag->DataToCString(CStringA("ISO_IR 100"));
    const CStringA vr = tag->GetVR();
    if (vr == "DA")
        text = FormatDate(text);
    else if (vr == "TM")
        text = FormatTime(text, false);
    return Decoded(text, charset, vr.GetString());
}

std::string DescriptionText(const CDicomTag* tag, const CStringA& charset)
{
    return tag ? Decoded(tag->GetDescription(), charset, nullptr) : std::string();
}

std::vector<Texts> Describe(const std::vector<TagMergeRow>& rows, const CStringA& charset1,
                            const CStringA& charset2)
{
    std::vector<Texts> out;
    out.reserve(rows.size());
    for (const TagMergeRow& r : rows)
    {
        Texts t;
        t.first = r.first;
        t.second = r.second;
        t.result = int(r.result);
        // The first side names the row when both exist, and the description must then be decoded
        // with that same side's character set. A row with neither element is dropped, so the
        // result can be shorter than the input and its indexes need not match.
        const CDicomTag* named = r.first ? r.first : r.second;
        if (!named) continue;
        t.tag = Format("%04X", named->GetGroup()) + ", " + Format("%04X", named->GetElement());
        t.vr = named->GetVR().GetString();
        t.description = DescriptionText(named, r.first ? charset1 : charset2);
        // The texts of an absent side stay unset, which keeps "no element" apart from an element
        // whose value is empty.
        if (r.first)
        {
            t.firstLength = LengthText(r.first);
            t.firstValue = ValueText(r.first, charset1);
        }
        if (r.second)
        {
            t.secondLength = LengthText(r.second);
            t.secondValue = ValueText(r.second, charset2);
        }
        out.push_back(std::move(t));
    }
    return out;
}

bool IsMissingSideColumn(int result, const std::string& column)
{
    if (result == int(TagMergeResult::SecondOnly)) return column == "First Length" || column == "First Value";
    if (result == int(TagMergeResult::FirstOnly)) return column == "Second Length" || column == "Second Value";
    return false;
}

Colour CellColour(int result, const std::string& column, bool dark)
{
    const Colour plain = dark ? Colour{0.14, 0.16, 0.18} : Colour{1.0, 1.0, 1.0};
    // The absent side's cells do not take the row's tint: they are off-white in the light
    // appearance and look like plain cells in the dark one.
    if (IsMissingSideColumn(result, column)) return dark ? plain : Colour{0.95, 0.95, 0.9};
    return NumberRowColour(result, dark);
}

Colour NumberRowColour(int result, bool dark)
{
    switch (result)
    {
    case int(TagMergeResult::Differ):
        return dark ? Colour{0.3, 0.0, 0.1} : Colour{1.0, 0.7, 0.7};
    case int(TagMergeResult::SecondOnly):
        return dark ? Colour{0.0, 0.15, 0.3} : Colour{0.7, 1.0, 1.0};
    case int(TagMergeResult::FirstOnly):
        return dark ? Colour{0.0, 0.25, 0.1} : Colour{0.7, 1.0, 0.7};
    // Equal lands here, as does a number outside the results named above.
    default:
        return dark ? Colour{0.14, 0.16, 0.18} : Colour{1.0, 1.0, 1.0};
    }
}

bool IsNumberVR(const std::string& vr)
{
    return vr == "US" || vr == "SS" || vr == "UL" || vr == "SL" || vr == "FL" || vr == "FD";
}

std::vector<NumberRow> NumberRows(const CDicomTag* first, const CDicomTag* second)
{
    // The call order is the display order, since each block appends to the same list. Two elements
    // of one listed VR fill a single block; a pair with none of these VRs gives no rows.
    std::vector<NumberRow> rows;
    AddBlock<uint16_t>(first, second, "US", "%d", rows);
    AddBlock<int16_t>(first, second, "SS", "%d", rows);
    AddBlock<uint32_t>(first, second, "UL", "%u", rows);
    AddBlock<int32_t>(first, second, "SL", "%d", rows);
    AddBlock<float>(first, second, "OF", "%f", rows);
    AddBlock<float>(first, second, "FL", "%f", rows);
    AddBlock<double>(first, second, "FD", "%f", rows);
    return rows;
}
} // namespace CompareRows
