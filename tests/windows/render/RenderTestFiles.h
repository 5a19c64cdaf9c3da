// The pydicom-made grey files the rendering tests read, written once per test program.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

inline const testsupport::TempDir& RenderTestFiles()
{
    static testsupport::TempDir dir;
    static bool made = false;
    if (!made)
    {
        const testsupport::CommandResult r = testsupport::Run(
            {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/windows/render/make_render_files.py",
             dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        made = true;
    }
    return dir;
}
