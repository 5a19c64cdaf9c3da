#include "CDicomFile.h"

#include "CDicomTag7FE0.h"
#include "CUSRegions.h"
#include "DicomCharset.h"
#include "MCImage.h"
#include "PasswordContainer.h"
#include "Utility.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

HANDLE CDicomFile::m_hDicomFileMutex = nullptr;
std::atomic<bool> CDicomFile::m_bDisableUndoInUS{false};

namespace
{
// The file object owns its lock and makes it on first use, so frame decoding on demand is never
// left unserialised whatever the order of static construction.
HANDLE FileMutex()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       if (!CDicomFile::m_hDicomFileMutex)
                           CDicomFile::m_hDicomFileMutex = CreateMutex(nullptr, false, nullptr);
                   });
    return CDicomFile::m_hDicomFileMutex;
}

// A fingerprint of the pixel data element's value as it stands, its frames one by one when coded.
size_t PixelElementSum(const CDicomTag* element)
{
    if (!element) return 0;
    std::hash<std::string_view> hash;
    size_t sum = hash(std::string_view(reinterpret_cast<const char*>(element->GetData()),
                                       element->GetData() ? element->GetDataSize() : 0));
    if (const auto* coded = dynamic_cast<const CDicomTag7FE0*>(element))
        for (unsigned long k = 0; k < coded->GetFrameCount(); ++k)
        {
            const unsigned char* frame = coded->GetFrame(k);
            const size_t one = hash(std::string_view(reinterpret_cast<const char*>(frame),
                                                     frame ? coded->GetFrameSize(k) : 0));
            sum = sum * 1099511628211ull ^ one;
        }
    return sum ^ (size_t)element->GetDataSize();
}

bool SameText(const char* a, const char* b)
{
    return stricmp(a, b) == 0;
}
} // namespace

HANDLE CDicomFile::FileMutexHandle()
{
    return FileMutex();
}

// ---------------------------------------------------------------- construction

CDicomFile::CDicomFile() = default;

CDicomFile::CDicomFile(CStringA path)
{
    ReadFile(path, true);
}

CDicomFile::CDicomFile(CDicomFile* source, bool bWithPixelData)
{
    if (!source) return;
    // A copy with pixels takes them read; when they cannot be, it keeps their place in the file, so that
    // its own writes fail as the source's do instead of leaving the pixels out.
    if (bWithPixelData && !source->ReadPixelData()) m_PixelDataLocation = source->m_PixelDataLocation;
    m_strFileName = source->m_strFileName;
    m_strFolder = source->m_strFolder;
    m_strFullPath = source->m_strFullPath;
    m_nFileType = source->m_nFileType;
    m_bCreateSingleImage = source->m_bCreateSingleImage;
    m_bExplicitVRFile = source->m_bExplicitVRFile;
    m_bImplicitVR = source->m_bImplicitVR;
    const bool mpeg = source->IsMPEG();
    for (CDicomTag* e : *source)
    {
        if (!e) continue;
        if (e->GetGroup() == 0x7FE0 && !bWithPixelData && !mpeg) continue;
        CDicomTag* copy = CDicomTag7FE0::CopyOf(e);
        InsertTag(copy, false);
    }
    SetPixelModule(*this);
    if (IsPaletteColor()) FillPalettes(*this);
    SetHasPreable(source->GetHasPreable());
    TakeCodingSettings(source);
    m_nQuality = source->m_nQuality;
    // An MPEG stream comes along either way, and with it what it was read as: a copy must write it.
    if (bWithPixelData || mpeg)
    {
        m_strPixelSyntax = source->m_strPixelSyntax;
        m_bPixelsBigEndian = source->m_bPixelsBigEndian;
    }
}

CDicomFile::CDicomFile(CDicomHeader* header)
{
    m_bFreeImages = false;
    m_bCreateImages = false;
    if (!header) return;
    for (CDicomTag* e : *header)
    {
        if (!e || e->GetGroup() == 0x7FE0) continue;
        CDicomTag* copy = new CDicomTag(e, false);
        InsertTag(copy, false);
    }
    SetPixelModule(*this);
    if (IsPaletteColor()) FillPalettes(*this);
    SetHasPreable(header->GetHasPreable());
    SetLittleEndianFlag(!header->IsBigEndian());
    SetGroupLengthFlag(header->HasGroupLength());
    m_bExplicitVRFile = !header->IsImplicitVR();
    CheckTransferSyntax();
}

CDicomFile::CDicomFile(unsigned char* buffer, unsigned long size, bool bCreateImages)
{
    m_bCreateImages = bCreateImages;
    if (!ReadFile(buffer, size, bCreateImages))
    {
        Clear();
        return;
    }
    if (IsUSModality()) m_clUSRegions.Create(this);
    m_nMinValue = m_nMaxValue = 0;
}

CDicomFile::~CDicomFile()
{
    Clear();
}

void CDicomFile::Clear()
{
    if (m_bFreeImages)
        for (MCImage* image : m_vImages)
            delete image;
    m_vImages.clear();
    // Scratch list only: the decoded buffers belong to the pixel data element once handed over.
    m_vDecodedFrames.clear();
    m_vDecodedSizes.clear();
    m_vImageSums.clear();
    m_vStoredCopies.clear();
    m_nPixelModuleSum = 0;
    m_bFrameDecodeFailed = false;
    m_strDecodeProblem.Empty();
    m_strPixelSyntax.Empty();
    m_bPixelsBigEndian = false;
    CDicomHeader::Clear();
    FreeFrameTargets();
    m_nFrames = 0;
}

// ---------------------------------------------------------------- reading

bool CDicomFile::Parsed(bool ok)
{
    // The pixel data as read belongs to the transfer syntax it was read under; big-endian samples
    // were swapped into little-endian ones as they were read.
    if (ok)
    {
        m_strPixelSyntax = GetTransferSyntax();
        m_bPixelsBigEndian = false;
        m_nPixelModuleSum = PixelModuleSum();
    }
    return ok;
}

void CDicomFile::FinishRead()
{
    SetupPixelSpacing();
    SetupSliceThickness();
    SetFileType();
}

// The part every full read shares once the header is parsed: single-image mode, frame images,
// then the derived geometry. A failure leaves the object cleared.
bool CDicomFile::CompleteRead(bool parsed, bool bCreateImages, bool allowSingleImage)
{
    if (!Parsed(parsed))
    {
        Clear();
        return false;
    }
    m_bCreateSingleImage = allowSingleImage && m_bDisableUndoInUS && m_nFrames > 1 && IsUSModality();
    if (m_nFrames != 0 && bCreateImages && !CreateImages())
    {
        // The caller is told why no image could be made, as it would be for a frame decoded later.
        const CStringA problem = m_strDecodeProblem;
        Clear();
        m_strDecodeProblem = problem;
        return false;
    }
    // Frames still borrowed from the read buffer get buffers of their own; the read buffer goes, and
    // so do the images the frames were read into that no frame image took.
    SettleLentFrames();
    FreeFrameTargets();
    FinishRead();
    return true;
}

template <class Read> bool CDicomFile::ReadLendingFrames(bool bCreateImages, Read&& read)
{
    // Frames about to become images are read in place rather than copied out of the read buffer first.
    m_bLendNativeFrames = bCreateImages;
    const bool parsed = read();
    m_bLendNativeFrames = false;
    return parsed;
}

bool CDicomFile::ReadFile(const CStringA& path, bool bCreateImages)
{
    Clear();
    m_bCreateImages = bCreateImages;
    const bool parsed = ReadLendingFrames(bCreateImages, [&] { return CDicomHeader::ReadFile(path, true); });
    return CompleteRead(parsed, bCreateImages, true);
}

bool CDicomFile::ReadFile(FILE* stream, bool bCreateImages)
{
    Clear();
    m_bCreateImages = bCreateImages;
    const bool parsed =
        ReadLendingFrames(bCreateImages, [&] { return CDicomHeader::ReadFile(stream, true); });
    return CompleteRead(parsed, bCreateImages, true);
}

bool CDicomFile::ReadFile(unsigned char* buffer, unsigned long size, bool bCreateImages)
{
    Clear();
    return CompleteRead(CDicomHeader::ReadFile(buffer, size), bCreateImages, true);
}

bool CDicomFile::ReadFileForSerialization(const CStringA& path, bool bCreateImages)
{
    Clear();
    m_bCreateImages = bCreateImages;
    return CompleteRead(CDicomHeader::ReadFile(path, true), bCreateImages, false);
}

bool CDicomFile::ReadFileDeferringPixels(const CStringA& path)
{
    Clear();
    m_bCreateImages = false;
    if (!CDicomHeader::ReadHeader(path, true, HeaderFrames::Bounded, HeaderEnd::PixelData))
    {
        Clear();
        return false;
    }
    if (m_PixelDataLocation.deflated) return ReadFile(path, false);
    // A whole read fails on native pixels that run past the end of the file, and on coded ones whose
    // items do: so does this one.
    const PixelDataLocation& at = m_PixelDataLocation;
    const bool undefined = at.length == 0xFFFFFFFFull;
    if (at.found &&
        ((!undefined && at.valueOffset + at.length > at.file.fileSize) || (undefined && !at.itemsComplete)))
    {
        Clear();
        return false;
    }
    // What a full read completes once its elements are parsed; the pixel data, read later, belongs to
    // the syntax and description read here.
    SetPixelModule(*this, m_nFileFrameBound);
    if (IsPaletteColor() && !FillPalettes(*this))
    {
        Clear();
        return false;
    }
    if (IsUSModality()) m_clUSRegions.Create(this);
    CalculateMemRequired();
    return CompleteRead(true, false, true);
}

bool CDicomFile::ReadPixelDataLocked()
{
    if (!m_PixelDataLocation.found || !IsPixelDataDeferred()) return true;
    if (ReadDeferredPixelData())
    {
        m_nReadPixelElementSum = PixelElementSum(GetTag(0x7FE0, 0x0010));
        return true;
    }
    m_strDecodeProblem = GetPixelDataProblem();
    return false;
}

bool CDicomFile::ReadPixelData()
{
    // Files read whole never take the lock here.
    if (!m_PixelDataLocation.found) return true;
    CMutexLock lock(FileMutex());
    return ReadPixelDataLocked();
}

bool CDicomFile::ReleaseDeferredPixelData()
{
    if (!m_PixelDataLocation.found) return false;
    CMutexLock lock(FileMutex());
    for (MCImage* image : m_vImages)
        if (image) return false;
    // Only the element as read goes: not one a write rebuilt, nor one read under another description.
    if (m_strPixelSyntax != GetTransferSyntax() || m_nPixelModuleSum != PixelModuleSum()) return false;
    // Nor one an edit coded its frames into: the file's bytes would bring back the frames before it.
    if (PixelElementSum(GetTag(0x7FE0, 0x0010)) != m_nReadPixelElementSum) return false;
    return DropDeferredPixelData();
}

bool CDicomFile::ReadFileInSafeMode(const CStringA& path, bool bKeepPixelData)
{
    Clear();
    const bool parsed = Parsed(CDicomHeader::ReadFile(path, false));
    m_bCreateSingleImage = parsed && m_bDisableUndoInUS && m_nFrames > 1 && IsUSModality();
    m_bCreateImages = false;
    if (!parsed)
    {
        Clear();
        return false;
    }
    PrepareSlots();
    if (m_nFrames == 1 && !bKeepPixelData && SameText(m_szCompression, "NONE")) RemoveTag(0x7FE0, 0x0010);
    FinishRead();
    return true;
}

CDicomFile* CDicomFile::ReadFile(const CStringA& path, const CStringA& password)
{
    struct stat st;
    if (path.IsEmpty() || stat(path, &st) != 0) return nullptr;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (!ReadBinaryFile(path, data, size)) return nullptr;
    if (size == 0)
    {
        free(data);
        return nullptr;
    }
    CDicomFile* file = nullptr;
    const bool encrypted =
        size >= sizeof kContainerMagic && memcmp(data, kContainerMagic, sizeof kContainerMagic) == 0;
    if (!encrypted || password.IsEmpty())
    {
        file = new CDicomFile(data, size, false);
        free(data);
    }
    else
    {
        CChar utf8 = CStringToUTF8(password);
        unsigned char* plain = nullptr;
        unsigned long plainSize = 0;
        DecryptFile(data, size, utf8.Get() ? utf8.Get() : "", plain, plainSize);
        free(data);
        if (!plain || plainSize == 0)
        {
            FreeDecryptedBuffer(plain, plainSize);
            return nullptr;
        }
        file = new CDicomFile(plain, plainSize, false);
        FreeDecryptedBuffer(plain, plainSize);
    }
    if (file->GetTagCount() > 7)
    {
        file->CreatePathStrings(path);
        return file;
    }
    delete file;
    return nullptr;
}

bool CDicomFile::IsEncryptedFile(const CStringA& path)
{
    return IsPasswordContainerFile(path);
}

bool CDicomFile::PreviewFile(CStringA path)
{
    Clear();
    if (!Parsed(CDicomHeader::PreviewFile(path, false)) || !CreateImages()) return false;
    FinishRead();
    return true;
}

bool CDicomFile::PreviewFile(FILE* stream)
{
    Clear();
    if (!Parsed(CDicomHeader::PreviewFile(stream, false)) || !CreateImages()) return false;
    FinishRead();
    return true;
}

bool CDicomFile::IsDicomImage(CStringA path)
{
    Clear();
    if (!Parsed(CDicomHeader::IsDicomImage(path)) || !CreateImages()) return false;
    FinishRead();
    return true;
}

bool CDicomFile::IsDicomImage(FILE* stream)
{
    Clear();
    if (!Parsed(CDicomHeader::IsDicomImage(stream)) || !CreateImages()) return false;
    FinishRead();
    return true;
}

// ---------------------------------------------------------------- frame images

bool CDicomFile::PrepareSlots()
{
    if (!m_vImages.empty()) return true;
    // A frame count read from a file must not be able to demand gigabytes of slots.
    if (m_nFrames <= 0 || m_nFrames > CPixelModule::kMaxFrameRecords) return false;
    m_vImages.assign((size_t)m_nFrames, nullptr);
    return true;
}

MCImage* CDicomFile::GetImage(unsigned int frame)
{
    // One-frame files take the lock too: two threads filling the same empty slot would each decode it
    // and one image would be lost.
    CMutexLock lock(FileMutex());
    if (!PrepareSlots() || frame >= (unsigned int)m_nFrames || frame >= m_vImages.size()) return nullptr;
    if (!m_vImages[frame])
    {
        if (!ReadPixelDataLocked()) return nullptr;
        CreateImage(frame);
        // The stored data stays as read until an image differs from what was decoded from it: an
        // image does not always give its samples back (reshaped for display, converted from YBR,
        // lossy frames coded again).
        if (GetTag(0x7FE0, 0x0010)) RecordImageSum(frame);
    }
    return m_vImages[frame];
}

bool CDicomFile::DecodeImageAhead(unsigned int frame)
{
    CMutexLock lock(FileMutex());
    if (!PrepareSlots() || frame >= (unsigned int)m_nFrames || frame >= m_vImages.size()) return false;
    if (m_vImages[frame] || !ReadPixelDataLocked()) return false;
    CreateImage(frame);
    if (!m_vImages[frame]) return false;
    if (GetTag(0x7FE0, 0x0010)) RecordImageSum(frame);
    return true;
}

MCImage* CDicomFile::PeekImage(unsigned int frame)
{
    CMutexLock lock(FileMutex());
    return frame < m_vImages.size() ? m_vImages[frame] : nullptr;
}

bool CDicomFile::IsImageAsDecoded(unsigned int frame, MCImage* image)
{
    CMutexLock lock(FileMutex());
    return IsImageAsDecodedLocked(frame, image);
}

bool CDicomFile::IsImageAsDecodedLocked(unsigned int frame, MCImage* image)
{
    if (!image || frame >= m_vImageSums.size() || m_vImageSums[frame] == 0) return false;
    return m_nPixelModuleSum == PixelModuleSum() && m_vImageSums[frame] == ImageSum(image);
}

std::unique_ptr<MCImage> CDicomFile::StoredSizeImage(unsigned int frame, MCImage* shown)
{
    CMutexLock lock(FileMutex());
    if (!shown || !PrepareSlots() || frame >= (unsigned int)m_nFrames || frame >= m_vImages.size())
        return nullptr;
    if (IsMPEG() || !ReadPixelDataLocked() || !GetTag(0x7FE0, 0x0010) || !IsImageAsDecodedLocked(frame, shown))
        return nullptr;
    // The slot is borrowed for the decode, under the lock every decode of this file takes; what the
    // decode notes of the frame (its range and window) it notes again as it did the first time.
    MCImage* slot = m_vImages[frame];
    m_vImages[frame] = nullptr;
    const int minValue = m_nMinValue, maxValue = m_nMaxValue;
    DecodeImage(frame);
    std::unique_ptr<MCImage> image(m_vImages[frame]);
    m_vImages[frame] = slot;
    m_nMinValue = minValue;
    m_nMaxValue = maxValue;
    return image;
}

bool CDicomFile::IsImageNull(unsigned int frame) const
{
    return frame >= m_vImages.size() || !m_vImages[frame];
}

void CDicomFile::SetImageNull(unsigned int frame)
{
    if (m_bCreateSingleImage && frame < m_vImages.size()) m_vImages[frame] = nullptr;
}

void CDicomFile::DiscardImage(unsigned int frame)
{
    if (!m_bCreateSingleImage || frame >= m_vImages.size() || !m_vImages[frame]) return;
    delete m_vImages[frame];
    m_vImages[frame] = nullptr;
}

bool CDicomFile::ReleaseImageSlot(unsigned int frame, const MCImage* image)
{
    CMutexLock lock(FileMutex());
    if (!image || frame >= m_vImages.size() || m_vImages[frame] != image) return false;
    m_vImages[frame] = nullptr;
    return true;
}

void CDicomFile::DiscardImages()
{
    for (MCImage*& image : m_vImages)
    {
        delete image;
        image = nullptr;
    }
}

unsigned char* CDicomFile::GetTIFFImage(unsigned int frame, unsigned long& size)
{
    MCImage* image = GetImage(frame);
    if (!image) return nullptr;
    MCImage copy(image);
    unsigned char* data = nullptr;
    unsigned long n = 0;
    if (!copy.ConvertTo24Bit() || !copy.GetTIFFImage(data, n))
    {
        size = 0;
        return nullptr;
    }
    // The buffer's writer lays out the file but renders through the window; the file holds the frame's
    // own 24-bit bytes.
    const uint64_t pixels = (uint64_t)copy.GetLineWidth() * copy.GetHeight();
    constexpr unsigned long kPixelOffset = 146;
    if (n >= kPixelOffset + pixels) memcpy(data + kPixelOffset, copy.GetImageBits(), (size_t)pixels);
    size = n;
    return data;
}

// ---------------------------------------------------------------- writing

namespace
{
constexpr unsigned short kPaletteElements[] = {0x1101, 0x1102, 0x1103, 0x1199, 0x1201, 0x1202, 0x1203};
} // namespace

bool CDicomFile::WriteFile(CStringA path)
{
    // Pixel data that disagrees with the transfer syntax written is never written.
    if (!EnsurePixelDataForWrite()) return false;
    std::vector<CDicomTag*> held;
    const bool palette = IsPaletteColor();
    if (!palette)
        for (unsigned short element : kPaletteElements)
            if (CDicomTag* copy = GetTagCopy((unsigned short)0x0028, element))
            {
                held.push_back(copy);
                RemoveTag((unsigned short)0x0028, element);
            }
    const bool ok = CDicomHeader::WriteFile(path);
    EndWrite();
    for (CDicomTag* copy : held)
    {
        AddTag(copy);
        delete copy;
    }
    return ok;
}

bool CDicomFile::WriteFile(FILE* stream)
{
    if (!EnsurePixelDataForWrite()) return false;
    const bool ok = CDicomHeader::WriteFile(stream);
    EndWrite();
    return ok;
}

bool CDicomFile::SerializeFile(unsigned char*& buffer, unsigned long& size)
{
    buffer = nullptr;
    size = 0;
    if (!EnsurePixelDataForWrite()) return false;
    const unsigned long total = CalculateFileSize();
    buffer = static_cast<unsigned char*>(malloc(total ? total : 1));
    bool ok = buffer != nullptr;
    unsigned long capacity = total;
    ok = ok && CDicomHeader::SerializeFile(buffer, capacity);
    // Only pixels the frame images also hold are dropped again; pixel data read as it stands stays.
    EndWrite();
    if (!ok)
    {
        free(buffer);
        buffer = nullptr;
        return false;
    }
    size = total;
    return true;
}

bool CDicomFile::SerializeFileForNetTransfer(unsigned char*& buffer, unsigned long& size)
{
    buffer = nullptr;
    if (!EnsurePixelData())
    {
        size = 0;
        return false;
    }
    for (CDicomTag* e : *this)
        if (e) size += CalculateTagItemSize(e);
    size += (unsigned long)m_nTrailingDataSize;
    buffer = static_cast<unsigned char*>(malloc(size ? size : 1));
    bool ok = buffer != nullptr;
    unsigned long capacity = size;
    ok = ok && CDicomHeader::SerializeFileForNetTransfer(buffer, capacity);
    if (m_bCreateImages) ReleaseRebuildablePixelData();
    if (!ok)
    {
        free(buffer);
        buffer = nullptr;
        size = 0;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- pixel values and windows

namespace
{
bool ReadPixelValue(const CDicomTag* e, bool smallest, int& value)
{
    if (!e || !e->GetData()) return false;
    const unsigned char* d = e->GetData();
    const unsigned int size = e->GetDataSize();
    const CStringA vr = e->GetVR();
    if (vr == "US" && size >= 2)
    {
        uint16_t v;
        memcpy(&v, d, 2);
        value = v;
        return true;
    }
    if (vr == "SS" && size >= 2)
    {
        int16_t v;
        memcpy(&v, d, 2);
        value = v;
        return true;
    }
    if (size == 2)
    {
        uint16_t v;
        memcpy(&v, d, 2);
        value = smallest ? (int)(int16_t)v : (int)v;
        return true;
    }
    if (size == 4)
    {
        int32_t v;
        memcpy(&v, d, 4);
        value = v;
        return true;
    }
    return false;
}
} // namespace

bool CDicomFile::GetSmallestPixelValue(int& value) const
{
    CDicomTag* e = GetTag(0x0028, 0x0106);
    if (!e) e = GetTag(0x0028, 0x0104);
    return ReadPixelValue(e, true, value);
}

bool CDicomFile::GetLargestPixelValue(int& value) const
{
    CDicomTag* e = GetTag(0x0028, 0x0107);
    if (!e) e = GetTag(0x0028, 0x0105);
    return ReadPixelValue(e, false, value);
}

bool CDicomFile::CreateWindowValues(unsigned int frame)
{
    if (m_nMinValue == 0 && m_nMaxValue == 0) return false;
    CreateWindowValues(frame, m_nMaxValue, m_nMinValue);
    return true;
}

namespace
{
double SlopeOf(const CPixelModule& m, unsigned long frame)
{
    const double s = m.GetRescaleSlope(frame);
    return s == 0 ? 1 : s;
}
int Sloped(const CPixelModule& m, unsigned long frame, int value)
{
    if (!m.HasRescale(frame)) return value;
    return CDicomFile::DisplayValue(m.GetRescaleIntercept(frame) + value * SlopeOf(m, frame));
}
} // namespace

int CDicomFile::DisplayValue(double value)
{
    if (!(value == value)) return 0;
    const double r = std::round(value);
    if (r <= (double)INT_MIN) return INT_MIN;
    if (r >= (double)INT_MAX) return INT_MAX;
    return (int)r;
}

#define QM_WINDOW_CENTER(Name, field)                                                                        \
    int CDicomFile::Name(unsigned long frame) const                                                          \
    {                                                                                                        \
        if (frame >= m_vWindowData.size()) return 0;                                                         \
        return Sloped(*this, frame, m_vWindowData[frame].field);                                             \
    }
QM_WINDOW_CENTER(GetWindowCenter, nCenter)
QM_WINDOW_CENTER(GetDefWindowCenter, nDefCenter)
QM_WINDOW_CENTER(GetMinWindowCenter, nMinCenter)
QM_WINDOW_CENTER(GetMaxWindowCenter, nMaxCenter)
#undef QM_WINDOW_CENTER

#define QM_WINDOW_WIDTH(Name, field)                                                                         \
    int CDicomFile::Name(unsigned long frame) const                                                          \
    {                                                                                                        \
        return frame < m_vWindowData.size() ? m_vWindowData[frame].field : 0;                                \
    }
QM_WINDOW_WIDTH(GetWindowWidth, nWidth)
QM_WINDOW_WIDTH(GetDefWindowWidth, nDefWidth)
QM_WINDOW_WIDTH(GetMinWindowWidth, nMinWidth)
QM_WINDOW_WIDTH(GetMaxWindowWidth, nMaxWidth)
#undef QM_WINDOW_WIDTH

int CDicomFile::GetSlopedWindowCenter(unsigned long frame, int center) const
{
    return Sloped(*this, frame, center);
}

int CDicomFile::GetSlopedWindowWidth(unsigned long frame, int width) const
{
    if (!HasRescale(frame)) return width;
    return DisplayValue(std::fabs(width * SlopeOf(*this, frame)));
}

void CDicomFile::GetSlopedWindowValues(unsigned long frame, int& center, int& width) const
{
    if (!HasRescale(frame)) return;
    center = GetSlopedWindowCenter(frame, center);
    width = GetSlopedWindowWidth(frame, width);
}

void CDicomFile::GetTrueWindowValues(unsigned long frame, int& center, int& width) const
{
    if (!HasRescale(frame)) return;
    const double slope = SlopeOf(*this, frame);
    // Rounded as the shown values are, so that a window shown, stored and shown again stays the same.
    center = DisplayValue((center - GetRescaleIntercept(frame)) / slope);
    width = DisplayValue(std::fabs(width / slope));
}

// ---------------------------------------------------------------- file names

CStringA CDicomFile::GetPathFromFullName(CStringA& name)
{
    const int slash = name.ReverseFind('/');
    return slash < 0 ? CStringA() : name.Left(slash + 1);
}

CStringA CDicomFile::GetFileNameFromFullName(CStringA& name)
{
    const int slash = name.ReverseFind('/');
    CStringA file = slash < 0 ? name : name.Mid(slash + 1);
    return file.IsEmpty() ? name : file;
}

CStringA CDicomFile::GetFileTitleFromFullName(CStringA& name)
{
    CStringA file = GetFileNameFromFullName(name);
    const int dot = file.ReverseFind('.');
    if (dot <= 0) return file;
    return file.Left(dot);
}

CStringA CDicomFile::GetCurrentDirectory()
{
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer)) return CStringA("/");
    CStringA folder(buffer);
    if (folder.IsEmpty() || folder.Right(1) != "/") folder += "/";
    return folder;
}

CStringA CDicomFile::GetFileTitle() const
{
    CStringA full = m_strFullPath;
    CStringA title = full.IsEmpty() ? CStringA() : GetFileTitleFromFullName(full);
    return title.IsEmpty() ? CStringA("Anonymous") : title;
}

// ---------------------------------------------------------------- ultrasound regions

void CDicomFile::UpdateUSRegion()
{
    if (IsUSModality()) m_clUSRegions.Create(this);
}
unsigned long CDicomFile::GetUSRegionCount() const
{
    return m_clUSRegions.GetUSRegionCount();
}
CUSRegion* CDicomFile::GetUSRegion() const
{
    return m_clUSRegions.GetUSRegion();
}
CUSRegion* CDicomFile::GetUSRegion(unsigned long index) const
{
    return m_clUSRegions.GetUSRegion(index);
}
CUSRegion* CDicomFile::GetUSRegionTissue() const
{
    return m_clUSRegions.GetUSRegionTissue();
}
unsigned long CDicomFile::GetCurrentUSRegion() const
{
    return m_clUSRegions.GetCurrentUSRegion();
}
void CDicomFile::SetCurrentUSRegion(unsigned long index)
{
    m_clUSRegions.SetCurrentUSRegion(index);
}
bool CDicomFile::GetUSRegionRect(CRect& rect) const
{
    return m_clUSRegions.GetUSRegionRect(rect);
}
bool CDicomFile::GetUSRegionRect(unsigned long index, CRect& rect) const
{
    return m_clUSRegions.GetUSRegionRect(index, rect);
}
bool CDicomFile::GetShowAllUSRegions() const
{
    return m_clUSRegions.GetShowAll();
}
void CDicomFile::SetShowAllUSRegions(bool on)
{
    m_clUSRegions.SetShowAll(on);
}
