// Maps the Windows font names the programs ask for onto the fonts installed here.
#pragma once

#include <string>
#include <string_view>

class FontAliases
{
  public:
    // The family to use for a face name; names without an alias pass unchanged.
    static std::u16string Resolve(std::u16string_view face);
};
