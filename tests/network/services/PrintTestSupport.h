// What the print tests share: small 8-bit grey images, as files and as the print window hands them
// to the print user, and DCMTK's print server as the printer.
#pragma once

#include "CDicomFile.h"
#include "DatabaseTestSupport.h"
#include "NetTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace printtest
{
// Writes count 64 x 48 grey images into the folder; their paths.
inline std::vector<std::string> MakeGreyImages(const testsupport::TempDir& dir, int count)
{
    std::vector<std::vector<std::string>> specs;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
    {
        paths.push_back(dir.File("p" + std::to_string(i) + ".dcm"));
        specs.push_back({paths.back(), "modality=OT", "bits=8", "rows=64", "columns=48",
                         "number=" + std::to_string(i + 1)});
    }
    dbtest::MakeDatasets(specs);
    return paths;
}

// The same images read as the print window hands them over.
inline std::vector<std::unique_ptr<CDicomFile>> GreyImages(const testsupport::TempDir& dir, int count)
{
    std::vector<std::unique_ptr<CDicomFile>> files;
    for (const std::string& path : MakeGreyImages(dir, count))
    {
        auto file = std::make_unique<CDicomFile>();
        EXPECT_TRUE(file->ReadFile(path.c_str(), false));
        files.push_back(std::move(file));
    }
    return files;
}

inline std::vector<CDicomFile*> Pointers(const std::vector<std::unique_ptr<CDicomFile>>& files)
{
    std::vector<CDicomFile*> out;
    for (const auto& f : files)
        out.push_back(f.get());
    return out;
}

// dcmprscp serving the configuration's full-featured printer on a free port, filing what it
// prints into a folder of its own.
class PrintServer
{
  public:
    PrintServer() : m_port(nettest::FreePort())
    {
        std::ifstream in("/etc/dcmtk/dcmpstat.cfg");
        std::stringstream text;
        text << in.rdbuf();
        std::string cfg = text.str();
        Replace(cfg, "[IHEFULL]", "Port = 10005", "Port = " + std::to_string(m_port));
        Replace(cfg, "[DATABASE]", "Directory = database", "Directory = " + Database());
        Replace(cfg, "[PRINT]", "Directory = spool", "Directory = " + m_dir.Path() + "/spool");
        std::filesystem::create_directories(m_dir.Path() + "/spool");
        std::filesystem::create_directories(Database());
        std::ofstream(m_dir.File("print.cfg")) << cfg;
        m_pid = nettest::Spawn({"dcmprscp", "-c", m_dir.File("print.cfg"), "-p", "IHEFULL"});
        // Ready once it accepts a connection.
        const int fd = nettest::Connect(m_port, 5000);
        EXPECT_GE(fd, 0);
        nettest::Close(fd);
    }
    ~PrintServer() { nettest::Stop(m_pid); }
    int Port() const { return m_port; }
    std::string Database() const { return m_dir.Path() + "/db"; }
    // SOP Class UIDs of the objects it filed, one line each.
    std::string StoredClasses() const
    {
        std::vector<std::string> files;
        for (const std::string& f : testsupport::ListFiles(Database(), true))
            if (std::filesystem::path(f).filename() != "index.dat") files.push_back(f);
        if (files.empty()) return "";
        return dbtest::Python("import sys, pydicom\n"
                              "for c in sorted(pydicom.dcmread(p).SOPClassUID for p in sys.argv[1:]):\n"
                              "    print(c)\n",
                              files);
    }

  private:
    // The first occurrence of `from` after the section header.
    static void Replace(std::string& cfg, const std::string& section, const std::string& from,
                        const std::string& to)
    {
        const size_t at = cfg.find(from, cfg.find(section));
        ASSERT_NE(at, std::string::npos) << section;
        cfg.replace(at, from.size(), to);
    }

    testsupport::TempDir m_dir;
    int m_port;
    pid_t m_pid = -1;
};

} // namespace printtest
