// A suite's cases made once by a generator script of this folder: the script writes its files into a
// temporary folder, with manifest.txt of one case a line, which the case type reads with operator>>.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Suite names the script as `static constexpr const char* kScript`.
template <class Suite, class CaseT> class ScriptCases : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir();
        const testsupport::CommandResult r = testsupport::Run(
            {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/" + Suite::kScript,
             s_dir->Path()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        s_scriptErr = r.err;
        std::istringstream manifest(testsupport::ReadWholeFile(s_dir->File("manifest.txt")));
        CaseT c;
        while (manifest >> c)
            s_cases.push_back(c);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
        s_cases.clear();
    }
    static const CaseT& Get(const std::string& name)
    {
        for (const CaseT& c : s_cases)
            if (c.name == name) return c;
        static CaseT none;
        ADD_FAILURE() << "no case " << name;
        return none;
    }
    // The file the script wrote beside a case: its expected samples by default.
    static std::string Expected(const CaseT& c, const char* suffix = ".raw")
    {
        return testsupport::ReadWholeFile(s_dir->File(c.name + suffix));
    }

    static inline testsupport::TempDir* s_dir = nullptr;
    static inline std::vector<CaseT> s_cases;
    // What the script wrote to its error stream (the files it left out, for one).
    static inline std::string s_scriptErr;
};
