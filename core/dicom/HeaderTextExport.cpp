/*
 * Turns a data set element into one text line and then recurses into its children, so a whole
 * subtree is written depth first. WriteHeaderExportLines builds the tag, description, VR and
 * length columns itself, takes the value text from ValuePart, and hands the finished line to
 * PutLine, where UTF-16 conversion happens. The character set travels down the recursion as an
 * argument and is replaced wherever an element declares its own.
 */
#include "HeaderTextExport.h"

#include "CDicomTag.h"
#include "IconvConverter.h"
#include "NSDicomString.h"

#include <cstring>
#include <string>

namespace
{
template <typename T> T Load(const unsigned char* p)
{
    // A byte copy works at any address; casting the pointer would need data aligned for T.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string Format(const char* format, auto value)
{
    // Longer output is cut to 511 characters, so pass only single numbers through here.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Each value of size bytes, formatted and followed by a space.
template <typename T, typename U> std::string Numbers(const CDicomTag* e, const char* format)
{
    std::string out;
    // Integer division drops trailing bytes that do not fill a value: 7 bytes of US give three
    // numbers.
    const unsigned int count = e->GetDataSize() / sizeof(T);
    for (unsigned int i = 0; i < count; ++i)
        out += Format(format, U(Load<T>(e->GetData() + size_t(i) * sizeof(T))));
    return out;
}

std::string ValuePart(const CDicomTag* e, const CStringA& charset, HeaderExportForm form)
{
    const CStringA vr = e->GetVR();
    if (vr == "OW")
    {
        // Only the first four bytes are shown, in hex without leading zeros: 0A 00 FF 10 gives
        // "a,0,ff,10".
        std::string out = "Value: ";
        const unsigned int count = std::min(e->GetDataSize(), 4u);
        for (unsigned int i = 0; i < count; ++i)
            out += (i ? "," : "") + Format("%x", unsigned(e->GetData()[i]));
        return out;
    }
    if (vr == "US") return "Value: " + Numbers<uint16_t, int>(e, "%d ");
    if (vr == "SS") return "Value: " + Numbers<int16_t, int>(e, "%d ");
    if (vr == "UL" || vr == "SL") return "Value: " + Numbers<int32_t, int>(e, "%d ");
    const bool utf8 = form == HeaderExportForm::Utf8;
    if (vr == "FL" || (!utf8 && vr == "OF")) return "Value: " + Numbers<float, double>(e, "%f ");
    if (vr == "FD") return "Value: " + Numbers<double, double>(e, "%f ");
    // Every VR not handled above ends here, including OF in the Utf8 form. Text that comes out
    // empty drops the "Value: " label too.
    CStringA text = e->DataToCString(charset);
    if (utf8 && !text.IsEmpty()) text = NSDicomString::getString_ofCodepage(text.GetString(), charset, vr);
    if (form == HeaderExportForm::Utf16 && !text.IsEmpty())
        text = NSDicomString::getDisplayString_ofCharset(text.GetString(),
                                                         charset.IsEmpty() ? "ISO_IR 100" : charset,
                                                         vr.IsEmpty() ? nullptr : vr.GetString());
    if (text.IsEmpty()) return std::string();
    return "Value: " + std::string(text.GetString());
}

// The line as the form writes it: UTF-16 little endian for Utf16, else the bytes as they are.
bool PutLine(FILE* file, const std::string& line, HeaderExportForm form)
{
    if (form != HeaderExportForm::Utf16) return std::fwrite(line.data(), 1, line.size(), file) == line.size();
    std::string wide;
    // Every part is UTF-8 by now, unless a description from an outside dictionary is not: that line
    // is read as Latin-1 rather than lost.
    if (!IconvConverter::Convert("UTF-8", "UTF-16LE", line, wide) &&
        !IconvConverter::Convert("ISO-8859-1", "UTF-16LE", line, wide))
        return false;
    // A failed Convert leaves wide empty, so the second attempt never follows half a line from the
    // first.
    return std::fwrite(wide.data(), 1, wide.size(), file) == wide.size();
}
} // namespace

bool WriteHeaderExportLines(FILE* file, CDicomTag* element, int level, const CStringA& charset,
                            HeaderExportForm form)
{
    if (!file || !element) return false;
    const bool utf8 = form == HeaderExportForm::Utf8;
    bool ok = true;
    const bool item = element->GetGroup() == 0xFFFE;
    // One tab more than the level; a level of -1 or less gives none.
    std::string line(size_t(level + 1 > 0 ? level + 1 : 0), '\t');
    line +=
        Format("(%04X", unsigned(element->GetGroup())) + Format(",%04X)\t", unsigned(element->GetElement()));
    if (!item)
    {
        std::string description = element->GetDescription().GetString();
        if (description.empty()) description = "<Unknown Tag>";
        // The column is always 48 bytes wide: 45 plus "..." when cut, otherwise padded with
        // spaces.
        if (description.size() >= 48)
            description = description.substr(0, 45) + "...";
        else
            description.resize(48, ' ');
        line += description + "\t";
        line += "VR: " + std::string(element->GetVR().GetString()) + "\t";
        line += element->IsUndefinedLength() ? std::string("Length: FFFFFFFF\t")
                                             : Format("Length: %d\t", int(element->GetDataSize()));
        line += " ";
        // A value left in its file is told by its short text, never read for the export.
        if (element->IsValueDeferred())
            line += "Value: " + std::string(element->DataToCString(charset).GetString());
        else if (element->GetData() && element->GetDataSize() && !element->IsUndefinedLength())
            line += ValuePart(element, charset, form);
        line += "\r\n";
        ok = PutLine(file, line, form);
    }
    else if (!utf8)
    {
        line += "\r\n";
        ok = PutLine(file, line, form);
    }
    // Children take a character set of their own when they declare one, else the one of their
    // parent: items inherit the data set's character set.
    CStringA childCharset = charset;
    // This affects the children only, as the element's own line is already written. A blank value
    // keeps the inherited set.
    if (CDicomTag* own = element->GetSQTag((unsigned short)0x0008, (unsigned short)0x0005))
    {
        CStringA value = own->DataToCString("ISO_IR 100");
        value.Trim();
        if (!value.IsEmpty()) childCharset = value;
    }
    // With a sequence at level 0 its items get level 1. Their elements then get level 1 in the
    // Utf8 form, where the item wrote no line, and level 2 in the others.
    const int childLevel = (utf8 && item) ? level : level + 1;
    // The recursive call stands before "&& ok" so that a failed write is remembered but the
    // remaining children are still attempted.
    for (CDicomTag* child : element->GetSQSubTag())
        if (child) ok = WriteHeaderExportLines(file, child, childLevel, childCharset, form) && ok;
    return ok;
}

bool WriteDicomTag(FILE* file, CDicomHeader*, CDicomTag* element, int level, CStringA charset, bool unicode)
{
    return WriteHeaderExportLines(file, element, level, charset,
                                  unicode ? HeaderExportForm::Utf16 : HeaderExportForm::Bytes);
}
