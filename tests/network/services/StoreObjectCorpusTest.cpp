// The store path over files other tools wrote (pydicom's test and charset files, GDCM's and
// dicom3tools' examples, and the write-path cases of the core tests): the data set a C-STORE sends
// keeps the stored pixels pydicom reads in the file, its coded bytes when the syntax stays, and is
// exact when it is coded anew in a lossless syntax.
#include "CDicomFile.h"
#include "MCStoreObject.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using testsupport::TempDir;

const std::string kPeer = QM_SOURCE_DIR "/tests/core/series/written_pixels_peer.py";
const std::string kCases = QM_SOURCE_DIR "/tests/core/series/write_path_cases.py";

// Lossless targets only (a lossy one is applied only when the user's settings ask for it), and of
// those the ones pydicom decodes here (JPEG lossless and JPEG-LS need plugins Debian lacks).
const char* const kTargets[] = {"", "1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.5",
                                "1.2.840.10008.1.2.4.90"};

bool HasFrames(const std::string& path)
{
    CDicomFile header;
    return header.ReadFile(CStringA(path.c_str()), false) && header.GetTag(0x7FE0, 0x0010) &&
           header.m_nFrames > 0 && !header.IsMPEG();
}
} // namespace

TEST(StoreObjectCorpus, StoredDataSetsKeepThePixelsOfTheirFiles)
{
    TempDir own, dir;
    ASSERT_EQ(testsupport::Run({testsupport::kPython, kCases, own.Path()}).exitCode, 0);
    const std::vector<std::string> files = testsupport::PeerCorpusFiles(own.Path());
    std::string manifest;
    std::map<std::string, std::vector<std::string>> refused;
    int n = 0;
    for (const std::string& path : files)
    {
        if (!HasFrames(path)) continue;
        for (const char* target : kTargets)
        {
            MCStoreObject object;
            if (object.Read(CStringA(path.c_str())) != MCStoreObject::Result::Ready) break;
            const CStringA syntax = *target ? CStringA(target) : object.GetOwnSyntax();
            const MCStoreObject::Result result = object.Prepare(syntax, 90);
            if (result != MCStoreObject::Result::Ready)
            {
                refused[object.Describe(result)].push_back(fs::path(path).filename().string() + "->" +
                                                           syntax.GetString());
                continue;
            }
            const std::string out = dir.File(std::to_string(n++) + ".dataset");
            const std::vector<unsigned char>& data = object.GetDataSet();
            ASSERT_TRUE(testsupport::WriteWholeFile(out, std::string(data.begin(), data.end())));
            manifest += path + "\tstore " + (*target ? target : "own") + "\t" + out + "\t" +
                        syntax.GetString() + "\n";
        }
    }
    for (const auto& [why, names] : refused)
    {
        std::ostringstream text;
        for (const std::string& name : names)
            text << " " << name;
        std::cout << "[ SKIPPED  ] refused (" << why << "):" << text.str() << "\n";
    }
    ASSERT_GT(n, 200);
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("manifest.txt"), manifest));
    const auto run = testsupport::Run({testsupport::kPython, kPeer, dir.File("manifest.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    int compared = 0;
    for (std::string line; std::getline(lines, line); ++compared)
    {
        if (line.find("\tFAIL\t") == std::string::npos) continue;
        ADD_FAILURE() << line;
    }
    EXPECT_EQ(compared, n);
}
