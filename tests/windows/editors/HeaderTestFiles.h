// The pydicom-made data sets of the header viewer tests, written once per test program, and
// dcmdump's reading of a file's top-level elements to compare rows and exports with.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

inline const testsupport::TempDir& HeaderTestFiles()
{
    static testsupport::TempDir dir;
    static bool made = false;
    if (!made)
    {
        const testsupport::CommandResult r = testsupport::Run(
            {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/windows/editors/make_header_files.py",
             dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        made = true;
    }
    return dir;
}

// One top-level element as dcmdump lists it.
struct DumpLine
{
    unsigned group = 0, element = 0;
    std::string vr;
    std::string length; // decimal, or "FFFFFFFF" for dcmdump's "u/l"
};

// The top-level elements of the file (meta header included), items and delimiters left out.
inline std::vector<DumpLine> DcmdumpTopLevel(const std::string& path)
{
    std::vector<DumpLine> lines;
    const testsupport::CommandResult r = testsupport::Run({"dcmdump", "-q", path});
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line))
    {
        DumpLine d;
        char vr[3] = {};
        if (std::sscanf(line.c_str(), "(%4x,%4x) %2s ", &d.group, &d.element, vr) != 3) continue;
        if (d.group == 0xFFFE) continue;
        const size_t hash = line.rfind("# ");
        if (hash == std::string::npos) continue;
        char length[16] = {};
        if (std::sscanf(line.c_str() + hash + 1, " %15[^,]", length) != 1) continue;
        d.vr = vr;
        d.length = std::string(length) == "u/l" ? "FFFFFFFF" : std::string(length);
        lines.push_back(d);
    }
    return lines;
}

// The values pydicom read, from the fixture's values.json (flat string members only).
inline std::string PydicomValue(const std::string& key)
{
    const std::string json = testsupport::ReadWholeFile(HeaderTestFiles().File("values.json"));
    const testsupport::CommandResult r = testsupport::Run(
        {testsupport::kPython, "-c",
         "import json,sys; "
         "sys.stdout.buffer.write(json.loads(sys.stdin.read())[sys.argv[1]].encode('utf-8'))",
         key},
        json);
    return r.out;
}
