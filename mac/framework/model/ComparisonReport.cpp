/*
 * Builds the report as one string, appended from top to bottom. ComparisonReportHTML writes the
 * headings, merges the two lists and passes each merged row to AppendRow, which lets AppendSide
 * write the length and value cells of a side. Values are split by CodePoints and written as
 * numeric references, while headings, descriptions and VRs go through HtmlText::Escape.
 * WriteComparisonReport has the complete page in memory before it opens anything, and an empty
 * page means there is nothing to write.
 */
#include "ComparisonReport.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "CTagArray.h"
#include "HtmlText.h"
#include "NSDicomString.h"
#include "TagListMerge.h"
#include "Utility.h"

#include <cstdint>
#include <cstdio>

namespace
{
// The code points of UTF-8 text; a malformed byte stands for itself.
std::u32string CodePoints(const std::string& utf8)
{
    std::u32string points;
    for (size_t i = 0; i < utf8.size();)
    {
        const auto b = (unsigned char)utf8[i];
        // The lead byte's high bits give the sequence length; a stray continuation byte or one
        // from 0xF8 up gives 0, which is invalid.
        const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // Checked before the loop reads the following bytes, so a sequence cut off at the end of
        // the text is never read past.
        bool valid = length > 0 && i + size_t(length) <= utf8.size();
        char32_t point = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; valid && k < length; ++k)
        {
            const auto c = (unsigned char)utf8[i + size_t(k)];
            valid = (c & 0xC0) == 0x80;
            // Each continuation byte adds 6 bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 233.
            point = (point << 6) | (c & 0x3F);
        }
        if (!valid)
        {
            // Just one byte is consumed, so decoding resumes at the next: C3 41 gives 195 and then
            // 65, not one lost pair.
            points.push_back(b);
            ++i;
            continue;
        }
        points.push_back(point);
        i += size_t(length);
    }
    return points;
}

// A value as references of its first 512 characters, decoded with its own data set's character set;
// "&nbsp" when there is nothing to show. Both sides of a row are written alike, so equal values read
// alike.
void AppendValue(std::string& out, const CDicomTag& element, const CTagArray& owner)
{
    // Counted in code points, so the cut never splits a multi-byte character.
    constexpr size_t kMaxCharacters = 512;
    const CStringA charset = owner.GetCodePageString();
    // The whole text, since 512 characters are shown; a huge value keeps its short placeholder rather
    // than be turned into text only to be cut.
    constexpr unsigned int kFullTextLimit = 1u << 20;
    const CStringA text = element.GetDataSize() <= kFullTextLimit ? element.DataToCStringFullSize(charset)
                                                                  : element.DataToCString(charset);
    const CStringA decoded = text.IsEmpty() ? CStringA()
                                            : NSDicomString::getString_ofCodepage(text.GetString(), charset.GetString(),
                                                                                  element.GetVR().GetString());
    const std::u32string points = CodePoints(std::string(decoded.GetString()));
    if (points.empty())
    {
        out += "&nbsp";
        return;
    }
    char reference[16];
    for (size_t i = 0; i < points.size() && i < kMaxCharacters; ++i)
    {
        // "A" becomes "&#65" with no semicolon. The number ends at the next "&" or at the "<" of
        // the closing cell, so text starting with a digit must not be appended directly after it.
        std::snprintf(reference, sizeof reference, "&#%u", (unsigned)points[i]);
        out += reference;
    }
}

void AppendLength(std::string& out, const CDicomTag& element)
{
    out += std::to_string((uint32_t)element.GetDataSize());
}

// The opening tag carries the colour, giving both cells of a side the same one. The owner must be
// the data set the element came from, because its character set decodes the value.
void AppendSide(std::string& out, const char* open, const CDicomTag& element, const CTagArray& owner)
{
    out += open;
    AppendLength(out, element);
    out += "</td>";
    out += open;
    AppendValue(out, element, owner);
    out += "</td>";
}

void AppendRow(std::string& out, const TagMergeRow& row, CTagArray& first, CTagArray& second)
{
    // At least one side must be present, as this pointer is used without a check. The first side
    // supplies the tag, description and VR when both exist.
    const CDicomTag* shown = row.first ? row.first : row.second;
    char tag[16];
    std::snprintf(tag, sizeof tag, "%04X,%04X", shown->GetGroup(), shown->GetElement());
    out += "\n<tr bgcolor=\"#ffffee\">\n<td>";
    out += tag;
    out += "</td>\n<td>";
    out += HtmlText::Escape(shown->GetDescription().GetString());
    out += "</td>\n<td>";
    out += HtmlText::Escape(shown->GetVR().GetString());
    out += "</td>";
    // Stands for the length and value of an absent side, keeping the row at seven cells: three
    // shared and two for each side.
    constexpr const char* kEmpty = "\n<td>&nbsp</td>\n<td>&nbsp</td>";
    if (row.first && row.second)
    {
        // With both sides present, a result other than Equal colours all four cells, not just the
        // ones that differ.
        const char* open = row.result == TagMergeResult::Equal ? "\n<td>" : "\n<TD bgcolor=\"#ffdddd\">";
        AppendSide(out, open, *row.first, first);
        AppendSide(out, open, *row.second, second);
    }
    else if (row.first)
    {
        AppendSide(out, "\n<TD bgcolor=\"#ddffdd\">", *row.first, first);
        out += kEmpty;
    }
    else
    {
        // The empty cells come first here, so the second side's cells stay under the right-hand
        // pair of columns.
        out += kEmpty;
        AppendSide(out, "\n<TD bgcolor=\"#bbeeff\">", *row.second, second);
    }
    out += "\n</tr>";
}
} // namespace

std::string ComparisonReportHTML(CTagArray* first, CTagArray* second, ComparisonReportForm form,
                                 const ComparisonReportHeadings& headings)
{
    // WriteComparisonReport relies on this empty text to report failure without touching the file.
    if (!first || !second) return {};
    const bool review = form == ComparisonReportForm::Review;
    std::string out = "<html>\n<head>\n<title>File comparison</title>\n"
                      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"
                      "<style type=\"text/css\">\n<!--\n\nTABLE{\n\tfont-family : Verdana;\n\tfont-weight : "
                      "normal;\n\ttext-decoration : none;\n\tfont-size:90%;\n}\n-->\n</style>\n";
    if (!review) out += "<h3><font face=\"Verdana\">File comparison</font></h3>\r\n</head>\n";
    out += "\n<BODY bgcolor=\"#dedeff\">";
    if (review)
    {
        out += "\n<hr><H3 ALIGN=\"left\"><font face=\"Verdana\">Changes of file: ";
        out += HtmlText::Escape(headings.fileName);
        out += "</font></H3>";
    }
    else
    {
        out += "\n<hr><H3 ALIGN=\"left\"><font face=\"Verdana\">Left File: ";
        out += HtmlText::Escape(headings.left);
        out += "</font></H3>\n<H3 ALIGN=\"left\"><font face=\"Verdana\">Right File: ";
        out += HtmlText::Escape(headings.right);
        out += "</font></H3><hr><br>";
    }
    out += "\n<table border=\"1\" bordercolor=\"#666666\" rules=\"rows,columns\" cellpadding=\"5\" "
           "cellspacing=\"0\">\n<tbody>\n<tr bgcolor=\"#96aeff\">";
    // The order and number of titles must match the cells AppendRow writes.
    for (const char* title : {"Group, Element", "Tag Description", "VR", "Length", "Value", "Length", "Value"})
    {
        out += "\n<td align=\"center\"><b>";
        out += title;
        out += "</b></td>";
    }
    out += "\n</tr>";
    // The cast gives null for a list that is not a CDicomFile, so the merge gets a file pointer
    // only where there is one.
    for (const TagMergeRow& row :
         MergeTagLists(*first, dynamic_cast<CDicomFile*>(first), *second, dynamic_cast<CDicomFile*>(second)))
        AppendRow(out, row, *first, *second);
    out += "\n</tbody>\n</table>\n<br><br>\n<br><br><hr><br><br>\n</body>\n</html>";
    return out;
}

bool WriteComparisonReport(const std::string& path, CTagArray* first, CTagArray* second,
                           ComparisonReportForm form, const ComparisonReportHeadings& headings)
{
    const std::string page = ComparisonReportHTML(first, second, form, headings);
    if (page.empty()) return false;
    return WriteBinaryFile(CStringA(path.c_str()), page.data(), (unsigned long)page.size());
}
