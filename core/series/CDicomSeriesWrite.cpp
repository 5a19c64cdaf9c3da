// Writing a series back into DICOM files: the series as one file, each file with its frames' current
// images, copies of files for export, the whole series copied into a folder, and a file's pixel data
// built from its frames in one colour model.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "FileSetCopyNames.h"
#include "FileSetPath.h"
#include "MCImage.h"
#include "TransferSyntaxUIDs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace
{
using TransferSyntaxUID::kExplicitLittle;
using TransferSyntaxUID::kJ2kLossless;
using TransferSyntaxUID::kJpegLossless;

// The images of frames for one copy. Frames decode on demand; those that decoded only for this copy
// give their images back when it is done.
class FrameImages
{
  public:
    FrameImages() = default;
    ~FrameImages()
    {
        for (CDicomFrame* frame : m_loaded)
            if (frame->GetCreateSingleImage())
                frame->DiscardImage();
            else
                frame->DropDecodedImage();
    }
    FrameImages(const FrameImages&) = delete;
    FrameImages& operator=(const FrameImages&) = delete;

    // False when the frame has no image: a copy must never lose a frame its header counts.
    bool Add(CDicomFrame* frame)
    {
        if (!frame) return false;
        const bool atHand = frame->HasImage();
        MCImage* image = frame->GetImage();
        if (!atHand) m_loaded.push_back(frame);
        if (!image) return false;
        m_images.push_back(image);
        m_frames.push_back(frame);
        return true;
    }
    std::vector<MCImage*>& Images() { return m_images; }
    // The frame each image came from, in the same order.
    const std::vector<CDicomFrame*>& Frames() const { return m_frames; }

  private:
    std::vector<CDicomFrame*> m_loaded;
    std::vector<MCImage*> m_images;
    std::vector<CDicomFrame*> m_frames;
};

// Whether stored samples of `source` mean the same in `copy`: one layout and one colour model.
bool SameSampleLayout(CDicomFile* copy, CDicomFile* source)
{
    // Coded frames of the source are decoded again into the layout the copy stores.
    if (!copy || !source || copy->IsCompressed()) return false;
    // A copy's palette is made again from its first image: stored indices would point into another.
    if (copy->IsPaletteColor() || source->IsPaletteColor()) return false;
    if (copy->m_nRows != source->m_nRows || copy->m_nColumns != source->m_nColumns ||
        copy->m_nBitsAllocated != source->m_nBitsAllocated || copy->m_nBitsStored != source->m_nBitsStored ||
        copy->m_nHighBit != source->m_nHighBit || copy->m_nSamplesPerPixel != source->m_nSamplesPerPixel ||
        copy->m_nPlanarConfiguration != source->m_nPlanarConfiguration ||
        copy->m_nPixelRepresentation != source->m_nPixelRepresentation)
        return false;
    CDicomTag* a = copy->GetTag(0x0028, 0x0004);
    CDicomTag* b = source->GetTag(0x0028, 0x0004);
    if (!a || !b) return false;
    return a->GetAsciiString().Trim() == b->GetAsciiString().Trim();
}

// Frames the viewer never changed go into the copy with the samples they were read with. The builder
// made them from the frames' images, and an image reshaped for display (non-square pixels) resizes
// back to other samples: a copy sent or exported would differ from the file in every unedited pixel.
void KeepStoredSamples(CDicomFile* copy, FrameImages& images)
{
    auto* element = copy ? dynamic_cast<CDicomTag7FE0*>(copy->GetTag(0x7FE0, 0x0010)) : nullptr;
    if (!element || copy->IsCompressed() || element->HasLentFrames()) return;
    const std::vector<CDicomFrame*>& frames = images.Frames();
    for (size_t i = 0; i < frames.size() && i < element->GetFrameCount(); ++i)
    {
        CDicomFile* source = frames[i]->GetDicomFile();
        if (!source || source == copy || !SameSampleLayout(copy, source)) continue;
        unsigned int size = 0;
        const unsigned char* stored =
            source->StoredSamplesOf((unsigned int)frames[i]->GetFrameNumber(), images.Images()[i], size);
        unsigned char* target = element->GetFrame((unsigned long)i);
        if (stored && target && size == element->GetFrameSize((unsigned long)i)) memcpy(target, stored, size);
    }
}

// The copy's pixel data from the frames' images. When the images are all of one file's frames, in
// their order, none edited since they were decoded, and the copy keeps that file's coding and pixel
// description, the copy takes the file's pixel data element as it stands: its coded fragments, the
// padding after its frames, its colour model. Otherwise the frames are built again, unchanged native
// frames from their stored samples.
bool FillPixelData(CDicomFile* copy, FrameImages& images)
{
    const std::vector<CDicomFrame*>& frames = images.Frames();
    CDicomFile* source = frames.empty() ? nullptr : frames[0]->GetDicomFile();
    bool ordered = source && (int)frames.size() == source->m_nFrames;
    for (size_t i = 0; ordered && i < frames.size(); ++i)
        ordered = frames[i]->GetDicomFile() == source && frames[i]->GetFrameNumber() == (int)i;
    if (ordered && copy->TakeStoredPixelData(source, images.Images())) return true;
    copy->SetStoredFramesSource(ordered ? source : nullptr);
    const bool built = copy->ReplaceImages(copy, images.Images());
    copy->SetStoredFramesSource(nullptr);
    if (!built) return false;
    KeepStoredSamples(copy, images);
    return true;
}

// A copy of the file without its pixel data (an MPEG stream stays), for new pixel data to go in.
std::unique_ptr<CDicomFile> HeaderCopy(CDicomFile* file)
{
    auto copy = std::make_unique<CDicomFile>(file, false);
    // The pixel data built into the copy is its only pixels: a write must keep it, and the copy has no
    // frames of its own to decode one at a time.
    copy->SetCreateImages(false);
    copy->SetCreateSingleImage(false);
    return copy;
}

// A stored name fit to be a file name in a folder: one component, nothing that leaves the folder.
bool IsFolder(const CStringA& folder)
{
    struct stat st
    {
    };
    return !folder.IsEmpty() && stat(folder.GetString(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The frames' numbers in their file, in their order.
std::vector<unsigned long> FrameNumbers(const std::vector<CDicomFrame*>& frames)
{
    std::vector<unsigned long> numbers;
    for (CDicomFrame* frame : frames)
        numbers.push_back((unsigned long)frame->GetFrameNumber());
    return numbers;
}

// "File" + number zero-padded to width + ".dcm".
CStringA NumberedName(unsigned long number, int width)
{
    char name[64];
    snprintf(name, sizeof name, "File%0*lu.dcm", width, number);
    return CStringA(name);
}
} // namespace

// ---------------------------------------------------------------- the series as one file

bool CDicomSeries::WriteFile(CStringA& path)
{
    CDicomFile* source = GetDicomFile();
    if (!source || path.IsEmpty()) return false;
    std::unique_ptr<CDicomFile> copy = HeaderCopy(source);
    // An MPEG stream is written as it stands: its frames are not images the series can code again.
    if (copy->IsMPEG()) return copy->WriteFile(path);
    const std::vector<CDicomFrame*> visible = m_FrameInfo.GetVisibleFrames();
    FrameImages images;
    for (CDicomFrame* frame : visible)
        if (!images.Add(frame)) return false;
    if (images.Images().empty()) return false;
    // The first file's stored annotations would fall on other files' frames: the new file gets those
    // of the frames it holds.
    if (!StoreAnnotations(copy.get(), visible)) return false;
    // A file that already counts its frames so keeps its header as it was; frames of that one file alone
    // keep their own values of what it holds once a frame.
    if ((int)images.Images().size() != copy->m_nFrames)
    {
        bool oneFile = true;
        for (CDicomFrame* frame : visible)
            oneFile = oneFile && frame->GetDicomFile() == source;
        if (oneFile) copy->KeepFrameValues(FrameNumbers(visible));
        copy->ChangeFrameCount((int)images.Images().size());
    }
    if (!FillPixelData(copy.get(), images)) return false;
    return copy->WriteFile(path);
}

// ---------------------------------------------------------------- the series' files

std::vector<CDicomFrame*> CDicomSeries::FramesOfFile(CDicomFile* file) const
{
    std::vector<CDicomFrame*> frames;
    for (CDicomFrame* frame : m_vFrames)
        if (frame && frame->GetDicomFile() == file) frames.push_back(frame);
    std::stable_sort(frames.begin(), frames.end(),
                     [](CDicomFrame* a, CDicomFrame* b)
                     { return a->GetFrameNumber() < b->GetFrameNumber(); });
    return frames;
}

bool CDicomSeries::WriteSeriesFile(CDicomFile* file, const CStringA& path, const CStringA& transferSyntax)
{
    if (!file || path.IsEmpty()) return false;
    StopDecodeAhead();
    // Pixels the write read from the file go again once it is done, as they went after being shown.
    if (file->IsPixelDataDeferred())
    {
        const bool written = WriteSeriesCopy(file, path, transferSyntax);
        file->ReleaseDeferredPixelData();
        return written;
    }
    return WriteSeriesCopy(file, path, transferSyntax);
}

bool CDicomSeries::WriteSeriesCopy(CDicomFile* file, const CStringA& path, const CStringA& transferSyntax)
{
    // A data set without frames has nothing the frames could have changed.
    if (file->m_nFrames <= 0 && !file->GetTag(0x7FE0, 0x0010)) return HeaderCopy(file)->WriteFile(path);
    std::unique_ptr<CDicomFile> copy = HeaderCopy(file);
    // An MPEG stream keeps its own syntax: nothing here can code it into another.
    if (copy->IsMPEG()) return copy->WriteFile(path);

    // Every frame of the file, hidden ones too, so that hiding a frame never drops it from its file.
    const std::vector<CDicomFrame*> frames = FramesOfFile(file);
    FrameImages images;
    for (CDicomFrame* frame : frames)
        if (!images.Add(frame)) return false;
    if (images.Images().empty()) return false;
    // Annotations go in before the pixels: a copy that takes them may change its transfer syntax.
    if (!StoreAnnotations(copy.get(), frames)) return false;
    if ((int)images.Images().size() != copy->m_nFrames) copy->ChangeFrameCount((int)images.Images().size());
    if (!transferSyntax.IsEmpty() && transferSyntax != copy->GetTransferSyntax())
        copy->SetTransferSyntax(transferSyntax);
    if (!FillPixelData(copy.get(), images)) return false;
    return copy->WriteFile(path);
}

bool CDicomSeries::WriteFile(CDicomFile* file, CStringA path, unsigned long index)
{
    (void)index;
    return WriteSeriesFile(file, path, CStringA());
}

bool CDicomSeries::WriteFile(unsigned long p)
{
    if (p >= m_vFiles.size() || !m_vFiles[p]) return false;
    return WriteFile(m_vFiles[p], m_vFiles[p]->GetPathFileName(), p);
}

bool CDicomSeries::WriteFile(unsigned long p, CStringA path)
{
    if (p >= m_vFiles.size()) return false;
    return WriteFile(m_vFiles[p], path, p);
}

bool CDicomSeries::WriteFiles()
{
    bool ok = true;
    for (unsigned long p = 0; p < m_vFiles.size(); ++p)
        ok = WriteFile(p) && ok;
    return ok;
}

void CDicomSeries::ModifyFiles(CDicomTag* element, bool add)
{
    KeepOriginalHeaders();
    if (!element) return;
    const unsigned short group = element->GetGroup(), number = element->GetElement();
    // The frames rest on these counts and numbers; they change only through their own operations.
    if ((group == 0x0020 && (number == 0x0012 || number == 0x0013)) || (group == 0x0028 && number == 0x0008))
        return;
    for (CDicomFile* file : m_vFiles)
    {
        if (!file) continue;
        if (add)
            file->AddTag(element);
        else
            file->RemoveTag(group, number);
    }
}

// ---------------------------------------------------------------- copies

CDicomFile* CDicomSeries::CreateFileCopy(CDicomFile* file, CopyForm form, int codec, bool toRGB)
{
    if (!file) return nullptr;
    std::unique_ptr<CDicomFile> copy = HeaderCopy(file);
    if (form == CopyForm::Nema2) copy->ConvertToNema2();
    const int count = file->m_nFrames;
    if (count <= 0) return copy.release();
    // The copy holds the MPEG stream itself.
    if (form != CopyForm::Nema2 && file->IsMPEG()) return copy.release();
    if (toRGB && form != CopyForm::Nema2 && copy->IsPaletteColor()) copy->ConvertHeaderToRGB();

    FrameImages images;
    for (CDicomFrame* frame : m_FrameInfo.GetVisibleFrames())
    {
        if (!frame || frame->GetDicomFile() != file) continue;
        if ((int)images.Images().size() == count) break;
        if (!images.Add(frame)) return nullptr;
    }
    if (images.Images().empty()) return nullptr;
    // Hidden frames stay out of a copy; its header then counts the frames it holds, and keeps the values
    // it holds once a frame for those frames only.
    if ((int)images.Images().size() != count)
    {
        copy->KeepFrameValues(FrameNumbers(images.Frames()));
        copy->ChangeFrameCount((int)images.Images().size());
    }

    if (form == CopyForm::Compressed && codec != 2 && copy->IsUncompressed())
    {
        if (!copy->GetHasPreable()) copy->ConvertToPart10();
        copy->SetTransferSyntax(CStringA(codec == 0   ? kJ2kLossless
                                         : codec == 1 ? kJpegLossless
                                                      : kExplicitLittle));
    }
    if (!FillPixelData(copy.get(), images)) return nullptr;
    return copy.release();
}

CDicomFile* CDicomSeries::CreateTempFile(CDicomFile* file, bool toRGB)
{
    return CreateFileCopy(file, CopyForm::Plain, 2, toRGB);
}

CDicomFile* CDicomSeries::CreateTempFile(unsigned long n, bool toRGB)
{
    return CreateFileCopy(GetDicomFile(n), CopyForm::Plain, 2, toRGB);
}

CDicomFile* CDicomSeries::CreateNema2TempFile(unsigned long n)
{
    return CreateFileCopy(GetDicomFile(n), CopyForm::Nema2, 2, false);
}

CDicomFile* CDicomSeries::CreateCompressedTempFile(CDicomFile* file, int codec, bool toRGB)
{
    return CreateFileCopy(file, CopyForm::Compressed, codec, toRGB);
}

CDicomFile* CDicomSeries::CreateCompressedTempFile(unsigned long n, int codec, bool toRGB)
{
    return CreateFileCopy(GetDicomFile(n), CopyForm::Compressed, codec, toRGB);
}

// The file is replaced through a temporary file beside it, so an older file of the name survives a
// failed write and a read-only one is replaced all the same; the umask decides the new file's mode.
bool CDicomSeries::WriteTempFile(CStringA& folder, int n, bool nema2)
{
    if (n < 0) return false;
    std::unique_ptr<CDicomFile> copy(nema2 ? CreateNema2TempFile((unsigned long)n)
                                           : CreateTempFile((unsigned long)n, false));
    if (!copy) return false;
    CStringA path = folder + NumberedName((unsigned long)n + 1, 4);
    return copy->WriteFile(path);
}

bool CDicomSeries::WriteCompressedTempFile(CStringA& folder, int n, int codec)
{
    if (n < 0) return false;
    std::unique_ptr<CDicomFile> copy(CreateCompressedTempFile((unsigned long)n, codec, false));
    if (!copy) return false;
    CStringA path = folder + NumberedName((unsigned long)n + 1, 4);
    return copy->WriteFile(path);
}

// ---------------------------------------------------------------- copy into a folder

bool CDicomSeries::CopySeriesToFolder(CStringA folder, CStringA transferSyntax)
{
    const unsigned long count = GetDicomFileCount();
    if (count == 0) return false;
    folder = FileSetPath::WithSlash(folder);
    if (!IsFolder(folder)) return false;
    // The folder becomes a file set of its own: every copy takes a name a DICOMDIR may list (FILE0001
    // on, whatever the stored names were); only an earlier copy of the same instance is written over.
    FileSetCopyNames names(folder);
    bool ok = true, wrote = false;
    for (unsigned long i = 0; i < count; ++i)
    {
        CDicomFile* file = GetDicomFile(i);
        if (!file) continue;
        const CStringA name = names.NameFor(file->GetSOPInstanceUID());
        const bool written = WriteSeriesFile(file, folder + name, transferSyntax);
        ok = ok && written;
        wrote = wrote || written;
    }
    return ok && wrote;
}

// ---------------------------------------------------------------- pixel data from the frames

bool CDicomSeries::BuildImageData(CDicomTag7FE0* element,
                                  bool (*build)(CDicomFile*, std::vector<MCImage*>&, CDicomTag7FE0*),
                                  bool palette)
{
    CDicomFile* file = GetDicomFile();
    if (!file || !element) return false;
    const int count = file->m_nFrames;
    if (palette && count <= 0) return false;
    // The file's own frames as the series shows them, not the first frames of the series: those may
    // belong to other files.
    FrameImages frames;
    for (CDicomFrame* frame : m_FrameInfo.GetVisibleFrames())
    {
        if ((long long)frames.Images().size() >= count) break;
        if (!frame || frame->GetDicomFile() != file) continue;
        // The file could give no better image for this frame than the frame itself.
        if (!frames.Add(frame)) return false;
    }
    // A shorter list would leave the frame count and the pixel data out of step; the builder refuses it.
    std::vector<MCImage*>& images = frames.Images();
    const unsigned long before = element->GetFrameCount();
    if (!build(file, images, element)) return false;
    if (!palette) return true;
    // The tables follow the indices just written, whatever palette elements the file had before.
    MCImage first(images[0]);
    if (first.ConvertToPalette() && CDicomFile::WritePaletteData(file, &first)) return true;
    element->TruncateFrames(before);
    return false;
}

#define QM_SERIES_IMAGE_DATA(Name, Palette)                                                                  \
    bool CDicomSeries::Name(CDicomTag7FE0* element)                                                          \
    {                                                                                                        \
        return BuildImageData(element, &CDicomFile::Name, Palette);                                          \
    }
QM_SERIES_IMAGE_DATA(CreateRGBImageData, false)
QM_SERIES_IMAGE_DATA(CreateARGBImageData, false)
QM_SERIES_IMAGE_DATA(CreateRGBAImageData, false)
QM_SERIES_IMAGE_DATA(CreateCMYKImageData, false)
QM_SERIES_IMAGE_DATA(CreateYBRFullImageData, false)
QM_SERIES_IMAGE_DATA(CreateYBRFull422ImageData, false)
QM_SERIES_IMAGE_DATA(CreateYBRPartial422ImageData, false)
QM_SERIES_IMAGE_DATA(CreateMonochromeImageData, false)
QM_SERIES_IMAGE_DATA(CreatePaletteImageData, true)
#undef QM_SERIES_IMAGE_DATA
