/*
 * Builds the HTML report of a data set as one string and writes no file itself. Build puts the
 * patient name, study ID and study date in the opening, then a table row for each header tag, then
 * the pictures. The naming functions derive the page, picture folder and picture names from one
 * base name, so files saved under those names match the links in the page. Values are decoded with
 * the header's own character set before they are escaped.
 */
#include "HtmlReportPage.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomUnicode.h"
#include "HtmlHeaderPage.h"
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

// The long size wins and the short size stands in when it is zero. The undefined length of DICOM
// prints as FFFFFFFF, not as 4294967295.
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
    // A tag that carries no VR is looked up by group and element, so its dates and times are still
    // formatted.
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
    // The explicit length 3 keeps the NUL in the set; without it the view would end at the
    // backslash.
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
    // Picture 7 of base "scan" gives "scan_0007.jpg". Numbers above 9999 just grow longer, and a
    // ten-digit one still fits the buffer with its NUL.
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

    std::string page = HtmlHeaderPage::Opening(name, ValueCell(decoded(header.GetPatientName())),
                                               ValueCell(decoded(header.GetStudyID())),
                                               ValueCell(decoded(header.GetStudyDate())));
    // Counts the rows written, not the tag index, so a null tag leaves no gap.
    unsigned long nRow = 0;
    for (unsigned long i = 0; i < header.GetTagCount(); ++i)
    {
        const CDicomTag* pTag = header.GetTag(i);
        if (!pTag) continue;
        char tag[16];
        std::snprintf(tag, sizeof tag, "%04X,%04X", pTag->GetGroup(), pTag->GetElement());
        const std::string cells[5] = {tag, Utf8Escaped(pTag->GetDescription()), Utf8Escaped(pTag->GetVR()),
                                      LengthText(*pTag), ValueCell(ValueText(*pTag, charset))};
        page += HtmlHeaderPage::Row(nRow++, cells);
    }
    page += HtmlHeaderPage::TableEnd();

    for (int k = 1; k <= nPictures; ++k)
    {
        // Folder and file joined by '/', which every browser reads; '\' is no separator in a URL.
        const CString src = PictureFolderName(strBaseName) + CString(u"/") + PictureName(strBaseName, k);
        // URL encoding comes first; the other way round it would work on the entities that
        // escaping adds.
        page += HtmlHeaderPage::Picture(HtmlText::Escape(HtmlText::EncodeSrc(src.ToUtf8())));
    }
    page += HtmlHeaderPage::Closing();

    // The page's line ends are CR LF throughout, as the reports have always been written.
    std::string crlf;
    crlf.reserve(page.size() + page.size() / 16);
    for (char c : page)
    {
        // The pieces must end lines with a bare LF, since an existing CR LF would become CR CR LF.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}
