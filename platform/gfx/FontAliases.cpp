/*
 * Compares face names without regard to ASCII case and returns a substitute family, or the name
 * exactly as it was given.
 */
#include "FontAliases.h"

#include <algorithm>

namespace
{
std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z') c += 32;
    return out;
}
} // namespace

std::u16string FontAliases::Resolve(std::u16string_view face)
{
    // Liberation Sans keeps Arial's metrics (and Helvetica's, which Arial follows); DejaVu Sans is close
    // to Verdana.
    const std::u16string name = Lower(face);
    // An empty name gets the default sans-serif family too.
    if (name == u"ms shell dlg" || name == u"ms shell dlg 2" || name == u"ms sans serif" ||
        name == u"arial" || name == u"helvetica" || name == u"helvetica neue" || name == u"tahoma" ||
        name == u"microsoft sans serif" || name.empty())
        return u"Liberation Sans";
    if (name == u"verdana" || name == u"geneva") return u"DejaVu Sans";
    // Must come before the general "lucida" prefix below, which would otherwise turn "Lucida
    // Console" into a proportional font.
    if (name.rfind(u"lucida console", 0) == 0 || name == u"courier new" || name == u"courier")
        return u"DejaVu Sans Mono";
    if (name.rfind(u"lucida", 0) == 0) return u"DejaVu Sans";
    return std::u16string(face);
}
