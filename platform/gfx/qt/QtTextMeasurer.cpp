#include "QtTextMeasurer.h"

#include "QtFonts.h"

#include <QFontMetrics>
#include <QString>

CSize QtTextMeasurer::MeasureText(std::u16string_view text, const GfxFont& font)
{
    const QFontMetrics fm(QtFonts::ToQFont(font));
    const QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    return CSize(fm.horizontalAdvance(s), fm.height());
}
