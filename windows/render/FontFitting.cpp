#include "FontFitting.h"

#include "CAnnotation.h"
#include "DicomUnicode.h"
#include "FontSizeFit.h"
#include "ITextMeasurer.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace
{
constexpr int kLargestSize = 144;
// Enough for every image width a session meets; beyond it the memory starts over.
constexpr size_t kMaxRemembered = 4096;

FontFitStyle Valid(FontFitStyle style)
{
    if (style.factor < 12 || style.factor > 80) style.factor = 40;
    return style;
}

// The fitting loop depends on the measurer, the font and the limit only; the limit stands for the
// factor and the width together, so images of one width share their sizes.
struct FitKey
{
    const ITextMeasurer* measurer;
    std::u16string face;
    bool bold, italic, underline;
    int limit;

    bool operator<(const FitKey& o) const
    {
        return std::tie(measurer, face, bold, italic, underline, limit) <
               std::tie(o.measurer, o.face, o.bold, o.italic, o.underline, o.limit);
    }
};

// Loader threads, movie workers and the interface thread fit at once: one lock guards the options and
// the remembered sizes, and no measuring happens while it is held.
std::mutex g_lock;
FontFitOptions g_options;
std::map<FitKey, int> g_sizes;

FontFitOptions Options()
{
    std::lock_guard lock(g_lock);
    return g_options;
}

int RememberedFit(ITextMeasurer& measurer, const FontFitStyle& style, int limit)
{
    FitKey key{&measurer, style.face, style.weight != 400, style.italic, style.underline, limit};
    {
        std::lock_guard lock(g_lock);
        if (auto it = g_sizes.find(key); it != g_sizes.end()) return it->second;
    }
    const int size = FitFontSize(measurer, style, limit);
    std::lock_guard lock(g_lock);
    if (g_sizes.size() >= kMaxRemembered) g_sizes.clear();
    g_sizes.emplace(std::move(key), size);
    return size;
}

int Limit(int width, int factor)
{
    return static_cast<int>(static_cast<long long>(width) * factor / 100);
}
} // namespace

void SetFontFitOptions(const FontFitOptions& options)
{
    std::lock_guard lock(g_lock);
    g_options = {Valid(options.annotation), Valid(options.measurement)};
    g_sizes.clear();
}

FontFitOptions GetFontFitOptions()
{
    return Options();
}

void ClearFontFitCache()
{
    std::lock_guard lock(g_lock);
    g_sizes.clear();
}

GfxFont FontFitFont(const FontFitStyle& style, int px)
{
    GfxFont font;
    font.face = style.face;
    font.height = -px;
    font.weight = style.weight == 400 ? 400 : 700;
    font.italic = style.italic;
    font.underline = style.underline;
    return font;
}

int FitFontSize(ITextMeasurer& measurer, const FontFitStyle& style, int limit)
{
    return FontSizeFit::Largest(
        kLargestSize, 2,
        [&](int size) { return measurer.MeasureText(kFontFitSample, FontFitFont(style, size)).cx <= limit; });
}

int GetAnnotationFontSize(ITextMeasurer& measurer, int width)
{
    if (width == 0) return 12;
    const FontFitStyle style = Options().annotation;
    return std::max(4, RememberedFit(measurer, style, Limit(width, style.factor)));
}

int GetMeasurementFontSize(int width)
{
    return FitMeasurementFontSize(*GetTextMeasurer(), width);
}

int FitMeasurementFontSize(ITextMeasurer& measurer, int width)
{
    const FontFitStyle style = Options().measurement;
    return RememberedFit(measurer, style, Limit(width, style.factor));
}

CSize AnnotationTextExtent(CAnnotation& annotation, CStringA codePage)
{
    const char* text = annotation.GetText();
    if (!text || !*text || annotation.GetType() == _MANNOTATION::ARROW) return CSize(0, 0);
    int width = static_cast<int>(annotation.GetImageWidth());
    if (width == 0) width = annotation.GetParentRect().Width();
    const int height =
        annotation.GetType() == _MANNOTATION::TEXT ? annotation.GetFontSize() : GetMeasurementFontSize(width);
    GfxFont font;
    if (const char* face = annotation.GetFontName()) font.face = CString(face).str();
    font.height = -height;
    font.weight = annotation.GetFontWeight();
    font.italic = annotation.GetItalics();
    font.underline = annotation.GetUnderline();
    // The extent of the text as written, before any turn of the font, as the annotation bounds it.
    const CString unicode = DicomStringToUnicode(CStringA(text), codePage);
    return GetTextMeasurer()->MeasureText(std::u16string_view(unicode.GetString(), unicode.GetLength()),
                                          font);
}
