// The CT of the MPR and 3D view benchmarks (300 slices of 512 x 512, 0.7 mm pixels 0.7 mm apart, with
// a scout), made once in the temporary folder, and a series opened from a folder of its files.
#pragma once

#include "CDicomFile.h"
#include "CDicomSeries.h"

#include "BenchProcess.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline const std::filesystem::path& MprViewInputs()
{
    namespace fs = std::filesystem;
    static const fs::path dir = []
    {
        const fs::path d = fs::temp_directory_path() / "qm-bench-mpr-view";
        if (!fs::exists(d / "loc" / "scout" / "scout.dcm"))
        {
            fs::remove_all(d);
            RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/bench/make_mpr_view_inputs.py", d.string()});
        }
        return d;
    }();
    return dir;
}

// The .dcm files of a folder in name order as one series; null when none reads.
inline CDicomSeries* OpenSeriesFolder(const std::filesystem::path& folder)
{
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".dcm") paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    std::vector<CDicomFile*> files;
    for (const std::string& p : paths)
    {
        auto* pFile = new CDicomFile;
        if (!pFile->ReadFile(CStringA(p.c_str()), false))
        {
            delete pFile;
            continue;
        }
        pFile->CreatePathStrings(CStringA(p.c_str()));
        files.push_back(pFile);
    }
    return files.empty() ? nullptr : new CDicomSeries(files);
}
