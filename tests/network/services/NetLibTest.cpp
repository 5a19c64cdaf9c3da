/*
 * Tests the DNL_ functions against real local sockets and in-memory tables: the listener's life
 * cycle, routing of a peer's files to nodes, and the job queue. The listener hands accepted
 * connections to the handler set by DNL_SetConnectionServer, and the client side connects from the
 * test thread to see what comes back. Handler, node list, rules and jobs outlive a single test, so
 * the tests set what they need and clear it again.
 */
#include "DicomNetLib.h"
#include "MCServicePool.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace
{
// Atomic because the handler runs while the test thread is blocked in Answered, and the test reads
// the count later.
std::atomic<int> g_served{0};

// Answers one byte and closes first, so the listener's side ends in TIME_WAIT.
void ServeAndClose(int socket, const sockaddr_in&)
{
    // Counted before the byte is written, so a client that has its answer is already in the count.
    ++g_served;
    const char c = 'k';
    (void)!write(socket, &c, 1);
    close(socket);
}

bool Answered(int port)
{
    const int fd = nettest::Connect(port, 2000);
    if (fd < 0) return false;
    char c = 0;
    // A connection closed without an answer makes read return 0, which counts as not answered.
    const bool ok = read(fd, &c, 1) == 1 && c == 'k';
    nettest::Close(fd);
    return ok;
}

_SERVERLIST Node(const char* ae, const char* host, unsigned int port)
{
    _SERVERLIST n{};
    strcpy(n.m_szAETitle, ae);
    strcpy(n.m_szHost, host);
    n.m_nPort = port;
    return n;
}

_ROUTINGRULE Rule(const char* source, const char* destination, int enabled)
{
    _ROUTINGRULE r{};
    strcpy(r.m_szSourceAETitle, source);
    strcpy(r.m_szDestinationAETitle, destination);
    r.m_nEnabled = enabled;
    return r;
}
} // namespace

TEST(NetLib, StartRestartAndStopTheListener)
{
    DNL_SetConnectionServer(ServeAndClose);
    // Port 0 stores the names and starts nothing.
    EXPECT_TRUE(DNL_InitNetLib("QMTest", "2.5", 0, "LOCALAE"));
    EXPECT_EQ(DNL_GetApplication(), "QMTest");
    EXPECT_EQ(DNL_GetVersion(), "2.5");
    EXPECT_EQ(DNL_GetAETitle(), "LOCALAE");
    EXPECT_FALSE(DNL_IsListening());

    const int first = nettest::FreePort();
    ASSERT_TRUE(DNL_InitNetLib("QMTest", "2.5", first, "LOCALAE"));
    ASSERT_TRUE(Answered(first));
    // False means the port is taken, here by our own listener.
    EXPECT_FALSE(DNL_CheckListenerPort(first));

    // A second start moves the one listener to the new port.
    const int second = nettest::FreePort();
    ASSERT_TRUE(DNL_InitNetLib("QMTest", "2.5", second, "OTHERAE"));
    EXPECT_EQ(DNL_GetAETitle(), "OTHERAE");
    ASSERT_TRUE(Answered(second));
    EXPECT_TRUE(DNL_CheckListenerPort(first));
    EXPECT_EQ(nettest::Connect(first, 100), -1);

    // Closed connections linger in TIME_WAIT; the port must still read as free once we stop.
    DNL_EndServer();
    EXPECT_FALSE(DNL_IsListening());
    EXPECT_EQ(nettest::Connect(second, 100), -1);
    EXPECT_TRUE(DNL_CheckListenerPort(second));
    ASSERT_TRUE(DNL_InitListener(second, "OTHERAE"));
    EXPECT_TRUE(Answered(second));
    DNL_CloseListener();
    DNL_EndNetLib();
    EXPECT_TRUE(DNL_CheckListenerPort(second));
    // One for each successful Answered call: first, second, and second again after the restart.
    EXPECT_GE(g_served.load(), 3);
    DNL_SetConnectionServer(nullptr);
}

TEST(NetLib, AConnectionWithoutAProviderIsClosed)
{
    DNL_SetConnectionServer(nullptr);
    const int port = nettest::FreePort();
    ASSERT_TRUE(DNL_InitListener(port, "LOCALAE"));
    const int fd = nettest::Connect(port, 2000);
    ASSERT_GE(fd, 0);
    char c;
    // Zero is an orderly end of stream: the connection was accepted, then closed with nothing
    // written.
    EXPECT_EQ(read(fd, &c, 1), 0);
    nettest::Close(fd);
    DNL_EndServer();
}

TEST(NetLib, RoutingRulesForwardToEveryMatchingNode)
{
    // The padded name checks trimming, and the doubled BACKUP checks which entry a rule picks.
    DNL_SetServerList({Node("  ARCHIVE ", "10.0.0.1", 104), Node("BACKUP", "10.0.0.2", 105),
                       Node("BACKUP", "10.0.0.3", 106)});
    struct Case
    {
        const char* peer;
        std::vector<_ROUTINGRULE> rules;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"  MODALITY  ", {Rule("MODALITY", "ARCHIVE", 1)}, {"MODALITY>ARCHIVE@10.0.0.1:104"}},
        {"OTHER",
         {Rule("*ANY*", "ARCHIVE", 1), Rule("*ANY*", "BACKUP", 1), Rule("*ANY*", "ARCHIVE", 0)},
         {"OTHER>ARCHIVE@10.0.0.1:104", "OTHER>BACKUP@10.0.0.2:105"}},
        {"modality", {Rule("MODALITY", "ARCHIVE", 1)}, {}},
        {"MODALITY", {Rule("MODALITY", "NOWHERE", 1), Rule(" MODALITY", "backup", 1)}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<_ROUTINGRULE> rules = c.rules;
        DNL_SetRutingRules(rules);
        std::vector<std::string> got;
        DNL_ForwardByRoutingRules(c.peer,
                                  [&](CStringA peer, CStringA node, CStringA host, unsigned int port)
                                  {
                                      got.push_back(std::string(peer) + ">" + std::string(node) + "@" +
                                                    std::string(host) + ":" + std::to_string(port));
                                  });
        // Vector equality also checks the order: calls come in the order of the rules.
        EXPECT_EQ(got, c.expected) << c.peer;
    }
    std::vector<_ROUTINGRULE> none;
    DNL_SetRutingRules(none);
    DNL_SetServerList({});
}

TEST(NetLib, JobsQueueInOrderAndDeleteAllEmptiesIt)
{
    for (unsigned int kind : {MCNetJob::kMove, MCNetJob::kStore})
    {
        auto* job = new MCNetJob;
        job->m_nKind = kind;
        job->m_strPeerAETitle = "PACS";
        // The kind doubles as the file count, which lets the check below tell the jobs apart.
        job->m_vFiles.resize(kind);
        DNL_AddNetJob(job);
    }
    // Starts with one element to show that DNL_GetAllNetJobs appends: 1 + 2 queued = 3, with the
    // jobs at indexes 1 and 2.
    std::vector<MCNetJob> jobs(1);
    DNL_GetAllNetJobs(jobs);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[1].m_nKind, MCNetJob::kMove);
    EXPECT_EQ(jobs[2].m_vFiles.size(), 2u);
    DNL_DeleteAllNetJobs();
    // Without this the three old elements would remain and hide whether the queue is empty.
    jobs.clear();
    DNL_GetAllNetJobs(jobs);
    EXPECT_TRUE(jobs.empty());
}
