// Inputs of the series tests, made once per test program: pydicom files and bitmaps, and the sample disc.
#pragma once

#include "CDicomFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace seriesfixtures
{
// The folder make_series_fixtures.py wrote.
inline const std::string& Folder()
{
    static testsupport::TempDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        const auto r = testsupport::Run(
            {testsupport::kPython, QM_SOURCE_DIR "/tests/core/series/make_series_fixtures.py", dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    return dir.Path();
}

inline std::string File(const std::string& name)
{
    return Folder() + "/" + name;
}

// The sample disc's root, or empty when the generator is not built here.
inline std::string SampleDisc()
{
#ifdef QM_SAMPLE_DISC_TOOL
    static testsupport::TempDir dir;
    static bool made = false;
    static bool ok = false;
    if (!made)
    {
        made = true;
        const auto r = testsupport::Run({QM_SAMPLE_DISC_TOOL, dir.Path()});
        ok = r.exitCode == 0;
        EXPECT_TRUE(ok) << r.err;
    }
    return ok ? dir.Path() : std::string();
#else
    return {};
#endif
}
// A file read the way the program opens one (headers only unless asked for the images), with its
// path strings; null when it cannot be read. The caller owns it until a series takes it.
inline CDicomFile* ReadDicomFile(const std::string& path, bool withImages = false)
{
    auto* file = new CDicomFile();
    if (!file->ReadFile(CStringA(path.c_str()), withImages))
    {
        delete file;
        return nullptr;
    }
    file->CreatePathStrings(CStringA(path.c_str()));
    return file;
}

inline std::vector<std::string> Sorted(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}
} // namespace seriesfixtures
