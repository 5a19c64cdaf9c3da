// Frame creation from native 16-bit pixel data and the 24-bit display image of a frame.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "MCImage.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
void AddWords(CDicomFile& f, unsigned short element, uint16_t value)
{
    CDicomTag e((unsigned short)0x0028, element, 2u, reinterpret_cast<unsigned char*>(&value));
    e.SetVR(CStringA("US"));
    f.AddTag(&e);
}

// A CT-like file of `frames` frames of side x side 12-bit samples, pixel data kept so frames decode again.
std::unique_ptr<CDicomFile> MakeFile(unsigned side, unsigned frames)
{
    auto f = std::make_unique<CDicomFile>();
    CDicomTag pi((unsigned short)0x0028, (unsigned short)0x0004, "MONOCHROME2 ");
    f->AddTag(&pi);
    const std::string count = std::to_string(frames);
    CDicomTag n((unsigned short)0x0028, (unsigned short)0x0008, count.c_str());
    f->AddTag(&n);
    AddWords(*f, 0x0002, 1);
    AddWords(*f, 0x0010, (uint16_t)side);
    AddWords(*f, 0x0011, (uint16_t)side);
    AddWords(*f, 0x0100, 16);
    AddWords(*f, 0x0101, 12);
    f->SetPixelModule(*f);
    auto* pixels = new CDicomTag7FE0(0x7FE0, 0x0010);
    for (unsigned k = 0; k < frames; ++k)
    {
        auto* frame = static_cast<uint16_t*>(malloc(size_t(side) * side * 2));
        for (size_t p = 0; p < size_t(side) * side; ++p)
            frame[p] = uint16_t((p * 2654435761u >> 20) % 4096);
        pixels->AddFrame(reinterpret_cast<unsigned char*>(frame), side * side * 2);
    }
    CDicomTag* owned = pixels;
    f->InsertTag(owned, true);
    f->SetCreateSingleImage(false);
    return f;
}

void CreateImages(benchmark::State& state)
{
    const unsigned side = unsigned(state.range(0)), frames = 8;
    for (auto _ : state)
    {
        // Creation drops the pixel data once every frame is an image: each run gets a fresh file.
        state.PauseTiming();
        auto file = MakeFile(side, frames);
        state.ResumeTiming();
        benchmark::DoNotOptimize(file->CreateImages());
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side * frames);
}

void DisplayImage(benchmark::State& state)
{
    const unsigned side = unsigned(state.range(0));
    auto file = MakeFile(side, 1);
    file->CreateImages();
    for (auto _ : state)
    {
        std::unique_ptr<MCImage> rgb(file->Get24BitImage(0, false, false, 0));
        benchmark::DoNotOptimize(rgb.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
} // namespace

BENCHMARK(CreateImages)
    ->Arg(512)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime(); // the loop runs as a task of its own
BENCHMARK(DisplayImage)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
