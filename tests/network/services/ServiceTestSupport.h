// Shared pieces of the network services tests: a service whose name and role a test sets, and
// a scoped log folder with the names every test uses.
#pragma once

#include "DicomNetSettings.h"
#include "MCService.h"
#include "NetTestSupport.h"

#include <string>

class TestService : public MCService
{
  public:
    explicit TestService(CStringA peer) : MCService(peer) {}
    using MCService::AddDetailLine;
    void Name(CStringA service, CStringA role)
    {
        SetServiceName(service);
        SetRole(role);
    }
};

// A fresh log folder for one test, removed afterwards; debug mode restored. Sets the application and the
// local AE title.
struct ScopedLogFolder
{
    ScopedLogFolder() : dir(nettest::MakeTempDir())
    {
        DNL_SetLogFolder(dir.c_str());
        DNL_SetApplication("QMTest", "1.0");
        DNL_SetAETitle("QMTEST");
    }
    ~ScopedLogFolder()
    {
        g_bEnableDebugMode = false;
        DNL_SetLogFolder("");
        nettest::RemoveTree(dir);
    }
    std::string dir;
};

// The service time-out for one test, grown with the machine's load, and put back to its default however
// the test ends: a test that stops early must not leave its short wait to the tests after it.
struct ScopedTimeOut
{
    explicit ScopedTimeOut(int seconds) { g_nTimeOut = seconds * nettest::TimeScale(); }
    ~ScopedTimeOut() { g_nTimeOut = 60; }
};

// Every regular file below the folder, by path.
std::vector<std::string> FilesBelow(const std::string& dir);

// Writes a storescp configuration (`-xf path Default`) that takes ultrasound multi-frames in JPEG
// Baseline alone and no other class: the destination that makes a sender recode or fail.
inline void WriteBaselineOnlyUltrasoundConfig(const std::string& path)
{
    nettest::WriteFileBytes(path, "[[TransferSyntaxes]]\n[Baseline]\nTransferSyntax1 = 1.2.840.10008.1.2.4.50\n"
                                  "[[PresentationContexts]]\n[BaselineOnly]\n"
                                  "PresentationContext1 = 1.2.840.10008.5.1.4.1.1.3.1\\Baseline\n"
                                  "[[Profiles]]\n[Default]\nPresentationContexts = BaselineOnly\n");
}
