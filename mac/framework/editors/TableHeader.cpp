/*
 * Lists the elements of a borrowed data set and makes the text of each cell. Rows() keeps the
 * positions of the elements that pass isListed; the setters and every row count mark that list as
 * out of date, and the next use rebuilds it. tagAtRow goes from a row through its position to the
 * element, and the cell callback formats what it returns, trying binary values before text.
 */
#include "TableHeader.h"

#include "CDicomTag.h"
#include "CTagArray.h"
#include "NSDicomString.h"
#include "NSTableColumn.h"
#include "NSUserOptions.h"
#include "Utility.h"

#include <algorithm>
#include <cstring>

void TableHeader::initWithCoder()
{
    dicomHeader = nullptr;
    headerContent = All;
    hideZeroLengthFields = hidePrivateFields = false;
    Invalidate();
}

void TableHeader::setHeader(CTagArray* header)
{
    dicomHeader = header;
    Invalidate();
}

void TableHeader::setHeaderContent(int64_t content)
{
    headerContent = content;
    Invalidate();
}

void TableHeader::setHideZeroLengthFields(bool hide)
{
    hideZeroLengthFields = hide;
    Invalidate();
}

void TableHeader::setHidePrivateFields(bool hide)
{
    hidePrivateFields = hide;
    Invalidate();
}

bool TableHeader::isListed(const CDicomTag* tag) const
{
    if (!tag) return false;
    switch (headerContent)
    {
    case Patient:
        if (!tag->IsPatientTag()) return false;
        break;
    case Study:
        if (!tag->IsStudyTag()) return false;
        break;
    case Physician:
        if (!tag->IsPhysicianTag()) return false;
        break;
    case Image:
        if (!tag->IsImageTag()) return false;
        break;
    default:
        break;
    }
    // An undefined length (0xFFFFFFFF) is not empty.
    if (hideZeroLengthFields && tag->GetDataSize() == 0) return false;
    // Odd group numbers are private in DICOM: 0x0009 & 1 is 1 and hidden, 0x0010 & 1 is 0 and
    // kept.
    if (hidePrivateFields && (tag->GetGroup() & 1) != 0) return false;
    return true;
}

const std::vector<unsigned long>& TableHeader::Rows()
{
    if (m_rowsValid) return m_rows;
    // If elements 1 and 3 of five fail the filter, the list becomes 0, 2, 4, and row 1 leads to
    // element 2. The reference handed out shows the new contents after a rebuild, so positions
    // taken from it earlier no longer count.
    m_rows.clear();
    if (dicomHeader)
        for (unsigned long i = 0; i < dicomHeader->GetTagCount(); ++i)
            if (isListed(dicomHeader->GetTag(i))) m_rows.push_back(i);
    m_rowsValid = true;
    return m_rows;
}

CStringA TableHeader::valueCodePage() const
{
    return dicomHeader ? dicomHeader->GetCodePageString() : CStringA();
}

NSInteger TableHeader::numberOfRowsInTableView(NSTableView*)
{
    Invalidate();
    return NSInteger(Rows().size());
}

CDicomTag* TableHeader::tagAtRow(NSInteger row)
{
    const auto& rows = Rows();
    if (!dicomHeader || row < 0 || size_t(row) >= rows.size()) return nullptr;
    // Positions are looked up again, so an element list that shrank since the count gives no row
    // rather than a stale element.
    CDicomTag* tag = dicomHeader->GetTag(rows[size_t(row)]);
    // The element is filtered again because it may have changed since the count: one whose value
    // was emptied while empty elements are hidden gives a blank row until the next count.
    return isListed(tag) ? tag : nullptr;
}

QString TableHeader::binaryValueText(const CDicomTag* tag, const CStringA& vr)
{
    // Binary values read as the bytes (OB, UN) or words (OW) they hold, as the toolkits' dumps show
    // them, where the number conversion made "0" of them; the pixel data keeps its placeholder,
    // encapsulated values theirs, and a long value ends in an ellipsis.
    constexpr unsigned kShownValues = 64;
    const bool words = vr == "OW";
    if (vr != "OB" && vr != "UN" && !words) return {};
    // Tested before the size and the data, so pixel data of undefined length gets this text too.
    if (tag->GetGroup() == 0x7FE0 && tag->GetElement() == 0x0010)
        return LoadLocaleText(QStringLiteral("(Frame Data)"));
    const unsigned size = tag->GetDataSize();
    const unsigned char* data = tag->GetData();
    if (!data || size == 0 || size == 0xFFFFFFFFu) return {};
    // OW is counted in words: 200 bytes make 100 words, of which 64 are shown, followed by the
    // ellipsis.
    const unsigned count = words ? size / 2 : size;
    const unsigned shown = std::min(count, kShownValues);
    QString text;
    // Room for the longest case: a separator and four digits per word, plus the three dots.
    text.reserve(int(shown * 5 + 3));
    for (unsigned i = 0; i < shown; ++i)
    {
        if (i) text += QLatin1Char('\\');
        if (words)
        {
            uint16_t w = 0;
            // Copied because the bytes need not be aligned for a 16-bit read. The word takes the
            // machine's byte order: on a little-endian one the bytes 34 12 read "1234".
            std::memcpy(&w, data + 2 * i, 2);
            text += QString::asprintf("%04x", unsigned(w));
        }
        else
            text += QString::asprintf("%02x", unsigned(data[i]));
    }
    if (shown < count) text += QStringLiteral("...");
    return text;
}

QVariant TableHeader::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                              NSInteger row)
{
    if (!column || !dicomHeader) return {};
    const NSString& id = column->identifier();
    const bool known = id == QLatin1String("Group") || id == QLatin1String("Element") ||
                       id == QLatin1String("Description") || id == QLatin1String("VR") ||
                       id == QLatin1String("Size") || id == QLatin1String("Value");
    // Unknown columns leave before tagAtRow, which may have to build the row list.
    if (!known) return {};
    CDicomTag* tag = tagAtRow(row);
    if (!tag) return {};
    if (id == QLatin1String("Group")) return QString::asprintf("0x%04X", tag->GetGroup());
    if (id == QLatin1String("Element")) return QString::asprintf("0x%04X", tag->GetElement());
    if (id == QLatin1String("Description")) return QString::fromUtf8(tag->GetDescription().GetString());
    if (id == QLatin1String("VR")) return QString::fromUtf8(tag->GetVR().GetString());
    if (id == QLatin1String("Size"))
    {
        const unsigned size = tag->GetDataSize();
        return size == 0xFFFFFFFFu ? QStringLiteral("0xFFFFFFFF") : QString::number(size);
    }
    const CStringA vr = tag->GetVR();
    // A null string means that the value is not shown as bytes, and the text conversion below
    // takes over.
    if (const QString bytes = binaryValueText(tag, vr); !bytes.isNull()) return bytes;
    // The text is requested as ISO_IR 100 (Latin-1) whatever the data set declares; the character
    // set from valueCodePage comes in only at the last step, after dates and times have been
    // formatted.
    CStringA text = tag->DataToCString(CStringA("ISO_IR 100"));
    if (vr == "DA")
        text = FormatDate(text);
    else if (vr == "TM")
        text = FormatTime(text, false);
    // Virtual, so that an editor can decode a sequence item's texts with a set of its own.
    const CStringA charset = valueCodePage();
    return QString::fromUtf8(
        NSDicomString::getString_ofCodepage(text.GetString(), charset.GetString(), vr.GetString())
            .GetString());
}
