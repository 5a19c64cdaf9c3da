// Reading a 16-frame 512x512 file into frame images, native and in each compressed syntax, beside DCMTK
// (DicomImage, and chooseRepresentation alone) and GDCM. The goal rows put ours on one thread beside the
// single-threaded peers (GDCM's JPEG 2000 decoder in the calling thread, OpenJPEG's threads off, and
// beside it, no goal, GDCM with one OpenJPEG worker thread); the all-cores rows
// put ours on every core beside one thread of ours and, for JPEG 2000, beside GDCM on all its threads.
// Before a row is timed its contender's samples are compared with ours: equal for a lossless syntax,
// within 1 for a lossy one (IDCTs differ); a contender that disagrees is not timed. For JPEG 2000 a third
// one-core row runs OpenJPEG alone on the codestreams held in memory: the floor of any reader built on it;
// for JPEG-LS the same row runs CharLS alone.
#include "CDicomFile.h"
#include "CompareSupport.h"
#include "MCImage.h"
#include "../OpenJpegMemoryStream.h"

#include <gdcmImageReader.h>
#include <gdcmJPEG2000Codec.h>
#include <gdcmSequenceOfFragments.h>
#include <gdcmTrace.h>
#include <charls/charls.h>
#include <openjpeg.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace
{
constexpr size_t kFrames = 16, kSide = 512, kSamples = kFrames * kSide * kSide;

std::string Path(const std::string& syntax)
{
    return compare::Input("series/" + syntax + ".dcm");
}

bool Lossy(const std::string& syntax)
{
    return syntax.rfind("jpeg_baseline", 0) == 0 || syntax.rfind("jpeg_extended", 0) == 0;
}

bool Ours(const std::string& path)
{
    CDicomFile file;
    return file.ReadFile(CStringA(path.c_str()), true) && file.GetImageSlotCount() == kFrames;
}

bool DcmtkImage(const std::string& path)
{
    return compare::DcmtkPeer().image(path.c_str()) == long(kFrames);
}

bool DcmtkDecode(const std::string& path)
{
    return compare::DcmtkPeer().decode(path.c_str()) > 0;
}

// GDCM's output buffer lives across reads, as a caller decoding file after file would keep it.
std::vector<char>& GdcmBuffer()
{
    static std::vector<char> buffer;
    return buffer;
}

// GDCM as a caller uses it: its JPEG 2000 decoder then runs OpenJPEG on every core.
bool Gdcm(const std::string& path)
{
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read()) return false;
    const gdcm::Image& image = reader.GetImage();
    std::vector<char>& buffer = GdcmBuffer();
    if (buffer.size() < image.GetBufferLength()) buffer.resize(image.GetBufferLength());
    return image.GetBuffer(buffer.data());
}

// GDCM's JPEG 2000 decoder given a thread count, set up from the image as GDCM's own GetBuffer sets it
// up, the result copied into the kept buffer as GetBuffer copies it. A count of 0 decodes in the calling
// thread, OpenJPEG's threads off; a count of 1 hands every frame to one OpenJPEG worker thread while the
// caller waits, still one core at a time but with a hand-over that a busy machine makes costly.
bool GdcmJ2k(const std::string& path, int threads)
{
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read()) return false;
    const gdcm::Image& image = reader.GetImage();
    gdcm::JPEG2000Codec codec;
    codec.SetNumberOfThreadsForDecompression(threads);
    codec.SetPixelFormat(image.GetPixelFormat());
    codec.SetNumberOfDimensions(image.GetNumberOfDimensions());
    codec.SetDimensions(image.GetDimensions());
    codec.SetPlanarConfiguration(image.GetPlanarConfiguration());
    codec.SetPhotometricInterpretation(image.GetPhotometricInterpretation());
    gdcm::DataElement out;
    if (!codec.Decode(image.GetDataElement(), out)) return false;
    const gdcm::ByteValue* bytes = out.GetByteValue();
    if (!bytes || bytes->GetLength() != image.GetBufferLength()) return false;
    std::vector<char>& buffer = GdcmBuffer();
    if (buffer.size() < bytes->GetLength()) buffer.resize(bytes->GetLength());
    std::memcpy(buffer.data(), bytes->GetPointer(), bytes->GetLength());
    return true;
}

bool GdcmJ2kInThread(const std::string& path)
{
    return GdcmJ2k(path, 0);
}

bool GdcmJ2kOneWorker(const std::string& path)
{
    return GdcmJ2k(path, 1);
}

// A file's codestreams, one a frame, taken out once by GDCM's reader (one fragment a frame).
const std::vector<std::string>& Codestreams(const std::string& syntax)
{
    static std::map<std::string, std::vector<std::string>> kept;
    if (auto found = kept.find(syntax); found != kept.end()) return found->second;
    std::vector<std::string>& out = kept[syntax];
    gdcm::ImageReader reader;
    reader.SetFileName(Path(syntax).c_str());
    if (!reader.Read()) return out;
    const gdcm::SequenceOfFragments* fragments = reader.GetImage().GetDataElement().GetSequenceOfFragments();
    if (!fragments || fragments->GetNumberOfFragments() != kFrames) return out;
    for (size_t f = 0; f < kFrames; ++f)
    {
        const gdcm::ByteValue* bytes = fragments->GetFragment(f).GetByteValue();
        if (!bytes) return out = {};
        out.emplace_back(bytes->GetPointer(), bytes->GetLength());
    }
    return out;
}

const std::vector<std::string>& J2kStreams()
{
    return Codestreams("j2k");
}

// OpenJPEG as its documentation shows it, on the calling thread, every frame's samples narrowed into the
// kept buffer: no file read, no DICOM, no image. The path is ignored; the streams were taken out once.
bool OpenJpegAlone(const std::string&)
{
    const std::vector<std::string>& streams = J2kStreams();
    if (streams.size() != kFrames) return false;
    std::vector<char>& buffer = GdcmBuffer();
    if (buffer.size() < 2 * kSamples) buffer.resize(2 * kSamples);
    auto* out = reinterpret_cast<uint16_t*>(buffer.data());
    bool ok = true;
    for (size_t f = 0; f < kFrames && ok; ++f)
        ok = DecodeGreyCodestream(streams[f], kSide, out + f * kSide * kSide);
    return ok;
}

// CharLS as its documentation shows it, on the calling thread, each frame decoded straight into the kept
// buffer: no file read, no DICOM, no image. The path is ignored; the streams were taken out once.
bool CharLsAlone(const std::string&)
{
    const std::vector<std::string>& streams = Codestreams("jpegls");
    if (streams.size() != kFrames) return false;
    std::vector<char>& buffer = GdcmBuffer();
    if (buffer.size() < 2 * kSamples) buffer.resize(2 * kSamples);
    const size_t frameBytes = 2 * kSide * kSide;
    try
    {
        for (size_t f = 0; f < kFrames; ++f)
        {
            charls::jpegls_decoder decoder(streams[f].data(), streams[f].size());
            if (decoder.destination_size() != frameBytes) return false;
            decoder.decode(buffer.data() + f * frameBytes, frameBytes);
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}

// Samples of all frames as integers from raw bytes of 8- or 16-bit samples; empty when the size is off.
std::vector<int> FromBytes(const char* data, size_t size)
{
    std::vector<int> out;
    if (size == kSamples)
        for (size_t k = 0; k < kSamples; ++k)
            out.push_back(static_cast<unsigned char>(data[k]));
    else if (size == 2 * kSamples)
        for (size_t k = 0; k < kSamples; ++k)
        {
            uint16_t v;
            std::memcpy(&v, data + 2 * k, 2);
            out.push_back(v);
        }
    return out;
}

std::vector<int> OurSamples(const std::string& path)
{
    CDicomFile file;
    if (!file.ReadFile(CStringA(path.c_str()), true) || file.GetImageSlotCount() != kFrames) return {};
    std::vector<int> out;
    for (size_t f = 0; f < kFrames; ++f)
    {
        MCImage* image = file.GetImage((unsigned)f);
        if (!image || image->GetWidth() != kSide || image->GetHeight() != kSide) return {};
        const unsigned bytes = image->GetImageBitCount() / 8;
        if (bytes != 1 && bytes != 2) return {};
        const unsigned char* bits = image->GetImageBits();
        for (size_t k = 0; k < kSide * kSide; ++k)
        {
            uint16_t v = bits[k * bytes];
            if (bytes == 2) std::memcpy(&v, bits + 2 * k, 2);
            out.push_back(v);
        }
    }
    return out;
}

std::vector<int> DcmtkSamples(const std::string& path)
{
    std::vector<char> bytes(2 * kSamples);
    const long n =
        compare::DcmtkPeer().bytes(path.c_str(), reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    return n > 0 ? FromBytes(bytes.data(), size_t(n)) : std::vector<int>();
}

std::vector<int> AloneSamples(bool (*decode)(const std::string&))
{
    if (!decode("")) return {};
    return FromBytes(GdcmBuffer().data(), 2 * kSamples);
}

std::vector<int> GdcmSamples(const std::string& path, bool (*read)(const std::string&))
{
    if (!read(path)) return {};
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read()) return {};
    return FromBytes(GdcmBuffer().data(), reader.GetImage().GetBufferLength());
}

enum class Contender
{
    Ours,
    Dcmtk,
    Gdcm,
    GdcmInThread,
    GdcmOneWorker,
    OpenJpeg,
    CharLs
};

// An empty text when the contender's samples match ours (within 1 for a lossy syntax), else why not;
// each pair is checked once.
std::string Disagreement(const std::string& syntax, Contender who)
{
    static std::map<std::string, std::vector<int>> ours;
    static std::map<std::pair<std::string, Contender>, std::string> checked;
    auto done = checked.find({syntax, who});
    if (done != checked.end()) return done->second;
    std::string& problem = checked[{syntax, who}];
    if (!ours.count(syntax)) ours[syntax] = OurSamples(Path(syntax));
    const std::vector<int>& mine = ours[syntax];
    if (mine.empty()) return problem = "ours cannot decode " + syntax;
    if (who == Contender::Ours) return problem;
    const std::vector<int> theirs =
        who == Contender::Dcmtk           ? DcmtkSamples(Path(syntax))
        : who == Contender::OpenJpeg      ? AloneSamples(OpenJpegAlone)
        : who == Contender::CharLs        ? AloneSamples(CharLsAlone)
        : who == Contender::GdcmInThread  ? GdcmSamples(Path(syntax), GdcmJ2kInThread)
        : who == Contender::GdcmOneWorker ? GdcmSamples(Path(syntax), GdcmJ2kOneWorker)
                                          : GdcmSamples(Path(syntax), Gdcm);
    if (theirs.size() != mine.size()) return problem = "the peer cannot decode " + syntax;
    int worst = 0;
    for (size_t k = 0; k < mine.size(); ++k)
        worst = std::max(worst, std::abs(mine[k] - theirs[k]));
    const int allowed = Lossy(syntax) ? 1 : 0;
    if (worst > allowed)
        problem = "samples differ from ours by up to " + std::to_string(worst) + " for " + syntax;
    else
        std::fprintf(stderr, "frames: %s samples of %s agree with ours (largest difference %d)\n",
                     who == Contender::Dcmtk          ? "DCMTK"
                     : who == Contender::Gdcm         ? "GDCM"
                     : who == Contender::OpenJpeg     ? "OpenJPEG alone"
                     : who == Contender::CharLs       ? "CharLS alone"
                     : who == Contender::GdcmInThread ? "GDCM (in the calling thread)"
                                                      : "GDCM (one worker thread)",
                     syntax.c_str(), worst);
    return problem;
}

// Threads the core may use in a row: one, eight (the machine size the JPEG 2000 goal is set for), or
// every core (0).
void Read(benchmark::State& state, const std::string& syntax, Contender who, bool (*read)(const std::string&),
          unsigned threads)
{
    if (const std::string problem = Disagreement(syntax, who); !problem.empty())
        return compare::Skip(state, problem);
    const std::string path = Path(syntax);
    // The peers decode on one thread whatever the limit; it binds the core's parallel loops.
    std::unique_ptr<compare::ThreadLimit> limit;
    if (threads) limit = std::make_unique<compare::ThreadLimit>(threads);
    compare::FaultCounter faults;
    for (auto _ : state)
        if (!read(path)) state.SkipWithError("read failed");
    faults.Report(state, 1);
}

void Row(const std::string& name, const std::string& syntax, Contender who, bool (*read)(const std::string&),
         unsigned threads)
{
    benchmark::RegisterBenchmark(name.c_str(), Read, syntax, who, read, threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

int Register()
{
    gdcm::Trace::SetWarning(false);
    // OpenJPEG takes its thread count from here when a caller sets none; ours sets none and relies on
    // one thread per frame, so the variable must not give our one-thread rows more.
    unsetenv("OPJ_NUM_THREADS");
    const char* syntaxes[] = {"native",         "rle",           "jpeg_lossless", "jpeg_baseline",
                              "jpeg_extended8", "jpeg_extended", "jpegls",        "j2k"};
    for (const std::string s : syntaxes)
    {
        const std::string one = "OneCore_" + s;
        Row(one + "/ours", s, Contender::Ours, Ours, 1);
        if (s != "j2k")
        {
            Row(one + "/dcmtk", s, Contender::Dcmtk, DcmtkImage, 1);
            Row(one + "/dcmtk_decode", s, Contender::Dcmtk, DcmtkDecode, 1);
        }
        // GDCM's build here has no 12-bit lossy JPEG decoder.
        if (s == "j2k")
        {
            Row(one + "/gdcm", s, Contender::GdcmInThread, GdcmJ2kInThread, 1);
            Row(one + "/gdcm_one_worker", s, Contender::GdcmOneWorker, GdcmJ2kOneWorker, 1);
            Row(one + "/openjpeg", s, Contender::OpenJpeg, OpenJpegAlone, 1);
        }
        else if (s != "jpeg_extended")
            Row(one + "/gdcm", s, Contender::Gdcm, Gdcm, 1);
        if (s == "jpegls") Row(one + "/charls", s, Contender::CharLs, CharLsAlone, 1);
        if (s == "native") continue;
        const std::string all = "AllCores_" + s;
        Row(all + "/ours", s, Contender::Ours, Ours, 0);
        compare::Ratio(all + "/ours", one + "/ours", s + ": ours all cores / ours one thread");
        if (s == "j2k")
        {
            Row("EightCores_j2k/ours", s, Contender::Ours, Ours, 8);
            compare::Ratio("EightCores_j2k/ours", one + "/ours", "j2k: ours 8 threads / ours one thread",
                           0.25);
            Row(all + "/gdcm", s, Contender::Gdcm, Gdcm, 0);
            compare::Ratio(all + "/ours", all + "/gdcm", s + ": ours all cores / GDCM all threads");
        }
        else
            compare::Ratio(all + "/ours", one + "/dcmtk_decode",
                           s + ": ours all cores / DCMTK decode (it has one thread)");
    }
    // The same peer row twice: how far two identical measurements drift on this machine now.
    Row("OneCore_rle/dcmtk_decode_again", "rle", Contender::Dcmtk, DcmtkDecode, 1);
    compare::Twin("OneCore_rle/dcmtk_decode", "OneCore_rle/dcmtk_decode_again");

    for (const char* s : {"jpeg_baseline", "jpeg_extended8"})
        for (const char* peer : {"dcmtk", "dcmtk_decode"})
            compare::Ratio(std::string("OneCore_") + s + "/ours", std::string("OneCore_") + s + "/" + peer,
                           std::string(s) + " one core: ours / " + peer, 0.6);
    for (const char* s : {"jpeg_lossless", "jpegls"})
        for (const char* peer : {"dcmtk", "dcmtk_decode"})
            compare::Ratio(std::string("OneCore_") + s + "/ours", std::string("OneCore_") + s + "/" + peer,
                           std::string(s) + " one core: ours / " + peer, 0.9);
    // Native frames: DCMTK's plain decode reads the pixel data from the file into one buffer and hands
    // over a pointer to it; ours reads each frame from the file straight into its image and measures its
    // range and takes its fingerprint band by band as the bands land, still in the cache. Both make the
    // one copy the system's read makes; twice the plain decode is the most the scan may add.
    compare::Ratio("OneCore_native/ours", "OneCore_native/dcmtk_decode",
                   "native one core: ours (file read into the images, one scan) / DCMTK decode (file read, "
                   "pointer to its bytes)",
                   2.0);
    compare::Ratio("OneCore_native/ours", "OneCore_native/dcmtk", "native one core: ours / DicomImage");
    // 12-bit lossy: both sides run an IJG 12-bit decoder (ours GDCM's build of it, DCMTK its own), ours
    // straight into the images with range and fingerprint taken band by band; DicomImage also makes
    // its own image, the plain decode hands over the decoded words.
    compare::Ratio("OneCore_jpeg_extended/ours", "OneCore_jpeg_extended/dcmtk",
                   "jpeg_extended (12-bit) one core: ours / DicomImage");
    compare::Ratio("OneCore_jpeg_extended/ours", "OneCore_jpeg_extended/dcmtk_decode",
                   "jpeg_extended (12-bit) one core: ours / DCMTK decode");
    compare::Ratio("OneCore_j2k/ours", "OneCore_j2k/gdcm",
                   "j2k one core: ours / GDCM in the calling thread (OpenJPEG's threads off)", 0.8);
    compare::Ratio("OneCore_j2k/ours", "OneCore_j2k/gdcm_one_worker",
                   "j2k one core: ours / GDCM on one worker");
    // Both readers spend most of their time in the same OpenJPEG; these say how much each adds to it, and
    // the second is the best ours / GDCM could be.
    compare::Ratio("OneCore_j2k/ours", "OneCore_j2k/openjpeg", "j2k one core: ours / OpenJPEG alone");
    compare::Ratio("OneCore_j2k/openjpeg", "OneCore_j2k/gdcm",
                   "j2k one core: OpenJPEG alone / GDCM in the thread");
    // The same for JPEG-LS: the CharLS the core links, alone, beside ours and beside DCMTK's decoding
    // (which runs the CharLS it bundles).
    compare::Ratio("OneCore_jpegls/ours", "OneCore_jpegls/charls", "jpegls one core: ours / CharLS alone");
    compare::Ratio("OneCore_jpegls/charls", "OneCore_jpegls/dcmtk_decode",
                   "jpegls one core: CharLS alone / DCMTK decode");
    return 0;
}
const int registered = Register();
} // namespace

QM_COMPARE_MAIN()
