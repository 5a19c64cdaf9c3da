// The start every test of the started viewer shell shares: a private profile, the driver that answers
// its modal windows and message boxes, and the process-wide state a started application changes put back.
#pragma once

#include "CDicomDir.h"
#include "CDisplaySwitches.h"
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "QtConvert.h"

#include <gtest/gtest.h>

// The folder of make_app_files.py's files (written once per test program), and one of them by name.
inline QString AppFiles()
{
    return ScriptFiles("tests/windows/app/make_app_files.py");
}

inline CString AppFile(const char* name)
{
    return FromQString(AppFiles() + QLatin1Char('/') + QLatin1String(name));
}

// Puts back what a started application changes process-wide.
struct GlobalsGuard
{
    ~GlobalsGuard()
    {
        CLocale::SetCurrentLocale(CLocale::English);
        CDicomDir::m_bOneSeriesPerMGFile = true;
        CDicomDir::m_bOneSeriesPerUSFile = false;
        g_DisplaySwitches = CDisplaySwitches();
    }
};

// The fixture of a suite of shell tests (a suite names it as its base): made before the test's body and
// ended after it, in this order.
class ShellScope : public ::testing::Test
{
  protected:
    ProfileScope scope;
    CWinTestDriver driver;
    GlobalsGuard guard;
};

// The shell started with no file; Exit ends it and puts English back, after the test when the test
// did not.
class StartedShell : public ShellScope
{
  protected:
    void SetUp() override
    {
        m_running = app.InitInstance({});
        ASSERT_TRUE(m_running);
    }
    void TearDown() override { Exit(); }
    void Exit()
    {
        if (m_running) app.ExitInstance();
        m_running = false;
        CLocale::SetCurrentLocale(CLocale::English);
    }

    CKelmoDicomApp app;

  private:
    bool m_running = false;
};
