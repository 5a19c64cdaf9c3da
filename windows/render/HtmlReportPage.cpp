#include "HtmlReportPage.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomUnicode.h"
#include "HtmlText.h"
#include "Utility.h"

#include <cstdio>

namespace
{
// Values longer than this many UTF-16 units are cut: a page lists the header, not the pixel data.
constexpr size_t kLongestValue = 512;

std::string Utf8Escaped(const CString& text)
{
    return HtmlText::Escape(text.ToUtf8());
}

std::string Utf8Escaped(const CStringA& text)
{
    return HtmlText::Escape(std::string_view(text.GetString(), size_t(text.GetLength())));
}

std::string Line(const char* label, const CString& value)
{
    return std::string(label) + HtmlReportPage::ValueCell(value) + "<br>\n";
}

std::string Cell(const std::string& text)
{
    return "\n<td>" + text + "</td>";
}

std::string LengthText(const CDicomTag& tag)
{
    unsigned int nLength = tag.GetLongSize();
    if (nLength == 0) nLength = tag.GetShortSize();
    if (nLength == 0xFFFFFFFFu) return "FFFFFFFF";
    return std::to_string(nLength);
}

CString ValueText(const CDicomTag& tag, const CStringA& charset)
{
    CString value = DataToCString(tag, charset);
    CStringA vr = tag.GetVR();
    if (vr.IsEmpty()) vr = tag.GetVR(tag.GetGroup(), tag.GetElement());
    if (vr == "DA")
        value = CString::FromUtf8(FormatDate(CStringA(value.ToUtf8().c_str())).GetString());
    else if (vr == "TM")
        value = CString::FromUtf8(FormatTime(CStringA(value.ToUtf8().c_str()), false).GetString());
    return value;
}
} // namespace

bool HtmlReportPage::IsValidBaseName(const CString& strBaseName)
{
    const std::u16string& name = strBaseName.str();
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string::npos;
}

CString HtmlReportPage::PageName(const CString& strBaseName)
{
    return strBaseName + CString(u".html");
}

CString HtmlReportPage::PictureFolderName(const CString& strBaseName)
{
    return strBaseName + CString(u"_files");
}

CString HtmlReportPage::PictureName(const CString& strBaseName, int nPicture)
{
    char number[16];
    std::snprintf(number, sizeof number, "_%04d.jpg", nPicture);
    return strBaseName + CString(number);
}

std::string HtmlReportPage::ValueCell(const CString& strValue)
{
    if (strValue.IsEmpty()) return "&nbsp";
    return HtmlText::NumericReferences(strValue.str(), kLongestValue);
}

std::string HtmlReportPage::Build(const CString& strBaseName, const CDicomHeader& header, int nPictures)
{
    const std::string name = Utf8Escaped(strBaseName);
    const CStringA charset = header.GetCodePageString();
    const auto decoded = [&charset](const CStringA& text) { return DicomStringToUnicode(text, charset); };

    std::string page;
    page += "<html>\n<head>\n<title>" + name + "</title>\n";
    page += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n";
    page += "<style type=\"text/css\">\n<!--\n\ntable{\n\tfont-family : Verdana;\n\tfont-weight : normal;\n"
            "\ttext-decoration : none;\n\tfont-size:9pt;\n}\n-->\n</style>\n";
    page += "</head>\n";
    page += "\n<body bgcolor=\"#dedeff\">";
    page += "\n<hr><h2><font face=\"Verdana\">File: " + name + "</font></h2>";
    page += "<font face=\"Verdana\" size=\"+1\">";
    page += Line("Patient Name: ", decoded(header.GetPatientName()));
    page += Line("Study ID: ", decoded(header.GetStudyID()));
    page += Line("Study Date: ", decoded(header.GetStudyDate()));
    page += "</font>";
    page += "\n<hr><br><br>";
    page +=
        "\n<table width=\"50%\" border=\"1\" bordercolor=\"#666666\" cellpadding=\"5\" cellspacing=\"0\">";
    page += "\n<tbody>";
    page += "\n<tr bgcolor=\"#96aeff\">";
    for (const char* title :
         {"<b>Group, Element</b>", "<b>Tag Description</b>", "<b>VR</b>", "<b>Length</b>", "<b>Value</b>"})
        page += std::string("\n<td align=\"center\">") + title + "</td>";
    page += "\n</tr>";

    int nRow = 0;
    for (unsigned long i = 0; i < header.GetTagCount(); ++i)
    {
        const CDicomTag* pTag = header.GetTag(i);
        if (!pTag) continue;
        page += nRow++ % 2 == 0 ? "\n<tr bgcolor=\"#e8e8e8\">" : "\n<tr bgcolor=\"#c8ffd2\">";
        char tag[16];
        std::snprintf(tag, sizeof tag, "%04X,%04X", pTag->GetGroup(), pTag->GetElement());
        page += Cell(tag);
        page += Cell(Utf8Escaped(pTag->GetDescription()));
        page += Cell(Utf8Escaped(pTag->GetVR()));
        page += Cell(LengthText(*pTag));
        page += Cell(ValueCell(ValueText(*pTag, charset)));
        page += "\n</tr>";
    }
    page += "\n</tbody>";
    page += "\n</table>";
    page += "\n<br><br>";

    for (int k = 1; k <= nPictures; ++k)
    {
        // Folder and file joined by '/', which every browser reads; '\' is no separator in a URL.
        const CString src = PictureFolderName(strBaseName) + CString(u"/") + PictureName(strBaseName, k);
        page += "<img alt=\"\" src=\"" + HtmlText::Escape(HtmlText::EncodeSrc(src.ToUtf8())) + "\">";
        page += "\n&nbsp &nbsp";
    }
    page += "\n<br><br><hr><br><br>";
    page += "\n</body>";
    page += "\n</html>";

    // The page's line ends are CR LF throughout, as the reports have always been written.
    std::string crlf;
    crlf.reserve(page.size() + page.size() / 16);
    for (char c : page)
    {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}
