// dcmdump's reading of a file's top-level elements, pydicom's data folder, and the element subsets
// of the header lists written out from the dump's side, for the header list and picker tests.
#pragma once

#include "MacTestSupport.h"

#include <QProcess>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

struct DumpLine
{
    unsigned group = 0, element = 0;
    std::string vr, length;
};

// dcmdump's top-level elements (meta group included; items, delimiters and nested lines left out).
inline std::vector<DumpLine> DcmdumpTopLevel(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), path});
    p.waitForFinished(60000);
    std::istringstream in(p.readAllStandardOutput().toStdString());
    std::vector<DumpLine> lines;
    std::string line;
    while (std::getline(in, line))
    {
        DumpLine d;
        char vr[3] = {};
        if (std::sscanf(line.c_str(), "(%4x,%4x) %2s ", &d.group, &d.element, vr) != 3 || d.group == 0xFFFE)
            continue;
        const size_t hash = line.rfind("# ");
        char length[16] = {};
        if (hash == std::string::npos || std::sscanf(line.c_str() + hash + 1, " %15[^,]", length) != 1)
            continue;
        d.vr = vr;
        d.length = std::string(length) == "u/l" ? "0xFFFFFFFF" : std::string(length);
        lines.push_back(d);
    }
    return lines;
}

inline QString Corpus()
{
    static const QString path = QString::fromStdString(RunPython(
        "import os, pydicom; print(os.path.join(os.path.dirname(pydicom.__file__), 'data'))", QString()));
    return path;
}

// The subsets as the element sets are defined, written out from the dump's side.
inline bool InSubset(int content, const DumpLine& d)
{
    const unsigned g = d.group, e = d.element;
    switch (content)
    {
    case 1:
        return (g == 0x0008 && e == 0x0050) || (g == 0x0010 && e >= 2);
    case 3:
        return (g == 0x0008 && (e == 0x0090 || e == 0x0092 || e == 0x0094 || e == 0x1048 || e == 0x1050 ||
                                e == 0x1060 || e == 0x1070)) ||
               (g == 0x0032 && e == 0x1032);
    case 4:
        return e >= 2 && ((g == 0x0008 && (e == 0x0008 || e == 0x0018 || e == 0x0023 || e == 0x0033)) ||
                          (g == 0x0020 && e == 0x0013) || g == 0x0028);
    default:
        return true;
    }
}
