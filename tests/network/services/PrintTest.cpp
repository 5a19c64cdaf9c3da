// The print user against DCMTK's print server dcmprscp, directly and behind a proxy that never
// lets the print request through.
#include "CDicomFile.h"
#include "DatabaseTestSupport.h"
#include "MCPrintSCU.h"
#include "MCServicePool.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace
{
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
        fs::create_directories(m_dir.Path() + "/spool");
        fs::create_directories(Database());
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
            if (fs::path(f).filename() != "index.dat") files.push_back(f);
        if (files.empty()) return "";
        return dbtest::Python("import sys, pydicom\n"
                              "for c in sorted(pydicom.dcmread(p).SOPClassUID for p in sys.argv[1:]):\n"
                              "    print(c)\n",
                              files);
    }

  private:
    // The first occurrence of `from` after the section header.
    static void Replace(std::string& cfg, const std::string& section, const std::string& from, const std::string& to)
    {
        const size_t at = cfg.find(from, cfg.find(section));
        ASSERT_NE(at, std::string::npos) << section;
        cfg.replace(at, from.size(), to);
    }

    TempDir m_dir;
    int m_port;
    pid_t m_pid = -1;
};

// 8-bit grey images for a print job, read as the print window hands them over.
std::vector<std::unique_ptr<CDicomFile>> GreyImages(const TempDir& dir, int count)
{
    std::vector<std::vector<std::string>> specs;
    for (int i = 0; i < count; ++i)
        specs.push_back({dir.File("p" + std::to_string(i) + ".dcm"), "modality=OT", "bits=8", "rows=64",
                         "columns=48", "number=" + std::to_string(i + 1)});
    dbtest::MakeDatasets(specs);
    std::vector<std::unique_ptr<CDicomFile>> files;
    for (const auto& spec : specs)
    {
        auto file = std::make_unique<CDicomFile>();
        EXPECT_TRUE(file->ReadFile(spec[0].c_str(), false));
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<CDicomFile*> Pointers(const std::vector<std::unique_ptr<CDicomFile>>& files)
{
    std::vector<CDicomFile*> out;
    for (const auto& f : files)
        out.push_back(f.get());
    return out;
}

// The record of the last print service.
MCServiceData LastPrintRecord()
{
    unsigned long n = 0;
    MCServicePool::GetServiceDataSize(n);
    MCServiceData found;
    for (unsigned long k = 0; k < n; ++k)
    {
        MCServiceData d;
        if (MCServicePool::GetServiceData(k, d) && d.GetService() == "PRINT") found = d;
    }
    return found;
}

constexpr const char* kHardcopyGrayscale = "1.2.840.10008.5.1.1.29";
constexpr const char* kStoredPrint = "1.2.840.10008.5.1.1.27";
} // namespace

TEST(Print, AFourImageFilmIsPrintedAndFiledByTheServer)
{
    ScopedLogFolder logs;
    g_nTimeOut = 10;
    PrintServer server;
    TempDir dir;
    const auto images = GreyImages(dir, 4);
    auto files = Pointers(images);
    MCNGetPrintData settings;
    settings.m_nImageDisplayFormat = 3; // STANDARD\2,2
    EXPECT_TRUE(MCPrintSCU::RequestPrint("IHEFULL", "127.0.0.1", (unsigned)server.Port(), false, files, settings));
    const MCServiceData record = LastPrintRecord();
    EXPECT_EQ(record.GetServiceResult(), "Succeeded") << record.GetLogMessage().GetString();
    // One film of four image boxes: the stored print and its four images.
    std::string expected = std::string(kStoredPrint) + "\n";
    for (int i = 0; i < 4; ++i)
        expected += std::string(kHardcopyGrayscale) + "\n";
    for (int i = 0; i < 50 && server.StoredClasses() != expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.StoredClasses(), expected);
    g_nTimeOut = 60;
}

TEST(Print, AFailureStatusFailsTheJob)
{
    ScopedLogFolder logs;
    g_nTimeOut = 10;
    PrintServer server;
    TempDir dir;
    const auto images = GreyImages(dir, 1);
    auto files = Pointers(images);
    MCNGetPrintData settings;
    settings.m_nImageDisplayFormat = 0;
    settings.m_nFilmSize = 11; // A4: not one of this printer's film sizes
    EXPECT_FALSE(MCPrintSCU::RequestPrint("IHEFULL", "127.0.0.1", (unsigned)server.Port(), false, files, settings));
    const MCServiceData record = LastPrintRecord();
    EXPECT_EQ(record.GetServiceResult(), "Failed");
    EXPECT_NE(record.GetLogMessage().Find("N-CREATE-RSP reported the failure 0x0106"), -1)
        << record.GetLogMessage().GetString();
    // Nothing was printed.
    EXPECT_EQ(server.StoredClasses(), "");
    g_nTimeOut = 60;
}

TEST(Print, APrinterThatNeverPrintsIsGivenUpAtTheDeadline)
{
    ScopedLogFolder logs;
    g_nTimeOut = 10;
    DNL_SetPrintActionTimeOut(2);
    PrintServer server;
    TempDir dir;
    const int port = nettest::FreePort();
    const std::string ready = dir.File("ready");
    testsupport::CommandResult proxy;
    std::thread peer(
        [&]
        {
            proxy = testsupport::Run({"/usr/bin/python3", std::string(QM_SOURCE_DIR) +
                                                              "/tests/network/services/print_silent_proxy.py",
                                      std::to_string(port), std::to_string(server.Port()), ready});
        });
    for (int i = 0; i < 100 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto images = GreyImages(dir, 2);
    auto files = Pointers(images);
    MCNGetPrintData settings;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(MCPrintSCU::RequestPrint("IHEFULL", "127.0.0.1", (unsigned)port, false, files, settings));
    const auto waited = std::chrono::steady_clock::now() - start;
    peer.join();
    EXPECT_LT(waited, std::chrono::seconds(8));
    EXPECT_NE(proxy.out.find("held N-ACTION"), std::string::npos) << proxy.out << proxy.err;
    EXPECT_NE(proxy.out.find("aborted"), std::string::npos) << proxy.out << proxy.err;
    const MCServiceData record = LastPrintRecord();
    EXPECT_EQ(record.GetServiceResult(), "Failed");
    EXPECT_NE(record.GetLogMessage().Find("No N-ACTION-RSP came within 2 seconds"), -1)
        << record.GetLogMessage().GetString();
    DNL_SetPrintActionTimeOut(30);
    g_nTimeOut = 60;
}
