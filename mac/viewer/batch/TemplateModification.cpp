#include "TemplateModification.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomTag.h"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned long kMaxUIDLength = 64;

// The elements whose change means the stored pixels no longer match the header.
constexpr std::array<std::pair<unsigned short, unsigned short>, 9> kPixelShaping{{
    {0x0002, 0x0010},
    {0x0028, 0x0002},
    {0x0028, 0x0004},
    {0x0028, 0x0010},
    {0x0028, 0x0011},
    {0x0028, 0x0100},
    {0x0028, 0x0101},
    {0x0028, 0x0102},
    {0x0028, 0x0103},
}};

bool Is(const CDicomTag* e, unsigned short group, unsigned short element)
{
    return e && e->GetGroup() == group && e->GetElement() == element;
}

// A UID value as text: without the padding (NUL or space) its even length may carry.
CStringA UidValue(const CDicomTag* e)
{
    std::string text = e ? std::string(e->GetAsciiString().GetString(), e->GetAsciiString().GetLength()) : "";
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    const size_t start = text.find_first_not_of(' ');
    return CStringA(start == std::string::npos ? "" : text.substr(start).c_str());
}

void PutText(CDicomFile& file, unsigned short group, unsigned short element, const CStringA& value)
{
    CDicomTag tag(group, element, value.GetString());
    file.ValidateTag(&tag);
    file.AddTag(&tag);
}

// One template element into the file. The instance UID and Instance Number are numbered by the file's
// place in the run so that the files of one run stay distinct; the meta group follows the data set's
// UIDs where the file has one.
void Apply(CDicomFile& file, CDicomTag* e, unsigned long ordinal)
{
    if (Is(e, 0x0008, 0x0018))
    {
        const CStringA uid = TemplateModification::numberedInstanceUID(UidValue(e), ordinal);
        PutText(file, 0x0008, 0x0018, uid);
        if (file.GetTag(0x0002, 0x0003)) PutText(file, 0x0002, 0x0003, uid);
    }
    else if (Is(e, 0x0008, 0x0016))
    {
        file.AddTag(e);
        if (file.GetTag(0x0002, 0x0002)) PutText(file, 0x0002, 0x0002, UidValue(e));
    }
    else if (Is(e, 0x0020, 0x0013))
    {
        char text[32];
        std::snprintf(text, sizeof text, "%ld", long(e->AsciiToInteger()) + long(ordinal));
        PutText(file, 0x0020, 0x0013, CStringA(text));
    }
    else
        file.AddTag(e);
}

// The file is written as Part 10 exactly when it keeps a transfer syntax; the one the templates left
// stands, not the one a conversion would choose.
void SettleFileForm(CDicomFile& file)
{
    if (const CDicomTag* syntax = file.GetTag(0x0002, 0x0010))
    {
        if (!file.GetHasPreable())
        {
            const CStringA kept = UidValue(syntax);
            file.ConvertToPart10();
            PutText(file, 0x0002, 0x0010, kept);
        }
    }
    else if (file.GetHasPreable())
        file.ConvertToNema2();
    // Adding (0002,0010) already set the VR mode and byte order; this settles the cases that removed it.
    file.UpdateTransferSyntax();
}

void SettleLengths(CDicomFile& file)
{
    std::vector<CDicomTag*> sequences;
    std::vector<unsigned short> groups;
    for (CDicomTag* e : file)
    {
        if (!e) continue;
        const CStringA vr = e->GetVR();
        const bool undefined = e->GetDataSize() == CDicomTag::UNDEFINED_LENGTH;
        if (vr == "SQ" || (vr == "UN" && undefined) || (file.IsImplicitVR() && undefined))
            sequences.push_back(e);
        if (e->GetElement() == 0x0000) groups.push_back(e->GetGroup());
    }
    for (CDicomTag* e : sequences)
        file.CalculateSQSize(e);
    for (unsigned short group : groups)
        file.UpdateGroupLengthField(group);
}
} // namespace

TemplateModification::TemplateModification() = default;
TemplateModification::~TemplateModification() = default;

CStringA TemplateModification::numberedInstanceUID(const CStringA& templateValue, unsigned long ordinal)
{
    if (!templateValue.IsEmpty())
    {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%lu", ordinal + 1);
        CStringA uid = templateValue;
        uid += suffix;
        if ((unsigned long)uid.GetLength() <= kMaxUIDLength) return uid;
    }
    char fresh[128] = {};
    CDicom::GenerateUniqueIdentifier(fresh, CDicom::m_strSOPInstanceUIDRoot);
    return CStringA(fresh);
}

bool TemplateModification::imagesMustBeReplaced() const
{
    for (const Slot* slot : {&insert, &modify, &remove})
    {
        if (!slot->counts()) continue;
        for (const CDicomTag* e : *slot->templ)
            for (const auto& [group, element] : kPixelShaping)
                if (Is(e, group, element)) return true;
    }
    return false;
}

bool TemplateModification::modifyFile(CDicomFile* file, unsigned long ordinal) const
{
    if (!file) return false;
    if (!insert.counts() && !modify.counts() && !remove.counts()) return false;

    if (insert.counts())
        for (CDicomTag* e : *insert.templ)
        {
            if (!e || (file->GetTag(e->GetGroup(), e->GetElement()) && !insert.also)) continue;
            Apply(*file, e, ordinal);
        }
    if (modify.counts())
        for (CDicomTag* e : *modify.templ)
        {
            if (!e || (!file->GetTag(e->GetGroup(), e->GetElement()) && !modify.also)) continue;
            Apply(*file, e, ordinal);
        }
    if (remove.counts())
        for (const CDicomTag* e : *remove.templ)
            if (e && file->GetTag(e->GetGroup(), e->GetElement()))
                file->RemoveTag(e->GetGroup(), e->GetElement());

    SettleFileForm(*file);
    SettleLengths(*file);
    return true;
}

TemplateModification::Outcome TemplateModification::modifyPath(const std::string& source,
                                                               const std::string& output,
                                                               unsigned long ordinal, bool rebuildPixels,
                                                               const Writer& writer) const
{
    CDicomFile file;
    if (!file.ReadFileForSerialization(CStringA(source.c_str()), rebuildPixels)) return Outcome::NotRead;
    if (!modifyFile(&file, ordinal)) return Outcome::Unchanged;
    // The frames decoded on reading are encoded again as the modified header now describes them.
    if (rebuildPixels && !file.RefreshImages()) return Outcome::WriteFailed;
    const bool written = writer ? writer(file, output) : file.WriteFile(CStringA(output.c_str()));
    return written ? Outcome::Written : Outcome::WriteFailed;
}
