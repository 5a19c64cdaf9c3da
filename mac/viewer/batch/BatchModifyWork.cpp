/*
 * Edits one DICOM file per call: the file is loaded, its elements are changed in memory, and
 * BatchFrame::writeDicomFile puts out the result. modifyUIDs gives new identifiers or copies the
 * SOP Instance UID between data set and meta group, while modifyTagValue lets replaceValue do the
 * change and writes only when its count is above zero. The hex helpers turn typed group and
 * element fields into numbers, and the log-line helpers word the outcome.
 */
#include "BatchModifyWork.h"

#include "BatchFrame.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "NSDicomString.h"

#include <cctype>
#include <cstdlib>
#include <memory>

namespace
{
// The UID an element holds, without the padding the writer adds.
CStringA UIDOf(CDicomTag* tag)
{
    // The buffer from DataToChar is released with free, so the pointer carries that deleter
    // instead of delete. A null buffer gives an empty UID.
    std::unique_ptr<char, decltype(&free)> text(tag->DataToChar(false), &free);
    CStringA uid(text ? text.get() : "");
    uid.TrimRight();
    return uid;
}

void SetUID(CDicomHeader& header, unsigned short group, unsigned short element, const CStringA& uid)
{
    CDicomTag tag(group, element, uid.GetString());
    header.AddTag(&tag);
}
} // namespace

bool BatchModifyWork::modifyUIDs(const CStringA& source, const CStringA& output,
                                 const UIDRemapper::Identity& uids, const UIDChoice& choice)
{
    CDicomFile file;
    if (!file.ReadFileForSerialization(source, false) || file.GetFileType() != CDicomHeader::FILETYPE_IMAGE)
        return false;
    UIDRemapper::apply(file, uids, {choice.changeStudy, choice.changeSeries, choice.changeInstance});
    // New UIDs come before copies: a copy is made only when no new SOP Instance UID was asked for.
    if (!choice.changeInstance)
    {
        CDicomTag* sop = file.GetTag(0x0008, 0x0018);
        CDicomTag* media = file.GetTag(0x0002, 0x0003);
        // With both copy flags set, this direction wins. UIDOf makes its own copy of the text
        // before AddTag touches the header, so the element pointer is not needed afterwards.
        if (choice.copyToMedia)
        {
            if (sop && file.GetHasPreable()) SetUID(file, 0x0002, 0x0003, UIDOf(sop));
        }
        else if (choice.copyToDataSet && media)
            SetUID(file, 0x0008, 0x0018, UIDOf(media));
    }
    return BatchFrame::writeDicomFile(file, output.GetString());
}

CStringA BatchModifyWork::hexDigitsOnly(const CStringA& text)
{
    CStringA digits;
    for (int i = 0; i < text.GetLength(); ++i)
        if (isxdigit((unsigned char)text[i])) digits += text[i];
    return digits.IsEmpty() ? text : digits;
}

std::optional<unsigned short> BatchModifyWork::hexNumber(const CStringA& text)
{
    unsigned value = 0;
    int digits = 0;
    for (int i = 0; i < text.GetLength() && digits < 4; ++i)
    {
        // The character functions need a value in the unsigned char range, and a plain char from a
        // UTF-8 byte may be negative.
        const unsigned char c = (unsigned char)text[i];
        if (!isxdigit(c)) continue;
        // Each digit moves the earlier ones up by four bits: "7F-E0" gives 0x7, 0x7F, skips the
        // dash, then gives 0x7FE and 0x7FE0. Stopping at four digits keeps the value within 16
        // bits.
        value = value * 16 + (unsigned)(isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
        ++digits;
    }
    // The digit count, not the value, tells a field without digits from a typed 0.
    if (!digits) return std::nullopt;
    return (unsigned short)value;
}

long BatchModifyWork::replaceValue(CDicomHeader& header, unsigned short group, unsigned short element,
                                   const CStringA& newText, const CStringA& oldText, Condition condition)
{
    const CStringA charset = header.GetCodePageString();
    const CStringA newBytes = NSDicomString::getCString_ofCodepage(newText, charset);
    const CStringA oldBytes = NSDicomString::getCString_ofCodepage(oldText, charset);
    // Only a non-empty text that converts to nothing is refused; an empty new text is a valid
    // replacement.
    if (newBytes.IsEmpty() && !newText.IsEmpty()) return -1;
    // An old value the file cannot hold matches nothing (its empty form would match empty values).
    if (oldBytes.IsEmpty() && !oldText.IsEmpty() && condition == Condition::TheValue) return 0;
    CDicomTag match(group, element, oldBytes, charset);
    CDicomTag replacement(group, element, newBytes, charset);
    // The enumerator is passed on as a plain number, so the values 0 to 2 cannot be renumbered
    // here alone.
    return header.ModifyTagValue(&match, &replacement, (int)condition);
}

BatchModifyWork::TagResult BatchModifyWork::modifyTagValue(const CStringA& source, const CStringA& output,
                                                           unsigned short group, unsigned short element,
                                                           const CStringA& newText, const CStringA& oldText,
                                                           Condition condition)
{
    TagResult result;
    {
        // Reading the header alone first turns away an unreadable file before the whole of it is
        // loaded, and the scope frees this header before that second read.
        CDicomHeader header;
        if (!header.ReadHeader(source, true)) return result;
    }
    CDicomFile file;
    if (!file.ReadFileForSerialization(source, false)) return result;
    result.read = true;
    result.replaced = replaceValue(file, group, element, newText, oldText, condition);
    // The -1 becomes a flag and a count of zero, so the result never carries a negative count.
    result.unencodable = result.replaced < 0;
    if (result.unencodable) result.replaced = 0;
    if (result.replaced > 0) result.written = BatchFrame::writeDicomFile(file, output.GetString());
    return result;
}

CStringA BatchModifyWork::tagValueLogLine(const CStringA& path, long replaced)
{
    CStringA line;
    line.Format(replaced >= 2 ? "%s (%ld occurrences replaced)" : "%s (%ld occurrence replaced)",
                path.GetString(), replaced);
    return line;
}

CStringA BatchModifyWork::unencodableLogLine(const CStringA& path)
{
    return path + " (the new value has characters the file's character set lacks; nothing replaced)";
}
