// Windowing a 16-bit frame to 8 bits: a 512x512 CT frame beside DCMTK's getOutputData(8), and a
// 4096x4096 frame beside a plain copy of its input bytes, ours on one thread and on all cores. Every
// call sets a window unlike the one before, as dragging the window does, so no table or result kept
// from the previous call can serve it. Ours is checked against DCMTK's output before it is timed.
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

// The window of call i: every call differs from the one before in its centre, most in the width too.
int Center(uint64_t i)
{
    return kCenter - 24 + int(i % 17) * 3;
}

unsigned Width(uint64_t i)
{
    return kWidth + unsigned(i % 5) * 2;
}

struct Frame512
{
    CDicomFile file;
    MCImage* image = nullptr;
    bool Open()
    {
        if (!file.ReadFile(CStringA(compare::Input("series/single512.dcm").c_str()), true)) return false;
        image = file.GetImage(0);
        return image != nullptr;
    }
};

// The largest difference between our 8-bit output and DCMTK's over the windows the rows use, or -1 when
// either fails; compared once, before any timing. The two round a level that falls halfway between two
// output values differently, so 1 is as equal as they get.
int Disagreement512()
{
    static const int worst = []
    {
        Frame512 ours;
        const compare::Dcmtk& peer = compare::DcmtkPeer();
        void* theirs = peer.windowOpen(compare::Input("series/single512.dcm").c_str());
        if (!ours.Open() || !theirs) return -1;
        int w = 0;
        size_t differing = 0;
        for (uint64_t i = 0; i < 17 && w >= 0; ++i)
        {
            MCImage::SetWindow(ours.image->GetImage(), Center(i), Width(i));
            unsigned char* grey = ours.image->ConvertTo8Bit(ours.image->GetImage());
            const auto* a = grey ? MCImage::GetImageBits(grey) : nullptr;
            const auto* b = static_cast<const unsigned char*>(peer.window(theirs, Center(i), Width(i)));
            if (!a || !b)
                w = -1;
            else
                for (size_t k = 0; k < 512 * 512; ++k)
                {
                    w = std::max(w, std::abs(int(a[k]) - int(b[k])));
                    differing += a[k] != b[k];
                }
            std::free(grey);
        }
        peer.windowClose(theirs);
        std::fprintf(stderr, "windowing: largest difference from DCMTK's output %d, in %zu of %d samples\n",
                     w, differing, 17 * 512 * 512);
        return w;
    }();
    return worst;
}

void Ours512(benchmark::State& state)
{
    Frame512 frame;
    if (Disagreement512() > 1 || Disagreement512() < 0 || !frame.Open())
        return compare::Skip(state, "our output differs from DCMTK's");
    unsigned char* image = frame.image->GetImage();
    compare::ThreadLimit limit;
    uint64_t i = 0;
    for (auto _ : state)
    {
        MCImage::SetWindow(image, Center(i), Width(i));
        ++i;
        unsigned char* grey = frame.image->ConvertTo8Bit(image);
        benchmark::DoNotOptimize(grey);
        std::free(grey);
    }
}

void Dcmtk512(benchmark::State& state)
{
    const compare::Dcmtk& peer = compare::DcmtkPeer();
    void* image = peer.windowOpen(compare::Input("series/single512.dcm").c_str());
    if (Disagreement512() > 1 || Disagreement512() < 0 || !image)
        return compare::Skip(state, "DCMTK's output differs from ours");
    uint64_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(peer.window(image, Center(i), Width(i)));
        ++i;
    }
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

// One thread and all cores must give the same bytes, else neither is timed.
bool LargeAgrees()
{
    static const bool same = []
    {
        auto frame = LargeFrame();
        MCImage::SetWindow(frame->GetImage(), Center(3), Width(3));
        unsigned char* all = frame->ConvertTo8Bit(frame->GetImage());
        unsigned char* one = nullptr;
        {
            compare::ThreadLimit limit;
            one = frame->ConvertTo8Bit(frame->GetImage());
        }
        const bool equal =
            all && one &&
            std::memcmp(MCImage::GetImageBits(all), MCImage::GetImageBits(one), size_t(kLarge) * kLarge) == 0;
        std::free(all);
        std::free(one);
        return equal;
    }();
    return same;
}

void OursLarge(benchmark::State& state, bool oneThread)
{
    if (!LargeAgrees()) return compare::Skip(state, "one thread and all cores give different bytes");
    auto frame = LargeFrame();
    compare::ThreadLimit limit(oneThread);
    uint64_t i = 0;
    for (auto _ : state)
    {
        MCImage::SetWindow(frame->GetImage(), Center(i), Width(i));
        ++i;
        unsigned char* grey = frame->ConvertTo8Bit(frame->GetImage());
        benchmark::DoNotOptimize(grey);
        std::free(grey);
    }
}

// The frame's 16-bit input bytes copied once per call: the least any windowing must touch.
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

int Register()
{
    benchmark::RegisterBenchmark("Window512/ours", Ours512)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("Window512/dcmtk", Dcmtk512)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("Window512/dcmtk_again", Dcmtk512)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    compare::Twin("Window512/dcmtk", "Window512/dcmtk_again");
    benchmark::RegisterBenchmark("Window4096/ours", OursLarge, true)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Window4096/memcpy", MemcpyLarge)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Window4096AllCores/ours", OursLarge, false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    compare::Ratio("Window512/ours", "Window512/dcmtk", "512 x 512 one thread: ours / DCMTK");
    compare::Ratio("Window4096/ours", "Window4096/memcpy",
                   "4096 x 4096 one thread: ours / memcpy of its input");
    compare::Ratio("Window4096AllCores/ours", "Window4096/memcpy",
                   "4096 x 4096 all cores: ours / memcpy (one thread)");
    compare::Ratio("Window4096AllCores/ours", "Window4096/ours",
                   "4096 x 4096: ours all cores / ours one thread");
    return 0;
}
const int registered = Register();
} // namespace

QM_COMPARE_MAIN()
