#include "TagNumberList.h"

#include "CDicomModality.h"
#include "CDicomTag.h"
#include "NumberOfVR.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace
{
template <typename T> T ReadLE(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits |= std::uint64_t(p[i]) << (8 * i);
    T value;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&value, &bits, 8);
    } else {
        const auto narrow = static_cast<std::uint32_t>(bits);
        if constexpr (sizeof(T) == 4) std::memcpy(&value, &narrow, 4);
        else {
            const auto n16 = static_cast<std::uint16_t>(bits);
            std::memcpy(&value, &n16, 2);
        }
    }
    return value;
}

template <typename T> void WriteLE(std::vector<unsigned char>& out, T value)
{
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
    Bits bits;
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

std::string Format(const char* format, double value)
{
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string Upper(std::string s)
{
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

namespace TagNumbers
{
bool IsListVR(const std::string& vr) { return NumberOfVR::isNumberVR(vr); }

std::size_t ItemSize(const std::string& vr)
{
    if (vr == "SS" || vr == "US") return 2;
    if (vr == "SL" || vr == "UL" || vr == "FL") return 4;
    if (vr == "FD") return 8;
    return 0;
}

std::string WindowTitle(const std::string& vr)
{
    if (vr == "SS") return "Signed Short";
    if (vr == "US") return "Unsigned Short";
    if (vr == "SL") return "Signed Long";
    if (vr == "UL") return "Unsigned Long";
    if (vr == "FL") return "Floating Point Single";
    if (vr == "FD") return "Floating Point Double";
    return {};
}

std::string FloatText(float value)
{
    std::string text = Format("%f", value);
    const float back = std::strtof(text.c_str(), nullptr);
    if (std::memcmp(&back, &value, sizeof value) == 0) return text;
    return Format("%.9g", value);
}

std::string DoubleText(double value)
{
    std::string text = Format("%f", value);
    const double back = std::strtod(text.c_str(), nullptr);
    if (std::memcmp(&back, &value, sizeof value) == 0) return text;
    return Format("%.17g", value);
}

std::vector<std::string> Texts(const std::string& vr, const unsigned char* data, std::size_t size)
{
    std::vector<std::string> texts;
    const std::size_t item = ItemSize(vr);
    if (!item || !data) return texts;
    texts.reserve(size / item);
    for (std::size_t at = 0; at + item <= size; at += item) {
        const unsigned char* p = data + at;
        if (vr == "SS") texts.push_back(std::to_string(ReadLE<std::int16_t>(p)));
        else if (vr == "US") texts.push_back(std::to_string(ReadLE<std::uint16_t>(p)));
        else if (vr == "SL") texts.push_back(std::to_string(ReadLE<std::int32_t>(p)));
        else if (vr == "UL") texts.push_back(std::to_string(ReadLE<std::uint32_t>(p)));
        else if (vr == "FL") texts.push_back(FloatText(ReadLE<float>(p)));
        else texts.push_back(DoubleText(ReadLE<double>(p)));
    }
    return texts;
}

std::vector<std::string> Texts(const CDicomTag* tag)
{
    if (!tag) return {};
    return Texts(tag->GetVR().GetString(), tag->GetData(), tag->GetDataSize());
}

std::optional<std::vector<unsigned char>> ItemBytes(const std::string& vr, const std::string& text)
{
    // Infinities and NaNs are no numbers a user types, but one the file held comes back as written.
    const std::string t = Trim(text);
    const bool nonFinite = (vr == "FL" || vr == "FD") && (t == "inf" || t == "-inf" || t == "nan" || t == "-nan");
    if (!nonFinite && !NumberOfVR::fits(vr, text)) return std::nullopt;
    std::vector<unsigned char> out;
    if (vr == "FL") WriteLE(out, std::strtof(text.c_str(), nullptr));
    else if (vr == "FD") WriteLE(out, std::strtod(text.c_str(), nullptr));
    else {
        const long long v = std::strtoll(text.c_str(), nullptr, 10);
        if (vr == "SS") WriteLE(out, std::int16_t(v));
        else if (vr == "US") WriteLE(out, std::uint16_t(v));
        else if (vr == "SL") WriteLE(out, std::int32_t(v));
        else WriteLE(out, std::uint32_t(v));
    }
    return out;
}

std::optional<std::vector<unsigned char>> ListBytes(const std::string& vr, const std::vector<std::string>& texts)
{
    std::vector<unsigned char> out;
    out.reserve(texts.size() * ItemSize(vr));
    for (const auto& t : texts) {
        const auto item = ItemBytes(vr, t);
        if (!item) return std::nullopt;
        out.insert(out.end(), item->begin(), item->end());
    }
    return out;
}
} // namespace TagNumbers

TagNumberList::TagNumberList(std::string vr_, std::vector<std::string> values_)
    : vr(std::move(vr_)), values(std::move(values_))
{
}

TagNumberList::TagNumberList(const CDicomTag* tag)
    : vr(tag ? tag->GetVR().GetString() : ""), values(TagNumbers::Texts(tag))
{
}

bool TagNumberList::moveFirst()
{
    if (!hasRow(selected)) return false;
    std::rotate(values.begin(), values.begin() + selected, values.begin() + selected + 1);
    const bool changed = selected != 0;
    selected = 0;
    return changed;
}

bool TagNumberList::movePrevious()
{
    if (!canMoveUp()) return false;
    std::swap(values[std::size_t(selected - 1)], values[std::size_t(selected)]);
    --selected;
    return true;
}

bool TagNumberList::moveNext()
{
    if (!canMoveDown()) return false;
    std::swap(values[std::size_t(selected)], values[std::size_t(selected + 1)]);
    ++selected;
    return true;
}

bool TagNumberList::moveLast()
{
    if (!canMoveDown()) return false;
    std::rotate(values.begin() + selected, values.begin() + selected + 1, values.end());
    selected = count() - 1;
    return true;
}

void TagNumberList::insert()
{
    const long at = hasRow(selected) ? selected + 1 : 0;
    values.insert(values.begin() + at, "0");
    selected = at;
}

bool TagNumberList::replace(long row, const std::string& text)
{
    if (!hasRow(row)) return false;
    values[std::size_t(row)] = text;
    return true;
}

bool TagNumberList::remove()
{
    if (!hasRow(selected)) return false;
    values.erase(values.begin() + selected);
    if (!hasRow(selected)) selected = -1;
    return true;
}

namespace TagAT
{
std::optional<std::uint16_t> ParseHex(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint32_t value = 0;
    bool any = false;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = char(std::toupper(static_cast<unsigned char>(text[i])));
        value = ((value << 4) | std::uint32_t(c <= '9' ? c - '0' : c - 'A' + 10)) & 0xFFFFu;
        any = true;
    }
    if (!any) return std::nullopt;
    return std::uint16_t(value);
}

std::string HexText(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%X", unsigned(value));
    return text;
}
} // namespace TagAT

namespace TagChoices
{
long ModalityRow(const std::string& code)
{
    const std::string wanted = Upper(Trim(code));
    if (wanted.empty()) return 0;
    const long count = long(CDicomModality::GetModalityCount());
    for (long row = 1; row < count; ++row)
        if (Upper(CDicomModality::clDicomModalities[row].m_szModality) == wanted) return row;
    return 0;
}

std::vector<std::string> ModalityCodes()
{
    std::vector<std::string> codes{std::string()};
    const long count = long(CDicomModality::GetModalityCount());
    for (long row = 1; row < count; ++row)
        codes.emplace_back(CDicomModality::clDicomModalities[row].m_szModality);
    return codes;
}

std::string ModalityDescription(long row)
{
    if (row <= 0 || row >= long(CDicomModality::GetModalityCount())) return {};
    const char* d = CDicomModality::GetModalityDescription(CDicomModality::clDicomModalities[row].m_szModality);
    return d ? d : "";
}

int SexIndex(const std::string& value)
{
    if (value.empty()) return 0;
    switch (value[0]) {
    case 'M': return 1;
    case 'F': return 2;
    case 'O': return 3;
    default: return 0;
    }
}

std::string SexText(int index)
{
    static const char* const texts[SexCount] = {"not defined", "Male", "Female", "Other"};
    return index >= 0 && index < SexCount ? texts[index] : "";
}

std::string SexValue(int index)
{
    static const char* const values[SexCount] = {"", "M ", "F ", "O "};
    return index >= 0 && index < SexCount ? values[index] : "";
}
} // namespace TagChoices
