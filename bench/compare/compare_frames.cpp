// Reading a 16-frame 512x512 12-bit file into frame images, native and in each compressed syntax,
// beside DCMTK (DicomImage, and chooseRepresentation alone) and GDCM. A lossless syntax is timed only
// when every contender decodes the same samples. Also: the same read on all cores against one.
#include "CDicomFile.h"
#include "CompareSupport.h"
#include "MCImage.h"

#include <gdcmImageReader.h>
#include <gdcmTrace.h>
#include <tbb/global_control.h>

#include <cstring>
#include <map>

namespace
{
constexpr size_t kFrames = 16, kSide = 512, kSamples = kFrames * kSide * kSide;

std::string Path(const std::string& syntax)
{
    return compare::Input("series/" + syntax + ".dcm");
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

bool Gdcm(const std::string& path)
{
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read()) return false;
    const gdcm::Image& image = reader.GetImage();
    std::vector<char> buffer(image.GetBufferLength());
    return image.GetBuffer(buffer.data());
}

// Decoded samples of every frame, or empty when the contender cannot decode the file.
std::vector<uint16_t> OurSamples(const std::string& path)
{
    CDicomFile file;
    if (!file.ReadFile(CStringA(path.c_str()), true) || file.GetImageSlotCount() != kFrames) return {};
    std::vector<uint16_t> out(kSamples);
    for (size_t f = 0; f < kFrames; ++f)
    {
        MCImage* image = file.GetImage((unsigned)f);
        if (!image || image->GetWidth() != kSide || image->GetHeight() != kSide || image->GetImageBitCount() != 16)
            return {};
        std::memcpy(out.data() + f * kSide * kSide, image->GetImageBits(), kSide * kSide * 2);
    }
    return out;
}

std::vector<uint16_t> DcmtkSamples(const std::string& path)
{
    std::vector<uint16_t> out(kSamples);
    return compare::DcmtkPeer().samples(path.c_str(), out.data(), out.size()) == long(kSamples)
               ? out
               : std::vector<uint16_t>();
}

std::vector<uint16_t> GdcmSamples(const std::string& path)
{
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read()) return {};
    const gdcm::Image& image = reader.GetImage();
    if (image.GetBufferLength() != kSamples * 2) return {};
    std::vector<uint16_t> out(kSamples);
    return image.GetBuffer(reinterpret_cast<char*>(out.data())) ? out : std::vector<uint16_t>();
}

// For a lossless syntax: an empty text when all contenders that decode it agree, else what differs.
std::string Disagreement(const std::string& syntax)
{
    static std::map<std::string, std::string> checked;
    auto it = checked.find(syntax);
    if (it != checked.end()) return it->second;
    std::string problem;
    const std::vector<uint16_t> ours = OurSamples(Path(syntax));
    const std::vector<uint16_t> gdcm = GdcmSamples(Path(syntax));
    const std::vector<uint16_t> dcmtk = syntax == "j2k" ? gdcm : DcmtkSamples(Path(syntax));
    if (ours.empty() || gdcm.empty() || dcmtk.empty())
        problem = "a contender cannot decode " + syntax;
    else if (ours != dcmtk || ours != gdcm)
        problem = "decoded samples differ for " + syntax;
    return checked[syntax] = problem;
}

bool Lossless(const std::string& syntax)
{
    return syntax != "jpeg_baseline" && syntax != "jpeg_extended";
}

void Read(benchmark::State& state, const std::string& syntax, bool (*read)(const std::string&))
{
    if (Lossless(syntax))
        if (const std::string problem = Disagreement(syntax); !problem.empty())
        {
            state.SkipWithError(problem.c_str());
            for (auto _ : state)
            {
            }
            return;
        }
    const std::string path = Path(syntax);
    compare::FaultCounter faults;
    for (auto _ : state)
        if (!read(path)) state.SkipWithError("read failed");
    faults.Report(state, 1);
}

void Parallel(benchmark::State& state, const std::string& syntax, bool oneCore)
{
    std::unique_ptr<tbb::global_control> limit;
    if (oneCore) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    const std::string path = Path(syntax);
    for (auto _ : state)
        if (!Ours(path)) state.SkipWithError("read failed");
}

int Register()
{
    gdcm::Trace::SetWarning(false);
    const char* syntaxes[] = {"native", "rle", "jpeg_lossless", "jpeg_baseline", "jpeg_extended", "jpegls", "j2k"};
    for (const char* s : syntaxes)
    {
        const std::string name = std::string("Read_") + s;
        benchmark::RegisterBenchmark((name + "/ours").c_str(), Read, s, Ours)->Unit(benchmark::kMillisecond);
        if (std::string(s) != "j2k")
        {
            benchmark::RegisterBenchmark((name + "/dcmtk").c_str(), Read, s, DcmtkImage)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/dcmtk_decode").c_str(), Read, s, DcmtkDecode)
                ->Unit(benchmark::kMillisecond);
        }
        // GDCM's build here has no 12-bit lossy JPEG decoder.
        if (std::string(s) != "jpeg_extended")
            benchmark::RegisterBenchmark((name + "/gdcm").c_str(), Read, s, Gdcm)->Unit(benchmark::kMillisecond);
    }
    for (const char* s : {"jpegls", "j2k"})
    {
        const std::string name = std::string("AllCores_") + s;
        benchmark::RegisterBenchmark((name + "/ours").c_str(), Parallel, s, false)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((name + "/one_core").c_str(), Parallel, s, true)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    return 0;
}
const int registered = Register();
} // namespace

QM_COMPARE_MAIN()
