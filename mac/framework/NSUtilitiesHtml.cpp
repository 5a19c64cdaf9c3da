// One DICOM data set written as an HTML page by NSUtilities: a heading, a table of its top-level elements
// and its frames as JPEG pictures in a folder beside the page.
#include "NSUtilities.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "HtmlHeaderPage.h"
#include "HtmlText.h"
#include "NSDicomString.h"
#include "NSImage.h"
#include "Utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <string>

namespace
{
// Decoded text as one numeric reference per character of its first 512 UTF-16 units, so the page is
// plain ASCII whatever the character set; "&nbsp" for nothing.
std::string Encoded(const CStringA& raw, const CStringA& charset, const char* vr)
{
    const CStringA utf8 = NSDicomString::getString_ofCodepage(raw.GetString(), charset.GetString(), vr);
    const std::u16string text = QString::fromUtf8(utf8.GetString()).toStdU16String();
    if (text.empty()) return "&nbsp";
    return HtmlText::NumericReferences(text, 512, false);
}

// The value's display text; whole up to a size worth showing, since the page shows its first 512
// characters where the short display form would give only a placeholder.
CStringA ValueText(const CDicomTag& tag, const CStringA& charset)
{
    constexpr unsigned kWholeUpTo = 64 * 1024;
    return tag.GetDataSize() <= kWholeUpTo ? tag.DataToCStringFullSize(charset) : tag.DataToCString(charset);
}

std::string Format(const char* format, auto... values)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}
} // namespace

bool NSUtilities::exportAsHtmlInFolder_withFileName_theFile_andImages_Quality(
    const NSString& folder, const NSString& fileName, CDicomHeader* theFile,
    const std::vector<NSImage*>& images, double quality)
{
    if (!theFile) return false;
    const NSString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const NSString pictures = base + fileName + QStringLiteral("_files");
    if (!QFileInfo(pictures).isDir()) QDir().mkdir(pictures);
    const std::string name = fileName.toStdString();
    const std::string escapedName = HtmlText::Escape(name);
    const CStringA charset = theFile->GetCodePageString();

    std::string page = HtmlHeaderPage::Opening(escapedName, Encoded(theFile->GetPatientName(), charset, "PN"),
                                               Encoded(theFile->GetStudyID(), charset, "SH"),
                                               Encoded(theFile->GetStudyDate(), charset, "DA"));
    unsigned long row = 0;
    for (unsigned long k = 0; k < theFile->GetTagCount(); ++k)
    {
        CDicomTag* tag = theFile->GetTag(k);
        if (!tag) continue;
        const CStringA vr = tag->GetVR();
        const std::string cells[5] = {Format("%04X,%04X", tag->GetGroup(), tag->GetElement()),
                                      HtmlText::Escape(tag->GetDescription().GetString()),
                                      HtmlText::Escape(vr.GetString()), Format("%u", tag->GetDataSize()),
                                      Encoded(ValueText(*tag, charset), charset, vr.GetString())};
        page += HtmlHeaderPage::Row(row++, cells);
    }
    page += HtmlHeaderPage::TableEnd();

    bool picturesWritten = true;
    int number = 0;
    for (NSImage* image : images)
    {
        if (!image) continue;
        ++number;
        const NSString path =
            pictures + QStringLiteral("/%1_%2.jpg").arg(fileName).arg(number, 4, 10, QLatin1Char('0'));
        const QByteArray jpeg = image->representationUsingType(NSBitmapImageFileTypeJPEG, quality);
        QFile file(path);
        picturesWritten = !jpeg.isEmpty() && file.open(QIODevice::WriteOnly) &&
                          file.write(jpeg) == jpeg.size() && file.flush() && picturesWritten;
        // The page names the picture relative to itself, with "/" and its unsafe characters encoded.
        const std::string src = name + "_files/" + name + Format("_%04d.jpg", number);
        page += HtmlHeaderPage::Picture(HtmlText::EncodeSrc(src));
    }
    page += HtmlHeaderPage::Closing();

    const NSString pagePath = base + fileName + QStringLiteral(".html");
    const bool pageWritten =
        WriteFileReplacing(CStringA(pagePath.toUtf8().constData()), [&](FILE* file)
                           { return std::fwrite(page.data(), 1, page.size(), file) == page.size(); });
    if (!pageWritten || !picturesWritten)
        showWarningMessage(QStringLiteral("The HTML file could not be created"));
    return pageWritten && picturesWritten;
}
