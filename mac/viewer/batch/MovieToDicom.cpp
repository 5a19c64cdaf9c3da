#include "MovieToDicom.h"

#include "BatchFrame.h"
#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "HeaderTemplate.h"
#include "JpegCodec.h"
#include "MCMovieFolder.h"
#include "MCVideoReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kJpegBaseline = "1.2.840.10008.1.2.4.50";
constexpr double kMiB = 1048576.0;
// The in-memory test counts this much more than the frames, for the header around them.
constexpr double kMemorySlack = 8192.0;

enum Error
{
    kUnreadableMovie = 21,
    kNoImage = 22,
    kNoFrames = 23,
    kNoJpeg = 26,
    kTempWrite = 27,
    kTempCreate = 28,
    kWriteFailed = 29,
    kExists = 30,
};

struct FreeDeleter
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using CodedBytes = std::unique_ptr<unsigned char, FreeDeleter>;

// One coded frame waiting for its volume: in memory, or in a file of the private folder.
struct Coded
{
    CodedBytes data;
    uint32_t size = 0;
    std::string file;
};

// What every volume of one movie shares.
struct Movie
{
    int width = 0;
    int height = 0;
    bool grey = false;
    double frameTime = 0;
    const MovieToDicomOptions* options = nullptr;
};

std::string BaseOf(const std::string& movie)
{
    const size_t slash = movie.rfind('/');
    const size_t dot = movie.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? movie.substr(0, dot) : movie;
}

// A new object of the movie's frames with its pixel description, UIDs and the template's elements;
// `frames` null leaves the pixel data out (it is streamed after the header).
std::unique_ptr<CDicomFile> NewObject(const std::string& path, const Movie& m, unsigned count, _COMPRESSEDFRAME* frames)
{
    char sop[128] = {}, study[128] = {}, series[128] = {};
    GenerateDICOMUniqueIdentifier(sop, CDicom::m_strSOPInstanceUIDRoot);
    GenerateDICOMUniqueIdentifier(study, CDicom::m_strStudyUIDRoot);
    GenerateDICOMUniqueIdentifier(series, CDicom::m_strSeriesUIDRoot);
    auto file = std::make_unique<CDicomFile>(path.c_str(), kJpegBaseline, sop, study, series, m.width, m.height,
                                             m.grey ? CDicomHeader::FILEMODE_MONO8 : CDicomHeader::FILEMODE_RGB,
                                             m.frameTime, count, frames);
    // Colour baseline JPEG codes luminance and half-width chrominance.
    if (!m.grey) file->ModifyValue(0x0028, 0x0004, "YBR_FULL_422", 12);
    if (m.options->headerTemplate) HeaderTemplate::apply(*file, *m.options->headerTemplate);
    return file;
}

// True when the file reads back as an object of `count` frames of the movie's size.
bool Verify(const std::string& path, const Movie& m, unsigned count)
{
    CDicomFile check;
    return check.ReadHeader(CStringA(path.c_str()), true) && check.m_nFrames == int32_t(count) &&
           check.m_nRows == m.height && check.m_nColumns == m.width;
}

bool WriteMemoryVolume(const std::string& path, const Movie& m, std::vector<Coded>& frames)
{
    std::vector<_COMPRESSEDFRAME> records;
    records.reserve(frames.size());
    for (Coded& c : frames)
        records.push_back({m.width, m.height, c.size, c.data.release()}); // the object takes them over
    const unsigned count = unsigned(records.size());
    frames.clear();
    const std::unique_ptr<CDicomFile> file = NewObject(path, m, count, records.data());
    for (_COMPRESSEDFRAME& r : records)
        std::free(r.data); // whatever the object did not take
    return BatchFrame::writeDicomFile(*file, path) && Verify(path, m, count);
}

bool Put(FILE* out, const void* bytes, size_t n)
{
    return std::fwrite(bytes, 1, n, out) == n;
}

bool PutLE32(FILE* out, uint32_t v)
{
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Put(out, b, 4);
}

bool PutItem(FILE* out, uint16_t element, uint32_t length)
{
    const unsigned char tag[4] = {0xFE, 0xFF, uint8_t(element), uint8_t(element >> 8)};
    return Put(out, tag, 4) && PutLE32(out, length);
}

// Copies one frame file of the private folder into the output; false unless it holds `size` bytes.
bool CopyFrame(FILE* out, const Coded& c)
{
    const int fd = ::open(c.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st
    {
    };
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == c.size;
    std::vector<unsigned char> chunk(1 << 16);
    uint64_t left = c.size;
    while (ok && left > 0)
    {
        const ssize_t n = ::read(fd, chunk.data(), size_t(std::min<uint64_t>(left, chunk.size())));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0 && Put(out, chunk.data(), size_t(n));
        if (ok) left -= uint64_t(n);
    }
    ::close(fd);
    return ok;
}

// The header as the object has it, then the frames streamed one by one from their files, so that
// the pixel data never needs to be held in memory.
bool WriteDiskVolume(const std::string& path, const Movie& m, std::vector<Coded>& frames)
{
    const unsigned count = unsigned(frames.size());
    uint64_t total = 4ull * count;
    for (const Coded& c : frames)
        total += uint64_t(c.size) + 8;
    if (total >= 0xFFFFFFFFull) return false; // the offset table cannot point past 4 GiB
    const std::unique_ptr<CDicomFile> file = NewObject(path, m, count, nullptr);
    // Nothing may follow the pixel data in this layout.
    for (size_t i = file->size(); i-- > 0;)
        if (CDicomTag* e = (*file)[i]; e && e->GetGroup() >= 0x7FE0) file->RemoveTag(e->GetGroup(), e->GetElement());
    const bool written = BatchFrame::writeFileReplacing(path,
                                            [&](FILE* out)
                                            {
                                                if (!file->CDicomHeader::WriteFile(out)) return false;
                                                static const unsigned char pixelData[] = {0xE0, 0x7F, 0x10, 0x00, 'O', 'B', 0, 0};
                                                if (!Put(out, pixelData, sizeof pixelData) || !PutLE32(out, 0xFFFFFFFFu))
                                                    return false;
                                                if (!PutItem(out, 0xE000, 4 * count)) return false;
                                                uint32_t offset = 0;
                                                for (const Coded& c : frames)
                                                {
                                                    if (!PutLE32(out, offset)) return false;
                                                    offset += c.size + 8;
                                                }
                                                for (const Coded& c : frames)
                                                    if (!PutItem(out, 0xE000, c.size) || !CopyFrame(out, c)) return false;
                                                return PutItem(out, 0xE0DD, 0) && std::fflush(out) == 0;
                                            });
    return written && Verify(path, m, count);
}

// A new file in the private folder, made by this call alone (never through a link), readable by
// this user only; -1 when it cannot be made.
int CreateFrameFile(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteAll(int fd, const unsigned char* bytes, size_t n)
{
    while (n > 0)
    {
        const ssize_t w = ::write(fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        n -= size_t(w);
    }
    return true;
}
} // namespace

bool MovieToDicom::isMovie(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = path.substr(dot + 1);
    return ext == "mov" || ext == "mp4" || ext == "wmv" || ext == "avi";
}

std::string MovieToDicom::outputName(const std::string& movie, long volume)
{
    if (volume <= 0) return BaseOf(movie) + ".dcm";
    char part[32];
    std::snprintf(part, sizeof part, "_part_%04ld.dcm", volume);
    return BaseOf(movie) + part;
}

double MovieToDicom::frameTime(double framesPerSecond, bool inMemory)
{
    if (framesPerSecond > 0) return 1000.0 / framesPerSecond;
    return inMemory ? 30.0 : 33.0;
}

std::string MovieToDicom::errorText(int error)
{
    switch (error)
    {
    case kUnreadableMovie: return "Error 21: The movie could not be read";
    case kNoImage: return "Error 22: A frame of the movie could not be decoded";
    case kNoFrames: return "Error 23: The movie has no frames";
    case 24: return "Error 24: There is not enough memory";
    case 25: return "Error 25: There is not enough memory";
    case kNoJpeg: return "Error 26: Temporary jpeg frame could not be created";
    case kTempWrite: return "Error 27: Temporary jpeg file could not be written";
    case kTempCreate: return "Error 28: Temporary jpeg file could not be created";
    case kWriteFailed: return "Error 29: The DICOM file could not be written";
    case kExists: return "Error 30: The DICOM file exists and was left as it is";
    default: return {};
    }
}

MovieToDicomResult MovieToDicom::convert(const std::string& movie, const MovieToDicomOptions& options,
                                         RunOutputs& outputs)
{
    MovieToDicomResult result;
    // The reader's or the file's own reason follows the message, so the user learns what went wrong.
    auto fail = [&](int error, const std::string& reason = std::string())
    {
        result.error = error;
        result.errorText = errorText(error);
        if (!reason.empty()) result.errorText += ": " + reason;
        return result;
    };
    // Unsplit, the one name is known before any frame is decoded.
    if (!options.splitToVolumes && !outputs.mayWrite(outputName(movie, 0)))
    {
        result.skipped.push_back(outputName(movie, 0));
        return fail(kExists);
    }

    MCVideoReader reader;
    if (reader.Open(movie) != 0) return fail(kUnreadableMovie, reader.GetLastError());
    Movie m;
    m.options = &options;
    m.frameTime = frameTime(reader.GetFrameRate(), options.inMemory);
    int width = 0, height = 0;
    if (CDicomFile* t = options.headerTemplate)
    {
        // The template's size when it names one; grey pictures for a grey template.
        if (HeaderTemplate::rows(*t) > 0 && HeaderTemplate::columns(*t) > 0)
        {
            width = HeaderTemplate::columns(*t);
            height = HeaderTemplate::rows(*t);
        }
        m.grey = HeaderTemplate::wantsGrey(*t);
    }
    reader.SetOutput(width, height, m.grey);
    m.width = reader.GetOutputWidth();
    m.height = reader.GetOutputHeight();
    const int quality = std::clamp(options.quality, 1, 100); // 0 would code lossless, not baseline
    const double limit = double(std::max(options.volumeSizeMB, 0L)) * kMiB;
    const double slack = options.inMemory ? kMemorySlack : 0.0;

    MCMovieFolder folder(options.tempRoot); // removes its frame files and itself on return
    std::string folderPath;
    if (!options.inMemory && (folderPath = folder.GetPath()).empty()) return fail(kTempCreate);

    std::vector<Coded> volume;
    double total = 0;
    long closed = 0;
    auto writeVolume = [&](long number) -> bool
    {
        const std::string path = outputName(movie, number);
        if (!outputs.mayWrite(path))
        {
            result.skipped.push_back(path);
            fail(kExists);
            return false;
        }
        const bool ok = options.inMemory ? WriteMemoryVolume(path, m, volume) : WriteDiskVolume(path, m, volume);
        for (const Coded& c : volume)
            if (!c.file.empty()) folder.Remove(c.file);
        volume.clear();
        total = 0;
        if (!ok)
        {
            fail(kWriteFailed, path);
            return false;
        }
        outputs.wrote(path);
        result.written.push_back(path);
        return true;
    };

    std::vector<uint8_t> pixels, next;
    bool have = reader.ReadFrame(pixels);
    if (!have) return reader.Failed() ? fail(kNoImage, reader.GetLastError()) : fail(kNoFrames);
    long index = 0;
    while (have)
    {
        Coded coded;
        unsigned char* jpeg = nullptr;
        size_t size = 0;
        if (!JPEG_Compress(pixels.data(), pixels.size(), unsigned(m.width), unsigned(m.height), m.grey ? 8 : 24,
                           quality, &jpeg, &size) ||
            !jpeg || size == 0 || size >= 0xFFFFFFF0u)
        {
            std::free(jpeg);
            return fail(kNoJpeg);
        }
        coded.data.reset(jpeg);
        coded.size = uint32_t(size);
        if (coded.size % 2)
        {
            // Items have even lengths: one zero byte after the end of image, which decoders ignore.
            auto* grown = static_cast<unsigned char*>(std::realloc(coded.data.get(), size + 1));
            if (!grown) return fail(kNoJpeg);
            (void)coded.data.release();
            coded.data.reset(grown);
            grown[coded.size++] = 0;
        }
        if (!options.inMemory)
        {
            char name[32];
            std::snprintf(name, sizeof name, "frame%08ld.jpg", index);
            coded.file = folderPath + name;
            const int fd = CreateFrameFile(coded.file);
            if (fd < 0) return fail(kTempCreate, std::strerror(errno));
            folder.Adopt(coded.file);
            const bool ok = WriteAll(fd, coded.data.get(), coded.size);
            if (::close(fd) != 0 || !ok) return fail(kTempWrite);
            coded.data.reset();
        }
        total += coded.size;
        volume.push_back(std::move(coded));
        ++index;

        have = reader.ReadFrame(next);
        if (!have && reader.Failed()) return fail(kNoImage, reader.GetLastError()); // what is written stays
        if (!have)
        {
            if (!writeVolume(closed > 0 ? closed + 1 : 0)) return result;
        }
        else if (options.splitToVolumes && total + slack > limit)
        {
            if (!writeVolume(++closed)) return result;
        }
        pixels.swap(next);
    }
    result.done = true;
    return result;
}
