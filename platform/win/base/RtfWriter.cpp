/*
 * Builds an RTF document as one string: a header with the font and colour tables, then the runs'
 * text. Write collects the colours first, because the text refers to them by their place in the
 * table, and emits format codes only where a paragraph or a run begins. PlainText gives the same
 * runs without format.
 */
#include "RtfWriter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// The font table's name, with the characters RTF reserves left out.
std::string FaceName(const CString& face)
{
    // A ';' would end the font table entry early, and a brace or backslash would be read as RTF
    // syntax.
    std::string out;
    for (char16_t c : face.str())
        if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}' && c != u';') out += char(c);
    return out.empty() ? std::string("MS Shell Dlg") : out;
}

void AppendChar(std::string& out, char16_t c)
{
    if (c == u'\\' || c == u'{' || c == u'}')
    {
        out += '\\';
        out += char(c);
    }
    else if (c == u'\t')
        out += "\\tab ";
    else if (c >= 0x20 && c < 0x7F)
        out += char(c);
    else if (c >= 0x80)
    {
        // Signed 16-bit code units, each followed by a one-character fallback (\uc1); surrogate pairs
        // go as their two units, as RTF readers expect.
        out += "\\u" + std::to_string(int(int16_t(c))) + "?";
    }
    // Other control characters have no place in the text.
}

std::string ParagraphStart(const RichTextParaFormat& p)
{
    // In \slmult1 mode 240 means single spacing: 20 gives 240 and 25 gives 300.
    const int spacing = std::max(1, p.lineSpacing20ths) * 240 / 20;
    return std::string("\\pard") + (p.centred ? "\\qc" : "\\ql") + "\\sl" + std::to_string(spacing) +
           "\\slmult1 ";
}
} // namespace

std::string RtfWriter::Write(std::span<const RichTextRun> runs, const CString& face)
{
    // Colour 0 of the table is the reader's automatic colour; the runs' colours follow it.
    std::vector<COLORREF> colours;
    for (const RichTextRun& r : runs)
        if (std::find(colours.begin(), colours.end(), r.chars.colour) == colours.end())
            colours.push_back(r.chars.colour);

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 " +
                      FaceName(face) + ";}}\n{\\colortbl ;";
    for (COLORREF c : colours)
        out += "\\red" + std::to_string(GetRValue(c)) + "\\green" + std::to_string(GetGValue(c)) + "\\blue" +
               std::to_string(GetBValue(c)) + ";";
    out += "}\n\\viewkind4";

    bool paragraphStart = true;
    for (const RichTextRun& r : runs)
    {
        if (r.text.IsEmpty()) continue;
        // The + 1 skips the automatic colour at index 0.
        const size_t colour =
            size_t(std::find(colours.begin(), colours.end(), r.chars.colour) - colours.begin()) + 1;
        // \fs counts half-points, so 180 twips (9 points) become 18. \plain resets the format,
        // which stops bold from carrying over.
        const std::string chars = "\\plain\\f0\\fs" + std::to_string(std::max(1, r.chars.heightTwips / 10)) +
                                  "\\cf" + std::to_string(colour) + (r.chars.bold ? "\\b " : " ");
        bool charsWritten = false;
        for (char16_t c : r.text.str())
        {
            if (paragraphStart)
            {
                out += ParagraphStart(r.para);
                paragraphStart = false;
                // Makes the run's character codes follow the new paragraph's codes.
                charsWritten = false;
            }
            if (!charsWritten)
            {
                out += chars;
                charsWritten = true;
            }
            if (c == u'\n')
            {
                out += "\\par\n";
                paragraphStart = true;
            }
            else
                AppendChar(out, c);
        }
    }
    out += "}\n";
    return out;
}

CString RtfWriter::PlainText(std::span<const RichTextRun> runs)
{
    CString out;
    for (const RichTextRun& r : runs)
        for (char16_t c : r.text.str())
        {
            if (c == u'\n') out += u'\r';
            out += c;
        }
    return out;
}
