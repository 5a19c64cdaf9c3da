// The reader against pydicom's corpus: every file reads without a crash, and
// for every file that dcmdump reads our element list equals dcmdump's.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "PeerChecks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Entry
{
    int depth;
    std::string tag; // "(gggg,eeee)" in lower case
    std::string vr;  // empty: not compared
    std::string length;
    bool operator==(const Entry& o) const
    {
        return depth == o.depth && tag == o.tag && SameLength(length, o.length) &&
               (vr.empty() || o.vr.empty() || vr == o.vr);
    }
    // dcmdump pads an odd-length value of unknown VR by one byte when it loads it; we keep the
    // length as stored.
    static bool SameLength(const std::string& a, const std::string& b)
    {
        if (a == b) return true;
        if (a == "u/l" || b == "u/l" || a.empty() || b.empty()) return false;
        const unsigned long x = std::stoul(a), y = std::stoul(b);
        return (x % 2 == 1 && y == x + 1) || (y % 2 == 1 && x == y + 1);
    }
};

std::string Describe(const Entry& e)
{
    return std::string(size_t(e.depth) * 2, ' ') + e.tag + " " + (e.vr.empty() ? "--" : e.vr) + " " +
           e.length;
}

std::string TagText(unsigned short group, unsigned short element)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "(%04x,%04x)", group, element);
    return buf;
}

void Walk(CDicomTag* e, int depth, bool compareVR, std::vector<Entry>& out)
{
    std::string vr = e->GetVR().GetString();
    const bool undefined = e->IsUndefinedLength();
    // dcmdump shows an undefined-length UN element it reads as a sequence with VR SQ.
    if (vr == "UN" && undefined) vr = "SQ";
    // dcmdump calls encapsulated pixel data OB whatever the file says.
    if (undefined && e->GetGroup() == 0x7FE0 && e->GetElement() == 0x0010) vr = "OB";
    const bool item = e->GetGroup() == 0xFFFE;
    out.push_back({depth, TagText(e->GetGroup(), e->GetElement()), (compareVR && !item) ? vr : std::string(),
                   undefined ? "u/l" : std::to_string(e->GetDataSize())});
    // The items of a UN sequence are implicit VR: their VRs come from each reader's own dictionary.
    const bool childVR = compareVR && !(e->GetVR().Compare("UN") == 0 && undefined);
    for (CDicomTag* child : e->GetSQSubTag())
        Walk(child, depth + 1, childVR, out);
}

std::vector<Entry> OurList(CDicomHeader& header)
{
    // dcmdump shows the meta group first, then the data set (which may hold groups below 0002).
    std::vector<Entry> out;
    for (bool meta : {true, false})
        for (unsigned long i = 0; i < header.GetTagCount(); ++i)
        {
            CDicomTag* e = header.GetTag(i);
            if ((e->GetGroup() == 0x0002) == meta) Walk(e, 0, meta || !header.IsImplicitVR(), out);
        }
    return out;
}

// Element lines of `dcmdump --print-all --load-short`, without the delimitation items we do not store.
std::vector<Entry> DcmdumpList(const std::string& text)
{
    static const std::regex line(R"(^( *)\(([0-9a-f]{4}),([0-9a-f]{4})\) (\S\S) )");
    static const std::regex length(R"(# *(u/l|\d+), *\d+ )");
    std::vector<Entry> out;
    std::istringstream in(text);
    std::string s;
    while (std::getline(in, s))
    {
        std::smatch m;
        if (!std::regex_search(s, m, line)) continue;
        const std::string tag = "(" + m[2].str() + "," + m[3].str() + ")";
        if (tag == "(fffe,e00d)" || tag == "(fffe,e0dd)") continue;
        // A text value with line breaks continues on the next lines; the length ends the last one.
        std::string len, next;
        while (true)
        {
            for (auto it = std::sregex_iterator(s.begin(), s.end(), length); it != std::sregex_iterator();
                 ++it)
                len = (*it)[1].str();
            if (!len.empty() || !std::getline(in, next)) break;
            s += "\n" + next;
        }
        std::string vr = m[4].str();
        if (vr == "up") // dcmdump's name for UL offsets in a DICOMDIR
            vr = "UL";
        out.push_back({int(m[1].length() / 2), tag, m[2].str() == "fffe" ? "" : vr, len});
    }
    return out;
}

} // namespace

TEST(CDicomHeaderCorpus, EveryFileReadsAndAgreesWithDcmdump)
{
    if (!testsupport::HaveProgram("dcmdump")) GTEST_SKIP() << "dcmdump is not installed";
    const std::vector<std::string> files = testsupport::PydicomCorpusFiles();
    ASSERT_GT(files.size(), 80u);
    int compared = 0;
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        CDicomHeader header;
        const bool read = header.ReadFile(CStringA(path.c_str()), true);
        // The other read forms must not crash either, whatever they answer.
        CDicomHeader probe;
        probe.ReadHeader(CStringA(path.c_str()), true);
        probe.PreviewFile(CStringA(path.c_str()), true);
        probe.IsDicomImage(CStringA(path.c_str()));
        probe.ReadFileChecker(CStringA(path.c_str()));

        const auto dump = testsupport::Run({"dcmdump", "-q", "--print-all", "--load-short", path});
        if (dump.exitCode != 0 || dump.err.find("E: ") != std::string::npos) continue;
        const std::vector<Entry> theirs = DcmdumpList(dump.out);
        if (theirs.size() < 6)
            continue; // not a data set we read (fewer than six elements, or not DICOM at all)
        ASSERT_TRUE(read) << "dcmdump reads it, we do not";
        const std::vector<Entry> ours = OurList(header);
        size_t i = 0;
        while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
            ++i;
        EXPECT_EQ(ours.size(), theirs.size());
        if (i < ours.size() || i < theirs.size())
            ADD_FAILURE() << "first difference at entry " << i << ": ours "
                          << (i < ours.size() ? Describe(ours[i]) : "<end>") << ", dcmdump "
                          << (i < theirs.size() ? Describe(theirs[i]) : "<end>");
        ++compared;
    }
    EXPECT_GT(compared, 70);
}
