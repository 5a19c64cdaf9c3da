// Reading a 16-frame 512x512 file into frame images, native and in each compressed syntax, beside DCMTK
// (DicomImage, and chooseRepresentation alone) and GDCM. The goal rows put ours on one thread beside the
// single-threaded peers (GDCM's JPEG 2000 decoder with its thread count set to one); the all-cores rows
// put ours on every core beside one thread of ours and, for JPEG 2000, beside GDCM on all its threads.
// Before a row is timed its contender's samples are compared with ours: equal for a lossless syntax,
// within 1 for a lossy one (IDCTs differ); a contender that disagrees is not timed.
#include "CDicomFile.h"
#include "CompareSupport.h"
#include "MCImage.h"

#include <gdcmImageReader.h>
#include <gdcmJPEG2000Codec.h>
#include <gdcmTrace.h>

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

// GDCM's JPEG 2000 decoder with its thread count set to one, set up from the image as GDCM's own
// GetBuffer sets it up, the result copied into the kept buffer as GetBuffer copies it.
bool GdcmJ2kOneThread(const std::string& path)
{
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read()) return false;
    const gdcm::Image& image = reader.GetImage();
    gdcm::JPEG2000Codec codec;
    codec.SetNumberOfThreadsForDecompression(1);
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

std::vector<int> GdcmSamples(const std::string& path, bool oneThread)
{
    if (!(oneThread ? GdcmJ2kOneThread(path) : Gdcm(path))) return {};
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
    GdcmOneThread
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
    const std::vector<int> theirs = who == Contender::Dcmtk
                                        ? DcmtkSamples(Path(syntax))
                                        : GdcmSamples(Path(syntax), who == Contender::GdcmOneThread);
    if (theirs.size() != mine.size()) return problem = "the peer cannot decode " + syntax;
    int worst = 0;
    for (size_t k = 0; k < mine.size(); ++k)
        worst = std::max(worst, std::abs(mine[k] - theirs[k]));
    const int allowed = Lossy(syntax) ? 1 : 0;
    if (worst > allowed)
        problem = "samples differ from ours by up to " + std::to_string(worst) + " for " + syntax;
    else
        std::fprintf(stderr, "frames: %s samples of %s agree with ours (largest difference %d)\n",
                     who == Contender::Dcmtk  ? "DCMTK"
                     : who == Contender::Gdcm ? "GDCM"
                                              : "GDCM (one thread)",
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
            Row(one + "/gdcm", s, Contender::GdcmOneThread, GdcmJ2kOneThread, 1);
        else if (s != "jpeg_extended")
            Row(one + "/gdcm", s, Contender::Gdcm, Gdcm, 1);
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
    compare::Ratio("OneCore_j2k/ours", "OneCore_j2k/gdcm", "j2k one core: ours / GDCM one thread", 0.8);
    return 0;
}
const int registered = Register();
} // namespace

QM_COMPARE_MAIN()
