// What the PACS page's tests share: a node list file of the given nodes in a fresh configuration folder,
// and ticks fired by hand until the queued jobs have run.
#pragma once

#include "DicomNetLib.h"
#include "MacTestSupport.h"
#include "NSViewNetwork.h"
#include "NetTestSupport.h"
#include "NetworkFolders.h"
#include "ServerListFile.h"
#include "TestSupport.h"
#include "UserTestSupport.h"

#include <QThread>
#include <gtest/gtest.h>

namespace pacstest
{
// What an echo test talks to: storescp under its title, and a port nothing listens on, over a home of
// the test's own.
struct EchoPeers
{
    bool Start(const char* title)
    {
        const bool started = scp.Start({"storescp", "-aet", title, "-od", out.Path()});
        closed = nettest::FreePort();
        return started;
    }

    MacHomeScope home;
    testsupport::TempDir out;
    usertest::Peer scp;
    int closed = -1;
};

// The services' list emptied and no job queued, so the page reads the file alone.
inline void WriteNodeFile(const std::vector<_SERVERLIST>& nodes)
{
    DNL_SetServerList({});
    DNL_DeleteAllNetJobs();
    ASSERT_TRUE(EnsureConfigurationFolder());
    ASSERT_TRUE(SaveServerListFile(ServerListFilePath(ConfigurationFolderPath().toStdString()), nodes));
}

// Fires the page's tick until no job waits or runs (at most about ten seconds).
inline void TickUntilIdle(NSViewNetwork& view)
{
    for (int i = 0; i < 400; ++i)
    {
        view.networkTimer();
        view.killTimer();
        std::vector<MCNetJob> waiting;
        DNL_GetAllNetJobs(waiting);
        if (waiting.empty() && usertest::RunningJobs() == 0) return;
        QThread::msleep(25);
    }
}
} // namespace pacstest
