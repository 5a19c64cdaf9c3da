/*
 * Holds the program's one current text measurer and cuts text into lines by whichever measurer it
 * is given. An installed measurer is only borrowed, so it must outlive its use here. With none
 * set, a fixed 6 by 13 one answers, so the getter never returns null.
 */
#include "ITextMeasurer.h"

namespace
{
FixedTextMeasurer g_fallback(6, 13);
ITextMeasurer* g_measurer = nullptr;
} // namespace

ITextMeasurer* GetTextMeasurer()
{
    return g_measurer ? g_measurer : &g_fallback;
}

void SetTextMeasurer(ITextMeasurer* measurer)
{
    g_measurer = measurer;
}

// The lines are views into text, which must outlive them. An empty text still gives one empty
// line, and a trailing line break adds one.
std::vector<std::u16string_view> WrapTextLines(std::u16string_view text, int maxWidth, const GfxFont& font,
                                               ITextMeasurer& measurer)
{
    std::vector<std::u16string_view> lines;
    auto width = [&](std::u16string_view s) { return measurer.MeasureText(s, font).cx; };
    size_t start = 0;
    while (true)
    {
        const size_t newline = text.find(u'\n', start);
        std::u16string_view paragraph = text.substr(
            start, newline == std::u16string_view::npos ? std::u16string_view::npos : newline - start);
        if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
        do
        {
            // The longest head that fits, preferably ending before a space.
            size_t fit = paragraph.size();
            // Stopping at 1 makes every pass consume something, so the loop ends even for a
            // maxWidth of 0.
            while (fit > 1 && width(paragraph.substr(0, fit)) > maxWidth)
                --fit;
            if (fit < paragraph.size())
            {
                // The unit after the head is searched too: "ab cd ef" with room for five units
                // finds the space at 5 and keeps "ab cd", instead of breaking at 2.
                const size_t space = paragraph.substr(0, fit + 1).find_last_of(u' ');
                if (space != std::u16string_view::npos && space > 0) fit = space;
            }
            std::u16string_view line = paragraph.substr(0, fit);
            while (!line.empty() && line.back() == u' ')
                line.remove_suffix(1);
            lines.push_back(line);
            paragraph.remove_prefix(fit);
            while (!paragraph.empty() && paragraph.front() == u' ')
                paragraph.remove_prefix(1);
        } while (!paragraph.empty());
        if (newline == std::u16string_view::npos) break;
        start = newline + 1;
    }
    return lines;
}
