#include "MCStoreObject.h"

#include "ByteReader.h"
#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "TransferSyntaxUIDs.h"

#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace
{
using namespace TransferSyntaxUID;

// The element encoding a data set is held in once read: a deflated one is inflated on reading
// and so is explicit VR little endian in memory.
CStringA HeldSyntax(const CStringA& syntax)
{
    return syntax == kDeflated ? CStringA(kExplicitLittle) : syntax;
}

bool IsNativeLittle(const CStringA& syntax)
{
    return syntax == kImplicitLittle || syntax == kExplicitLittle;
}

// Deflates a data set as the deflated syntax carries it: a raw deflate stream, no zlib header.
bool Deflate(std::vector<unsigned char>& bytes)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<unsigned char> out(deflateBound(&z, (uLong)bytes.size()) + 16);
    z.next_in = bytes.data();
    z.avail_in = (uInt)bytes.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    const int rc = deflate(&z, Z_FINISH);
    const size_t written = out.size() - z.avail_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return false;
    out.resize(written);
    // Values have even lengths: the stream is padded to an even count like any other value.
    if (out.size() & 1) out.push_back(0);
    bytes.swap(out);
    return true;
}

// The syntaxes the core can code pixel data in, and which of them lose information.
struct Writable
{
    const char* uid;
    bool lossy;
};
constexpr Writable kWritable[] = {
    {"1.2.840.10008.1.2", false},      {"1.2.840.10008.1.2.1", false},    {"1.2.840.10008.1.2.2", false},
    {"1.2.840.10008.1.2.4.50", true},  {"1.2.840.10008.1.2.4.51", true},  {"1.2.840.10008.1.2.4.57", false},
    {"1.2.840.10008.1.2.4.70", false}, {"1.2.840.10008.1.2.4.80", false}, {"1.2.840.10008.1.2.4.81", true},
    {"1.2.840.10008.1.2.4.90", false}, {"1.2.840.10008.1.2.4.91", true},  {"1.2.840.10008.1.2.5", false}};

const Writable* FindWritable(const CStringA& syntax)
{
    for (const Writable& w : kWritable)
        if (syntax == w.uid) return &w;
    return nullptr;
}

CStringA Trimmed(CStringA text)
{
    // UIDs come padded with NUL or space.
    while (!text.IsEmpty() && (text.Right(1) == " " || text.GetAt(text.GetLength() - 1) == '\0'))
        text = text.Left(text.GetLength() - 1);
    text.Trim();
    return text;
}

void SetText(CDicomFile& file, unsigned short group, unsigned short element, const CStringA& text)
{
    CDicomTag tag(group, element, text.GetString());
    file.ValidateTag(&tag);
    file.AddTag(&tag);
}

// A lossy coding makes another object: it gets a new SOP Instance UID. The coder has declared the
// compression, its ratio and its method.
CStringA NewIdentity(CDicomFile& file)
{
    char uid[80] = {};
    CDicom::GenerateUniqueIdentifier(uid, CStringA());
    SetText(file, 0x0008, 0x0018, uid);
    if (file.GetTag((unsigned short)0x0002, (unsigned short)0x0003)) SetText(file, 0x0002, 0x0003, uid);
    SetText(file, 0x0028, 0x2110, "01");
    return uid;
}
// A coded fragment of odd length (some writers leave one) makes the data set odd, which a peer refuses
// as a message: the fragment gets the zero byte DICOM asks of it, which decoders ignore.
void PadOddFragments(CDicomFile& file)
{
    CDicomTag* pixels = file.GetTag((unsigned short)0x7FE0, (unsigned short)0x0010);
    if (!pixels || pixels->GetSQTagCount() == 0) return;
    static const char zero = '\0';
    for (CDicomTag* item : pixels->GetSQSubTag())
    {
        if (!item || item->IsUndefinedLength() || item->GetDataSize() % 2 == 0) continue;
        // An item has no VR: the text rule pads it, here with a zero byte.
        item->ValidateTag(nullptr, &zero);
    }
}
} // namespace

MCStoreObject::MCStoreObject() = default;
MCStoreObject::~MCStoreObject() = default;

bool MCStoreObject::IsWritableSyntax(const CStringA& syntax)
{
    return FindWritable(Trimmed(syntax)) != nullptr;
}

bool MCStoreObject::IsLossySyntax(const CStringA& syntax)
{
    const Writable* writable = FindWritable(Trimmed(syntax));
    return writable && writable->lossy;
}

int MCStoreObject::SyntaxCost(const CStringA& syntax, const CStringA& ownSyntax)
{
    const CStringA wanted = Trimmed(syntax);
    if (!wanted.IsEmpty() && wanted == Trimmed(ownSyntax)) return 0;
    const Writable* writable = FindWritable(wanted);
    if (!writable) return 4;
    if (writable->lossy) return 3;
    // Big endian is retired: an object stored otherwise goes in it only where nothing else keeps it.
    return wanted == TransferSyntaxUID::kExplicitBig ? 2 : 1;
}

const char* MCStoreObject::Describe(Result result) const
{
    switch (result)
    {
    case Result::Ready:
        return "ready";
    case Result::Unreadable:
        return "the file could not be read";
    case Result::NoSyntax:
        return "the accepted transfer syntax cannot carry the object";
    case Result::NotConverted:
        return "the object could not be converted to the accepted transfer syntax";
    case Result::NoInstanceUID:
        return "the object has no SOP Instance UID";
    case Result::TooDeep:
        return m_strTarget == kJpegBaseline
                   ? "the object has more than 8 bits stored and cannot be sent as JPEG Baseline"
                   : "the object has more than 12 bits stored and cannot be sent as JPEG Extended";
    case Result::NotSerialized:
        return "the object could not be serialized";
    case Result::EmptyDataSet:
        return "the data set is empty";
    }
    return "";
}

MCStoreObject::Result MCStoreObject::Read(const CStringA& path)
{
    m_pFile = std::make_unique<CDicomFile>();
    m_vDataSet.clear();
    // Frames are decoded only when the object has to change its coding.
    if (!m_pFile->ReadFileForSerialization(path, false) || m_pFile->GetTagCount() == 0)
    {
        m_pFile.reset();
        return Result::Unreadable;
    }
    m_strOwnSyntax = Trimmed(m_pFile->GetTransferSyntax());
    m_strSOPInstanceUID = Trimmed(m_pFile->GetSOPInstanceUID());
    return Result::Ready;
}

MCStoreObject::Result MCStoreObject::Adopt(std::unique_ptr<CDicomFile> file, const CStringA& fallbackUID)
{
    m_pFile = std::move(file);
    m_vDataSet.clear();
    if (!m_pFile || m_pFile->GetTagCount() == 0)
    {
        m_pFile.reset();
        return Result::Unreadable;
    }
    m_strOwnSyntax = Trimmed(m_pFile->GetTransferSyntax());
    m_strSOPInstanceUID = Trimmed(m_pFile->GetSOPInstanceUID());
    if (m_strSOPInstanceUID.IsEmpty()) m_strSOPInstanceUID = Trimmed(fallbackUID);
    return Result::Ready;
}

MCStoreObject::Result MCStoreObject::Prepare(const CStringA& syntax, int jpegQuality,
                                             bool newIdentityWhenLossy)
{
    if (!m_pFile) return Result::Unreadable;
    CDicomFile& file = *m_pFile;
    const CStringA target = Trimmed(syntax);
    m_strTarget = target;
    if (m_strSOPInstanceUID.IsEmpty()) return Result::NoInstanceUID;
    // Deflate codes the whole data set, never the pixels: the object is coded in explicit VR
    // little endian and the bytes deflated at the end.
    const bool deflate = target == kDeflated;
    const CStringA coding = HeldSyntax(target);
    const CStringA held = HeldSyntax(m_strOwnSyntax);
    if (coding != held && IsNativeLittle(coding) && IsNativeLittle(held))
    {
        // Only the element encoding changes: the pixel bytes stay as stored.
        file.SetTransferSyntax(coding);
        if (Trimmed(file.GetTransferSyntax()) != coding) return Result::NotConverted;
    }
    else if (coding != held)
    {
        const Writable* writable = FindWritable(coding);
        if (!writable) return Result::NoSyntax;
        // Baseline holds 8-bit samples and the extended process 12: deeper data would be cut.
        const int bitsStored = file.m_nBitsStored > 0 ? file.m_nBitsStored : file.m_nBitsAllocated;
        if ((coding == kJpegBaseline && bitsStored > 8) || (coding == kJpegExtended && bitsStored > 12))
            return Result::TooDeep;
        const bool hasPixels = file.GetTag((unsigned short)0x7FE0, (unsigned short)0x0010) != nullptr;
        if (hasPixels && !file.CreateImages()) return Result::NotConverted;
        // The new syntax also sets the element encoding (VR mode and byte order) to match.
        file.SetTransferSyntax(coding);
        if (coding == kJpegBaseline) file.SetQuality(jpegQuality);
        if (hasPixels && !file.RefreshImages()) return Result::NotConverted;
        if (Trimmed(file.GetTransferSyntax()) != coding) return Result::NotConverted;
        // The same object in another coding keeps its identity; a lossy coding is declared.
        if (Trimmed(file.GetSOPInstanceUID()) != m_strSOPInstanceUID)
            SetText(file, 0x0008, 0x0018, m_strSOPInstanceUID);
        if (writable->lossy && hasPixels && newIdentityWhenLossy)
            m_strSOPInstanceUID = NewIdentity(file);
        else if (writable->lossy && hasPixels)
            SetText(file, 0x0028, 0x2110, "01");
    }

    file.ReadPixelData();
    PadOddFragments(file);

    // The meta group is serialized with the rest (removing it would make the pixel data look
    // out of step with the syntax); its bytes are then cut from the front.
    unsigned long meta = 0;
    for (unsigned long i = 0; i < file.GetTagCount(); ++i)
    {
        CDicomTag* element = file.GetTag(i);
        if (!element || element->GetGroup() > 0x0002) break;
        meta += file.CalculateTagItemSize(element);
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool serialized = file.SerializeFileForNetTransfer(buffer, size);
    std::unique_ptr<unsigned char, decltype(&free)> owned(buffer, &free);
    if (!serialized || !buffer || size < meta) return Result::NotSerialized;
    // An object without a single element has nothing to store.
    if (size == meta) return Result::EmptyDataSet;
    // The first element after the cut must be one past the meta group.
    ByteReader check(buffer + meta, size - meta, file.IsBigEndian() ? ByteOrder::Big : ByteOrder::Little);
    uint16_t group = 0;
    if (!check.ReadU16(group) || group <= 0x0002) return Result::NotSerialized;
    m_vDataSet.assign(buffer + meta, buffer + size);
    if (deflate && !Deflate(m_vDataSet)) return Result::NotSerialized;
    return Result::Ready;
}
