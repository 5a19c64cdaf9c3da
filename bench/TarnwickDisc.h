// The viewer benchmarks' disc: 1,000 CT images of 256 x 256 with their DICOMDIR, made once in the
// temporary folder and kept there for later runs.
#pragma once

#include "BenchProcess.h"
#include "CDicomDir.h"

#include <filesystem>

inline const std::filesystem::path& TarnwickBenchDisc()
{
    namespace fs = std::filesystem;
    static const fs::path disc = []
    {
        const fs::path d = fs::temp_directory_path() / "qm-bench-tarnwick-disc";
        if (!fs::exists(d / "DICOMDIR"))
        {
            fs::remove_all(d);
            RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/bench/make_tarnwick_disc.py", d.string(), "1000"});
            CDicomDir dir;
            dir.CreateFromPath(CStringA((d.string() + "/").c_str()), true, CStringA(), false);
            CDicomDir::CreateDICOMDIRFile(dir, false);
        }
        return d;
    }();
    return disc;
}
