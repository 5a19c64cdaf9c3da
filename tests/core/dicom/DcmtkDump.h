// dcmdump's view of a data set for comparisons between an original file and our copy of it.
#pragma once

#include "TestSupport.h"

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dcmtkdump
{
// dcmdump's element lines, from its output text for one file, without the meta group, group lengths
// and the lengths of sequences and items (which depend on group lengths inside them); values, VRs and
// structure stay.
inline std::vector<std::string> DataSetLinesOf(const std::string& dumpText)
{
    std::vector<std::string> out;
    // std::regex recurses per character: only short heads and container lines go through it.
    static const std::regex tag(R"(^ *\(([0-9a-f]{4}),([0-9a-f]{4})\) (\S\S) )");
    std::istringstream in(dumpText);
    std::string line;
    while (std::getline(in, line))
    {
        std::smatch m;
        const std::string head = line.substr(0, 40);
        if (!std::regex_search(head, m, tag)) continue;
        const std::string group = m[1], element = m[2], vr = m[3];
        if (group == "0002" || element == "0000") continue;
        if (vr == "SQ" || group == "fffe")
        {
            line = std::regex_replace(line, std::regex(R"(# *\d+,)"), "# n,");
            line = std::regex_replace(line, std::regex(R"(with (explicit|undefined) length #=\d+)"), "");
        }
        // Binary values are compared by pydicom in full; dcmdump shows them loaded or not.
        else if (vr == "OB" || vr == "OW" || vr == "UN" || vr == "OF" || vr == "OD" || vr == "OL")
        {
            const size_t hash = line.rfind('#');
            line = line.substr(0, line.find(')') + 1) + " " + vr + " " +
                   (hash == std::string::npos ? "" : line.substr(hash));
        }
        out.push_back(line);
    }
    return out;
}

// The same lines for a file.
inline std::vector<std::string> DataSetLines(const std::string& path)
{
    const auto dump = testsupport::Run({"dcmdump", "-q", "--print-all", "--load-short", path});
    if (dump.exitCode != 0) return {};
    return DataSetLinesOf(dump.out);
}

// For a failure message: the lines only one side has, marked - (expected) and + (actual), sorted
// and cut to 160 characters.
inline std::string DiffLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::string out;
    const std::multiset<std::string> a(expected.begin(), expected.end()), b(actual.begin(), actual.end());
    for (const std::string& line : a)
        if (b.count(line) < a.count(line)) out += "- " + line.substr(0, 160) + "\n";
    for (const std::string& line : b)
        if (a.count(line) < b.count(line)) out += "+ " + line.substr(0, 160) + "\n";
    return out;
}

} // namespace dcmtkdump
