/*
 * Reads a report PDF into memory and wraps it in a new DICOM object that belongs to an existing
 * study. ReadReportPDF fills the byte buffer; a caller can then pass those bytes to either
 * MakeAttachedReport, which differ only in where the study's elements come from. Both copy these
 * elements into an empty CDicomFile first and let Encapsulate put the PDF in last. Failure comes
 * back as a message from the reader and as null from the makers.
 */
#include "AttachedReport.h"

#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "MCNetField.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

namespace
{
// The object takes the copy over; null without memory for it.
bool Encapsulate(CDicomFile& file, std::span<const uint8_t> pdf, int seriesNumber)
{
    // malloc(0) may return null, so an empty PDF asks for one byte; null then means only that
    // memory ran out.
    auto* bytes = static_cast<unsigned char*>(std::malloc(pdf.empty() ? 1 : pdf.size()));
    if (!bytes) return false;
    if (!pdf.empty()) std::memcpy(bytes, pdf.data(), pdf.size());
    file.ConvertToEncaptulatedFile(bytes, (unsigned int)pdf.size(), seriesNumber, "application/pdf");
    return true;
}
} // namespace

const char* ReadReportPDF(const std::string& path, std::vector<uint8_t>& bytes)
{
    // Opening at the end makes tellg give the file's size; seekg(0) has to go back before the
    // read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return "The file could not be opened";
    const std::streamoff size = in.tellg();
    if (size == 0) return "The file does not contain data";
    // tellg gives -1 on failure. The upper bound keeps the later cast to unsigned int in
    // Encapsulate from losing bits.
    if (size < 0 || uint64_t(size) >= 0xFFFFFFFFull) return "The file could not be read";
    try
    {
        bytes.resize(size_t(size));
    }
    catch (const std::bad_alloc&)
    {
        return "Memory allocation error";
    }
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size) || in.gcount() != size)
    {
        // A partly read file leaves no bytes behind for the caller to use by mistake.
        bytes.clear();
        return "The file could not be read";
    }
    return nullptr;
}

std::unique_ptr<CDicomFile> MakeAttachedReport(const MCNetFieldArray& answer, std::span<const uint8_t> pdf,
                                               int seriesNumber)
{
    const MCNetField* study = answer.GetField(0x0020, 0x000D);
    if (!study || study->GetDataSize() == 0) return nullptr;
    auto file = std::make_unique<CDicomFile>();
    file->SetHasPreable(true);
    for (unsigned long i = 0; i < answer.GetFieldCount(); ++i)
    {
        const MCNetField* field = answer.GetField(i);
        if (!field || !field->GetData() || field->GetDataSize() == 0) continue;
        const unsigned short group = field->GetGroup(), element = field->GetElement();
        // Counts and modalities of the study say nothing of the new object.
        if ((group == 0x0020 && element == 0x1208) || (group == 0x0008 && element == 0x0061)) continue;
        // The field's data is only reachable as const, while the tag's constructor takes a plain
        // pointer, hence the cast.
        CDicomTag tag(group, element, field->GetDataSize(), const_cast<unsigned char*>(field->GetData()));
        file->ValidateTag(&tag);
        file->AddTag(&tag);
    }
    if (!Encapsulate(*file, pdf, seriesNumber)) return nullptr;
    return file;
}

std::unique_ptr<CDicomFile> MakeAttachedReport(CDicomHeader& source, std::span<const uint8_t> pdf,
                                               int seriesNumber)
{
    static constexpr unsigned short kCopied[][2] = {
        {0x0008, 0x0005}, {0x0010, 0x0010}, {0x0010, 0x0020}, {0x0010, 0x0030}, {0x0010, 0x0040},
        {0x0008, 0x0020}, {0x0008, 0x0030}, {0x0008, 0x0050}, {0x0008, 0x0080}, {0x0008, 0x0090},
        {0x0008, 0x1030}, {0x0020, 0x000D}, {0x0020, 0x0010}};
    auto file = std::make_unique<CDicomFile>();
    file->SetHasPreable(true);
    for (const auto& [group, element] : kCopied)
        if (CDicomTag* tag = source.GetTag(group, element)) file->AddTag(tag);
    // The count is taken before the PDF goes in, so it speaks of the copied elements alone.
    if (file->GetTagCount() == 0 || !Encapsulate(*file, pdf, seriesNumber)) return nullptr;
    return file;
}
