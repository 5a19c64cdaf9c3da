// What dciodvfy says of a file, for the tests that check written files against it.
#pragma once

#include "TestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace testsupport
{
// The lines of dciodvfy's report on the file (its output, then its error stream) that start with the
// kind: "Error" or "Warning".
inline std::vector<std::string> DciodvfyLines(const std::string& path, const std::string& kind = "Error")
{
    const CommandResult r = Run({"dciodvfy", path});
    std::vector<std::string> lines;
    std::istringstream report(r.out + r.err);
    for (std::string line; std::getline(report, line);)
        if (line.rfind(kind, 0) == 0) lines.push_back(line);
    return lines;
}
} // namespace testsupport
