#include "QtTextMeasurer.h"

#include "QtFonts.h"

#include <QFontMetrics>
#include <QString>

#include <map>
#include <tuple>

namespace
{
// Each new font's metrics ask fontconfig for a match, which costs far more than the measure itself. The
// fittings measure the same sample text in the same few fonts frame after frame, so each thread keeps
// the sizes it measured (plain numbers: nothing of Qt outlives the application in it).
using Key = std::tuple<std::u16string, int, int, int, bool, bool, bool, std::u16string>;
constexpr size_t kMaxCached = 4096;

Key KeyOf(std::u16string_view text, const GfxFont& font)
{
    return {font.face,   font.height,    font.pointSize10, font.weight,
            font.italic, font.underline, font.strikeOut,   std::u16string(text)};
}
} // namespace

CSize QtTextMeasurer::MeasureText(std::u16string_view text, const GfxFont& font)
{
    thread_local std::map<Key, CSize> cache;
    Key key = KeyOf(text, font);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    const QFontMetrics fm(QtFonts::ToQFont(font));
    const QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    const CSize size(fm.horizontalAdvance(s), fm.height());
    if (cache.size() >= kMaxCached) cache.clear();
    cache.emplace(std::move(key), size);
    return size;
}
