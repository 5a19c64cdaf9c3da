#include "HtmlText.h"

std::string HtmlText::Escape(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string HtmlText::NumericReferences(std::u16string_view text, size_t nMaxUnits, bool bSemicolon)
{
    const bool bCut = nMaxUnits < text.size();
    if (bCut) text = text.substr(0, nMaxUnits);
    std::string out;
    out.reserve(text.size() * 6);
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF)
        {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            }
            else if (bCut && i + 1 == text.size())
                break; // the limit split a pair: drop its first half rather than show a broken character
            else
                cp = 0xFFFD;
        }
        else if (cp >= 0xDC00 && cp <= 0xDFFF)
            cp = 0xFFFD;
        out += "&#";
        out += std::to_string(static_cast<unsigned long>(cp));
        if (bSemicolon) out += ';';
    }
    return out;
}

std::string HtmlText::EncodeSrc(std::string_view utf8)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8)
    {
        if (std::string_view("\"%#?<>").find(c) != std::string_view::npos)
        {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        else
            out += c;
    }
    return out;
}
