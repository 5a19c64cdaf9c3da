// The viewer benchmarks' discs: CT images (256 x 256 unless told otherwise) with their DICOMDIR, made once
// in the temporary folder and kept there for later runs.
#pragma once

#include "BenchProcess.h"
#include "CDicomDir.h"

#include <filesystem>
#include <string>

// A disc of the given name in the temporary folder: the images shared evenly by the series of one study.
inline std::filesystem::path MakeBenchDisc(const std::string& name, int images, int series, int size = 256)
{
    namespace fs = std::filesystem;
    const fs::path d = fs::temp_directory_path() / name;
    if (!fs::exists(d / "DICOMDIR"))
    {
        fs::remove_all(d);
        RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/bench/make_tarnwick_disc.py", d.string(),
                  std::to_string(images), std::to_string(series), std::to_string(size)});
        CDicomDir dir;
        dir.CreateFromPath(CStringA((d.string() + "/").c_str()), true, CStringA(), false);
        CDicomDir::CreateDICOMDIRFile(dir, false);
    }
    return d;
}

// 1,000 images in one series.
inline const std::filesystem::path& TarnwickBenchDisc()
{
    static const std::filesystem::path disc = MakeBenchDisc("qm-bench-tarnwick-disc", 1000, 1);
    return disc;
}

// The full viewer's disc: 1,000 images in 10 series.
constexpr int kPellucorBenchImages = 1000;
constexpr int kPellucorBenchSeries = 10;
inline const std::filesystem::path& PellucorBenchDisc()
{
    static const std::filesystem::path disc =
        MakeBenchDisc("qm-bench-pellucor-disc", kPellucorBenchImages, kPellucorBenchSeries);
    return disc;
}

// The memory benchmarks' disc: 1,000 CT images of 512 x 512 in one series, 500 MiB of pixels.
constexpr int kMemoryBenchImages = 1000;
constexpr int kMemoryBenchSize = 512;
inline const std::filesystem::path& MemoryBenchDisc()
{
    static const std::filesystem::path disc =
        MakeBenchDisc("qm-bench-memory-disc", kMemoryBenchImages, 1, kMemoryBenchSize);
    return disc;
}
