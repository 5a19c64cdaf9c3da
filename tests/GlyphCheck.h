// Whether a text shows in real glyphs: each character drawn with a font, with Qt's fallbacks, differs
// from what a character no font holds gets (the empty box or nothing).
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

namespace glyphcheck
{
inline QImage Drawn(const QFont& font, const QString& text)
{
    QImage image(96, 96, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// The characters of the text (letters of any script, not spaces, marks or punctuation of ASCII) that
// the font draws like a character no font has.
inline QStringList MissingGlyphs(const QFont& font, const QString& text)
{
    const char32_t noFont = 0x10FFFD;
    const QImage missing = Drawn(font, QString::fromUcs4(&noFont, 1));
    QStringList out;
    for (const char32_t c : text.toUcs4())
    {
        const QString one = QString::fromUcs4(&c, 1);
        if (c < 0x80 || one.at(0).isSpace() || one.at(0).isMark()) continue;
        if (Drawn(font, one) == missing) out << one;
    }
    return out;
}
} // namespace glyphcheck
