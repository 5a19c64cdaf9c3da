// Windowing a 16-bit frame to 8 bits: a 512x512 CT frame beside DCMTK's getOutputData(8), and a
// 4096x4096 frame beside a plain copy of its input bytes.
#include "CDicomFile.h"
#include "CompareSupport.h"
#include "MCImage.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
constexpr int kCenter = 1100;
constexpr unsigned kWidth = 800;

void Ours512(benchmark::State& state)
{
    CDicomFile file;
    if (!file.ReadFile(CStringA(compare::Input("series/single512.dcm").c_str()), true) || !file.GetImage(0))
    {
        state.SkipWithError("read failed");
        for (auto _ : state)
        {
        }
        return;
    }
    unsigned char* image = file.GetImage(0)->GetImage();
    MCImage::SetWindow(image, kCenter, kWidth);
    for (auto _ : state)
    {
        unsigned char* grey = file.GetImage(0)->ConvertTo8Bit(image);
        benchmark::DoNotOptimize(grey);
        std::free(grey);
    }
}

void Dcmtk512(benchmark::State& state)
{
    const compare::Dcmtk& peer = compare::DcmtkPeer();
    void* image = peer.windowOpen(compare::Input("series/single512.dcm").c_str());
    if (!image)
    {
        state.SkipWithError("open failed");
        for (auto _ : state)
        {
        }
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.window(image, kCenter, kWidth));
    peer.windowClose(image);
}

constexpr unsigned kLarge = 4096;

std::unique_ptr<MCImage> LargeFrame()
{
    std::vector<short> v(size_t(kLarge) * kLarge);
    uint32_t s = 1;
    for (size_t k = 0; k < v.size(); ++k)
    {
        s = s * 1664525u + 1013904223u;
        v[k] = short(((k % kLarge) + (k / kLarge)) % 3000 + (s >> 29));
    }
    return std::make_unique<MCImage>(v.data(), false, kLarge, kLarge, 0, 3007, kCenter, kWidth);
}

void OursLarge(benchmark::State& state)
{
    auto frame = LargeFrame();
    for (auto _ : state)
    {
        unsigned char* grey = frame->ConvertTo8Bit(frame->GetImage());
        benchmark::DoNotOptimize(grey);
        std::free(grey);
    }
}

void MemcpyLarge(benchmark::State& state)
{
    const size_t bytes = size_t(kLarge) * kLarge * 2;
    std::vector<unsigned char> src(bytes, 1), dst(bytes);
    for (auto _ : state)
    {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(Ours512)->Name("Window512/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Dcmtk512)->Name("Window512/dcmtk")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OursLarge)->Name("Window4096/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(MemcpyLarge)->Name("Window4096/memcpy")->Unit(benchmark::kMicrosecond)->UseRealTime();

QM_COMPARE_MAIN()
