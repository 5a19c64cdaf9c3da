// Converts byte strings between two text encodings through glibc iconv, all or nothing.
#pragma once

#include <string>
#include <string_view>

class IconvConverter
{
  public:
    // Appends the converted input to output. False, with output unchanged, when the encoding pair is
    // unknown or any byte sequence cannot be converted. Converters are cached per thread.
    static bool Convert(const char* fromEncoding, const char* toEncoding, std::string_view input,
                        std::string& output);
};
