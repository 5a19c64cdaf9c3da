// New objects made by the program: Secondary Capture objects around images, compressed frames or a raw
// buffer, header-only copies that start a derived image, merged headers and encapsulated documents.
#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "MCImage.h"
#include "Utility.h"
#include "TransferSyntaxUIDs.h"
#include "ContainerElement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
using TransferSyntaxUID::kExplicitLittle;
const char* const kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
const char* const kMultiFrameGreyByte = "1.2.840.10008.5.1.4.1.1.7.2";
const char* const kMultiFrameGreyWord = "1.2.840.10008.5.1.4.1.1.7.3";
const char* const kMultiFrameTrueColour = "1.2.840.10008.5.1.4.1.1.7.4";
const char* const kEncapsulatedPDF = "1.2.840.10008.5.1.4.1.1.104.1";
const char* const kManufacturer = "QUILLMERE ";
// Secondary Capture Equipment needs a conversion type; the objects are made on a workstation.
const char* const kConversionType = "WSD";

struct TagNumber
{
    unsigned short group, element;
};

constexpr TagNumber kOTTemplate[] = {{0x0008, 0x0005}, {0x0008, 0x0016}, {0x0008, 0x0018}, {0x0008, 0x0020},
                                     {0x0008, 0x0030}, {0x0008, 0x0050}, {0x0008, 0x0060}, {0x0008, 0x0064},
                                     {0x0008, 0x0070}, {0x0008, 0x0090}, {0x0010, 0x0010}, {0x0010, 0x0020},
                                     {0x0010, 0x0030}, {0x0010, 0x0040}, {0x0020, 0x000D}, {0x0020, 0x000E},
                                     {0x0020, 0x0010}, {0x0020, 0x0011}, {0x0020, 0x0020}, {0x0028, 0x0002},
                                     {0x0028, 0x0004}, {0x0028, 0x0010}, {0x0028, 0x0011}, {0x0028, 0x0100},
                                     {0x0028, 0x0101}, {0x0028, 0x0102}, {0x0028, 0x0103}};
static_assert(std::size(kOTTemplate) == 27);

void SetText(CDicomHeader& h, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag tag(group, element, text ? text : "");
    h.ValidateTag(&tag);
    h.AddTag(&tag);
}

void SetUS(CDicomHeader& h, unsigned short group, unsigned short element, unsigned short value)
{
    CDicomTag tag(group, element, 2u, reinterpret_cast<unsigned char*>(&value));
    h.ValidateTag(&tag);
    h.AddTag(&tag);
}

void SetEmpty(CDicomHeader& h, unsigned short group, unsigned short element)
{
    if (h.GetTag(group, element)) return;
    CDicomTag tag(group, element);
    h.ValidateTag(&tag);
    h.AddTag(&tag);
}

// Today's date and the time now from one reading of the clock.
void Now(char (&date)[40], char (&time)[40])
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    snprintf(time, sizeof time, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

struct ModeLayout
{
    unsigned short samples;
    const char* photometric;
    unsigned short bits;
};

ModeLayout LayoutOf(CDicomHeader::FileMode mode)
{
    switch ((int)mode)
    {
    case 2:
        return {1, "MONOCHROME2", 16};
    case 3:
        return {3, "RGB", 8};
    case 4:
        return {4, "ARGB", 8};
    default:
        return {1, "MONOCHROME2", 8};
    }
}

// Every image after the first takes the first one's depth and, keeping its proportions, its size.
void FitToFirst(std::vector<MCImage*>& images)
{
    if (images.size() < 2 || !images[0]) return;
    for (size_t i = 1; i < images.size(); ++i)
        if (images[i]) CDicomFile::FitImageTo(images[i], *images[0]);
}

bool IsSyntax(const CStringA& uid, std::initializer_list<const char*> uids)
{
    for (const char* u : uids)
        if (uid.Compare(u) == 0) return true;
    return false;
}

CStringA NewUID(const CStringA& root)
{
    char uid[128] = {};
    CDicom::GenerateUniqueIdentifier(uid, root);
    return CStringA(uid);
}
} // namespace

// ---------------------------------------------------------------- new Secondary Capture objects

CDicomHeader::FileMode CDicomFile::ModeForBitCount(unsigned bits)
{
    switch (bits)
    {
    case 16:
        return CDicomHeader::FILEMODE_MONO16;
    case 24:
        return CDicomHeader::FILEMODE_RGB;
    case 32:
        return CDicomHeader::FILEMODE_ARGB;
    default:
        return CDicomHeader::FILEMODE_MONO8;
    }
}

void CDicomFile::FitImageTo(MCImage* image, const MCImage& model)
{
    if (!image) return;
    switch (model.GetImageBitCount())
    {
    case 8:
        image->ConvertTo8Bit();
        image->ConvertToGrayscale();
        break;
    case 16:
        image->ConvertTo16Bit();
        break;
    case 24:
        image->ConvertTo24Bit();
        break;
    case 32:
        image->ConvertTo32Bit();
        break;
    default:
        break;
    }
    const unsigned int w1 = model.GetWidth(), h1 = model.GetHeight();
    const unsigned int w = image->GetWidth(), h = image->GetHeight();
    if ((w == w1 && h == h1) || w == 0 || h == 0) return;
    const auto fittedHeight = (unsigned int)(h * ((double)w1 / w) + 0.5);
    if (h1 >= fittedHeight)
    {
        image->Resize(w1, fittedHeight, 0);
        if (fittedHeight < h1) image->CanvasSize(w1, h1, 4);
    }
    else
    {
        const auto fittedWidth = (unsigned int)(w * ((double)h1 / h) + 0.5);
        image->Resize(fittedWidth, h1, 0);
        if (fittedWidth < w1) image->CanvasSize(w1, h1, 4);
    }
}

namespace
{
// What the three constructors share: everything except the frames themselves.
struct NewObjectArgs
{
    const char* path;
    const char* sopInstanceUID;
    const char* studyInstanceUID;
    const char* seriesInstanceUID;
    int columns, rows;
    CDicomHeader::FileMode mode;
    double frameTime; // 0 or less: none
    unsigned int frames;
};
} // namespace

// A multi-frame object says what its frames step by: time when it has one (Frame Time is there),
// else the page. Grey secondary captures state their value mapping and presentation; the values the
// header has already stay.
static void WriteFrameSteps(CDicomFile& f, unsigned int frames, bool byTime, bool greySecondaryCapture)
{
    const uint16_t pointer[2] = {0x0018, (uint16_t)(byTime ? 0x1063 : 0x2001)};
    CDicomTag tag(0x0028, 0x0009, 4u, (unsigned char*)pointer);
    f.AddTag(&tag);
    if (!byTime)
    {
        CStringA pages;
        for (unsigned int i = 1; i <= frames; ++i)
        {
            if (i > 1) pages += "\\";
            char n[16];
            snprintf(n, sizeof n, "%u", i);
            pages += n;
        }
        SetText(f, 0x0018, 0x2001, pages);
    }
    if (greySecondaryCapture)
    {
        if (!f.GetTag(0x0028, 0x1052)) SetText(f, 0x0028, 0x1052, "0");
        if (!f.GetTag(0x0028, 0x1053)) SetText(f, 0x0028, 0x1053, "1");
        if (!f.GetTag(0x0028, 0x1054)) SetText(f, 0x0028, 0x1054, f.IsCTModality() ? "HU" : "US");
        if (!f.GetTag(0x2050, 0x0020)) SetText(f, 0x2050, 0x0020, "IDENTITY");
    }
    if (!f.GetTag(0x0028, 0x0301)) SetText(f, 0x0028, 0x0301, "NO");
}

static void WriteNewObjectHeader(CDicomFile& f, const NewObjectArgs& a, CStringA& sopClass)
{
    CStringA path(a.path ? a.path : "");
    f.CreatePathStrings(path);
    f.SetHasPreable(true);
    f.CreateOTFile();

    const ModeLayout layout = LayoutOf(a.mode);
    SetUS(f, 0x0028, 0x0002, layout.samples);
    SetText(f, 0x0028, 0x0004, layout.photometric);
    if (layout.samples >= 3) f.SetPlanarConfiguration(0);
    char text[32];
    snprintf(text, sizeof text, "%u", a.frames);
    SetText(f, 0x0028, 0x0008, text);
    SetUS(f, 0x0028, 0x0010, (unsigned short)std::clamp(a.rows, 0, 0xFFFF));
    SetUS(f, 0x0028, 0x0011, (unsigned short)std::clamp(a.columns, 0, 0xFFFF));
    SetUS(f, 0x0028, 0x0100, layout.bits);
    SetUS(f, 0x0028, 0x0101, layout.bits);
    SetUS(f, 0x0028, 0x0102, (unsigned short)(layout.bits - 1));
    SetUS(f, 0x0028, 0x0103, 0);

    // Multi-frame objects need the class that matches their samples: byte or word grey, or true colour.
    sopClass = kSecondaryCapture;
    if (a.frames > 1)
        sopClass = layout.samples >= 3 ? kMultiFrameTrueColour
                   : layout.bits > 8   ? kMultiFrameGreyWord
                                       : kMultiFrameGreyByte;
    char date[40], time[40];
    Now(date, time);
    SetText(f, 0x0008, 0x0005, "ISO_IR 100");
    SetText(f, 0x0008, 0x0016, sopClass);
    SetText(f, 0x0008, 0x0018, a.sopInstanceUID);
    for (unsigned short e : {0x0020, 0x0021, 0x0022, 0x0023})
        SetText(f, 0x0008, e, date);
    for (unsigned short e : {0x0030, 0x0031, 0x0032, 0x0033})
        SetText(f, 0x0008, e, time);
    SetText(f, 0x0008, 0x0060, "OT");
    SetText(f, 0x0008, 0x0064, kConversionType);
    SetText(f, 0x0008, 0x0070, kManufacturer);
    SetText(f, 0x0010, 0x0010, "NO^NAME");
    SetText(f, 0x0010, 0x0020, "00000001");
    if (a.frameTime > 0)
    {
        snprintf(text, sizeof text, "%.2f", a.frameTime);
        SetText(f, 0x0018, 0x1063, text);
    }
    SetText(f, 0x0020, 0x000D, a.studyInstanceUID);
    SetText(f, 0x0020, 0x000E, a.seriesInstanceUID);
    SetEmpty(f, 0x0020, 0x0013);
    SetEmpty(f, 0x0020, 0x0060);
    if (a.frames > 1) WriteFrameSteps(f, a.frames, a.frameTime > 0, layout.samples == 1);
}

CDicomFile::CDicomFile(const char* path, const char* transferSyntaxUID, const char* sopInstanceUID,
                       const char* studyInstanceUID, const char* seriesInstanceUID, int columns, int rows,
                       CDicomHeader::FileMode mode, double frameTime, std::vector<MCImage*>& images)
{
    FitToFirst(images);
    CStringA sopClass;
    WriteNewObjectHeader(*this,
                         {path, sopInstanceUID, studyInstanceUID, seriesInstanceUID, columns, rows, mode,
                          frameTime, (unsigned int)images.size()},
                         sopClass);
    CreateMetaHeader(transferSyntaxUID, sopClass, sopInstanceUID);
    SetPixelModule(*this);
    m_nFrames = (int32_t)images.size();
    m_vImages.assign(images.begin(), images.end());
    m_nMinValue = m_nMaxValue = 0;
}

CDicomFile::CDicomFile(const char* path, const char* transferSyntaxUID, const char* sopInstanceUID,
                       const char* studyInstanceUID, const char* seriesInstanceUID, int columns, int rows,
                       CDicomHeader::FileMode mode, double frameTime, unsigned int frameCount,
                       _COMPRESSEDFRAME* frames)
{
    CStringA sopClass;
    WriteNewObjectHeader(*this,
                         {path, sopInstanceUID, studyInstanceUID, seriesInstanceUID, columns, rows, mode,
                          frameTime, frameCount},
                         sopClass);
    CreateMetaHeader(transferSyntaxUID, sopClass, sopInstanceUID);
    SetPixelModule(*this);
    m_nFrames = (int32_t)std::min<unsigned int>(frameCount, CPixelModule::kMaxFrameRecords);
    // The frames live in the pixel data element: writing must neither drop nor re-encode it.
    m_bCreateImages = false;
    if (frames)
    {
        ReplaceTag(InsertCompressedFrames(this, frames));
        UpdateCompressedFramesOffsets();
        m_strPixelSyntax = GetTransferSyntax();
    }
    m_nMinValue = m_nMaxValue = 0;
}

CDicomFile::CDicomFile(const char* path, const char* transferSyntaxUID, const char* sopInstanceUID,
                       const char* studyInstanceUID, const char* seriesInstanceUID, int columns, int rows,
                       CDicomHeader::FileMode mode, unsigned char* pixels)
{
    CStringA sopClass;
    WriteNewObjectHeader(
        *this, {path, sopInstanceUID, studyInstanceUID, seriesInstanceUID, columns, rows, mode, 0, 1},
        sopClass);
    // The frame image is made from native pixel data first; the caller's syntax applies when writing.
    CreateMetaHeader(kExplicitLittle, sopClass, sopInstanceUID);
    SetPixelModule(*this);
    const ModeLayout layout = LayoutOf(mode);
    const uint64_t frameBytes =
        (uint64_t)std::max(columns, 0) * (uint64_t)std::max(rows, 0) * ((int)mode == 2 ? 2u : layout.samples);
    auto* element = new CDicomTag7FE0(0x7FE0, 0x0010);
    element->SetVR((int)mode == 2 && !IsBigEndian() ? CStringA("OW") : element->GetPossibleVR());
    if (frameBytes > 0 && frameBytes <= 0xFFFFFFFEull)
        if (auto* frame = static_cast<unsigned char*>(calloc((size_t)frameBytes, 1)))
        {
            if (pixels) memcpy(frame, pixels, (size_t)frameBytes);
            element->AddFrame(frame, (unsigned int)frameBytes);
        }
    element->SetLongSize((unsigned int)element->GetFramesSize());
    ReplaceTag(element);
    m_strPixelSyntax = GetTransferSyntax();
    CreateImages();
    CreateMetaHeader(transferSyntaxUID, sopClass, sopInstanceUID);
    SetPixelModule(*this);
    m_nMinValue = m_nMaxValue = 0;
}

bool CDicomFile::CreateOTFile()
{
    for (const TagNumber& t : kOTTemplate)
    {
        CDicomTag tag(t.group, t.element);
        if (!AddTag(&tag)) return false;
    }
    return true;
}

CDicomTag7FE0* CDicomFile::InsertCompressedFrames(CDicomFile* file, _COMPRESSEDFRAME* frames)
{
    auto* element = new CDicomTag7FE0(0x7FE0, 0x0010);
    // Encapsulated pixel data is always OB, whatever the samples are.
    element->SetVR(CStringA("OB"));
    element->SetShortSize(0);
    element->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    auto item = [](unsigned char* data, uint32_t size)
    {
        auto* fragment = new CDicomTag(0xFFFE, 0xE000);
        fragment->SetData(0, size, data);
        return fragment;
    };
    element->InsertTag(item(nullptr, 0)); // the basic offset table, filled later
    const int count = file ? std::max(file->m_nFrames, 0) : 0;
    for (int i = 0; frames && i < count; ++i)
    {
        unsigned char* data = frames[i].data;
        uint32_t size = data ? frames[i].size : 0;
        // Fragments have even lengths: an odd coded frame gets one zero byte, which decoders ignore.
        if (size % 2 && size < 0xFFFFFFFEu)
            if (auto* grown = static_cast<unsigned char*>(realloc(data, (size_t)size + 1)))
            {
                data = grown;
                data[size++] = 0;
            }
        frames[i].data = nullptr;
        element->InsertTag(item(data, size));
    }
    return element;
}

void CDicomFile::UpdateCompressedFramesOffsets()
{
    CDicomTag* pixels = GetTag(0x7FE0, 0x0010);
    if (!pixels || pixels->GetSQTagCount() == 0) return;
    const CStringA syntax = GetTransferSyntax().Trim();
    const unsigned long frames = (unsigned long)std::max(m_nFrames, 0);
    const bool rle = syntax.Compare(TransferSyntaxUID::kRle) == 0;
    const bool table =
        IsSyntax(syntax, {TransferSyntaxUID::kJpegBaseline, TransferSyntaxUID::kJpegExtended, TransferSyntaxUID::kJpegLosslessNonHierarchical,
                          TransferSyntaxUID::kJpegLossless, TransferSyntaxUID::kJ2kLossless, TransferSyntaxUID::kJ2k});
    CDicomTag* offsetItem = pixels->GetSQTag(0UL);
    if (rle)
    {
        if (!offsetItem->GetData() || offsetItem->GetDataSize() < frames * 4) return;
        auto* entries = reinterpret_cast<unsigned char*>(offsetItem->GetData());
        uint64_t offset = 0;
        for (unsigned long i = 0; i < frames; ++i)
        {
            const auto value = (uint32_t)offset;
            memcpy(entries + 4 * i, &value, 4);
            if (CDicomTag* fragment = pixels->GetSQTag(i + 1)) offset += fragment->GetDataSize() + 8ull;
        }
    }
    else if (table && frames > 0 && pixels->GetSQTagCount() > frames)
    {
        auto* entries = static_cast<unsigned char*>(malloc(frames * 4));
        if (!entries) return;
        uint64_t offset = 0;
        for (unsigned long i = 0; i < frames; ++i)
        {
            const auto value = (uint32_t)offset;
            memcpy(entries + 4 * i, &value, 4);
            offset += pixels->GetSQTag(i + 1)->GetDataSize() + 8ull;
        }
        offsetItem->FreeMem();
        offsetItem->SetData(0, (unsigned int)(frames * 4), entries);
    }
    UpdateGroupLengthField(0x7FE0);
}

// ---------------------------------------------------------------- derived and merged objects

void CDicomFile::CreateDerivedFromFile(CDicomFile* source)
{
    Clear();
    CreatePathStrings(CStringA());
    m_nFileType = FILETYPE_UNKNOWN;
    m_bFreeImages = true;
    m_bCreateImages = true;
    m_bCreateSingleImage = false;
    m_nMinValue = m_nMaxValue = 0;
    if (!source) return;
    for (CDicomTag* e : *source)
    {
        if (!e || e->GetGroup() > 0x0028) continue;
        CDicomTag* copy = new CDicomTag(e, false);
        InsertTag(copy, false);
    }
    SetPixelModule(*this);
    if (IsPaletteColor()) FillPalettes(*this);
    SetHasPreable(source->GetHasPreable());
    m_bExplicitVRFile = !source->IsImplicitVR();
    m_bImplicitVR = source->m_bImplicitVR;
    TakeCodingSettings(source);
}

void CDicomFile::TakeCodingSettings(const CDicomFile* source)
{
    SetLittleEndianFlag(!source->IsBigEndian());
    SetGroupLengthFlag(source->HasGroupLength());
    CheckTransferSyntax();
    m_vWindowData = source->m_vWindowData;
    m_vRescaleData = source->m_vRescaleData;
    m_bCreateImages = source->m_bCreateImages;
    m_nMinValue = source->m_nMinValue;
    m_nMaxValue = source->m_nMaxValue;
    m_nJPEG2000Codec = source->m_nJPEG2000Codec;
}

void CDicomFile::ModifyFile(CDicomFile* other, bool removeMissing)
{
    if (!other || other == this) return;
    const unsigned int samples = m_nSamplesPerPixel ? m_nSamplesPerPixel : 1;
    for (CDicomTag* e : *other)
    {
        if (!e) continue;
        CDicomTag* mine = GetTag(e->GetGroup(), e->GetElement());
        if (!mine || !CDicomTag::IsEqualTags(mine, e)) AddTag(e);
    }
    if (removeMissing)
    {
        // By tag, not by position: a removal can take a group length with it.
        std::vector<TagNumber> doomed;
        for (CDicomTag* e : *this)
            if (e && e->GetGroup() != 0x7FE0 && !other->GetTag(e->GetGroup(), e->GetElement()))
                doomed.push_back({e->GetGroup(), e->GetElement()});
        for (TagNumber t : doomed)
            RemoveTag(t.group, t.element);
    }
    if ((samples == 3 || samples == 4) && other->m_nSamplesPerPixel <= 1)
    {
        for (int i = 0; i < m_nFrames; ++i)
            if (MCImage* image = GetImage((unsigned int)i)) image->ConvertToGrayscale();
        // The pixel data element still holds colour samples: the next write builds it from the images.
        m_strPixelSyntax.Empty();
    }
}

// ---------------------------------------------------------------- encapsulated documents

void CDicomFile::ConvertToEncaptulatedFile(unsigned char* document, unsigned int documentSize,
                                           int seriesNumber, const char* mimeType)
{
    auto keep = [](const CDicomTag* e)
    {
        const unsigned short g = e->GetGroup(), n = e->GetElement();
        switch (g)
        {
        case 0x0002:
            return n <= 0x0001;
        case 0x0008:
            return n == 0x0005 || n == 0x0020 || n == 0x0030 || n == 0x0050 || n == 0x0090 || n == 0x1030;
        case 0x0010:
            return true;
        case 0x0020:
            // Study ID belongs to the study as much as its UID does.
            return n <= 0x000D || n == 0x0010;
        default:
            return false;
        }
    };
    // Removing an element can take its group length with it: remove by tag, not by position.
    std::vector<TagNumber> doomed;
    for (CDicomTag* e : *this)
        if (e && !keep(e)) doomed.push_back({e->GetGroup(), e->GetElement()});
    for (TagNumber t : doomed)
        RemoveTag(t.group, t.element);
    // The frames belonged to the pixel data that just went.
    if (m_bFreeImages)
        for (MCImage* image : m_vImages)
            delete image;
    m_vImages.clear();
    m_strPixelSyntax.Empty();
    SetPixelModule(*this);
    m_nFrames = 0;

    ConvertToPart10Uncompressed();
    ChangeInstanceNumber(1);
    ChangeSeriesNumber(seriesNumber);

    const CStringA sopInstance = NewUID(CDicom::m_strSOPInstanceUIDRoot);
    // A full meta group: the removal above left only its version.
    CreateMetaHeader(kExplicitLittle, kEncapsulatedPDF, sopInstance);

    auto* content = new CDicomTag(0x0042, 0x0011);
    content->SetVR(CStringA("OB"));
    content->SetData(0, document ? documentSize : 0, document);
    ValidateTag(content);
    ReplaceTag(content);
    const uint32_t length = document ? documentSize : 0;
    CDicomTag documentLength(0x0042, 0x0015, 4u, (unsigned char*)&length);
    AddTag(&documentLength);
    const CStringA mime(mimeType ? mimeType : "");
    SetText(*this, 0x0042, 0x0012, mime);

    char date[40], time[40];
    Now(date, time);
    SetText(*this, 0x0008, 0x0016, kEncapsulatedPDF);
    SetText(*this, 0x0008, 0x0018, sopInstance);
    SetText(*this, 0x0008, 0x0060, "OT");
    SetText(*this, 0x0008, 0x0064, kConversionType);
    SetText(*this, 0x0008, 0x0070, kManufacturer);
    SetText(*this, 0x0008, 0x0021, date);
    SetText(*this, 0x0008, 0x0023, date);
    SetText(*this, 0x0008, 0x0031, time);
    SetText(*this, 0x0008, 0x0033, time);
    CStringA kind = mime.GetLength() > 3 ? mime.Right(3) : mime;
    kind.MakeUpper();
    SetText(*this, 0x0008, 0x103E, kind + " Report");
    SetText(*this, 0x0020, 0x000E, NewUID(CDicom::m_strSeriesUIDRoot));
    // The document shows the patient's data; a study without a UID gets one so the object is valid.
    SetText(*this, 0x0028, 0x0301, "YES");
    if (GetStudyInstanceUID().IsEmpty()) SetText(*this, 0x0020, 0x000D, NewUID(CDicom::m_strStudyUIDRoot));
    for (TagNumber t : {TagNumber{0x0008, 0x0020},
                        {0x0008, 0x0030},
                        {0x0008, 0x0050},
                        {0x0008, 0x0090},
                        {0x0008, 0x002A},
                        {0x0010, 0x0010},
                        {0x0010, 0x0020},
                        {0x0010, 0x0030},
                        {0x0010, 0x0040},
                        {0x0020, 0x0010},
                        {0x0042, 0x0010}})
        SetEmpty(*this, t.group, t.element);
    if (!GetTag(0x0040, 0xA043))
    {
        CDicomTag conceptName(0x0040, 0xA043);
        conceptName.SetVR(CStringA("SQ"));
        AddTag(&conceptName);
    }
    SetFileName(sopInstance);
}

namespace
{
CStringA Trimmed(const CDicomTag* e)
{
    if (!e) return CStringA();
    CStringA text = e->GetAsciiString();
    text.Trim();
    return text;
}

// Whether the element holds (at any depth of its items) an element of that tag with a value.
bool Holds(const CDicomTag* e, unsigned short group, unsigned short element)
{
    if (!e) return false;
    for (unsigned long i = 0; i < e->GetSQTagCount(); ++i)
    {
        const CDicomTag* child = e->GetSQTag(i);
        if (child && child->GetGroup() == group && child->GetElement() == element && child->GetDataSize() != 0)
            return true;
        if (Holds(child, group, element)) return true;
    }
    return false;
}

// Whether any grey value of 16-bit frames is below 0.
bool AnyNegative(const std::vector<MCImage*>& images)
{
    for (MCImage* image : images)
    {
        if (!image || image->GetImageBitCount() != 16 || !image->IsSigned()) continue;
        const unsigned char* bits = image->GetImageBits();
        const unsigned line = image->GetLineWidth();
        for (unsigned y = 0; bits && y < image->GetHeight(); ++y)
            for (unsigned x = 0; x < image->GetWidth(); ++x)
            {
                const unsigned char* p = bits + size_t(y) * line + size_t(x) * 2;
                if (int16_t(uint16_t(p[0] | (p[1] << 8))) < 0) return true;
            }
    }
    return false;
}
} // namespace

namespace
{
const char* const kLegacyCT = "1.2.840.10008.5.1.4.1.1.2.2";
const char* const kLegacyMR = "1.2.840.10008.5.1.4.1.1.4.4";
const char* const kLegacyPET = "1.2.840.10008.5.1.4.1.1.128.1";

// A sequence of one item, appended to `parent` (callers add them in tag order); the item is returned.
CDicomTag* AppendMacro(CDicomTag* parent, unsigned short group, unsigned short element)
{
    CDicomTag* sequence = NewContainer(group, element, "SQ");
    CDicomTag* item = NewContainer(0xFFFE, 0xE000, nullptr);
    sequence->InsertTag(item);
    parent->InsertTag(sequence);
    return item;
}

void PutText(CDicomTag* item, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag tag(group, element, text ? text : "");
    tag.SetVR(tag.GetPossibleVR());
    tag.ValidateTag(nullptr);
    item->AddTag(&tag);
}

// A copy of a text element with a value (a DS, CS or date: no byte order to follow), in tag order.
bool PutCopy(CDicomTag* item, const CDicomTag* e)
{
    if (!e || e->GetDataSize() == 0 || e->GetSQTagCount()) return false;
    item->AddTag(e);
    return true;
}

bool SameTree(const CDicomTag* a, const CDicomTag* b)
{
    if (a->GetGroup() != b->GetGroup() || a->GetElement() != b->GetElement() ||
        a->GetDataSize() != b->GetDataSize() || a->GetSQTagCount() != b->GetSQTagCount())
        return false;
    if (a->GetDataSize() && a->GetData() && b->GetData() && memcmp(a->GetData(), b->GetData(), a->GetDataSize()))
        return false;
    for (unsigned long i = 0; i < a->GetSQTagCount(); ++i)
        if (!SameTree(a->GetSQTag(i), b->GetSQTag(i))) return false;
    return true;
}

// Lengths of a tree just placed in the header, from each innermost element outwards.
void UpdateSizes(CDicomHeader& h, CDicomTag* e)
{
    if (e->GetSQTagCount() == 0)
    {
        h.UpdateSQSize(e);
        return;
    }
    for (CDicomTag* child : e->GetSQSubTag())
        if (child) UpdateSizes(h, child);
}

CStringA Values(const CDicomTag* e, int index)
{
    CStringA text = Trimmed(e);
    for (int i = 0; i < index; ++i)
    {
        const int cut = text.Find('\\');
        if (cut < 0) return CStringA();
        text = text.Mid(cut + 1);
    }
    const int cut = text.Find('\\');
    if (cut >= 0) text = text.Left(cut);
    text.Trim();
    return text;
}

// The four values the enhanced image types have: the merged object's own first and third, PRIMARY second
// (the only value those classes allow there), and NONE for a derived contrast nobody stated.
CStringA EnhancedImageType(const CDicomTag* imageType)
{
    CStringA first = imageType ? Values(imageType, 0) : CStringA();
    CStringA third = imageType ? Values(imageType, 2) : CStringA();
    CStringA fourth = imageType ? Values(imageType, 3) : CStringA();
    if (first != "DERIVED") first = "ORIGINAL";
    if (third.IsEmpty()) third = "NONE";
    if (fourth.IsEmpty()) fourth = "NONE";
    return first + "\\PRIMARY\\" + third + "\\" + fourth;
}

struct FrameSource
{
    const CDicomFile* file;
    unsigned long frame;
};

// One frame's functional groups, from its own file's values, in tag order.
CDicomTag* FrameGroups(const FrameSource& s, const CStringA& sopClass, const CStringA& imageType)
{
    const CDicomFile& f = *s.file;
    CDicomTag* groups = NewContainer(0xFFFE, 0xE000, nullptr);
    const unsigned short frameType = sopClass == kLegacyCT ? 0x9329 : sopClass == kLegacyMR ? 0x9226 : 0x9751;
    CDicomTag* type = AppendMacro(groups, 0x0018, frameType);
    PutText(type, 0x0008, 0x9007, imageType);
    PutText(type, 0x0008, 0x9205, "MONOCHROME");
    PutText(type, 0x0008, 0x9206, "VOLUME");
    PutText(type, 0x0008, 0x9207, "NONE");
    // When and in which acquisition the frame was made.
    CDicomTag* content = AppendMacro(groups, 0x0020, 0x9111);
    CStringA when = Trimmed(f.GetTag(0x0008, 0x002A));
    if (when.IsEmpty() && !Trimmed(f.GetTag(0x0008, 0x0022)).IsEmpty())
        when = Trimmed(f.GetTag(0x0008, 0x0022)) + Trimmed(f.GetTag(0x0008, 0x0032));
    if (!when.IsEmpty()) PutText(content, 0x0018, 0x9074, when);
    const CStringA acquisition = Trimmed(f.GetTag(0x0020, 0x0012));
    if (!acquisition.IsEmpty() && atol(acquisition) >= 0 && atol(acquisition) <= 0xFFFF)
    {
        unsigned short number = (unsigned short)atol(acquisition);
        CDicomTag tag(0x0020, 0x9156, 2u, reinterpret_cast<unsigned char*>(&number));
        tag.SetVR("US");
        content->AddTag(&tag);
    }
    PutCopy(AppendMacro(groups, 0x0020, 0x9113), f.GetImagePositionTag(s.frame));
    PutCopy(AppendMacro(groups, 0x0020, 0x9116), f.GetImageOrientationTag(s.frame));
    // What the frame's own image said of itself and has no group of its own.
    CDicomTag* unassigned = AppendMacro(groups, 0x0020, 0x9171);
    PutCopy(unassigned, f.GetTag(0x0020, 0x0013));
    PutCopy(unassigned, f.GetTag(0x0020, 0x1041));
    CDicomTag* measures = AppendMacro(groups, 0x0028, 0x9110);
    PutCopy(measures, f.GetSliceThicknessTag(s.frame) && f.GetSliceThicknessTag(s.frame)->GetElement() == 0x0050
                          ? f.GetSliceThicknessTag(s.frame)
                          : nullptr);
    PutCopy(measures, f.GetPixelSpacingTag(s.frame));
    if (f.GetWindowCenterTag(s.frame) && f.GetWindowWidthTag(s.frame))
    {
        CDicomTag* voi = AppendMacro(groups, 0x0028, 0x9132);
        PutCopy(voi, f.GetWindowCenterTag(s.frame));
        PutCopy(voi, f.GetWindowWidthTag(s.frame));
        PutCopy(voi, f.GetTag(0x0028, 0x1055));
    }
    CDicomTag* values = AppendMacro(groups, 0x0028, 0x9145);
    if (!PutCopy(values, f.GetRescaleInterceptTag(s.frame))) PutText(values, 0x0028, 0x1052, "0");
    if (!PutCopy(values, f.GetRescaleSlopeTag(s.frame))) PutText(values, 0x0028, 0x1053, "1");
    if (!PutCopy(values, f.GetRescaleTypeTag(s.frame)))
    {
        CStringA units = Trimmed(f.GetTag(0x0054, 0x1001));
        PutText(values, 0x0028, 0x1054, sopClass == kLegacyCT ? "HU" : !units.IsEmpty() ? units.GetString() : "US");
    }
    return groups;
}

// Macros every frame has alike go to the shared groups; what says which frame it is stays with each.
void ShareEqualMacros(std::vector<CDicomTag*>& frames, CDicomTag* shared)
{
    if (frames.empty()) return;
    std::vector<CDicomTag*> first = frames.front()->GetSQSubTag();
    for (CDicomTag* macro : first)
    {
        const unsigned short element = macro->GetElement();
        if (macro->GetGroup() == 0x0020 && (element == 0x9111 || element == 0x9171)) continue;
        bool equal = true;
        for (size_t i = 1; i < frames.size() && equal; ++i)
        {
            const CDicomTag* other = frames[i]->GetSQTag(macro->GetGroup(), macro->GetElement());
            equal = other && SameTree(macro, other);
        }
        if (!equal) continue;
        shared->AddTag(macro);
        const unsigned short group = macro->GetGroup();
        for (CDicomTag* frame : frames)
        {
            std::vector<CDicomTag*>& list = frame->GetSQSubTag();
            for (size_t k = 0; k < list.size(); ++k)
                if (list[k]->GetGroup() == group && list[k]->GetElement() == element)
                {
                    frame->RemoveSequence((unsigned long)k);
                    break;
                }
        }
    }
}
} // namespace

// Native colour frames stored plane by plane (all red, then green, then blue) put pixel by pixel: the same
// values in the order the true colour captures hold them. False, with nothing changed, for coded frames.
bool CDicomFile::InterleaveColourPlanes()
{
    CStringA syntax = GetTransferSyntax();
    syntax.Trim();
    if (syntax != TransferSyntaxUID::kImplicitLittle && syntax != kExplicitLittle && syntax != TransferSyntaxUID::kExplicitBig)
        return false;
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010));
    const size_t plane = size_t(m_nRows) * size_t(m_nColumns);
    if (!pixels || plane == 0 || m_nFrames <= 0) return false;
    std::vector<std::pair<unsigned char*, size_t>> frames;
    if (pixels->GetFrameCount() == (unsigned long)m_nFrames)
    {
        if (!pixels->OwnFrames()) return false;
        for (unsigned long i = 0; i < pixels->GetFrameCount(); ++i)
            frames.emplace_back(pixels->GetFrame(i), pixels->GetFrameSize(i));
    }
    else if (pixels->GetFrameCount() == 0 && pixels->GetData() &&
             pixels->GetDataSize() >= 3 * plane * size_t(m_nFrames))
        for (int i = 0; i < m_nFrames; ++i)
            frames.emplace_back(pixels->GetData() + size_t(i) * 3 * plane, 3 * plane);
    if (frames.empty()) return false;
    for (const auto& [bits, size] : frames)
        if (!bits || size < 3 * plane) return false;
    std::vector<unsigned char> planes(3 * plane);
    for (const auto& [bits, size] : frames)
    {
        memcpy(planes.data(), bits, 3 * plane);
        for (size_t p = 0; p < plane; ++p)
            for (size_t k = 0; k < 3; ++k)
                bits[3 * p + k] = planes[k * plane + p];
    }
    SetPlanarConfiguration(0);
    return true;
}

namespace
{
// The vectors a nuclear medicine object's frames step by, for the kind of image its type names, each with
// the element that counts its values.
struct NuclearVector
{
    unsigned short vector, count;
};
std::vector<NuclearVector> NuclearVectors(const CStringA& kind)
{
    const NuclearVector energy{0x0010, 0x0011}, detector{0x0020, 0x0021}, phase{0x0030, 0x0031},
        rotation{0x0050, 0x0051}, interval{0x0060, 0x0061}, slot{0x0070, 0x0071}, slice{0x0080, 0x0081},
        view{0x0090, 0x0000}, timeSlice{0x0100, 0x0101};
    if (kind == "DYNAMIC") return {energy, detector, phase, timeSlice};
    if (kind == "GATED") return {energy, detector, interval, slot};
    if (kind == "TOMO") return {energy, detector, rotation, view};
    if (kind == "GATED TOMO") return {energy, detector, rotation, interval, slot, view};
    if (kind == "RECON TOMO") return {slice};
    if (kind == "RECON GATED TOMO") return {interval, slot, slice};
    return {energy, detector}; // STATIC, WHOLE BODY and what does not say
}

// Value `index` of a US element, or 0.
unsigned ValueOf(const CDicomTag* e, unsigned long index)
{
    if (!e || !e->GetData() || e->GetDataSize() < 2 * (index + 1)) return 0;
    const unsigned char* p = e->GetData() + 2 * index;
    return unsigned(p[0] | (p[1] << 8));
}
} // namespace

// Nuclear medicine images hold frames already; they need the vectors that say what each frame is: each
// frame's own value where its file has one, else 1 (slices count up), and the counts those values reach.
void CDicomFile::WriteNuclearFrameVectors(const std::vector<StoredFrame>& sources, bool pointTo)
{
    std::vector<NuclearVector> vectors = NuclearVectors(Values(GetTag(0x0008, 0x0008), 2));
    // Another class with nuclear medicine vectors of its single frame: each vector it has, for every frame.
    if (!pointTo)
    {
        vectors.clear();
        for (const NuclearVector& v : {NuclearVector{0x0010, 0x0011}, {0x0020, 0x0021}, {0x0030, 0x0031},
                                       {0x0050, 0x0051}, {0x0060, 0x0061}, {0x0070, 0x0071}, {0x0080, 0x0081},
                                       {0x0090, 0x0000}, {0x0100, 0x0101}})
            if (GetTag(0x0054, v.vector)) vectors.push_back(v);
    }
    std::vector<uint16_t> pointer;
    for (const NuclearVector& v : vectors)
    {
        std::vector<uint16_t> values;
        unsigned most = 0;
        for (int i = 0; i < m_nFrames; ++i)
        {
            const StoredFrame* s = size_t(i) < sources.size() && sources[size_t(i)].file ? &sources[size_t(i)] : nullptr;
            const CDicomFile* file = s ? s->file : this;
            const unsigned long number = s ? s->frame : 0;
            unsigned value = file == this ? 0 : ValueOf(file->GetTag(0x0054, v.vector), number);
            if (value == 0) value = v.vector == 0x0080 ? unsigned(i + 1) : 1;
            values.push_back((uint16_t)value);
            most = std::max(most, value);
        }
        CDicomTag tag(0x0054, v.vector, (unsigned int)(2 * values.size()), (unsigned char*)values.data());
        ValidateTag(&tag);
        AddTag(&tag);
        if (v.count && ValueOf(GetTag(0x0054, v.count), 0) < most) SetUS(*this, 0x0054, v.count, (unsigned short)most);
        pointer.push_back(0x0054);
        pointer.push_back(v.vector);
    }
    if (!pointTo) return;
    CDicomTag tag(0x0028, 0x0009, (unsigned int)(2 * pointer.size()), (unsigned char*)pointer.data());
    AddTag(&tag);
}

// The enhanced classes hold 12 or 16 stored bits (PET 16). Other depths are said as 16 only where no value
// read changes by that: JPEG 2000 streams carry their own depth and sign, other JPEG streams their depth
// (unsigned samples only: a sign is taken from the header's depth), and native little endian samples whose
// bits above the stored ones already extend them.
bool CDicomFile::LegacyDepthFits(const CStringA& sopClass)
{
    if (m_nBitsStored == 16 || (m_nBitsStored == 12 && sopClass != kLegacyPET)) return true;
    if (m_nBitsStored < 1 || m_nBitsStored > 16) return false;
    CStringA syntax = GetTransferSyntax();
    syntax.Trim();
    if (syntax == TransferSyntaxUID::kJ2kLossless || syntax == TransferSyntaxUID::kJ2k) return true;
    if (syntax.Find(TransferSyntaxUID::kCompressedPrefix) == 0) return m_nPixelRepresentation == 0;
    if (syntax != TransferSyntaxUID::kImplicitLittle && syntax != kExplicitLittle) return false;
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010));
    if (!pixels) return false;
    std::vector<std::pair<const unsigned char*, size_t>> blocks;
    if (pixels->GetFrameCount())
        for (unsigned long i = 0; i < pixels->GetFrameCount(); ++i)
            blocks.emplace_back(pixels->GetFrame(i), pixels->GetFrameSize(i));
    else
        blocks.emplace_back(pixels->GetData(), pixels->GetDataSize());
    const int bits = m_nBitsStored;
    for (const auto& [p, size] : blocks)
    {
        if (!p) return false;
        for (size_t k = 0; k + 1 < size; k += 2)
        {
            const unsigned v = unsigned(p[k] | (p[k + 1] << 8));
            const unsigned low = v & ((1u << bits) - 1);
            unsigned extended = low;
            if (m_nPixelRepresentation != 0 && (low >> (bits - 1)) != 0) extended = (low | ~((1u << bits) - 1)) & 0xFFFF;
            if (extended != v) return false;
        }
    }
    return true;
}

// The legacy converted enhanced form of CT, MR and PET frames: each frame's plane, measures, values and
// window from its own source, the image-level elements those classes need, the stored samples as they are.
void CDicomFile::ConvertToLegacyEnhanced(const CStringA& sopClass, const std::vector<StoredFrame>& sources)
{
    std::vector<FrameSource> frames;
    for (int i = 0; i < m_nFrames; ++i)
    {
        const StoredFrame* s = size_t(i) < sources.size() && sources[size_t(i)].file ? &sources[size_t(i)] : nullptr;
        frames.push_back(s ? FrameSource{s->file, s->frame} : FrameSource{this, 0});
    }
    // A source described by per-frame groups of this header (none: they were built from the sources)
    // would be read from what is about to go; the values a frame takes are read first.
    const CStringA imageType = EnhancedImageType(GetTag(0x0008, 0x0008));
    std::vector<CDicomTag*> items;
    for (const FrameSource& s : frames)
        items.push_back(FrameGroups(s, sopClass, imageType));
    CDicomTag* sharedItem = NewContainer(0xFFFE, 0xE000, nullptr);
    ShareEqualMacros(items, sharedItem);

    for (auto [g, e] : {std::pair{0x0020, 0x0013}, {0x0020, 0x0032}, {0x0020, 0x0037}, {0x0020, 0x1041},
                        {0x0028, 0x0030}, {0x0018, 0x0050}, {0x0028, 0x1050}, {0x0028, 0x1051},
                        {0x0028, 0x1055}, {0x0028, 0x1052}, {0x0028, 0x1053}, {0x0028, 0x1054},
                        {0x0028, 0x0009}, {0x5200, 0x9229}, {0x5200, 0x9230}})
        RemoveTag((unsigned short)g, (unsigned short)e);
    SetText(*this, 0x0008, 0x0016, sopClass);
    if (GetTag(0x0002, 0x0002)) SetText(*this, 0x0002, 0x0002, sopClass);
    SetText(*this, 0x0008, 0x0008, imageType);
    SetText(*this, 0x0008, 0x9205, "MONOCHROME");
    SetText(*this, 0x0008, 0x9206, "VOLUME");
    SetText(*this, 0x0008, 0x9207, "NONE");
    if (sopClass == kLegacyPET && Trimmed(GetTag(0x0018, 0x9004)).IsEmpty()) SetText(*this, 0x0018, 0x9004, "PRODUCT");
    SetText(*this, 0x0020, 0x0013, "1");
    if (!GetTag(0x0040, 0x0555))
    {
        CDicomTag context(0x0040, 0x0555);
        context.SetVR(CStringA("SQ"));
        AddTag(&context);
    }
    SetText(*this, 0x2050, 0x0020, "IDENTITY");
    if (m_nBitsStored != 16 && (m_nBitsStored != 12 || sopClass == kLegacyPET))
    {
        SetUS(*this, 0x0028, 0x0101, 16);
        UpdatePixelModule(GetTag(0x0028, 0x0101));
        SetUS(*this, 0x0028, 0x0102, 15);
        UpdatePixelModule(GetTag(0x0028, 0x0102));
    }
    // Lossy frames say how they were coded; they are still coded so.
    CStringA syntax = GetTransferSyntax();
    syntax.Trim();
    const char* method = syntax == TransferSyntaxUID::kJ2k                                ? "ISO_15444_1"
                         : syntax == TransferSyntaxUID::kJpegBaseline || syntax == TransferSyntaxUID::kJpegExtended ? "ISO_10918_1"
                         : syntax == TransferSyntaxUID::kJpegLsNearLossless                              ? "ISO_14495_1"
                                                                                           : nullptr;
    if (Trimmed(GetTag(0x0028, 0x2110)) == "01" && Trimmed(GetTag(0x0028, 0x2114)).IsEmpty() && method)
        SetText(*this, 0x0028, 0x2114, method);
    // The enhanced equipment names a maker: where the sources name none, the one that made this object.
    if (Trimmed(GetTag(0x0008, 0x0070)).IsEmpty()) SetText(*this, 0x0008, 0x0070, kManufacturer);
    char date[40], time[40];
    Now(date, time);
    if (Trimmed(GetTag(0x0008, 0x0023)).IsEmpty()) SetText(*this, 0x0008, 0x0023, date);
    if (Trimmed(GetTag(0x0008, 0x0033)).IsEmpty()) SetText(*this, 0x0008, 0x0033, time);

    CDicomTag* shared = NewContainer(0x5200, 0x9229, "SQ");
    shared->InsertTag(sharedItem);
    CDicomTag* perFrame = NewContainer(0x5200, 0x9230, "SQ");
    for (CDicomTag* item : items)
        perFrame->InsertTag(item);
    ReplaceTag(shared);
    ReplaceTag(perFrame);
    UpdateSizes(*this, shared);
    UpdateSizes(*this, perFrame);
}

namespace
{
const char* const kRTDose = "1.2.840.10008.5.1.4.1.1.481.2";

// The numbers of a multi-valued decimal element; empty when absent.
std::vector<double> Decimals(const CDicomTag* e)
{
    std::vector<double> values;
    const CStringA text = Trimmed(e);
    for (int start = 0; !text.IsEmpty() && start <= text.GetLength();)
    {
        int end = text.Find('\\', start);
        if (end < 0) end = text.GetLength();
        values.push_back(atof(text.Mid(start, end - start).GetString()));
        start = end + 1;
    }
    return values;
}

// A decimal string of at most 16 characters, as short as the value allows.
CStringA DecimalText(double v)
{
    char text[40] = {};
    for (int digits = 12; digits > 0; --digits)
    {
        snprintf(text, sizeof text, "%.*g", digits, v);
        if (strlen(text) <= 16) break;
    }
    return CStringA(text);
}

// Where frame `frame` of a dose file lies: the plane its position and orientation give, moved along
// the plane's normal by the frame's grid offset (offsets that start at a non-zero value count from it).
bool DosePlane(const CDicomFile& f, unsigned long frame, double position[3], double orientation[6])
{
    if (!f.GetImagePosition(0, position[0], position[1], position[2]) ||
        !f.GetImageOrientation(0, orientation[0], orientation[1], orientation[2], orientation[3],
                               orientation[4], orientation[5]))
        return false;
    const std::vector<double> offsets = Decimals(f.GetTag(0x3004, 0x000C));
    if (frame > 0 && frame >= offsets.size()) return false;
    const double offset = offsets.empty() ? 0 : offsets[frame] - offsets[0];
    const double* r = orientation;
    const double* c = orientation + 3;
    const double normal[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2],
                              r[0] * c[1] - r[1] * c[0]};
    for (int k = 0; k < 3; ++k)
        position[k] += offset * normal[k];
    return true;
}
} // namespace

// Two packed 12-bit samples in three bytes put every other frame of an odd size mid-byte: an object of
// several frames says 16 bits allocated, so that its frames are built a word a sample, values unchanged.
bool CDicomFile::WidenPackedSamples()
{
    if (m_nBitsAllocated != 12) return false;
    SetUS(*this, 0x0028, 0x0100, 16);
    UpdatePixelModule(GetTag(0x0028, 0x0100));
    return m_nBitsAllocated == 16;
}

// A dose grid holds its frames already: planes parallel to the first, each one step along its normal
// from it (the Grid Frame Offset Vector), with one scaling for every stored value. Frames of files that do
// not lie so, or scale their values otherwise, cannot share one grid: false, with nothing changed.
bool CDicomFile::ConvertToDoseGrid(const std::vector<StoredFrame>& sources)
{
    if (sources.size() != size_t(m_nFrames) || sources.empty()) return false;
    double first[3] = {}, orientation[6] = {};
    const CDicomFile* head = sources[0].file;
    if (!head || !DosePlane(*head, sources[0].frame, first, orientation)) return false;
    const double normal[3] = {orientation[1] * orientation[5] - orientation[2] * orientation[4],
                              orientation[2] * orientation[3] - orientation[0] * orientation[5],
                              orientation[0] * orientation[4] - orientation[1] * orientation[3]};
    const std::vector<double> scaling = Decimals(head->GetTag(0x3004, 0x000E));
    const std::vector<double> spacing = Decimals(head->GetTag(0x0028, 0x0030));
    CStringA offsets;
    for (const StoredFrame& s : sources)
    {
        double position[3] = {}, o[6] = {};
        if (!s.file || !DosePlane(*s.file, s.frame, position, o)) return false;
        for (int k = 0; k < 6; ++k)
            if (std::abs(o[k] - orientation[k]) > 1e-4) return false;
        const std::vector<double> ownScaling = Decimals(s.file->GetTag(0x3004, 0x000E));
        const std::vector<double> ownSpacing = Decimals(s.file->GetTag(0x0028, 0x0030));
        if (ownScaling != scaling || ownSpacing.size() != spacing.size()) return false;
        for (size_t k = 0; k < spacing.size(); ++k)
            if (std::abs(ownSpacing[k] - spacing[k]) > 1e-6 * std::max(1.0, std::abs(spacing[k])))
                return false;
        const double d[3] = {position[0] - first[0], position[1] - first[1], position[2] - first[2]};
        const double along = d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2];
        double aside = 0;
        for (int k = 0; k < 3; ++k)
            aside = std::max(aside, std::abs(d[k] - along * normal[k]));
        if (aside > 0.01 + 1e-5 * std::abs(along)) return false;
        offsets += (offsets.IsEmpty() ? "" : "\\") + DecimalText(&s == &sources[0] ? 0.0 : along);
    }
    // The first frame's plane as its file says it, where that is the file's own position.
    const CDicomTag* position = head->GetTag(0x0020, 0x0032);
    const std::vector<double> headOffsets = Decimals(head->GetTag(0x3004, 0x000C));
    if (position &&
        (sources[0].frame == 0 || headOffsets.empty() || headOffsets[sources[0].frame] == headOffsets[0]))
    {
        CDicomTag copy(*position);
        AddTag(&copy);
    }
    else
        SetText(*this, 0x0020, 0x0032,
                DecimalText(first[0]) + "\\" + DecimalText(first[1]) + "\\" + DecimalText(first[2]));
    if (const CDicomTag* o = head->GetTag(0x0020, 0x0037))
    {
        CDicomTag copy(*o);
        AddTag(&copy);
    }
    SetText(*this, 0x3004, 0x000C, offsets);
    uint16_t pointer[2] = {0x3004, 0x000C};
    CDicomTag tag(0x0028, 0x0009, 4u, reinterpret_cast<unsigned char*>(pointer));
    AddTag(&tag);
    return true;
}

namespace
{
// Elements that hold one value a frame wherever they hold as many values as the object has frames,
// named by the Frame Increment Pointer or not: frame time, label and angle vectors, slice locations,
// an RT Dose grid's offsets and the nuclear medicine vectors.
constexpr TagNumber kFrameVectors[] = {{0x0018, 0x1065}, {0x0018, 0x2002}, {0x0018, 0x2003}, {0x0018, 0x2004},
                                       {0x0018, 0x2005}, {0x3004, 0x000C}, {0x0054, 0x0010}, {0x0054, 0x0020},
                                       {0x0054, 0x0030}, {0x0054, 0x0050}, {0x0054, 0x0060}, {0x0054, 0x0070},
                                       {0x0054, 0x0080}, {0x0054, 0x0090}, {0x0054, 0x0100}};

// The size of one value of a binary VR that holds numbers; 0 for the others.
unsigned BinaryValueSize(const CStringA& vr)
{
    if (vr == "US" || vr == "SS") return 2;
    if (vr == "UL" || vr == "SL" || vr == "FL" || vr == "AT") return 4;
    if (vr == "FD") return 8;
    return 0;
}

// The element's values at `keep`, in that order, when it holds exactly `count` of them; false (nothing
// changed) otherwise.
bool KeepValues(CDicomHeader& h, const CDicomTag* e, unsigned long count, const std::vector<unsigned long>& keep)
{
    if (!e || e->GetSQTagCount() || e->IsValueDeferred() || !e->GetData() || e->GetDataSize() == 0 ||
        e->GetDataSize() == CDicomTag::UNDEFINED_LENGTH)
        return false;
    const unsigned char* bytes = e->GetData();
    const unsigned size = e->GetDataSize();
    std::string kept;
    if (const unsigned width = BinaryValueSize(e->GetVR()))
    {
        if (size % width || size / width != count) return false;
        for (unsigned long k : keep)
        {
            if (k >= count) return false;
            kept.append(reinterpret_cast<const char*>(bytes) + k * width, width);
        }
    }
    else
    {
        if (e->IsBinary()) return false;
        // Values as stored, between backslashes; the padding goes with the last one and comes back.
        std::vector<std::string> values(1);
        for (unsigned i = 0; i < size; ++i)
            if (bytes[i] == '\\')
                values.emplace_back();
            else
                values.back().push_back(char(bytes[i]));
        if (values.size() != count) return false;
        for (std::string& v : values)
            while (!v.empty() && (v.back() == ' ' || v.back() == '\0'))
                v.pop_back();
        for (size_t i = 0; i < keep.size(); ++i)
        {
            if (keep[i] >= count) return false;
            if (i) kept += '\\';
            kept += values[keep[i]];
        }
    }
    CDicomTag copy(e->GetGroup(), e->GetElement());
    copy.SetVR(e->GetVR());
    if (!kept.empty()) copy.SetData(reinterpret_cast<const unsigned char*>(kept.data()), (unsigned)kept.size());
    h.AddTag(&copy);
    return true;
}
// Nuclear medicine vectors index what the object counts (energy windows, detectors, phases, rotations,
// R-R intervals, time slots, slices), some with a sequence of one item per index. Kept frames that use
// fewer of them count only those, numbered from 1 in their order, with their own items.
struct NuclearIndex
{
    unsigned short vector, count, items; // elements of group 0054; items 0 for none
};
constexpr NuclearIndex kNuclearIndexes[] = {{0x0010, 0x0011, 0x0012}, {0x0020, 0x0021, 0x0022},
                                            {0x0030, 0x0031, 0x0032}, {0x0050, 0x0051, 0x0052},
                                            {0x0060, 0x0061, 0x0062}, {0x0070, 0x0071, 0},
                                            {0x0080, 0x0081, 0},      {0x0100, 0x0101, 0}};

void RenumberNuclearIndexes(CDicomHeader& h)
{
    for (const NuclearIndex& n : kNuclearIndexes)
    {
        CDicomTag* vector = h.GetTag(0x0054, n.vector);
        if (!vector || vector->GetVR() != "US" || !vector->GetData() || vector->GetDataSize() % 2) continue;
        std::vector<uint16_t> values(vector->GetDataSize() / 2);
        memcpy(values.data(), vector->GetData(), values.size() * 2);
        std::vector<uint16_t> used(values);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        if (used.empty() || used.front() == 0) continue;
        const CDicomTag* count = h.GetTag(0x0054, n.count);
        const unsigned stated = count ? (unsigned)count->GetIntegerValue() : 0;
        if (used.size() == stated && used.back() == stated) continue;
        for (uint16_t& v : values)
            v = uint16_t(std::lower_bound(used.begin(), used.end(), v) - used.begin() + 1);
        CDicomTag renumbered(0x0054, n.vector, unsigned(values.size() * 2), reinterpret_cast<unsigned char*>(values.data()));
        h.ValidateTag(&renumbered);
        h.AddTag(&renumbered);
        if (count) SetUS(h, 0x0054, n.count, (unsigned short)used.size());
        CDicomTag* items = n.items ? h.GetTag(0x0054, n.items) : nullptr;
        if (items && items->GetSQTagCount() == stated && used.back() <= stated)
        {
            for (unsigned long i = items->GetSQTagCount(); i-- > 0;)
                if (!std::binary_search(used.begin(), used.end(), uint16_t(i + 1))) items->RemoveSequence(i);
            h.UpdateSQSize(items);
        }
    }
}
} // namespace

bool CDicomFile::IsFunctionalGroupClass(const CStringA& sopClass)
{
    static const char* const kClasses[] = {
        "1.2.840.10008.5.1.4.1.1.2.1",      "1.2.840.10008.5.1.4.1.1.2.2",      "1.2.840.10008.5.1.4.1.1.4.1",
        "1.2.840.10008.5.1.4.1.1.4.2",      "1.2.840.10008.5.1.4.1.1.4.3",      "1.2.840.10008.5.1.4.1.1.4.4",
        "1.2.840.10008.5.1.4.1.1.6.2",      "1.2.840.10008.5.1.4.1.1.7.1",      "1.2.840.10008.5.1.4.1.1.7.2",
        "1.2.840.10008.5.1.4.1.1.7.3",      "1.2.840.10008.5.1.4.1.1.7.4",      "1.2.840.10008.5.1.4.1.1.12.1.1",
        "1.2.840.10008.5.1.4.1.1.12.2.1",   "1.2.840.10008.5.1.4.1.1.13.1.1",   "1.2.840.10008.5.1.4.1.1.13.1.2",
        "1.2.840.10008.5.1.4.1.1.13.1.3",   "1.2.840.10008.5.1.4.1.1.13.1.4",   "1.2.840.10008.5.1.4.1.1.13.1.5",
        "1.2.840.10008.5.1.4.1.1.14.1",     "1.2.840.10008.5.1.4.1.1.14.2",     "1.2.840.10008.5.1.4.1.1.30",
        "1.2.840.10008.5.1.4.1.1.66.4",     "1.2.840.10008.5.1.4.1.1.66.7",     "1.2.840.10008.5.1.4.1.1.77.1.5.4",
        "1.2.840.10008.5.1.4.1.1.77.1.5.7", "1.2.840.10008.5.1.4.1.1.77.1.5.8", "1.2.840.10008.5.1.4.1.1.77.1.6",
        "1.2.840.10008.5.1.4.1.1.128.1",    "1.2.840.10008.5.1.4.1.1.130",      "1.2.840.10008.5.1.4.1.1.481.20"};
    for (const char* uid : kClasses)
        if (sopClass == uid) return true;
    return false;
}

bool CDicomFile::IsMultiFrameClass(const CStringA& sopClass)
{
    // Ultrasound, X-ray angiography and fluoroscopy, NM, the multi-frame secondary captures, RT Image and
    // Dose, ophthalmic photographs and the video classes.
    static const char* const kClasses[] = {
        "1.2.840.10008.5.1.4.1.1.3.1",      "1.2.840.10008.5.1.4.1.1.12.1",     "1.2.840.10008.5.1.4.1.1.12.2",
        "1.2.840.10008.5.1.4.1.1.20",       "1.2.840.10008.5.1.4.1.1.481.1",    "1.2.840.10008.5.1.4.1.1.481.2",
        "1.2.840.10008.5.1.4.1.1.77.1.5.1", "1.2.840.10008.5.1.4.1.1.77.1.5.2", "1.2.840.10008.5.1.4.1.1.77.1.1.1",
        "1.2.840.10008.5.1.4.1.1.77.1.2.1", "1.2.840.10008.5.1.4.1.1.77.1.4.1"};
    for (const char* uid : kClasses)
        if (sopClass == uid) return true;
    return IsFunctionalGroupClass(sopClass);
}

void CDicomFile::KeepFrameValues(const std::vector<unsigned long>& frames)
{
    const unsigned long count = m_nFrames > 0 ? (unsigned long)m_nFrames : 1;
    if (frames.empty() || !std::is_sorted(frames.begin(), frames.end()) ||
        std::adjacent_find(frames.begin(), frames.end()) != frames.end())
        return;
    bool same = frames.size() == count;
    for (size_t i = 0; same && i < frames.size(); ++i)
        same = frames[i] == i;
    if (same) return;

    // A dose grid's first kept plane becomes its position, and each kept offset counts from it.
    if (CDicomTag* offsets = GetTag(0x3004, 0x000C); offsets && Decimals(offsets).size() == count &&
                                                      frames[0] < count)
    {
        const std::vector<double> values = Decimals(offsets);
        double position[3] = {}, orientation[6] = {};
        if (values[frames[0]] != values[0] && DosePlane(*this, frames[0], position, orientation))
            SetText(*this, 0x0020, 0x0032,
                    DecimalText(position[0]) + "\\" + DecimalText(position[1]) + "\\" + DecimalText(position[2]));
        CStringA kept;
        for (unsigned long k : frames)
            kept += (kept.IsEmpty() ? "" : "\\") + DecimalText(k < count ? values[k] - values[frames[0]] : 0.0);
        SetText(*this, 0x3004, 0x000C, kept);
    }

    // Every element the pointer names, and the known vectors.
    std::vector<TagNumber> vectors(std::begin(kFrameVectors), std::end(kFrameVectors));
    if (const CDicomTag* pointer = GetTag(0x0028, 0x0009); pointer && pointer->GetData())
        for (unsigned i = 0; i + 4 <= pointer->GetDataSize(); i += 4)
        {
            uint16_t named[2];
            memcpy(named, pointer->GetData() + i, 4);
            vectors.push_back({named[0], named[1]});
        }
    for (const TagNumber& t : vectors)
        if (!(t.group == 0x3004 && t.element == 0x000C))
            KeepValues(*this, GetTag(t.group, t.element), count, frames);
    RenumberNuclearIndexes(*this);

    // The per-frame groups keep the items of the kept frames; a frame without one has none to keep.
    if (CDicomTag* perFrame = GetTag(0x5200, 0x9230))
    {
        if (frames.back() >= perFrame->GetSQTagCount())
            RemoveTag(0x5200, 0x9230);
        else
        {
            for (unsigned long i = perFrame->GetSQTagCount(); i-- > 0;)
                if (!std::binary_search(frames.begin(), frames.end(), i)) perFrame->RemoveSequence(i);
            UpdateSQSize(perFrame);
        }
    }
}

bool CDicomFile::ConvertToMultiFrameClass(const std::vector<MCImage*>& images, const std::vector<StoredFrame>& sources)

{
    if (m_nFrames <= 1) return false;
    const CStringA sopClass = Trimmed(GetTag(0x0008, 0x0016));
    const CStringA photometric = Trimmed(GetTag(0x0028, 0x0004));
    const bool frameTime = GetTag(0x0018, 0x1063) && !Trimmed(GetTag(0x0018, 0x1063)).IsEmpty();
    CStringA target;
    bool byTime = false, grey = false;
    if (sopClass == kRTDose) return ConvertToDoseGrid(sources);
    if (frameTime && (sopClass == "1.2.840.10008.5.1.4.1.1.6.1" || sopClass == "1.2.840.10008.5.1.4.1.1.3.1"))
        target = "1.2.840.10008.5.1.4.1.1.3.1", byTime = true; // ultrasound: its multi-frame form
    else if (frameTime && (sopClass == "1.2.840.10008.5.1.4.1.1.12.1" || sopClass == "1.2.840.10008.5.1.4.1.1.12.2"))
        target = sopClass, byTime = true; // X-ray angiography and fluoroscopy hold frames already
    else if (sopClass == "1.2.840.10008.5.1.4.1.1.20" && Values(GetTag(0x0008, 0x0008), 1) != "SECONDARY")
    {
        WriteNuclearFrameVectors(sources);
        if (Trimmed(GetTag(0x0020, 0x0013)).IsEmpty()) SetText(*this, 0x0020, 0x0013, "1");
        return true;
    }
    else if (m_nSamplesPerPixel == 1 && photometric == "MONOCHROME2" &&
             (m_nBitsAllocated == 8 || m_nBitsAllocated == 16) && m_nBitsStored <= m_nBitsAllocated)
    {
        // The grey classes hold unsigned samples: signed ones are taken as they are only when none is
        // below 0, so that no stored value changes.
        // Codes that carry the samples' sign themselves (JPEG 2000, JPEG) would then disagree with the
        // header: only native and run-length samples are taken so.
        bool fitsGrey = true;
        if (m_nPixelRepresentation != 0)
        {
            CStringA syntax = GetTransferSyntax();
            syntax.Trim();
            const bool bare = syntax == TransferSyntaxUID::kImplicitLittle || syntax == kExplicitLittle ||
                              syntax == TransferSyntaxUID::kExplicitBig || syntax == TransferSyntaxUID::kRle;
            fitsGrey = bare && m_nBitsAllocated == 16 && !AnyNegative(images);
        }
        // CT, MR and PET images have enhanced forms that hold their frames with each one's plane and
        // values, signed or not. A secondary image (as the selected-series merge marks its frames) is
        // what the secondary captures are for, so it goes there while its samples fit.
        const CStringA legacy = sopClass == "1.2.840.10008.5.1.4.1.1.2"     ? kLegacyCT
                                : sopClass == "1.2.840.10008.5.1.4.1.1.4"   ? kLegacyMR
                                : sopClass == "1.2.840.10008.5.1.4.1.1.128" ? kLegacyPET
                                                                            : "";
        const bool secondary = Values(GetTag(0x0008, 0x0008), 1) == "SECONDARY";
        if (!legacy.IsEmpty() && m_nBitsAllocated == 16 && (!secondary || !fitsGrey) && LegacyDepthFits(legacy))
        {
            ConvertToLegacyEnhanced(legacy, sources);
            return true;
        }
        if (!fitsGrey)
        {
            WriteNuclearFrameVectors(sources, false);
            return false;
        }
        target = m_nBitsAllocated == 8 ? kMultiFrameGreyByte : kMultiFrameGreyWord;
        grey = true;
    }
    else if (m_nSamplesPerPixel == 3 && m_nBitsAllocated == 8 &&
             (photometric == "RGB" || photometric.Find("YBR_") == 0) &&
             (m_nPlanarConfiguration == 0 || InterleaveColourPlanes()))
        target = kMultiFrameTrueColour;
    else
    {
        WriteNuclearFrameVectors(sources, false);
        return false;
    }

    SetText(*this, 0x0008, 0x0016, target);
    if (GetTag(0x0002, 0x0002)) SetText(*this, 0x0002, 0x0002, target);
    if (grey && m_nPixelRepresentation != 0)
    {
        SetUS(*this, 0x0028, 0x0103, 0);
        UpdatePixelModule(GetTag(0x0028, 0x0103));
    }
    // Secondary captures say how they were made.
    if (target.Find("1.2.840.10008.5.1.4.1.1.7.") == 0 && !GetTag(0x0008, 0x0064))
        SetText(*this, 0x0008, 0x0064, kConversionType);
    // The object is the first instance of what it makes; every image has an orientation element, empty
    // when nothing is known.
    if (Trimmed(GetTag(0x0020, 0x0013)).IsEmpty()) SetText(*this, 0x0020, 0x0013, "1");
    SetEmpty(*this, 0x0020, 0x0020);
    // Per-frame groups that place no frame say nothing and go; those that do (each frame's plane) need
    // the measures the frames share and the content's date and time beside them.
    if (CDicomTag* perFrame = GetTag(0x5200, 0x9230); perFrame && target.Find("1.2.840.10008.5.1.4.1.1.7.") == 0)
    {
        if (!Holds(perFrame, 0x0020, 0x0032))
            RemoveTag(0x5200, 0x9230);
        else if (AddSharedPixelMeasures())
        {
            char date[40], time[40];
            Now(date, time);
            if (Trimmed(GetTag(0x0008, 0x0023)).IsEmpty()) SetText(*this, 0x0008, 0x0023, date);
            if (Trimmed(GetTag(0x0008, 0x0033)).IsEmpty()) SetText(*this, 0x0008, 0x0033, time);
        }
    }
    WriteFrameSteps(*this, (unsigned int)m_nFrames, byTime, grey);
    WriteNuclearFrameVectors(sources, false);
    return true;
}
