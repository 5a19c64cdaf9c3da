/*
 * Builds a QFont from a GfxFont, resolving the face name first and then choosing one source for
 * the size.
 */
#include "QtFonts.h"

#include "FontAliases.h"

#include <QString>
#include <cstdlib>

QFont QtFonts::ToQFont(const GfxFont& font)
{
    // A point size wins over a height: pointSize10 of 125 gives 12.5 points, height -16 gives 16
    // pixels, and height 20 gives 20 * 4 / 5 = 16.
    const std::u16string family = FontAliases::Resolve(font.face);
    QFont f(QString::fromUtf16(family.data(), static_cast<qsizetype>(family.size())));
    if (font.pointSize10 > 0)
        f.setPointSizeF(font.pointSize10 / 10.0);
    else if (font.height < 0)
        f.setPixelSize(-font.height);
    else if (font.height > 0)
        f.setPixelSize(std::max(1, font.height * 4 / 5)); // cell height includes the internal leading
    else
        f.setPointSize(8);
    // Qt weights run 1..1000 like the Windows ones.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight > 0 ? font.weight : 400, 1, 1000)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    f.setStyleStrategy(QFont::PreferMatch);
    return f;
}
