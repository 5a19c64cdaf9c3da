/*
 * Turns a family and size into a Qt font, with aliases resolved, or a canvas font, which keeps the
 * name as given.
 */
#include "NSFont.h"

#include "FontAliases.h"

#include <algorithm>
#include <cmath>

NSFont NSFont::fontWithName_size(const NSString& family, double pointSize)
{
    NSFont f;
    f.m_family = family;
    f.m_size = pointSize;
    return f;
}

QFont NSFont::toQFont() const
{
    const std::u16string resolved = FontAliases::Resolve(m_family.toStdU16String());
    QFont font(QString::fromStdU16String(resolved));
    font.setPointSizeF(m_size > 0 ? m_size : 1);
    font.setBold(m_bold);
    return font;
}

GfxFont NSFont::toGfxFont() const
{
    GfxFont f;
    f.face = m_family.toStdU16String();
    // The height is never zero: 12.5 gives -13 and 0.3 gives -1.
    f.height = -std::max(1, int(std::lround(m_size)));
    if (m_bold) f.weight = 700;
    return f;
}
