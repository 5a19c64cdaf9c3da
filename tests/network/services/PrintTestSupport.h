// What the print tests share: small 8-bit grey images, as files and as the print window hands them
// to the print user.
#pragma once

#include "CDicomFile.h"
#include "DatabaseTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace printtest
{
// Writes count 64 x 48 grey images into the folder; their paths.
inline std::vector<std::string> MakeGreyImages(const testsupport::TempDir& dir, int count)
{
    std::vector<std::vector<std::string>> specs;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
    {
        paths.push_back(dir.File("p" + std::to_string(i) + ".dcm"));
        specs.push_back({paths.back(), "modality=OT", "bits=8", "rows=64", "columns=48",
                         "number=" + std::to_string(i + 1)});
    }
    dbtest::MakeDatasets(specs);
    return paths;
}

// The same images read as the print window hands them over.
inline std::vector<std::unique_ptr<CDicomFile>> GreyImages(const testsupport::TempDir& dir, int count)
{
    std::vector<std::unique_ptr<CDicomFile>> files;
    for (const std::string& path : MakeGreyImages(dir, count))
    {
        auto file = std::make_unique<CDicomFile>();
        EXPECT_TRUE(file->ReadFile(path.c_str(), false));
        files.push_back(std::move(file));
    }
    return files;
}

inline std::vector<CDicomFile*> Pointers(const std::vector<std::unique_ptr<CDicomFile>>& files)
{
    std::vector<CDicomFile*> out;
    for (const auto& f : files)
        out.push_back(f.get());
    return out;
}
} // namespace printtest
