// Filling a series: from files, one file, files added one by one, images, bitmaps and attributes.
#include "Application.h"
#include "ByteReader.h"
#include "CDicom.h"
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCImage.h"
#include "TransferSyntaxUIDs.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <unordered_map>

namespace
{
using TransferSyntaxUID::kExplicitLittle;

// The constructor fills the three zeroed buffers, so a NewUIDs is complete once declared. Callers
// keep it as a local across the CDicomFile constructor, which gets bare pointers into these
// arrays.
struct NewUIDs
{
    char sop[128] = {}, study[128] = {}, series[128] = {};
    NewUIDs()
    {
        GenerateDICOMUniqueIdentifier(sop, CDicom::m_strSOPInstanceUIDRoot);
        GenerateDICOMUniqueIdentifier(study, CDicom::m_strStudyUIDRoot);
        GenerateDICOMUniqueIdentifier(series, CDicom::m_strSeriesUIDRoot);
    }
};

// The tag is a local, so its address must not be kept after AddTag returns. ValidateTag comes
// first because it works on the tag that is then added.
void AddText(CDicomFile* file, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag tag(group, element, text);
    file->ValidateTag(&tag);
    file->AddTag(&tag);
}
} // namespace

// ---------------------------------------------------------------- building steps

CDicomHeader* CDicomSeries::CopyHeader(CDicomFile* file)
{
    // The result belongs to the caller: m_vHeaders stores it as the record of the unedited state,
    // while EditFiles hands it to a frame's undo buffer or deletes it. Pixel Data goes, so a copy
    // stays small beside its file, and the group length goes with it because it would describe an
    // element that is no longer there.
    auto* header = new CDicomHeader(file, false);
    header->RemoveTag(0x7FE0, 0x0010);
    header->RemoveTag(0x7FE0, 0x0000);
    return header;
}

// Fills the empty slots of m_vHeaders with copies of the files as they stand now, then hands those
// copies to the frames. It has to run before the first change to a file; afterwards the copy would
// record edited values as the original.
void CDicomSeries::KeepOriginalHeaders()
{
    // Every edit of the files asks for this first, also those made outside the series' own methods:
    // the workers decoding ahead read the files it is about to change.
    StopDecodeAhead();
    // AdoptFile and AddDicomFile raise this flag when they leave a slot empty. Clearing it here
    // makes later edits return at once, until another file joins.
    if (!m_bHeadersToTake) return;
    m_bHeadersToTake = false;
    std::vector<size_t> missing;
    // Slots that already hold a copy, such as those BuildFromFiles fills, are left alone, so an
    // earlier record is not replaced by a later state.
    for (size_t p = 0; p < m_vFiles.size() && p < m_vHeaders.size(); ++p)
        if (m_vFiles[p] && !m_vHeaders[p]) missing.push_back(p);
    if (missing.empty()) return;
    // No lock is needed: each index in missing names a different slot, and neither vector changes
    // size while the tasks run.
    tbb::parallel_for(size_t(0), missing.size(),
                      [&](size_t i) { m_vHeaders[missing[i]] = CopyHeader(m_vFiles[missing[i]]); });
    // Keyed by file so that a frame finds its copy in one lookup. The frames of a multi-frame file
    // share one header object.
    std::unordered_map<const CDicomFile*, CDicomHeader*> taken;
    for (const size_t p : missing)
        taken.emplace(m_vFiles[p], m_vHeaders[p]);
    // A frame that already has an original header keeps it.
    for (CDicomFrame* frame : m_vFrames)
        if (frame && !frame->GetOriginalDicomHeader())
            if (const auto it = taken.find(frame->GetDicomFile()); it != taken.end())
                frame->SetOriginalDicomHeader(it->second);
}

// Appends to m_vFiles and m_vHeaders together. The two are parallel arrays, and BuildFrames reads
// both at the same position, so neither may grow without the other.
void CDicomSeries::AdoptFile(CDicomFile* file, bool withHeaderCopy)
{
    m_vFiles.push_back(file);
    // Left to the first edit (KeepOriginalHeaders) unless asked for: a copy at open would double the
    // memory of a file of a million items, for a record only an edit needs.
    m_vHeaders.push_back(withHeaderCopy ? CopyHeader(file) : nullptr);
    if (!withHeaderCopy) m_bHeadersToTake = true;
    // The frames own the images they take; the series lets the files free the rest when it closes.
    file->SetFreeImages(false);
}

// Appends one frame per image of the file at this position. It does not refresh the frame list, so
// the caller runs BuildFrameList once its files are in. The header may still be null here;
// KeepOriginalHeaders supplies it later.
void CDicomSeries::BuildFrames(size_t position)
{
    CDicomFile* file = m_vFiles[position];
    CDicomHeader* header = m_vHeaders[position];
    const int frames = std::max(file->m_nFrames, 0);
    const bool single = file->GetCreateSingleImage();
    // In single-image mode image 0 is fetched once and shared: a file with 3 frames gives frames
    // numbered 0, 1 and 2 that hold the same image pointer. Otherwise each frame asks for its own
    // image.
    MCImage* first = single ? file->GetImage(0) : nullptr;
    // A file without images, or with a negative count, still gets one frame with no image, so its
    // header can be reached through the series.
    if (frames == 0)
    {
        m_vFrames.push_back(new CDicomFrame(file, header, (int)position, nullptr, 0, true));
        return;
    }
    for (int k = 0; k < frames; ++k)
    {
        MCImage* image = single ? first : file->GetImage((unsigned)k);
        m_vFrames.push_back(new CDicomFrame(file, header, (int)position, image, k, true));
    }
}

// m_FrameInfo is derived from m_vFrames and does not follow it by itself; code that appends frames
// has to call this afterwards.
void CDicomSeries::BuildFrameList()
{
    m_FrameInfo.Create(m_vFrames);
}

// The labels are emptied first, so a series without a file does not keep those of an earlier one.
// They come from the first file, which is why the callers run this after SortSeries.
void CDicomSeries::FillOrientation()
{
    for (CStringA& label : m_strOrientation)
        label.Empty();
    if (CDicomFile* file = GetDicomFile(0)) file->GetImageOrientation(0, m_strOrientation);
}

// Pixel spacing takes precedence over ultrasound regions. With neither, m_nUnit keeps the value it
// had.
void CDicomSeries::SettleUnit()
{
    if (HasPixelSpacing())
        m_nUnit = 1;
    else if (HasUSRegions())
        m_nUnit = 3;
}

// ---------------------------------------------------------------- from files

void CDicomSeries::CreateOneFileSeries(CDicomFile* file, CDicomDir* dir)
{
    // Expects a series that was just closed: BuildFrames(0) takes the file at position 0, which is
    // the adopted one only if m_vFiles was empty before.
    m_pDicomDir = dir;
    AdoptFile(file, false);
    BuildFrames(0);
    BuildFrameList();
    m_bDicomFile = true;
    SettleUnit();
    FillVolumeInfo();
    SearchForAnnotations();
    AdjustCreateSingleImage();
}

bool CDicomSeries::CreateFromFiles(std::vector<CDicomFile*>& files)
{
    CloseAllFiles();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    return BuildFromFiles(files);
}

// Expects a closed series, since it appends to m_vFiles but overwrites m_vHeaders. Unlike
// AdoptFile it takes the header copies at once. An empty list returns false and changes nothing.
bool CDicomSeries::BuildFromFiles(std::vector<CDicomFile*>& files)
{
    if (files.empty()) return false;
    // The series owns every file it is handed, also those of a list it refuses.
    if (std::find(files.begin(), files.end(), nullptr) != files.end())
    {
        // After a refusal the pointers in the caller's list are dead and must not be used again.
        // Deleting the null entries does nothing, so the loop needs no check.
        for (CDicomFile* file : files)
            delete file;
        CloseAllFiles();
        return false;
    }
    m_bDicomFile = m_bDicomSeries = true;
    for (CDicomFile* file : files)
    {
        m_vFiles.push_back(file);
        file->SetFreeImages(false);
    }
    const size_t count = m_vFiles.size();
    // Sized before the tasks start, because they write by index and a growing vector would move
    // the slots under them.
    m_vHeaders.assign(count, nullptr);
    // Each task writes only its own slot; the frame-list mutex is not involved.
    tbb::parallel_for(size_t(0), count, [this](size_t i) { m_vHeaders[i] = CopyHeader(m_vFiles[i]); });
    // The returned image is dropped; the call is made for its effect on the file, in parallel,
    // before BuildFrames asks for the images one file after another.
    tbb::parallel_for(size_t(0), count, [this](size_t i) { m_vFiles[i]->GetImage(0); });
    for (size_t p = 0; p < count; ++p)
        BuildFrames(p);
    BuildFrameList();
    SortSeries();
    FillOrientation();
    FillVolumeInfo();
    SearchForAnnotations();
    AdjustCreateSingleImage();
    SettleUnit();
    return true;
}

// The swap empties m_vFiles before CreateFromFiles closes the series, so closing cannot reach the
// files that are about to be used again. With no files the series ends up closed and the result is
// false.
bool CDicomSeries::Recreate()
{
    std::vector<CDicomFile*> files;
    files.swap(m_vFiles);
    return CreateFromFiles(files);
}

// On false the caller still owns the file, unlike with CreateFromFiles, which deletes the files of
// a refused list. The series is closed in either case.
bool CDicomSeries::CreateFromFile(CDicomFile* file, CStringA const& path)
{
    CloseAllFiles();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    if (!file) return false;
    m_pDicomDir = theAppl.CreateDicomDir();
    if (!m_pDicomDir) return false;
    CStringA full = path;
    m_pDicomDir->CreateFromFile(CDicomFile::GetPathFromFullName(full),
                                CDicomFile::GetFileNameFromFullName(full));
    CreateOneFileSeries(file, m_pDicomDir);
    return true;
}

// Opening has two halves: ReadFileToOpen touches no member of the series, and OpenReadFile then
// replaces the content with what was read.
bool CDicomSeries::OpenFile(CStringA& path)
{
    CStringA problem;
    CDicomFile* file = ReadFileToOpen(path, problem);
    return OpenReadFile(file, path, problem);
}

// Returns a file the caller owns, or null with the reason in problem. The pixel part is read only
// if the header could be read; on success problem stays empty.
CDicomFile* CDicomSeries::ReadFileToOpen(const CStringA& path, CStringA& problem)
{
    problem.Empty();
    auto file = std::make_unique<CDicomFile>();
    if (!file->ReadHeader(path, true, CDicomHeader::HeaderFrames::Declared) || !file->ReadFile(path, true))
    {
        // A file refused for a bound of this machine says which, where damage says nothing more.
        problem = file->GetDecodeProblem().IsEmpty() ? file->GetReadProblem() : file->GetDecodeProblem();
        return nullptr;
    }
    return file.release();
}

// Takes ownership of read whatever the outcome. A null file still closes the present series and
// records problem, so a failed open does not leave the former images in place.
bool CDicomSeries::OpenReadFile(CDicomFile* read, const CStringA& path, const CStringA& problem)
{
    std::unique_ptr<CDicomFile> file(read);
    CloseAllFiles();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    m_strOpenProblem = problem;
    if (!file) return false;
    if (!CreateFromFile(file.get(), path))
    {
        // The reason is copied out before the reset below, which destroys the file that holds it.
        m_strOpenProblem = file->GetDecodeProblem().IsEmpty() ? file->GetReadProblem() : file->GetDecodeProblem();
        // CreateFromFile fails only before it adopts the file.
        file.reset();
        CloseAllFiles();
        return false;
    }
    // The series owns the file now.
    m_strOpenProblem = file->GetDecodeProblem();
    file.release();
    return true;
}

// Adds to the present content without closing it, and the series takes the file over. There is no
// SortSeries here, so the new frames stand at the end of m_vFrames.
void CDicomSeries::InsertFile(CDicomFile* file)
{
    if (!file) return;
    AdoptFile(file, false);
    BuildFrames(m_vFiles.size() - 1);
    BuildFrameList();
    FillVolumeInfo();
    SearchForAnnotations();
    AdjustCreateSingleImage();
}

// One step of a load that adds files in turn and ends with FinishAddFiles. With listFrames false
// the frame list is not rebuilt for each file, which spares going over the growing list every
// time, but it is then out of date until BuildFrameList runs.
bool CDicomSeries::AddDicomFile(CDicomFile* file, bool keepImages, bool listFrames)
{
    if (!file) return false;
    file->SetCreateSingleImage(true);
    // No copy yet: such frames keep no header undo, and a copy per file would double the memory of a
    // directory of many thousands of records. The first edit takes it (KeepOriginalHeaders).
    m_vHeaders.push_back(nullptr);
    m_bHeadersToTake = true;
    m_vFiles.push_back(file);
    const size_t position = m_vFiles.size() - 1;
    CDicomHeader* header = nullptr;
    const int frames = std::max(file->m_nFrames, 0);
    if (frames > 0)
    {
        file->UpdateWindowModule(*file);
        // Pixels still in the file are read when a frame is first shown, not as the file joins.
        const bool deferred = !keepImages && file->IsPixelDataDeferred();
        for (int k = 0; k < frames; ++k)
        {
            MCImage* image = deferred ? nullptr : file->GetImage((unsigned)k);
            file->CreateWindowValues((unsigned)k);
            m_vFrames.push_back(new CDicomFrame(file, header, (int)position, image, k, keepImages));
        }
    }
    else
        m_vFrames.push_back(new CDicomFrame(file, header, (int)position, nullptr, 0, true));
    if (listFrames) BuildFrameList();
    file->SetFreeImages(false);
    m_bDicomFile = true;
    return true;
}

// Completes a run of AddDicomFile calls and returns the number of frames; with none it returns 0
// and leaves the series as it is. Sorting comes first because the orientation is read from the
// first file.
unsigned long CDicomSeries::FinishAddFiles()
{
    if (GetFrameCount() == 0) return 0;
    SortSeries();
    FillVolumeInfo();
    SearchForAnnotations();
    AdjustCreateSingleImage();
    SettleUnit();
    FillOrientation();
    if (HasVOILUT())
    {
        SetVOILUT(0);
        EnableVOILUT(true);
    }
    // Gives the whole series one common window range. The start values are reversed extremes, so
    // the first frame replaces them. With centres of 40 to 60 in one frame and 10 to 300 in
    // another, both end up with 10 to 300.
    int maxCenter = -268435455, minCenter = 268435455, maxWidth = -268435455, minWidth = 268435455;
    const unsigned long count = GetFrameCount();
    for (unsigned long n = 0; n < count; ++n)
        if (CDicomFrame* frame = GetFrame(n))
        {
            maxCenter = std::max(maxCenter, frame->GetMaxCenter());
            minCenter = std::min(minCenter, frame->GetMinCenter());
            maxWidth = std::max(maxWidth, frame->GetMaxWidth());
            minWidth = std::min(minWidth, frame->GetMinWidth());
        }
    // A second pass is needed because the common limits are known only after the last frame has
    // been read.
    for (unsigned long n = 0; n < count; ++n)
        if (CDicomFrame* frame = GetFrame(n))
        {
            frame->SetMaxCenter(maxCenter);
            frame->SetMinCenter(minCenter);
            frame->SetMaxWidth(maxWidth);
            frame->SetMinWidth(minWidth);
        }
    return count;
}

// Makes the single-image mode uniform: if 3 of 10 frames have it, all 10 get it and the series
// flag is set; if none has it, the flag is cleared and the frames stay as they are. EditFiles and
// PushHeaderStep keep no undo step while the flag is set, so a mixed series would otherwise have
// frames that disagree with it.
void CDicomSeries::AdjustCreateSingleImage()
{
    if (!CDicomFile::GetDisableUndoInUS()) return;
    size_t single = 0;
    for (CDicomFrame* frame : m_vFrames)
        if (frame->GetCreateSingleImage()) ++single;
    m_bCreateSingleImage = single > 0;
    if (single > 0 && single < m_vFrames.size())
        for (CDicomFrame* frame : m_vFrames)
            frame->SetCreateSingleImage(true);
}

// ---------------------------------------------------------------- one file, images and attributes

bool CDicomSeries::CreateFile(CDicomFile* file, bool withFrames)
{
    // The other CreateFile overloads that make a file end here. A null file returns false after
    // the series has been closed; any other file is adopted, so a caller that passes a new one has
    // nothing to free.
    CloseAllFiles();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    m_bFromDatabase = false;
    if (!file) return false;
    CStringA full = file->GetPathFileName();
    m_strPath = CDicomFile::GetPathFromFullName(full);
    // A path that is not empty gets a closing slash so that a file name can be appended. An empty
    // one stays empty, since a lone slash would mean the root directory.
    if (!m_strPath.IsEmpty() && m_strPath[m_strPath.GetLength() - 1] != '/') m_strPath += "/";
    m_bDicomFile = true;
    AdoptFile(file, false);
    if (withFrames)
    {
        // Unlike BuildFrames, this gives the frames no image at first and adds no placeholder for
        // a file without images. Position 0 is right because the series was closed above.
        const int frames = std::max(file->m_nFrames, 0);
        for (int k = 0; k < frames; ++k)
        {
            auto* frame = new CDicomFrame(file, m_vHeaders.back(), 0, nullptr, k, true);
            frame->SetWindow(file);
            m_vFrames.push_back(frame);
        }
        BuildFrameList();
    }
    file->SetFreeImages(false);
    return true;
}

// The frame has no file behind it, so m_vFiles stays empty and edits that go through the files
// find nothing to change.
bool CDicomSeries::CreateFile(MCImage* image)
{
    CloseAllFiles();
    m_strPath.Empty();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    m_bFromDatabase = false;
    if (!image) return false;
    m_vFrames.push_back(new CDicomFrame(image));
    BuildFrameList();
    return true;
}

bool CDicomSeries::CreateFile(const char* path, const char* transferSyntax, const char* sopInstanceUID,
                              const char* studyInstanceUID, const char* seriesInstanceUID, int width,
                              int height, double frameTime, std::vector<MCImage*>& images)
{
    CloseAllFiles();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    m_bFromDatabase = false;
    return CreateFile(new CDicomFile(path, transferSyntax, sopInstanceUID, studyInstanceUID,
                                     seriesInstanceUID, width, height, CDicomHeader::FILEMODE_RGB, frameTime,
                                     images),
                      true);
}

bool CDicomSeries::CreateFile(const char* path, const char* transferSyntax, const char* sopInstanceUID,
                              const char* studyInstanceUID, const char* seriesInstanceUID, int width,
                              int height, unsigned char* pixels)
{
    return CreateFile(path, transferSyntax, sopInstanceUID, studyInstanceUID, seriesInstanceUID, width,
                      height, CDicomHeader::FILEMODE_RGB, pixels);
}

bool CDicomSeries::CreateFile(const char* path, const char* transferSyntax, const char* sopInstanceUID,
                              const char* studyInstanceUID, const char* seriesInstanceUID, int width,
                              int height, CDicomHeader::FileMode mode, unsigned char* pixels)
{
    CloseAllFiles();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    m_bFromDatabase = false;
    return CreateFile(new CDicomFile(path, transferSyntax, sopInstanceUID, studyInstanceUID,
                                     seriesInstanceUID, width, height, mode, pixels),
                      true);
}

// A null image is refused before the close, so the present series survives it. The image must not
// belong to this series, because its pixels are read after CloseAllFiles.
bool CDicomSeries::CreateFromImage(MCImage* image, CStringA& path)
{
    if (!image) return false;
    CloseAllFiles();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    const NewUIDs uids;
    auto* file =
        new CDicomFile(path, kExplicitLittle, uids.sop, uids.study, uids.series, (int)image->GetWidth(),
                       (int)image->GetHeight(), CDicomFile::ModeForBitCount(image->GetImageBitCount()),
                       image->GetImageBits());
    if (!CreateFile(file, true)) return false;
    FillVolumeInfo();
    SearchForAnnotations();
    AdjustCreateSingleImage();
    return true;
}

// Null entries are allowed, but at least one image must be present; otherwise the call returns
// false with the present series untouched.
bool CDicomSeries::CreateFromImages(std::vector<MCImage*> images, CStringA& path)
{
    auto first = std::find_if(images.begin(), images.end(), [](MCImage* i) { return i != nullptr; });
    if (first == images.end()) return false;
    CloseAllFiles();
    m_pDicomDir = nullptr;
    m_pDicomDirSeries = nullptr;
    // The range is taken over all the images, so that one window suits the whole file rather than
    // its first image.
    int minimum = 268435455, maximum = -268435455;
    for (MCImage* image : images)
        if (image)
        {
            minimum = std::min(minimum, image->GetMinValue());
            maximum = std::max(maximum, image->GetMaxValue());
        }
    const NewUIDs uids;
    // The first image present sets width, height and pixel mode for the whole file, so the others
    // are expected to match it.
    MCImage* model = *first;
    // The file takes the images over.
    auto* file = new CDicomFile(path, kExplicitLittle, uids.sop, uids.study, uids.series,
                                (int)model->GetWidth(), (int)model->GetHeight(),
                                CDicomFile::ModeForBitCount(model->GetImageBitCount()), 30.0, images);
    // The window has to be in the file before CreateFile runs, because that calls SetWindow with
    // the file for each frame. The two elements written are Window Center and Window Width.
    file->CreateWindowValues(0, maximum, minimum);
    char text[32];
    std::snprintf(text, sizeof text, "%d", file->GetDefWindowCenter(0));
    AddText(file, 0x0028, 0x1050, text);
    std::snprintf(text, sizeof text, "%d", file->GetDefWindowWidth(0));
    AddText(file, 0x0028, 0x1051, text);
    if (!CreateFile(file, true)) return false;
    FillVolumeInfo();
    SearchForAnnotations();
    AdjustCreateSingleImage();
    return true;
}

// Expects width * 3 * rows bytes, red first, with the top row first and no padding between rows,
// as CreateFromBitmap lays them out.
bool CDicomSeries::CreateFromRGB(std::vector<unsigned char>& rgb, int width, int rows, CStringA& path)
{
    const NewUIDs uids;
    auto* file = new CDicomFile(path, kExplicitLittle, uids.sop, uids.study, uids.series, width, rows,
                                CDicomHeader::FILEMODE_RGB, rgb.data());
    if (!CreateFile(file, true)) return false;
    FillVolumeInfo();
    SearchForAnnotations();
    AdjustCreateSingleImage();
    return true;
}

// The buffer must hold at least 6 bytes, and as many as its size field states: that figure becomes
// the bound for the checks in the overload below.
bool CDicomSeries::CreateFromBitmap(unsigned char* bitmap, CStringA& path)
{
    if (!bitmap) return false;
    // The file header's own size field is the only length this form has.
    uint32_t size = 0;
    ByteReader header(bitmap, 6);
    if (!header.Seek(2) || !header.ReadU32(size)) return false;
    return CreateFromBitmap(bitmap, size, path);
}

// Turns the bitmap into packed RGB and passes it to CreateFromRGB. The series is closed before the
// header is examined, so a refused bitmap leaves it empty.
bool CDicomSeries::CreateFromBitmap(unsigned char* bitmap, size_t length, CStringA& path)
{
    if (!bitmap) return false;
    CloseAllFiles();
    ByteReader r(bitmap, length);
    uint16_t magic = 0, bits = 0, planes = 0;
    uint32_t pixelOffset = 0, infoSize = 0, compression = 0, colours = 0;
    uint32_t rawWidth = 0, rawHeight = 0;
    // Reads follow the header's layout: the magic "BM" at 0, pixel offset at 10, then from 14 the
    // info header's size, width, height, planes, bit count and compression without a gap, and the
    // colour count at 46. An info header under 40 bytes has other fields at these places and is
    // refused.
    if (!r.ReadU16(magic) || magic != 0x4D42 || !r.Seek(10) || !r.ReadU32(pixelOffset) ||
        !r.ReadU32(infoSize) || infoSize < 40 || !r.ReadU32(rawWidth) || !r.ReadU32(rawHeight) ||
        !r.ReadU16(planes) || !r.ReadU16(bits) || !r.ReadU32(compression) || !r.Seek(46) ||
        !r.ReadU32(colours))
        return false;
    const int32_t width = (int32_t)rawWidth, height = (int32_t)rawHeight;
    // Uncompressed 8-, 24- and 32-bit bitmaps only; the matrix must fit a DICOM image.
    if ((bits != 8 && bits != 24 && bits != 32) || compression != 0) return false;
    // INT32_MIN is refused before std::abs sees it, because its absolute value does not fit an
    // int. The limit of 65535 is the largest value the 16-bit Rows and Columns elements can hold.
    if (width <= 0 || width > 65535 || height == 0 || height == INT32_MIN || std::abs(height) > 65535)
        return false;
    const uint32_t rows = (uint32_t)std::abs(height);
    const bool bottomUp = height > 0;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) &
    // ~3 gives 16. At 32 bits a row is a multiple of 4 already.
    const size_t stride = bits == 32 ? size_t(width) * 4 : (size_t(width) * (bits / 8) + 3) & ~size_t(3);
    // The copy loop below reads through bare pointers, so this check has to cover the padded rows
    // in full.
    if (!r.HasAt(pixelOffset, stride * rows)) return false;

    uint8_t table[256][3] = {};
    if (bits == 8)
    {
        // A colour count of 0 stands for the full 256 entries. The limit on the next line keeps
        // the fill loop inside the table.
        const uint32_t entries = colours == 0 ? 256 : colours;
        if (entries > 256) return false;
        std::span<const uint8_t> raw;
        // The colour table follows the 14-byte file header and the info header: with an info
        // header of 40 bytes it starts at 54.
        if (!r.Seek(14 + (size_t)infoSize) || !r.ReadSpan(size_t(entries) * 4, raw)) return false;
        // Entries are blue, green, red, reserved; indexes past the table show black.
        for (uint32_t i = 0; i < entries; ++i)
        {
            table[i][0] = raw[i * 4 + 2];
            table[i][1] = raw[i * 4 + 1];
            table[i][2] = raw[i * 4];
        }
    }
    std::vector<unsigned char> rgb;
    try
    {
        // The largest accepted matrix needs about 12.9 billion bytes, so a failed allocation is an
        // expected outcome here and is reported as false instead of an exception.
        rgb.resize(size_t(width) * 3 * rows);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    for (uint32_t y = 0; y < rows; ++y)
    {
        // Rows are stored bottom-up unless the height is negative.
        const uint32_t stored = bottomUp ? rows - 1 - y : y;
        const uint8_t* in = bitmap + pixelOffset + stride * stored;
        // The cast makes the product size_t; in 32 bits the offset would wrap for large images.
        unsigned char* out = rgb.data() + size_t(y) * width * 3;
        for (int32_t x = 0; x < width; ++x, out += 3)
        {
            if (bits == 8)
            {
                const uint8_t* c = table[in[x]];
                out[0] = c[0], out[1] = c[1], out[2] = c[2];
            }
            else
            {
                // Pixels are 3 or 4 bytes wide and start with blue, so the order is reversed for
                // RGB. The fourth byte of a 32-bit pixel is dropped.
                const uint8_t* p = in + size_t(x) * (bits / 8);
                out[0] = p[2], out[1] = p[1], out[2] = p[0];
            }
        }
    }
    return CreateFromRGB(rgb, width, (int)rows, path);
}
