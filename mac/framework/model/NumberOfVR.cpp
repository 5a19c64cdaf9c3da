#include "NumberOfVR.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace
{
struct WholeRange
{
    const char* vr;
    long long low;
    long long high;
};
constexpr WholeRange kWhole[] = {
    {"SS", -32768, 32767},
    {"US", 0, 65535},
    {"SL", -2147483648LL, 2147483647LL},
    {"UL", 0, 4294967295LL},
};

const WholeRange* Whole(const std::string& vr)
{
    for (const auto& r : kWhole)
        if (vr == r.vr) return &r;
    return nullptr;
}

// The text without the spaces around it.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

bool NumberOfVR::isNumberVR(const std::string& vr)
{
    return Whole(vr) || vr == "FL" || vr == "FD";
}

bool NumberOfVR::fits(const std::string& vr, const std::string& text)
{
    const std::string t = Trimmed(text);
    if (t.empty() || t.find(' ') != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    if (const WholeRange* r = Whole(vr))
    {
        // Digits only after an optional sign: "1.0", "0x10" and "1e3" are not whole numbers as typed.
        const size_t start = (t[0] == '+' || t[0] == '-') ? 1 : 0;
        if (start == t.size()) return false;
        for (size_t i = start; i < t.size(); ++i)
            if (t[i] < '0' || t[i] > '9') return false;
        const long long v = std::strtoll(t.c_str(), &end, 10);
        return errno != ERANGE && v >= r->low && v <= r->high;
    }
    if (vr != "FL" && vr != "FD") return false;
    // Decimal notation only: strtod would also take "inf", "nan" and hexadecimal.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return false;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    if (errno == ERANGE && std::fabs(v) > 1.0) return false; // overflow; underflow rounds toward 0
    // Beyond half a step above the largest float, rounding to single precision gives infinity.
    if (vr == "FL") return std::fabs(v) < 3.4028235677973366e+38;
    return true;
}

std::string NumberOfVR::rangeMessage(const std::string& vr)
{
    if (const WholeRange* r = Whole(vr))
        return "The value must be a whole number from " + std::to_string(r->low) + " to " +
               std::to_string(r->high) + ".";
    if (vr == "FL")
        return "The value must be a number from -3.40282347e+38 to 3.40282347e+38.";
    if (vr == "FD")
        return "The value must be a number from -1.7976931348623157e+308 to 1.7976931348623157e+308.";
    return {};
}
