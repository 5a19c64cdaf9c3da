// Synthetic axial CT volumes for the reformatting tests, written by mpr_reference.py, and series of them.
#pragma once

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "SeriesFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace volumefixtures
{
inline const char* Script()
{
    return QM_SOURCE_DIR "/tests/core/series/mpr_reference.py";
}

// The pixel spacing, slice distance and Slice Thickness of a synthetic volume, in millimetres.
struct Geometry
{
    std::string spacing = "0.5", distance = "1", thickness = "1";
    auto Key() const { return std::tie(spacing, distance, thickness); }
};

// A folder with `frames` size × size slices (by default pixels 0.5 mm, slices 1 mm apart) and their
// volume.npy.
inline std::string Volume(int frames, int size = 64, const Geometry& geometry = {})
{
    static std::map<std::tuple<int, int, std::string, std::string, std::string>,
                    std::unique_ptr<testsupport::TempDir>>
        made;
    auto& dir = made[std::tuple_cat(std::make_tuple(frames, size), geometry.Key())];
    if (!dir)
    {
        dir = std::make_unique<testsupport::TempDir>();
        const std::string n = std::to_string(size);
        const auto r =
            testsupport::Run({testsupport::kPython, Script(), "volume", dir->Path(), std::to_string(frames),
                              n, n, geometry.spacing, geometry.distance, geometry.thickness});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    return dir->Path();
}

// The DICOM files of a folder (not its subfolders), read and sorted by name.
inline std::vector<CDicomFile*> ReadFolder(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& p : testsupport::ListFiles(folder, false))
        if (p.size() > 4 && p.substr(p.size() - 4) == ".dcm") paths.push_back(p);
    std::sort(paths.begin(), paths.end());
    std::vector<CDicomFile*> files;
    for (const auto& p : paths)
        if (CDicomFile* f = seriesfixtures::ReadDicomFile(p)) files.push_back(f);
    return files;
}

inline std::unique_ptr<CDicomSeries> VolumeSeries(int frames, int size = 64, const Geometry& geometry = {})
{
    auto files = ReadFolder(Volume(frames, size, geometry));
    EXPECT_EQ(files.size(), size_t(frames));
    return std::make_unique<CDicomSeries>(files);
}
} // namespace volumefixtures
