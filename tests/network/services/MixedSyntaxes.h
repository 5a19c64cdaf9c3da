// A mixed set of objects other tools wrote, one per stored coding a send must keep (JPEG 2000 lossless
// and lossy, JPEG lossless, JPEG-LS, RLE, JPEG Baseline, YBR_FULL and YBR_FULL_422 native and RLE,
// 1-bit and YBR_FULL_422 explicit big endian, explicit little endian, palette colour), and the check of what
// a storage peer received from them through pydicom (sent_as_stored.py).
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mixedtest
{
struct Source
{
    std::string path;
    // The source decoded by DCMTK, for sources pydicom cannot decode here; empty otherwise.
    std::string reference;
};

// Pydicom's and GDCM's files, and two made by pydicom from them (tests/core/fixtures/colour_as_stored.py).
struct MixedSources
{
    // False (with the reason in `why`) when a tool or a file is missing.
    bool Make(std::string& why)
    {
        const std::string corpus = testsupport::PydicomTestFiles();
        const std::string gdcm = "/usr/share/doc/libgdcm3.0/examples/00191113.dcm";
        for (const char* tool : {"dcmdjpeg", "dcmdjpls", "storescp"})
            if (!testsupport::HaveProgram(tool)) return why = std::string(tool) + " missing", false;
        if (corpus.empty() || !std::filesystem::exists(gdcm))
            return why = "pydicom's or GDCM's files missing", false;
        const auto made =
            testsupport::Run({testsupport::kPython, QM_SOURCE_DIR "/tests/core/fixtures/colour_as_stored.py",
                              corpus, dir.Path()});
        if (made.exitCode != 0) return why = made.err, false;
        const std::string out = dir.File("mixed");
        std::filesystem::create_directories(out);
        const auto copied =
            testsupport::Run({testsupport::kPython, QM_SOURCE_DIR "/tests/network/services/mixed_syntaxes.py",
                              corpus, gdcm, dir.Path(), out});
        if (copied.exitCode != 0) return why = copied.err, false;
        std::istringstream names(copied.out);
        for (std::string name; std::getline(names, name);)
            sources.push_back({out + "/" + name, {}});
        // JPEG lossless and JPEG-LS: pydicom lacks their decoders here; DCMTK decodes the reference.
        for (Source& s : sources)
        {
            const std::string name = std::filesystem::path(s.path).filename().string();
            const char* tool = name == "00191113.dcm"                    ? "dcmdjpeg"
                               : name == "MR_small_jpeg_ls_lossless.dcm" ? "dcmdjpls"
                                                                         : nullptr;
            if (!tool) continue;
            s.reference = dir.File(name + ".decoded");
            const auto run = testsupport::Run({tool, s.path, s.reference});
            if (run.exitCode != 0) return why = std::string(tool) + ": " + run.err, false;
        }
        if (sources.size() != 12) return why = "the mixed set is incomplete", false;
        return true;
    }

    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const Source& s : sources)
            paths.push_back(s.path);
        return paths;
    }

    testsupport::TempDir dir;
    std::vector<Source> sources;
};

inline std::string SopInstanceOf(const std::string& path)
{
    const auto run =
        testsupport::Run({testsupport::kPython, "-c",
                          "import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).SOPInstanceUID)", path});
    std::string uid = run.out;
    while (!uid.empty() && (uid.back() == '\n' || uid.back() == ' '))
        uid.pop_back();
    return uid;
}

// Each source's line of sent_as_stored.py ("STATUS<TAB>received syntax<TAB>detail") by file name, the
// received object found by its SOP Instance UID among the files of `received` (storescp names them so).
// `count` gives how many received files hold each source's UID.
inline std::map<std::string, std::string> CompareReceived(const MixedSources& mixed,
                                                          const std::string& received,
                                                          std::map<std::string, int>* count = nullptr)
{
    const std::vector<std::string> files = testsupport::ListFiles(received, true);
    std::string manifest;
    for (const Source& s : mixed.sources)
    {
        const std::string uid = SopInstanceOf(s.path);
        std::string found;
        int n = 0;
        for (const std::string& f : files)
            if (std::filesystem::path(f).filename().string().find(uid) != std::string::npos) found = f, ++n;
        if (count) (*count)[std::filesystem::path(s.path).filename().string()] = n;
        manifest += s.path + "\t" + found + (s.reference.empty() ? "" : "\t" + s.reference) + "\n";
    }
    const std::string list = mixed.dir.File("manifest-" + std::to_string(std::hash<std::string>()(received)));
    EXPECT_TRUE(testsupport::WriteWholeFile(list, manifest));
    const auto run = testsupport::Run(
        {testsupport::kPython, QM_SOURCE_DIR "/tests/network/services/sent_as_stored.py", list});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
    {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) lines[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return lines;
}

// What each source must become at a peer that takes every syntax (its own), only the JPEG lossless
// one beside the uncompressed ones, only the uncompressed ones, or implicit VR little endian alone:
// "STATUS syntax" by file name.
struct Expected
{
    const char* name;
    const char* all;          // storescp +xa
    const char* lossless;     // storescp +xs
    const char* uncompressed; // storescp (its default)
    const char* implicit;     // storescp +xi
};

inline std::vector<Expected> ExpectedResults()
{
    return {
        {"MR_small_jp2klossless.dcm", "AS-STORED 1.2.840.10008.1.2.4.90", "EXACT 1.2.840.10008.1.2.1",
         "EXACT 1.2.840.10008.1.2.1", "EXACT 1.2.840.10008.1.2"},
        {"JPEG2000.dcm", "AS-STORED 1.2.840.10008.1.2.4.91", "DECODED 1.2.840.10008.1.2.1",
         "DECODED 1.2.840.10008.1.2.1", "DECODED 1.2.840.10008.1.2"},
        {"MR_small_RLE.dcm", "AS-STORED 1.2.840.10008.1.2.5", "EXACT 1.2.840.10008.1.2.1",
         "EXACT 1.2.840.10008.1.2.1", "EXACT 1.2.840.10008.1.2"},
        {"SC_rgb_jpeg_dcmtk.dcm", "AS-STORED 1.2.840.10008.1.2.4.50", "DECODED 1.2.840.10008.1.2.1",
         "DECODED 1.2.840.10008.1.2.1", "DECODED 1.2.840.10008.1.2"},
        {"SC_ybr_full_422_uncompressed.dcm", "AS-STORED 1.2.840.10008.1.2.1", "AS-STORED 1.2.840.10008.1.2.1",
         "AS-STORED 1.2.840.10008.1.2.1", "EXACT 1.2.840.10008.1.2"},
        {"liver_expb_1frame.dcm", "AS-STORED 1.2.840.10008.1.2.2", "AS-STORED 1.2.840.10008.1.2.2",
         "AS-STORED 1.2.840.10008.1.2.2", "EXACT 1.2.840.10008.1.2"},
        {"CT_small.dcm", "AS-STORED 1.2.840.10008.1.2.1", "AS-STORED 1.2.840.10008.1.2.1",
         "AS-STORED 1.2.840.10008.1.2.1", "EXACT 1.2.840.10008.1.2"},
        {"ybr_full_rle.dcm", "AS-STORED 1.2.840.10008.1.2.5", "EXACT 1.2.840.10008.1.2.1",
         "EXACT 1.2.840.10008.1.2.1", "EXACT 1.2.840.10008.1.2"},
        {"ybr_full_422_ebe.dcm", "AS-STORED 1.2.840.10008.1.2.2", "AS-STORED 1.2.840.10008.1.2.2",
         "AS-STORED 1.2.840.10008.1.2.2", "EXACT 1.2.840.10008.1.2"},
        {"00191113.dcm", "AS-STORED 1.2.840.10008.1.2.4.70", "AS-STORED 1.2.840.10008.1.2.4.70",
         "EXACT 1.2.840.10008.1.2.1", "EXACT 1.2.840.10008.1.2"},
        {"palette.dcm", "AS-STORED 1.2.840.10008.1.2.1", "AS-STORED 1.2.840.10008.1.2.1",
         "AS-STORED 1.2.840.10008.1.2.1", "EXACT 1.2.840.10008.1.2"},
        {"MR_small_jpeg_ls_lossless.dcm", "AS-STORED 1.2.840.10008.1.2.4.80", "EXACT 1.2.840.10008.1.2.1",
         "EXACT 1.2.840.10008.1.2.1", "EXACT 1.2.840.10008.1.2"},
    };
}

// The storescp options of each configuration, in the order of Expected's columns.
inline std::vector<std::pair<const char*, std::vector<std::string>>> PeerConfigurations()
{
    // Written exactly as received, so that the files are what went over the wire.
    return {{"all", {"+xa", "+B"}},
            {"lossless", {"+xs", "+B"}},
            {"uncompressed", {"+B"}},
            {"implicit", {"+xi", "+B"}}};
}

// storescp under the title STORESCP writing into `out`, with the options of configuration `column`.
inline std::vector<std::string> PeerArgv(const std::string& out, size_t column)
{
    std::vector<std::string> argv = {"storescp", "-aet", "STORESCP", "-od", out};
    const auto options = PeerConfigurations()[column].second;
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}

// Checks the lines against the column of the configuration (0 to 3); each object received once.
inline void CheckReceived(const MixedSources& mixed, const std::string& received, size_t column,
                          const std::string& what)
{
    std::map<std::string, int> count;
    const std::map<std::string, std::string> lines = CompareReceived(mixed, received, &count);
    for (const Expected& e : ExpectedResults())
    {
        const char* want = column == 0   ? e.all
                           : column == 1 ? e.lossless
                           : column == 2 ? e.uncompressed
                                         : e.implicit;
        const auto it = lines.find(e.name);
        ASSERT_NE(it, lines.end()) << what << ": " << e.name;
        std::string line = it->second;
        const size_t tab = line.find('\t');
        std::string got =
            line.substr(0, tab) + " " + line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
        EXPECT_EQ(got, want) << what << ": " << e.name << ": " << line;
        EXPECT_EQ(count[e.name], 1) << what << ": " << e.name << " received " << count[e.name] << " times";
    }
}
} // namespace mixedtest
