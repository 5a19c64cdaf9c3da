#include "TagHexEditing.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace TagHexEditing
{
bool AddZeroBytes(unsigned char*& data, uint64_t& size, uint64_t cursor, uint64_t count)
{
    if (count == 0 || count > std::numeric_limits<size_t>::max() - size) return false;
    auto* grown = static_cast<unsigned char*>(std::realloc(data, size_t(size + count)));
    if (!grown) return false;
    // After the cursor byte when there is one inside the data, else at the end.
    const uint64_t at = cursor < size ? cursor + 1 : size;
    std::memmove(grown + at + count, grown + at, size_t(size - at));
    std::memset(grown + at, 0, size_t(count));
    data = grown;
    size += count;
    return true;
}

std::string HexFieldText(const std::string& typed)
{
    std::string out;
    for (size_t i = 0; i < typed.size() && i < 2; ++i)
        if (std::isxdigit(static_cast<unsigned char>(typed[i]))) out += typed[i];
    return out;
}

std::string CharFieldText(const std::string& typed)
{
    if (typed.empty()) return {};
    const auto c = static_cast<unsigned char>(typed[0]);
    return c >= 0x20 && c <= 0x7A ? std::string(1, typed[0]) : std::string();
}

unsigned char HexFieldByte(const std::string& text)
{
    return static_cast<unsigned char>(std::strtoul(text.c_str(), nullptr, 16) & 0xFF);
}
} // namespace TagHexEditing
