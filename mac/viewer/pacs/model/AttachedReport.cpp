#include "AttachedReport.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "MCNetField.h"

#include <cstdlib>
#include <cstring>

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
        CDicomTag tag(group, element, field->GetDataSize(), const_cast<unsigned char*>(field->GetData()));
        file->ValidateTag(&tag);
        file->AddTag(&tag);
    }
    // The object takes the copy over.
    auto* bytes = static_cast<unsigned char*>(std::malloc(pdf.empty() ? 1 : pdf.size()));
    if (!bytes) return nullptr;
    if (!pdf.empty()) std::memcpy(bytes, pdf.data(), pdf.size());
    file->ConvertToEncaptulatedFile(bytes, (unsigned int)pdf.size(), seriesNumber, "application/pdf");
    return file;
}
