// Text helpers every HTML writer of the system shares, so that outside text never changes a page's markup.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class HtmlText
{
  public:
    // UTF-8 text with '&', '<', '>' and '"' replaced by their entities; every other byte stays.
    static std::string Escape(std::string_view utf8);

    // "&#N" for each code point of the first nMaxUnits UTF-16 units (a surrogate pair gives one reference;
    // a pair cut by the limit is dropped whole; a lone surrogate becomes U+FFFD). bSemicolon closes each one.
    static std::string NumericReferences(std::u16string_view text,
                                         size_t nMaxUnits = std::u16string_view::npos,
                                         bool bSemicolon = false);

    // A relative path made safe for a src or href attribute: only '"', '%', '#', '?', '<' and '>' are
    // percent-encoded, so UTF-8 names and '/' separators stay readable.
    static std::string EncodeSrc(std::string_view utf8);
};
