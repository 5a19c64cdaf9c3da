// Received objects are kept as sent: storescu sends the same files, in the same proposals, to our node
// and to DCMTK's storescp in bit-preserving mode; each stored file is a Part 10 file whose meta group
// names the syntax it arrived in, the sender and the object, and whose data set holds the very bytes
// storescp received, so dcmdump shows the same data set for both.
#include "DatabaseTestSupport.h"
#include "PeerChecks.h"
#include "ProviderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace
{
// A Part 10 file split into what its meta group says and the data set bytes after it.
struct StoredFile
{
    bool part10 = false;
    std::map<uint16_t, std::string> meta; // element of group 0002 -> value without padding
    std::string dataSet;
};

StoredFile Split(const std::string& path)
{
    StoredFile out;
    const std::string b = testsupport::ReadWholeFile(path);
    if (b.size() < 144 || b.compare(128, 4, "DICM") != 0) return out;
    auto u16 = [&](size_t at) { return uint16_t((unsigned char)b[at] | (unsigned char)b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
    // The meta group is explicit little endian and opens with its length.
    if (u16(132) != 0x0002 || u16(134) != 0x0000) return out;
    const size_t end = 144 + u32(140);
    if (end > b.size()) return out;
    for (size_t at = 144; at + 8 <= end;)
    {
        const uint16_t element = u16(at + 2);
        const std::string vr = b.substr(at + 4, 2);
        size_t length = u16(at + 6), head = 8;
        if (vr == "OB" || vr == "OW" || vr == "UN" || vr == "SQ" || vr == "UT")
            length = u32(at + 8), head = 12;
        std::string value = b.substr(at + head, length);
        while (!value.empty() && (value.back() == '\0' || value.back() == ' '))
            value.pop_back();
        out.meta[element] = value;
        at += head + length;
    }
    out.part10 = true;
    out.dataSet = b.substr(end);
    return out;
}

// dcmdump's lines of the data set alone: every element, group lengths and lengths included.
std::vector<std::string> DataSetDump(const std::string& path)
{
    std::vector<std::string> lines;
    const auto dump = testsupport::Run({"dcmdump", "-q", "--print-all", path});
    size_t start = 0;
    const std::string& text = dump.out;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t paren = line.find('(');
        if (paren == std::string::npos || line.compare(paren, 5, "(0002") == 0 || line[0] == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

// storescp's file of each SOP Instance UID: it names them "<modality>.<uid>".
std::map<std::string, std::string> ByInstance(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const std::string& f : testsupport::ListFiles(folder, true))
    {
        const std::string name = fs::path(f).filename().string();
        const size_t dot = name.find('.');
        if (dot != std::string::npos) out[name.substr(dot + 1)] = f;
    }
    return out;
}
} // namespace

TEST(StoreKeptAsSent, EveryProposalStoresThePart10FileOfTheDataSetAsItArrived)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    TempDir sources;
    // Private elements and sequences, big endian, implicit with sequences, odd value lengths.
    fs::create_directories(sources.Path() + "/plain");
    for (const char* name : {"CT_small.dcm", "MR_small_bigendian.dcm", "rtplan.dcm", "SC_rgb_small_odd.dcm"})
        fs::copy_file(corpus + "/" + name, sources.Path() + "/plain/" + name);
    // Compressed: JPEG lossless made by DCMTK, and a baseline JPEG file DCMTK wrote.
    fs::create_directories(sources.Path() + "/lossless");
    ASSERT_EQ(testsupport::Run({"dcmcjpeg", corpus + "/CT_small.dcm", sources.Path() + "/lossless/ct.dcm"})
                  .exitCode,
              0);
    fs::create_directories(sources.Path() + "/baseline");
    fs::copy_file(corpus + "/SC_rgb_jpeg_dcmtk.dcm", sources.Path() + "/baseline/sc.dcm");

    struct Case
    {
        const char* proposal;
        const char* folder;
        std::vector<std::string> syntaxes; // what the stored files arrived in, any order
    };
    const Case cases[] = {
        {"-xi", "plain", {"1.2.840.10008.1.2"}},
        {"-xe", "plain", {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2"}},
        {"-xb", "plain", {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2"}},
        {"-xs", "lossless", {"1.2.840.10008.1.2.4.70"}},
        {"-xy", "baseline", {"1.2.840.10008.1.2.4.50"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.proposal) + " " + c.folder);
        Node node;
        TempDir received;
        const int port = nettest::FreePort();
        const pid_t scp =
            nettest::Spawn({"storescp", "+B", "+xa", "-od", received.Path(), std::to_string(port)});
        nettest::Close(nettest::Connect(port, 5000));
        const std::string folder = sources.Path() + "/" + c.folder;
        const auto ours = Tool({"storescu", "-aet", "SENDER", "-aec", kAETitle, c.proposal, "+sd",
                                "127.0.0.1", node.Port(), folder});
        const auto theirs = Tool(
            {"storescu", "-aet", "SENDER", c.proposal, "+sd", "127.0.0.1", std::to_string(port), folder});
        EXPECT_EQ(ours.exitCode, 0) << ours.err;
        EXPECT_EQ(theirs.exitCode, 0) << theirs.err;
        node.Retire();
        nettest::Stop(scp);

        const auto reference = ByInstance(received.Path());
        const auto rows = dbtest::Query(node.Archive().Database(),
                                        "SELECT SOP_INSTANCE_UID || '|' || IMAGE_PATH_NAME FROM IMAGE");
        EXPECT_EQ(rows.size(), testsupport::ListFiles(folder, true).size());
        EXPECT_EQ(reference.size(), rows.size());
        for (const std::string& row : rows)
        {
            const std::string uid = row.substr(0, row.find('|')), path = row.substr(row.find('|') + 1);
            SCOPED_TRACE(uid);
            const auto it = reference.find(uid);
            ASSERT_NE(it, reference.end());
            const StoredFile stored = Split(path), sent = Split(it->second);
            ASSERT_TRUE(stored.part10);
            ASSERT_TRUE(sent.part10);
            // The meta group: the syntax of the association, the object, the sender.
            EXPECT_EQ(stored.meta.at(0x0010), sent.meta.at(0x0010));
            EXPECT_NE(std::find(c.syntaxes.begin(), c.syntaxes.end(), stored.meta.at(0x0010)),
                      c.syntaxes.end())
                << stored.meta.at(0x0010);
            EXPECT_EQ(stored.meta.at(0x0002), sent.meta.at(0x0002));
            EXPECT_EQ(stored.meta.at(0x0003), uid);
            EXPECT_EQ(stored.meta.at(0x0016), "SENDER");
            // The data set: the bytes that arrived, nothing added (no group lengths), nothing lost.
            EXPECT_TRUE(stored.dataSet == sent.dataSet)
                << stored.dataSet.size() << " bytes stored, " << sent.dataSet.size() << " received";
            EXPECT_EQ(DataSetDump(path), DataSetDump(it->second));
        }
    }
}

// Filed objects from files other tools wrote: dciodvfy reports no error in a filed file that its
// source lacks, and pydicom reads every stored value as the source held it (an object that arrived in
// another uncompressed syntax than its file's decodes to the same samples).
TEST(StoreKeptAsSent, FiledObjectsAddNoVerifierErrorAndKeepTheSourcesValues)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty() || !testsupport::HaveProgram("dciodvfy")) GTEST_SKIP() << "no corpus or dciodvfy here";
    TempDir sources;
    std::map<std::string, std::string> sourceOf; // SOP Instance UID -> source file
    // Each file sent in its own syntax (storescu proposes the uncompressed ones by default).
    const std::pair<const char*, const char*> files[] = {
        {"CT_small.dcm", "-xe"},   {"MR_small_bigendian.dcm", "-xb"}, {"SC_rgb_rle.dcm", "-xr"},
        {"JPEG-lossy.dcm", "-xx"}, {"rtplan.dcm", "-xi"},             {"SC_rgb_jpeg_dcmtk.dcm", "-xy"},
        {"ExplVR_BigEnd.dcm", "-xb"}};
    Node node;
    for (const auto& [name, proposal] : files)
    {
        const std::string copy = sources.Path() + "/" + name;
        fs::copy_file(corpus + "/" + name, copy);
        const auto uid = testsupport::Run(
            {testsupport::kPython, "-c", "import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).SOPInstanceUID)", copy});
        ASSERT_EQ(uid.exitCode, 0) << uid.err;
        sourceOf[uid.out.substr(0, uid.out.find_last_not_of("\r\n") + 1)] = copy;
        const auto sent =
            Tool({"storescu", "-aet", "SENDER", "-aec", kAETitle, proposal, "127.0.0.1", node.Port(), copy});
        EXPECT_EQ(sent.exitCode, 0) << name << ": " << sent.err;
    }
    node.Retire();
    const auto rows =
        dbtest::Query(node.Archive().Database(), "SELECT SOP_INSTANCE_UID || '|' || IMAGE_PATH_NAME FROM IMAGE");
    EXPECT_EQ(rows.size(), sourceOf.size());
    std::string manifest;
    for (const std::string& row : rows)
    {
        const std::string uid = row.substr(0, row.find('|')), path = row.substr(row.find('|') + 1);
        const auto it = sourceOf.find(uid);
        ASSERT_NE(it, sourceOf.end()) << uid;
        // The meta group is the node's: the syntax the object came in, the sender, the data set's UIDs;
        // storescu sends no trailing padding.
        manifest += it->second + "\tfiled\t" + path +
                    "\tPixelData,MediaStorageSOPInstanceUID,SourceApplicationEntityTitle,fffcfffc\n";
    }
    testsupport::ExpectWrittenCopiesPass(sources.Path() + "/manifest.txt", manifest);
}
