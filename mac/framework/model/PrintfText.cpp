/*
 * Formats into a 256-byte stack buffer: longer results are cut to 255 bytes, and a formatting
 * error gives an empty string.
 */
#include "PrintfText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

std::string PrintfText(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return std::string();
    return std::string(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}
