/*
 * Collects the description of an image from a list of data elements: sizes, sample layout,
 * compression, pixel ratios, palettes, and window and rescale values. SetPixelDescription reads
 * the elements up to group 0028; SetPixelModuleAfterDescription then limits the frame count to the
 * data present and fills the window and rescale records that the per-frame getters and setters
 * index. The second step uses values stored by the first, so their order matters. FillPalettes is
 * a separate pass that copies the colour tables into malloc'ed buffers, which Clear frees and the
 * palette getters turn into bytes.
 */
#include "CPixelModule.h"

#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "ElementVisits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
constexpr unsigned short kPerFrameGroup = 0x5200, kPerFrameElement = 0x9230, kSharedElement = 0x9229;
constexpr unsigned short kFrameVoiLut = 0x9132, kPixelValueTransformation = 0x9145;

struct CompressionRow
{
    const char* uid;
    const char* name;
};

// UIDs are compared whole, so it does no harm that the first is a prefix of many others.
// FramesPresent tests for the name MPEG, so renaming that one changes how frames are counted.
constexpr CompressionRow kCompressions[] = {
    {"1.2.840.10008.1.2", "NONE"},
    {"1.2.840.10008.1.2.1", "NONE"},
    {"1.2.840.10008.1.2.1.99", "NONE"},
    {"1.2.840.10008.1.2.2", "NONE"},
    {"1.2.840.10008.1.20", "NONE"},
    {"1.2.840.10008.1.2.4.50", "JPEG"},
    {"1.2.840.10008.1.2.4.51", "JPEG"},
    {"1.2.840.10008.1.2.4.52", "JPEG"},
    {"1.2.840.10008.1.2.4.53", "JPEG"},
    {"1.2.840.10008.1.2.4.54", "JPEG"},
    {"1.2.840.10008.1.2.4.55", "JPEG"},
    {"1.2.840.10008.1.2.4.56", "JPEG"},
    {"1.2.840.10008.1.2.4.60", "JPEG"},
    {"1.2.840.10008.1.2.4.61", "JPEG"},
    {"1.2.840.10008.1.2.4.62", "JPEG"},
    {"1.2.840.10008.1.2.4.63", "JPEG"},
    {"1.2.840.10008.1.2.4.64", "JPEG"},
    {"1.2.840.10008.1.2.4.57", "JPEG Lossless"},
    {"1.2.840.10008.1.2.4.58", "JPEG Lossless"},
    {"1.2.840.10008.1.2.4.59", "JPEG Lossless"},
    {"1.2.840.10008.1.2.4.65", "JPEG Lossless"},
    {"1.2.840.10008.1.2.4.66", "JPEG Lossless"},
    {"1.2.840.10008.1.2.4.70", "JPEG Lossless"},
    {"1.2.840.10008.1.2.4.80", "JPEG-LS Lossless"},
    {"1.2.840.10008.1.2.4.81", "JPEG-LS Lossy"},
    {"1.2.840.10008.1.2.4.90", "JPEG2000 Lossless"},
    {"1.2.840.10008.1.2.4.91", "JPEG2000 Lossy"},
    {"1.2.840.10008.1.2.5", "RLE"},
    {"1.2.840.10008.1.2.4.100", "MPEG"},
    {"1.2.840.10008.1.2.4.101", "MPEG"},
    {"1.2.840.10008.1.2.4.102", "MPEG"},
    {"1.2.840.10008.1.2.4.103", "MPEG"},
    {"1.2.840.10008.1.2.4.104", "MPEG"},
    {"1.2.840.10008.1.2.4.105", "MPEG"},
    {"1.2.840.10008.1.2.4.106", "MPEG"},
    {"1.2.840.10008.1.2.4.107", "MPEG"},
    {"1.2.840.10008.1.2.4.108", "MPEG"},
};

// Where a per-frame attribute was found: functional-group values are converted a little differently.
struct Found
{
    CDicomTag* element = nullptr;
    bool topLevel = false;
};

// Walks from the item to the macro sequence in group 0028 and then through that sequence's items.
// A null item means not found, so callers pass on GetSQTag's result as it is.
CDicomTag* FindInMacro(CDicomTag* item, unsigned short macro, unsigned short element)
{
    if (!item) return nullptr;
    CDicomTag* sequence = item->GetSQTag((unsigned short)0x0028, macro);
    if (!sequence) return nullptr;
    for (CDicomTag* macroItem : sequence->GetSQSubTag())
    {
        if (!macroItem) continue;
        // A child without data is passed over, so an empty per-frame attribute lets the Shared
        // item supply the value.
        for (CDicomTag* child : macroItem->GetSQSubTag())
            if (child && child->GetGroup() == 0x0028 && child->GetElement() == element && child->GetData())
                return child;
    }
    return nullptr;
}

// Top level first, then the frame's Per-frame Functional Groups item, then the Shared item.
Found FindFrameAttribute(const std::vector<CDicomTag*>& list, unsigned long frame, unsigned short macro,
                         unsigned short element)
{
    Found found;
    if ((found.element = CPixelModule::GetTag(list, 0x0028, element)))
    {
        found.topLevel = true;
        return found;
    }
    if (CDicomTag* perFrame = CPixelModule::GetTag(list, kPerFrameGroup, kPerFrameElement))
        if ((found.element = FindInMacro(perFrame->GetSQTag(frame), macro, element))) return found;
    if (CDicomTag* shared = CPixelModule::GetTag(list, kPerFrameGroup, kSharedElement))
        found.element = FindInMacro(shared->GetSQTag(0UL), macro, element);
    return found;
}

// FL and FD through the binary value, DS through its text; anything else cannot be read here.
bool ReadDecimal(CDicomTag* e, double& out)
{
    // On false, out keeps its earlier value, so a caller's default survives.
    CStringA vr = e->GetVR();
    if (vr == "FL" || vr == "FD")
    {
        out = e->GetDecimalValue();
        return true;
    }
    if (vr == "DS")
    {
        out = e->AsciiToDouble();
        return true;
    }
    return false;
}

// Expands segmented palette data (discrete, linear and indirect segments of 16-bit words) into a plain
// table of at most maxEntries words. Returns false for data that does not describe a table.
bool ExpandSegments(const uint16_t* words, size_t count, size_t start, size_t segments, bool allowIndirect,
                    size_t maxEntries, std::vector<uint16_t>& out)
{
    // maxEntries is tested in the outer and the inner loops, so a long segment is cut off rather
    // than overfilling the table.
    size_t pos = start;
    for (size_t s = 0; s < segments && pos < count && out.size() < maxEntries; ++s)
    {
        if (pos + 1 >= count) break; // a lone trailing word is padding
        uint16_t type = words[pos], length = words[pos + 1];
        if (type == 0)
        {
            // A discrete segment carries its entries as they are: words 0, 2, 10, 20 add 10 and
            // 20. One that claims more words than remain makes the whole expansion fail.
            if (pos + 2 + length > count) return false;
            for (size_t i = 0; i < length && out.size() < maxEntries; ++i)
                out.push_back(words[pos + 2 + i]);
            pos += 2 + length;
        }
        else if (type == 1)
        {
            // A linear segment needs an earlier entry to start from. After an entry of 10, words
            // 1, 4, 50 add 20, 30, 40 and 50: the start is not repeated and the end value is
            // reached exactly.
            if (out.empty() || pos + 2 >= count) return false;
            double y0 = out.back(), y1 = words[pos + 2];
            for (size_t i = 1; i <= length && out.size() < maxEntries; ++i)
                out.push_back((uint16_t)std::nearbyint(y0 + (y1 - y0) * (double)i / length));
            pos += 3;
        }
        else if (type == 2 && allowIndirect)
        {
            if (pos + 3 >= count) return false;
            // The offset counts bytes from the start of the data, low word first.
            size_t offset = (size_t)words[pos + 2] | ((size_t)words[pos + 3] << 16);
            if (offset % 2 || offset / 2 >= count) return false;
            // Here length is a number of segments to replay, not of entries. With offset words 8
            // and 0 the replay starts at word 4. Passing false forbids indirect segments inside
            // it, which keeps the recursion one level deep and stops a segment from replaying
            // itself.
            if (!ExpandSegments(words, count, offset / 2, length, false, maxEntries, out)) return false;
            pos += 4;
        }
        else
            return false;
    }
    return true;
}
} // namespace

CPixelModule::CPixelModule() = default;

CPixelModule::~CPixelModule()
{
    Clear();
}

// Brings the object back to its starting state and releases the palettes. Nulling the pointers
// lets Clear run again, as it does in the destructor, without freeing a buffer twice.
void CPixelModule::Clear()
{
    free(m_pRedData);
    free(m_pGreenData);
    free(m_pBlueData);
    m_pRedData = m_pGreenData = m_pBlueData = nullptr;
    m_nRedDataSize = m_nGreenDataSize = m_nBlueDataSize = 0;
    m_nFrames = m_nInstanceNumber = m_nRows = m_nColumns = 0;
    m_dFrameTime = 0;
    m_nBitsAllocated = m_nBitsStored = m_nHighBit = 0;
    m_nSamplesPerPixel = 0;
    m_dSpacingRatio = m_dAspectRatio = 0;
    memset(m_szCompression, 0, sizeof(m_szCompression));
    m_nPlanarConfiguration = m_nPixelRepresentation = 0;
    m_nRedEntries = m_nGreenEntries = m_nBlueEntries = 0;
    m_nRedBits = m_nGreenBits = m_nBlueBits = 0;
    m_vWindowData.clear();
    m_vRescaleData.clear();
}

CPixelModule& CPixelModule::operator=(const CPixelModule& other)
{
    if (&other == this) return *this;
    Clear();
    m_nFrames = other.m_nFrames;
    m_nInstanceNumber = other.m_nInstanceNumber;
    m_nRows = other.m_nRows;
    m_nColumns = other.m_nColumns;
    m_dFrameTime = other.m_dFrameTime;
    m_nBitsAllocated = other.m_nBitsAllocated;
    m_nBitsStored = other.m_nBitsStored;
    m_nHighBit = other.m_nHighBit;
    m_nSamplesPerPixel = other.m_nSamplesPerPixel;
    m_dSpacingRatio = other.m_dSpacingRatio;
    m_dAspectRatio = other.m_dAspectRatio;
    memcpy(m_szCompression, other.m_szCompression, sizeof(m_szCompression));
    m_nPlanarConfiguration = other.m_nPlanarConfiguration;
    m_nPixelRepresentation = other.m_nPixelRepresentation;
    m_nRedEntries = other.m_nRedEntries;
    m_nRedBits = other.m_nRedBits;
    m_nGreenEntries = other.m_nGreenEntries;
    m_nGreenBits = other.m_nGreenBits;
    m_nBlueEntries = other.m_nBlueEntries;
    m_nBlueBits = other.m_nBlueBits;
    auto duplicate = [](const unsigned char* src, int32_t size, unsigned char*& dst, int32_t& dstSize)
    {
        // The size is set only after a successful copy, so a failed allocation leaves a null
        // pointer with size 0.
        if (!src || size <= 0) return;
        dst = static_cast<unsigned char*>(malloc((size_t)size));
        if (!dst) return;
        memcpy(dst, src, (size_t)size);
        dstSize = size;
    };
    duplicate(other.m_pRedData, other.m_nRedDataSize, m_pRedData, m_nRedDataSize);
    duplicate(other.m_pGreenData, other.m_nGreenDataSize, m_pGreenData, m_nGreenDataSize);
    duplicate(other.m_pBlueData, other.m_nBlueDataSize, m_pBlueData, m_nBlueDataSize);
    return *this;
}

void CPixelModule::SetCompression(const char* name)
{
    snprintf(m_szCompression, sizeof(m_szCompression), "%s", name);
}

void CPixelModule::SetPixelDescription(std::vector<CDicomTag*>& list)
{
    // A data set without a transfer syntax element counts as uncompressed.
    SetCompression("NONE");
    for (CDicomTag* e : list)
    {
        if (!e) continue;
        // This relies on the list being sorted by group: whatever follows the image description,
        // pixel data included, is not visited.
        if (e->GetGroup() > 0x0028) break;
        UpdatePixelModule(e);
    }
}

void CPixelModule::SetPixelModule(std::vector<CDicomTag*>& list, int64_t frameBound)
{
    SetPixelDescription(list);
    SetPixelModuleAfterDescription(list, frameBound);
}

// A negative frameBound asks for the frames to be counted in the data. SetPixelDescription must
// have run on the same list before, because that count uses the compression, rows, columns and
// bits it stored.
void CPixelModule::SetPixelModuleAfterDescription(std::vector<CDicomTag*>& list, int64_t frameBound)
{
    // A declared count is believed only as far as the data goes: records and loops follow the frames
    // present, whatever the header claims.
    if (frameBound < 0) frameBound = FramesPresent(list);
    // With 100 declared frames and 20 present the count becomes 20; with none present it becomes
    // 1, the lowest this limit goes. A bound that is still negative here means the data cannot
    // tell, and the declared count stands.
    if (frameBound >= 0 && m_nFrames > frameBound) m_nFrames = (int32_t)std::max<int64_t>(frameBound, 1);
    UpdateWindowModule(list);
    // A negative Number of Frames counts nothing: the image holds its one frame, as without the element.
    if (m_nFrames < 0) m_nFrames = 0;
    if (m_nFrames == 0 && m_nRows != 0) m_nFrames = 1;
}

uint64_t CPixelModule::NativeFrameSize() const
{
    if (m_nRows <= 0 || m_nColumns <= 0 || m_nBitsAllocated <= 0) return 0;
    uint64_t bits = uint64_t(m_nBitsAllocated);
    // Samples with 16 allocated but 8 stored bits are counted as one byte each, so 512 x 512 grey
    // pixels take 262144 bytes, not 524288.
    if (m_nBitsAllocated == 16 && m_nBitsStored == 8) bits = 8;
    const uint64_t samples = std::max<uint64_t>(m_nSamplesPerPixel, 1);
    // Ten by ten pixels of 1 bit make 100 bits: 12 whole bytes, or 13 when there is at most one
    // frame. The product is formed in 64 bits, since a large matrix could overflow 32.
    const uint64_t total = bits * uint64_t(m_nColumns) * uint64_t(m_nRows) * samples;
    // One frame of packed samples that ends inside a byte keeps that byte (frames of a multi-frame
    // data set share it, so they stay cut at the byte).
    return total / 8 + (total % 8 && m_nFrames <= 1 ? 1 : 0);
}

// Returns -1 when the data cannot tell the count: no pixel element, a video stream, an unknown
// frame size or an undefined length without items. Frames held separately are asked first, then
// fragments, then the byte count.
int64_t CPixelModule::FramesPresent(const std::vector<CDicomTag*>& list) const
{
    CDicomTag* pixels = nullptr;
    for (auto it = list.rbegin(); it != list.rend() && !pixels; ++it)
        if (*it && (*it)->GetGroup() == 0x7FE0 && (*it)->GetElement() == 0x0010) pixels = *it;
    if (!pixels) return -1;
    if (auto* native = dynamic_cast<CDicomTag7FE0*>(pixels); native && native->GetFrameCount())
        return (int64_t)native->GetFrameCount();
    // Every encapsulated frame takes at least one fragment after the offset table, except in a video
    // stream, where one fragment may hold many frames.
    if (pixels->GetSQTagCount() && CStringA(m_szCompression) == CStringA("MPEG")) return -1;
    // The first item is the offset table, so five items bound the count at four frames.
    if (pixels->GetSQTagCount()) return (int64_t)pixels->GetSQTagCount() - 1;
    const uint64_t frameSize = NativeFrameSize();
    if (frameSize == 0 || pixels->IsUndefinedLength()) return -1;
    // Rounded up so that a cut-off last frame still counts: 1000 bytes at 400 a frame give 3.
    return (int64_t)((pixels->GetDataSize() + frameSize - 1) / frameSize);
}

bool CPixelModule::UpdateTransferSyntaxModule(CDicomTag* element)
{
    if (!element || element->GetGroup() != 0x0002 || element->GetElement() != 0x0010) return false;
    // Set before the lookup, so that an empty or unlisted UID ends as UNKNOWN rather than keeping
    // the earlier name.
    SetCompression("UNKNOWN");
    CStringA uid = element->DataToCString("ISO_IR 100");
    if (uid.IsEmpty()) return false;
    uid.Trim();
    // UI values are padded with a null byte to an even length, which would make the comparison
    // fail.
    uid.TrimRight('\0');
    // The UIDs are digits and dots, which match only themselves whatever the case: a plain compare.
    for (const CompressionRow& row : kCompressions)
    {
        if (uid == row.uid)
        {
            SetCompression(row.name);
            break;
        }
    }
    return true;
}

// Takes two numbers parted by a backslash and keeps the first divided by the second: "0.5\0.25"
// gives 2. Text with a forward slash, a missing or zero number, or a ratio not strictly between
// 0.1 and 10 leaves the earlier ratio unchanged.
void CPixelModule::UpdateRatio(CDicomTag* element, bool spacing)
{
    CStringA text = element->GetAsciiString();
    if (text.IsEmpty() || text.GetLength() > 128) return;
    if (text.Find('/') >= 0) return;
    int slash = text.Find('\\');
    if (slash <= 0) return;
    double a = atof(text.Left(slash)), b = atof(text.Mid(slash + 1));
    if (a == 0 || b == 0) return;
    double r = a / b;
    bool usable = r > 0.1 && r < 10;
    if (spacing)
    {
        if (usable && r > 0.01) m_dSpacingRatio = r;
    }
    else if (usable)
        m_dAspectRatio = r;
}

void CPixelModule::UpdatePixelModule(CDicomTag* element)
{
    if (!element) return;
    if (UpdateTransferSyntaxModule(element)) return;
    unsigned short group = element->GetGroup(), tag = element->GetElement();
    if (group == 0x0018 && tag == 0x1063)
    {
        double v;
        if (ReadDecimal(element, v)) m_dFrameTime = v;
        return;
    }
    if (group == 0x0020 && tag == 0x0013)
    {
        m_nInstanceNumber = element->GetIntegerValue();
        return;
    }
    if (group != 0x0028) return;
    // The US attributes are read unsigned so that matrices above 32767 keep their size.
    auto us = [element]() { return element->GetUIntegerValue(); };
    // The last case depends on tag order in the list: Pixel Representation (0103) has to be read
    // before elements 0104 to 0111 can be relabelled. The relabelling alters the element in the
    // caller's list, not a copy.
    switch (tag)
    {
    case 0x0002:
        m_nSamplesPerPixel = (uint16_t)us();
        break;
    case 0x0006:
        m_nPlanarConfiguration = (int8_t)us();
        break;
    case 0x0008:
        m_nFrames = element->GetIntegerValue();
        break;
    case 0x0010:
        m_nRows = (int32_t)us();
        break;
    case 0x0011:
        m_nColumns = (int32_t)us();
        break;
    case 0x0030:
        UpdateRatio(element, true);
        break;
    case 0x0034:
        UpdateRatio(element, false);
        break;
    case 0x0100:
        m_nBitsAllocated = (int16_t)us();
        break;
    case 0x0101:
        m_nBitsStored = (int16_t)us();
        break;
    case 0x0102:
        m_nHighBit = (int16_t)us();
        break;
    case 0x0103:
        m_nPixelRepresentation = (int8_t)us();
        break;
    default:
        // A "US or SS" element (smallest and largest values) labelled US in a signed data set takes SS,
        // the dictionary's first choice being US. One stored as SS keeps it whatever the pixel
        // representation says: relabelling it US would change what its stored values mean.
        if (tag >= 0x0104 && tag <= 0x0111 && m_nPixelRepresentation > 0 && element->GetVR() == "US")
            element->SetVR(CStringA("SS"));
        break;
    }
}

// Rebuilds both record vectors from scratch, with equal lengths. With per-frame functional groups
// the number of their items sets the count, not m_nFrames. Either is held between 0 and
// kMaxFrameRecords, so a huge or negative header value cannot drive the allocation.
void CPixelModule::UpdateWindowModule(std::vector<CDicomTag*>& list)
{
    m_vWindowData.clear();
    m_vRescaleData.clear();
    int64_t count = m_nFrames;
    CDicomTag* perFrame = GetTag(list, kPerFrameGroup, kPerFrameElement);
    if (perFrame) count = (int64_t)perFrame->GetSQTagCount();
    count = std::clamp<int64_t>(count, 0, kMaxFrameRecords);
    m_vWindowData.reserve((size_t)count);
    m_vRescaleData.reserve((size_t)count);
    // Without per-frame functional groups every frame has the same values: the data set is searched
    // once, not once per frame.
    const bool sameForAll = !perFrame;
    tagWINDOW_DATA w{};
    tagRESCALE_DATA r{};
    for (int64_t i = 0; i < count; ++i)
    {
        // w and r live outside the loop, so without per-frame groups the later rounds push the
        // values found in round 0.
        if (i == 0 || !sameForAll)
        {
            w = tagWINDOW_DATA{};
            w.nWidth = GetWindowWidthFromHeader(list, (unsigned long)i);
            w.nCenter = GetWindowCenterFromHeader(list, (unsigned long)i);
            w.bExist = w.nCenter != 0 || w.nWidth != 0;
            r = tagRESCALE_DATA{};
            r.dSlope = GetRescaleSlopeFromHeader(list, (unsigned long)i);
            r.dIntercept = GetRescaleInterceptFromHeader(list, (unsigned long)i);
            r.nType = (int16_t)GetRescaleTypeFromHeader(list, (unsigned long)i);
            // Slope 1 with intercept 0 changes nothing and so counts as no rescale.
            r.bHasRescale = r.dSlope != 1 || r.dIntercept != 0;
        }
        m_vWindowData.push_back(w);
        m_vRescaleData.push_back(r);
    }
}

namespace
{
thread_local uint64_t t_nElementVisits = 0;
} // namespace

uint64_t ElementVisits::OnThisThread()
{
    return t_nElementVisits;
}

CDicomTag* CPixelModule::GetTag(const std::vector<CDicomTag*>& list, unsigned short group,
                                unsigned short element)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (CDicomTag* e = list[i]; e && e->GetGroup() == group && e->GetElement() == element)
        {
            // Counts the elements looked at, the match included: a hit at index 4 adds 5, a miss
            // adds the whole list.
            t_nElementVisits += i + 1;
            return e;
        }
    t_nElementVisits += list.size();
    return nullptr;
}

int CPixelModule::GetWindowCenterFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame)
{
    // A missing element and a value of 0 look the same to the caller.
    Found f = FindFrameAttribute(list, frame, kFrameVoiLut, 0x1050);
    return f.element ? f.element->AsciiToInteger() : 0;
}

int CPixelModule::GetWindowWidthFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame)
{
    Found f = FindFrameAttribute(list, frame, kFrameVoiLut, 0x1051);
    return f.element ? f.element->AsciiToInteger() : 0;
}

double CPixelModule::GetRescaleInterceptFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame)
{
    Found f = FindFrameAttribute(list, frame, kPixelValueTransformation, 0x1052);
    double v = 0;
    if (f.element && ReadDecimal(f.element, v)) return v;
    return 0;
}

double CPixelModule::GetRescaleSlopeFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame)
{
    // A slope of 0 (or one that cannot be read) would blank the image: it counts as no rescale, wherever
    // it was found.
    Found f = FindFrameAttribute(list, frame, kPixelValueTransformation, 0x1053);
    double v = 0;
    if (f.element && ReadDecimal(f.element, v) && v != 0) return v;
    return 1;
}

int CPixelModule::GetRescaleTypeFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame)
{
    Found f = FindFrameAttribute(list, frame, kPixelValueTransformation, 0x1054);
    return f.element ? f.element->AsciiToInteger() : 0;
}

int CPixelModule::GetSamplePerPixelFromHeader(const std::vector<CDicomTag*>& list)
{
    CDicomTag* e = GetTag(list, 0x0028, 0x0002);
    return e ? e->AsciiToInteger() : 0;
}

// Expects tag order, with descriptors (1101 to 1103) before data, because entry counts and bits
// steer how the data is read. On false, channels handled earlier keep their new values.
bool CPixelModule::FillPalettes(std::vector<CDicomTag*>& list)
{
    int32_t* entries[3] = {&m_nRedEntries, &m_nGreenEntries, &m_nBlueEntries};
    int16_t* bits[3] = {&m_nRedBits, &m_nGreenBits, &m_nBlueBits};
    unsigned char** data[3] = {&m_pRedData, &m_pGreenData, &m_pBlueData};
    int32_t* sizes[3] = {&m_nRedDataSize, &m_nGreenDataSize, &m_nBlueDataSize};
    for (CDicomTag* e : list)
    {
        if (!e || e->GetGroup() != 0x0028) continue;
        unsigned short tag = e->GetElement();
        if (tag >= 0x1101 && tag <= 0x1103)
        {
            int c = tag - 0x1101;
            // A descriptor is three 16-bit words: entry count, first mapped value and bits per
            // entry. The middle one is not kept.
            if (e->GetDataSize() != 6 || !e->GetData()) return false;
            uint16_t words[3];
            memcpy(words, e->GetData(), 6);
            *entries[c] = words[0];
            *bits[c] = (int16_t)words[2];
            continue;
        }
        int c;
        bool segmented = false;
        if (tag >= 0x1201 && tag <= 0x1203)
            c = tag - 0x1201;
        else if (tag >= 0x1211 && tag <= 0x1213)
            c = tag - 0x1211;
        else if (tag >= 0x1221 && tag <= 0x1223)
            c = tag - 0x1221, segmented = true;
        else
            continue;
        uint64_t size = e->IsUndefinedLength() ? 0 : e->GetDataSize();
        if (size == 0 || !e->GetData() || size > (uint64_t)std::numeric_limits<int32_t>::max()) return false;
        const unsigned char* bytes = e->GetData();
        std::vector<uint16_t> expanded;
        if (segmented)
        {
            // Segmented data is turned into the plain table it describes, so that every later reader
            // can index it directly.
            size_t wordCount = (size_t)(size / 2);
            std::vector<uint16_t> words(wordCount);
            memcpy(words.data(), bytes, wordCount * 2);
            // Without a count from the descriptor the table may grow to 65536 entries, as many as
            // a 16-bit index can reach.
            size_t maxEntries = *entries[c] > 0 ? (size_t)*entries[c] : 65536;
            if (!ExpandSegments(words.data(), wordCount, 0, std::numeric_limits<size_t>::max(), true,
                                maxEntries, expanded) ||
                expanded.empty())
                return false;
            // From here bytes points into expanded, which therefore has to live until the copy
            // below is made.
            bytes = reinterpret_cast<const unsigned char*>(expanded.data());
            size = expanded.size() * 2;
            if (*bits[c] != 16) *bits[c] = 16;
        }
        // In DICOM a descriptor count of 0 stands for 65536, which 16 bits cannot hold. The count
        // is worked out from the data instead: 131072 bytes at 16 bits give 65536 entries.
        if (*entries[c] == 0 && *bits[c] > 0) *entries[c] = (int32_t)(size * 8 / (uint64_t)*bits[c]);
        // When size and descriptor disagree, the data wins if it comes to 8 or 16 bits per entry:
        // 512 bytes for 256 entries declared as 8 bits become 16-bit entries. The max keeps a
        // negative bit count from turning into a huge unsigned number.
        if (*entries[c] > 0 && size != (uint64_t)*entries[c] * (uint64_t)std::max<int16_t>(*bits[c], 0) / 8)
        {
            uint64_t newBits = size / (uint64_t)*entries[c] * 8;
            if (newBits != 8 && newBits != 16) return false;
            *bits[c] = (int16_t)newBits;
        }
        auto* copy = static_cast<unsigned char*>(malloc((size_t)size));
        if (!copy) return false;
        memcpy(copy, bytes, (size_t)size);
        // The old table goes only once the new copy is complete, so a failed allocation keeps it.
        free(*data[c]);
        *data[c] = copy;
        *sizes[c] = (int32_t)size;
    }
    // The three channels must have the same number of entries. With no palette at all, straight
    // after Clear, the counts are all 0 and the result is true.
    return m_nRedEntries == m_nGreenEntries && m_nGreenEntries == m_nBlueEntries;
}

namespace
{
// One byte per entry; entries the data does not cover read as 0.
unsigned char* PaletteBytes(const unsigned char* data, int32_t dataSize, int32_t entries, int16_t bits)
{
    // The caller owns the returned buffer and releases it with free; null means no palette or no
    // memory.
    if (!data || entries <= 0) return nullptr;
    auto* table = static_cast<unsigned char*>(calloc((size_t)entries, 1));
    if (!table) return nullptr;
    size_t size = dataSize > 0 ? (size_t)dataSize : 0;
    // A bit count other than 8 or 16 gives a ramp, entry i holding i modulo 256.
    if (bits == 16)
    {
        size_t words = std::min(size / 2, (size_t)entries);
        bool anyHigh = false;
        // The low byte of each word comes first. High bytes are used when at least one is set, so
        // FF00 gives 255. If all are 0, the low bytes hold the values, and 00FF gives 255 rather
        // than 0.
        for (size_t i = 0; i < words; ++i)
            anyHigh = anyHigh || data[2 * i + 1] != 0;
        for (size_t i = 0; i < words; ++i)
            table[i] = anyHigh ? data[2 * i + 1] : data[2 * i];
    }
    else if (bits == 8)
        memcpy(table, data, std::min(size, (size_t)entries));
    else
        for (int32_t i = 0; i < entries; ++i)
            table[i] = (unsigned char)(i % 256);
    return table;
}
} // namespace

unsigned char* CPixelModule::GetRedPalette() const
{
    return PaletteBytes(m_pRedData, m_nRedDataSize, m_nRedEntries, m_nRedBits);
}

unsigned char* CPixelModule::GetGreenPalette() const
{
    return PaletteBytes(m_pGreenData, m_nGreenDataSize, m_nGreenEntries, m_nGreenBits);
}

unsigned char* CPixelModule::GetBluePalette() const
{
    return PaletteBytes(m_pBlueData, m_nBlueDataSize, m_nBlueEntries, m_nBlueBits);
}

// A frame without a record is no error here or in the methods below: getters return neutral values
// and setters do nothing.
bool CPixelModule::WindowExist(unsigned long frame) const
{
    return frame < m_vWindowData.size() && m_vWindowData[frame].bExist;
}

int CPixelModule::GetWindowCenter(unsigned long frame) const
{
    return frame < m_vWindowData.size() ? m_vWindowData[frame].nCenter : 0;
}

int CPixelModule::GetWindowWidth(unsigned long frame) const
{
    return frame < m_vWindowData.size() ? m_vWindowData[frame].nWidth : 0;
}

void CPixelModule::SetWindowCenter(unsigned long frame, int center)
{
    if (frame < m_vWindowData.size()) m_vWindowData[frame].nCenter = center;
}

void CPixelModule::SetWindowWidth(unsigned long frame, int width)
{
    if (frame < m_vWindowData.size()) m_vWindowData[frame].nWidth = width;
}

bool CPixelModule::HasRescale(unsigned long frame) const
{
    return frame < m_vRescaleData.size() && m_vRescaleData[frame].bHasRescale;
}

void CPixelModule::SetHasRescale(unsigned long frame, bool has)
{
    if (frame < m_vRescaleData.size()) m_vRescaleData[frame].bHasRescale = has;
}

double CPixelModule::GetRescaleSlope(unsigned long frame) const
{
    return HasRescale(frame) ? m_vRescaleData[frame].dSlope : 1;
}

// A slope is taken only by a frame already marked as rescaled, so SetHasRescale(frame, true) comes
// first.
void CPixelModule::SetRescaleSlope(unsigned long frame, double slope)
{
    if (HasRescale(frame)) m_vRescaleData[frame].dSlope = slope;
}

double CPixelModule::GetRescaleIntercept(unsigned long frame) const
{
    return HasRescale(frame) ? m_vRescaleData[frame].dIntercept : 0;
}

// Stored whether or not the frame is marked, but GetRescaleIntercept returns it only once the
// frame is.
void CPixelModule::SetRescaleIntercept(unsigned long frame, double intercept)
{
    if (frame < m_vRescaleData.size()) m_vRescaleData[frame].dIntercept = intercept;
}
