// Windows-1252, which stands in for the system code page wherever the Windows code converts narrow text.
#pragma once

#include <string>
#include <string_view>

namespace Windows1252
{
// Every byte maps to one UTF-16 unit; the five bytes the code page leaves
// undefined map to the C1 control of the same value, as the system does.
std::u16string Decode(std::string_view bytes);

// Units without a byte in the code page become '?'.
std::string Encode(std::u16string_view text);
} // namespace Windows1252
