// Meta group, conversions between Part 10, big endian and ACR-NEMA 2.0, and header templates.
#include "CDicom.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomCharset.h"
#include "Utility.h"
#include "TransferSyntaxUIDs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
using TransferSyntaxUID::kImplicitLittle;
using TransferSyntaxUID::kExplicitLittle;
using TransferSyntaxUID::kExplicitBig;
const char* const kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
// Every UID component must be free of leading zeros, ours included.
const char* const kImplementationClassUID = "1.2.999.80261734.0.1";
const char* const kImplementationVersion = "Quillmere V3.0";
const char* const kSourceAETitle = "Quillmere ";

CStringA UidText(const CDicomTag* e)
{
    if (!e) return CStringA();
    CStringA text = e->GetAsciiString();
    text.Trim();
    return text;
}
} // namespace

CStringA CDicomHeader::GetEncodingTransferSyntax() const
{
    if (IsBigEndian()) return kExplicitBig;
    return IsImplicitVR() ? kImplicitLittle : kExplicitLittle;
}

void CDicomHeader::RemoveHeadGroupsBelow(unsigned short group)
{
    while (!empty() && (!front() || front()->GetGroup() < group))
        RemoveTag(0UL);
}

void CDicomHeader::ResolveSopUids(CStringA& sopClass, CStringA& sopInstance)
{
    sopClass = UidText(GetTag(0x0008, 0x0016));
    if (sopClass.GetLength() > 127) sopClass = sopClass.Left(127);
    if (sopClass.IsEmpty()) sopClass = kSecondaryCapture;
    sopInstance = UidText(GetTag(0x0008, 0x0018));
    if (sopInstance.GetLength() > 127) sopInstance = sopInstance.Left(127);
    if (sopInstance.IsEmpty())
    {
        char uid[128] = {};
        CDicom::GenerateUniqueIdentifier(uid, CDicom::m_strSOPInstanceUIDRoot);
        sopInstance = uid;
    }
}

void CDicomHeader::CreateMetaHeader(const char* transferSyntax, const char* sopClassUID,
                                    const char* sopInstanceUID)
{
    auto* version = static_cast<unsigned char*>(std::malloc(2));
    if (version)
    {
        version[0] = 0x00;
        version[1] = 0x01;
        CDicomTag tag(0x0002, 0x0001);
        tag.SetData(0, 2, version);
        AddTag(&tag);
    }
    auto add = [this](unsigned short element, const char* text)
    {
        const char* value = text ? text : "";
        CDicomTag tag(0x0002, element, (unsigned int)std::strlen(value),
                      reinterpret_cast<unsigned char*>(const_cast<char*>(value)));
        ValidateTag(&tag);
        AddTag(&tag);
    };
    add(0x0002, sopClassUID);
    add(0x0003, sopInstanceUID);
    add(0x0010, transferSyntax);
    UpdateTransferSyntaxModule(GetTag(0x0002, 0x0010));
    add(0x0012, kImplementationClassUID);
    add(0x0013, kImplementationVersion);
    add(0x0016, kSourceAETitle);
    UpdateGroupLengthField(0x0002);
}

const char* CDicomHeader::ImplementationClassUID() { return kImplementationClassUID; }
const char* CDicomHeader::ImplementationVersionName() { return kImplementationVersion; }

void CDicomHeader::StampImplementation()
{
    if (!GetHasPreable()) return;
    bool meta = false;
    for (CDicomTag* e : *this)
        if (e && e->GetGroup() == 0x0002 && e->GetElement() != 0x0000)
        {
            meta = true;
            break;
        }
    if (!meta) return;
    bool changed = false;
    for (const auto& [element, value] : {std::pair{(unsigned short)0x0012, kImplementationClassUID},
                                         std::pair{(unsigned short)0x0013, kImplementationVersion}})
    {
        CDicomTag* held = GetTag(0x0002, element);
        CStringA now = held ? held->GetAsciiString() : CStringA();
        now.Trim();
        if (held && now == value) continue;
        CDicomTag tag(0x0002, element, (unsigned int)std::strlen(value),
                      reinterpret_cast<unsigned char*>(const_cast<char*>(value)));
        ValidateTag(&tag);
        AddTag(&tag);
        changed = true;
    }
    if (changed && GetTag(0x0002, 0x0000)) UpdateGroupLengthField(0x0002);
}

void CDicomHeader::ConvertToPart10()
{
    if (GetHasPreable()) return;
    ConvertToPart10(m_bExplicitVRFile ? kExplicitLittle : kImplicitLittle);
}

void CDicomHeader::ConvertToPart10(CStringA transferSyntax)
{
    if (GetHasPreable()) return;
    transferSyntax.Trim();
    // No syntax given: the one the data set is encoded in (or already declares), never an empty one.
    if (transferSyntax.IsEmpty())
    {
        transferSyntax = UidText(GetTag(0x0002, 0x0010));
        if (transferSyntax.IsEmpty()) transferSyntax = GetEncodingTransferSyntax();
    }
    if (m_bExplicitVRFile && transferSyntax.Compare(kImplicitLittle) == 0) transferSyntax = kExplicitLittle;
    if (!m_bExplicitVRFile && transferSyntax.Compare(kExplicitLittle) == 0) transferSyntax = kImplicitLittle;
    if (empty()) return;
    RemoveHeadGroupsBelow(0x0003);
    std::memset(m_szPreamble, 0, sizeof m_szPreamble);
    SetHasPreable(true);
    SetHasGroupLength(true);
    CStringA sopClass, sopInstance;
    ResolveSopUids(sopClass, sopInstance);
    if (IsBigEndian())
    {
        transferSyntax = kExplicitBig;
        m_bExplicitVRFile = true;
    }
    // Bits Stored and High Bit only make sense for a data set that describes pixels.
    if (!GetTag(0x0028, 0x0101) && m_nBitsAllocated > 0)
    {
        const auto bits = (unsigned short)m_nBitsAllocated;
        const auto high = (unsigned short)(m_nBitsAllocated - 1);
        CDicomTag stored(0x0028, 0x0101, 2u,
                         reinterpret_cast<unsigned char*>(const_cast<unsigned short*>(&bits)));
        AddTag(&stored);
        CDicomTag highBit(0x0028, 0x0102, 2u,
                          reinterpret_cast<unsigned char*>(const_cast<unsigned short*>(&high)));
        AddTag(&highBit);
    }
    CreateMetaHeader(transferSyntax, sopClass, sopInstance);
}

void CDicomHeader::ConvertToPart10Uncompressed()
{
    ConvertToPart10();
    CDicomTag ts(0x0002, 0x0010, kExplicitLittle);
    ValidateTag(&ts);
    AddTag(&ts);
    UpdateTransferSyntaxModule(GetTag(0x0002, 0x0010));
}

void CDicomHeader::ConvertToBigEndian()
{
    RemoveHeadGroupsBelow(0x0003);
    if (!GetHasPreable())
    {
        std::memset(m_szPreamble, 0, sizeof m_szPreamble);
        SetHasPreable(true);
    }
    m_bExplicitVRFile = true;
    SetLittleEndianFlag(false);
    SetHasGroupLength(true);
    CStringA sopClass, sopInstance;
    ResolveSopUids(sopClass, sopInstance);
    CreateMetaHeader(kExplicitBig, sopClass, sopInstance);
}

void CDicomHeader::ConvertToNema2()
{
    RemoveHeadGroupsBelow(0x0003);
    SetHasPreable(false);
    m_bExplicitVRFile = false;
    SetLittleEndianFlag(true);
    std::snprintf(m_szCompression, sizeof m_szCompression, "NONE");
    ConvertToImplicitVR();
    if (!GetTag(0x7FE0, 0x0010) || !GetTag(0x0028, 0x0004)) return;
    const unsigned int samples = m_nSamplesPerPixel ? m_nSamplesPerPixel : 1;
    // The pixel data is not touched here: a colour value names the model its samples are stored in
    // (YBR_FULL_422 keeps its subsampled layout, CMYK its four planes), so it stays. A caller that
    // decodes the frames and builds them again sets the model it writes.
    if (samples > 2) return;
    const char* photometric = IsPaletteColor()  ? "PALETTE COLOR "
                              : IsMonochrome1() ? "MONOCHROME1 "
                                                : "MONOCHROME2 ";
    CDicomTag tag(0x0028, 0x0004, photometric);
    ValidateTag(&tag);
    AddTag(&tag);
}

void CDicomHeader::SetTransferSyntax(CStringA uid)
{
    ConvertToPart10();
    CChar bytes = CStringToUTF8(uid);
    CDicomTag ts(0x0002, 0x0010, bytes.Get() ? bytes.Get() : "");
    ValidateTag(&ts);
    // AddTag brings the VR mode and byte order in line with the new syntax at once.
    AddTag(&ts);
    UpdateTransferSyntaxModule(GetTag(0x0002, 0x0010));
}

void CDicomHeader::SetPatientName(CStringA name)
{
    char* bytes = CStringToCharSimple(name);
    CDicomTag tag(0x0010, 0x0010, bytes ? bytes : "");
    std::free(bytes);
    AddTag(&tag);
}

void CDicomHeader::SetPatientID(CStringA id)
{
    char* bytes = CStringToCharSimple(id);
    CDicomTag tag(0x0010, 0x0020, bytes ? bytes : "");
    std::free(bytes);
    AddTag(&tag);
}

// ---------------------------------------------------------------- templates

bool CDicomHeader::WriteTemplate(FILE* file, bool keepValues)
{
    (void)keepValues; // every element keeps its value either way
    if (!file) return false;
    ConvertToNema2();
    bool ok = true;
    {
        CDicomHeader scratch;
        scratch.m_bExplicitVRFile = true;
        scratch.SetLittleEndianFlag(true);
        scratch.SetHasPreable(false);
        scratch.SetGroupLengthFlag(false);
        for (CDicomTag* e : *this)
            if (e && e->GetElement() != 0x0000 && e->GetGroup() != 0x7FE0) scratch.CTagArray::AddTag(e);
        scratch.PrepareWrite();
        for (CDicomTag* e : scratch)
            if (ok) ok = scratch.WriteTagItem(file, e);
    }
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool CDicomHeader::WriteTemplate(CStringA path, bool keepValues)
{
    if (path.IsEmpty()) return false;
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    if (!stream) return false;
    // The stream form closes the stream; the bytes then replace the file in one step.
    bool ok = WriteTemplate(stream, keepValues);
    ok = ok && WriteBinaryFile(path, data, (unsigned long)size);
    std::free(data);
    return ok;
}

bool CDicomHeader::ReadTemplate(FILE* file)
{
    Clear();
    if (!file || !StartRead(file, true, 0) || m_nFileSize == 0)
    {
        Clear();
        return false;
    }
    SetHasPreable(false);
    SetLittleEndianFlag(true);
    SetGroupLengthFlag(false);
    bool parsed = false;
    for (bool explicitVR : {true, false})
    {
        for (CDicomTag* e : *this)
            delete e;
        clear();
        m_clReader.Seek(0);
        m_bExplicitVRFile = explicitVR;
        parsed = ParseDicomFile(file) && !empty();
        if (parsed || m_bReadError || !GetReadProblem().IsEmpty()) break;
    }
    if (!parsed)
    {
        Clear();
        return false;
    }
    EndRead();
    m_bImplicitVR = !m_bExplicitVRFile;
    SetPixelModule(*this);
    m_nFileType = FILETYPE_TEMPLATE;
    return true;
}

bool CDicomHeader::ReadTemplate(CStringA path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
    {
        Clear();
        return false;
    }
    const bool ok = ReadTemplate(file);
    std::fclose(file);
    if (ok) CreatePathStrings(path);
    return ok;
}
