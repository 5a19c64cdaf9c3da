/*
 * Tests the service base class and the static service pool against real things: log files in a
 * temporary folder, Unix socket pairs and the sqlite3 tool. Each service test opens a scoped log
 * folder first and creates its service after it, so the service ends, and finishes its log, while
 * the folder still exists. The pool is shared by the whole process, so the tests compare its
 * counts with values read beforehand and empty the node list they set. A hand-built association
 * request with a known passcode serves both the dump test and the masking test.
 */
#include "MCServicePool.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> FilesBelow(const std::string& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    // The error code overload makes a folder that cannot be opened give an empty list instead of
    // an exception.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file()) out.push_back(e.path().string());
    // Directory iteration has no fixed order, so callers that compare lists or index into them
    // depend on this sort.
    std::sort(out.begin(), out.end());
    return out;
}

namespace
{
std::string Base(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

mode_t Mode(const std::string& path)
{
    // Zeroed because the result of stat is not checked: for a missing file the mode stays 0, which
    // fails a comparison with 0600.
    struct stat st
    {
    };
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// An association request carrying a user identity (type 2: name "alice", passcode "s3cret-pw").
std::vector<unsigned char> RequestWithPassword()
{
    // A four-byte header, the identity type, a response flag, then two fields, each behind a
    // two-byte big endian length: 5 for "alice" and 9 for "s3cret-pw".
    std::vector<unsigned char> user = {0x58, 0, 0, 0,   2,   0,   0,   5,   'a', 'l', 'i', 'c',
                                       'e',  0, 9, 's', '3', 'c', 'r', 'e', 't', '-', 'p', 'w'};
    // The length leaves out the four-byte header: 24 bytes in all, so 20 is stored.
    user[3] = (unsigned char)(user.size() - 4);
    std::vector<unsigned char> item = {0x50, 0, 0, (unsigned char)user.size()};
    item.insert(item.end(), user.begin(), user.end());
    // The fixed part is 74 bytes: a 6-byte header and 68 bytes that are only filled with spaces
    // here. The user information item therefore starts at offset 74.
    std::vector<unsigned char> pdu(74, ' ');
    pdu[0] = 0x01;
    pdu[1] = 0;
    // Counts what follows the 6-byte header: 68 + 28 = 96, stored big endian, for a PDU of 102
    // bytes.
    const uint32_t length = (uint32_t)(68 + item.size());
    pdu[2] = (unsigned char)(length >> 24);
    pdu[3] = (unsigned char)(length >> 16);
    pdu[4] = (unsigned char)(length >> 8);
    pdu[5] = (unsigned char)length;
    pdu.insert(pdu.end(), item.begin(), item.end());
    return pdu;
}
} // namespace

TEST(ServiceBase, LogFileIsNamedByTimeAndIdAndEndsUnderItsResult)
{
    ScopedLogFolder logs;
    std::string expectedName;
    {
        // The inner scope matters: the role and result enter the file name only when the service
        // ends, so the folder is read after the closing brace.
        TestService s("PEER");
        s.Name("C-ECHO", "SCU");
        char name[64];
        tm t{};
        s.GetDateTime(t);
        // At 09:05:07 with service ID 26 this gives "090507 - Service 001AH".
        snprintf(name, sizeof name, "%02d%02d%02d - Service %04XH", t.tm_hour, t.tm_min, t.tm_sec,
                 s.GetServiceID());
        EXPECT_EQ(std::string(s.GetLogFileName()), name);
        expectedName = std::string(name) + " (C-ECHO-SCU) - Succeeded.txt";
        EXPECT_NE(std::string(s.GetLogFolder()).find("/QMTest/"), std::string::npos);
        s.AppendLogMessage("# line one\r\n");
        s.SetServiceResult("Succeeded");
    }
    const auto files = FilesBelow(logs.dir);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Base(files[0]), expectedName);
    EXPECT_EQ(Mode(files[0]), 0600u);
    const std::string text = nettest::ReadFileBytes(files[0]);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The test appends only the first of these lines; the service adds the byte count itself. The
    // "\r\n" it was given is stored as "\n".
    EXPECT_NE(text.find("# line one\n# Data received: 0.000 KBytes\n"), std::string::npos);

    // Without a role nothing is written; outside debug mode InsertLog writes nothing either.
    {
        TestService s("PEER");
        s.InsertLog("detail");
    }
    EXPECT_EQ(FilesBelow(logs.dir).size(), 1u);
}

TEST(ServiceBase, DebugDumpsArePrivateNumberedAndHoldNoPassword)
{
    ScopedLogFolder logs;
    // Dumps and detail lines need debug mode. The destructor of the log folder scope switches it
    // off again, also when the test stops early.
    g_bEnableDebugMode = true;
    TestService s("PEER");
    const std::vector<unsigned char> rq = RequestWithPassword();
    s.WriteCompleteDumpFile("AAssociateRQ", rq.data(), (int)rq.size());
    s.WriteCompleteDumpFile("AAssociateRQ", rq.data(), (int)rq.size());
    // A buffer cut inside the passcode is masked as far as it goes.
    s.WriteCompleteDumpFile("Cut", rq.data(), (int)rq.size() - 4);
    s.WriteDumpFile(rq.data(), (int)rq.size());
    s.InsertLog("a detail");

    const std::string base(s.GetLogFileName());
    std::vector<std::string> names;
    for (const std::string& f : FilesBelow(logs.dir))
    {
        names.push_back(Base(f));
        EXPECT_EQ(Mode(f), 0600u) << f;
        const std::string bytes = nettest::ReadFileBytes(f);
        EXPECT_EQ(bytes.find("s3cret"), std::string::npos) << f;
        EXPECT_EQ(bytes.find("cret-p"), std::string::npos) << f;
        // The user name must survive in the dumps, which shows that only the passcode is masked.
        // The text log has no reason to hold it.
        if (f.find(".dump") != std::string::npos)
        {
            EXPECT_NE(bytes.find("alice"), std::string::npos) << f;
        }
    }
    // The last number counts per dump name: the second AAssociateRQ dump gets 2, while Cut starts
    // again at 1. The log has no role or result in its name, as the service is still alive.
    const std::vector<std::string> expected = {"AAssociateRQ-" + base + "-1-1.dump",
                                               "AAssociateRQ-" + base + "-1-2.dump",
                                               "Cut-" + base + "-1-1.dump", base + "-1.dump", base + ".txt"};
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    // FilesBelow sorts by full path, so the base names come out in this order only because all
    // five files lie in one folder.
    EXPECT_EQ(names, sorted);
    // The caller's buffer is left as it was.
    EXPECT_NE(std::string(rq.begin(), rq.end()).find("s3cret-pw"), std::string::npos);
}

TEST(ServiceBase, SendAndReceiveCountBytesAndFailWithoutSignal)
{
    ScopedLogFolder logs;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    TestService s("PEER");
    s.SetSocket(pair[0]);
    EXPECT_EQ(s.Send("hello", 5, 0), 5);
    char buf[8] = {};
    ASSERT_EQ(read(pair[1], buf, 5), 5);
    ASSERT_EQ(write(pair[1], "abc", 3), 3);
    EXPECT_TRUE(s.IsDataAvailable());
    // The buffer holds 8 bytes but 3 are waiting: Receive returns what is there and does not wait
    // to fill it.
    EXPECT_EQ(s.Receive(buf, sizeof buf, 0), 3);
    EXPECT_EQ(s.GetDataSent(), 5u);
    EXPECT_EQ(s.GetDataReceived(), 3u);

    // The peer is gone: the send fails (no SIGPIPE ends the test) and the socket is closed.
    close(pair[1]);
    // Failure is reported as 0, not -1, both here and on the calls after the socket is closed.
    EXPECT_EQ(s.Send("x", 1, 0), 0);
    EXPECT_FALSE(s.IsConnected());
    EXPECT_EQ(s.Send("x", 1, 0), 0);
    EXPECT_EQ(s.Receive(buf, 1, 0), 0);

    s.Close();
    EXPECT_EQ(s.GetConnectionStatus(), "Disconnected");
}

TEST(ServiceBase, ThePoolKeepsSnapshotsAndKillsFromOutside)
{
    ScopedLogFolder logs;
    unsigned long before = 0;
    // Records are indexed from 0, so the count before the service exists is the index its record
    // will get.
    MCServicePool::GetServiceDataSize(before);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    unsigned int id = 0;
    {
        // The apostrophe checks that the title reaches the SQL table intact when the record is
        // retired.
        TestService s("O'PEER");
        id = s.GetServiceID();
        s.Name("C-STORE", "SCU");
        s.SetSocket(pair[0]);
        unsigned long count = 0;
        MCServicePool::TransferCount(count);
        EXPECT_EQ(count, 1u);
        EXPECT_TRUE(MCServicePool::IsActiveService(id));

        MCServiceData record;
        ASSERT_TRUE(MCServicePool::GetServiceData(before, record));
        EXPECT_EQ(record.GetServiceID(), id);
        EXPECT_FALSE(MCServicePool::GetServiceData(before + 1, record));
        EXPECT_EQ(record.GetServiceID(), id); // unchanged on a miss

        // A kill from another thread: the pending receive fails at once.
        std::thread killer([id] { MCServicePool::KillService(id); });
        char b;
        EXPECT_LE(s.Receive(&b, 1, 0), 0);
        // Joined before the checks below, so that KillService has finished and its result and log
        // line are in place.
        killer.join();
        EXPECT_TRUE(s.IsInterrupted());
        EXPECT_EQ(s.GetServiceResult(), "Failed");
        EXPECT_NE(
            std::string(s.GetLogMessage()).find("# The connection with \"O'PEER\" has been interrupted"),
            std::string::npos);
        s.Close();
    }
    // The peer's end stays open until now, so the receive above can only have failed through the
    // kill, not through a peer that hung up.
    close(pair[1]);
    EXPECT_FALSE(MCServicePool::IsActiveService(id));
    MCServiceData record;
    ASSERT_TRUE(MCServicePool::GetServiceData(before, record));
    // The record outlives its service and holds the final state; it stays among the running ones
    // until RemoveServiceData moves it to the finished ones.
    EXPECT_EQ(record.GetConnectionStatus(), "Disconnected");
    EXPECT_EQ(record.GetServiceResult(), "Failed");
    MCServicePool::AddServiceData(record); // already running: stays one record
    unsigned long after = 0;
    MCServicePool::GetServiceDataSize(after);
    EXPECT_EQ(after, before + 1);

    unsigned long finished = 0;
    MCServicePool::GetFinishedServiceDataSize(finished);
    MCServicePool::RemoveServiceData(record);
    MCServicePool::GetServiceDataSize(after);
    EXPECT_EQ(after, before);
    unsigned long finishedAfter = 0;
    MCServicePool::GetFinishedServiceDataSize(finishedAfter);
    // Finished records are kept up to a bound, the newest last.
    EXPECT_EQ(finishedAfter, std::min<unsigned long>(finished + 1, MCServicePool::kFinishedRecordsKept));
    MCServiceData newest;
    ASSERT_TRUE(MCServicePool::GetFinishedServiceData(finishedAfter - 1, newest));
    EXPECT_EQ(newest.GetServiceID(), id);
    CStringA text;
    // The log text can still be found by ID after the record has been retired.
    MCServicePool::GetLogMessage(id, text);
    EXPECT_EQ(text, record.GetLogMessage());

    // The retired record became a row of the service log, made when missing.
    const std::string db = logs.dir + "/Service.log";
    EXPECT_EQ(Mode(db), 0600u);
    std::string out;
    char idText[16];
    snprintf(idText, sizeof idText, "%04XH", id);
    ASSERT_EQ(nettest::Run(
                  {"sqlite3", "-separator", "|", db,
                   "SELECT SERVICE_ID, SERVICE, SERVICE_ROLE, PEER_AE_TITLE, SERVICE_RESULT, "
                   "length(SERVICE_DATE), length(SERVICE_TIME), SERVICE_TEXT_SIZE = length(SERVICE_MESSAGE), "
                   "instr(SERVICE_MESSAGE, '\"O''PEER\"') > 0 FROM SERVICE"},
                  &out),
              0);
    // Comparing the whole output also proves that there is exactly one row. The final two columns
    // are SQL comparisons, which print 1 when true.
    EXPECT_EQ(out, std::string(idText) + "|C-STORE|SCU|O'PEER|Failed|8|6|1|1\n");
}

TEST(ServicePool, CountersNodesAndTransferredSeries)
{
    unsigned int a = 0, b = 0;
    MCServicePool::GetNextServiceID(a);
    MCServicePool::GetNextServiceID(b);
    EXPECT_EQ(b, a + 1);
    unsigned short m1 = 0, m2 = 0;
    MCServicePool::GetNextMessageID(m1);
    MCServicePool::GetNextMessageID(m2);
    // The cast allows for wrap-around: after 65535 the sum is 65536 as an int, and 0 as a message
    // ID.
    EXPECT_EQ((unsigned short)(m1 + 1), m2);

    auto node = [](const char* ae, const char* host, unsigned int port)
    {
        // Zeroing leaves the TLS flag off, which is why the lookups below must turn the initial
        // true into false.
        _SERVERLIST n{};
        strcpy(n.m_szAETitle, ae);
        strcpy(n.m_szHost, host);
        n.m_nPort = port;
        return n;
    };
    MCServicePool::SetServerList({node("pacs", "10.0.0.1", 104), node("PACS", "10.0.0.2", 105),
                                  node("Pacs", "10.0.0.3", 106), node("pAcs", "10.0.0.4", 107)});
    CStringA host = "none";
    unsigned int port = 0;
    bool tls = true;
    // The first exact match wins over earlier case-insensitive ones; without an exact match the
    // first case-insensitive one.
    struct Lookup
    {
        const char* title;
        const char* host;
        unsigned int port;
    } lookups[] = {{"Pacs", "10.0.0.3", 106}, {"PACS", "10.0.0.2", 105}, {"pacs", "10.0.0.1", 104},
                   {"PACs", "10.0.0.1", 104}};
    // "Pacs" skips two entries that differ only in case and takes the third; "PACs" has no exact
    // match and falls back to the first.
    for (const Lookup& l : lookups)
    {
        MCServicePool::GetNodeHostAndPort(l.title, host, port, tls);
        EXPECT_EQ(host, l.host) << l.title;
        EXPECT_EQ(port, l.port) << l.title;
        EXPECT_FALSE(tls);
    }
    host = "none";
    // A trailing space is enough to miss, and a miss leaves the caller's host as it was.
    MCServicePool::GetNodeHostAndPort("PACS ", host, port, tls);
    EXPECT_EQ(host, "none");
    std::vector<_SERVERLIST> list = {node("MINE", "1.1.1.1", 1)};
    MCServicePool::GetServerList(list);
    // The pool's four nodes are appended after the caller's own entry, which stays first.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_STREQ(list[0].m_szAETitle, "MINE");
    // The list is static, so it is emptied for the tests that follow.
    MCServicePool::SetServerList({});

    MCTransferredBatch batch(1);
    batch[0].resize(2);
    batch[0][1].m_strStudyInstanceUID = "1.2.3";
    MCServicePool::AddTransferredSeries(batch);
    MCTransferredBatch got;
    ASSERT_TRUE(MCServicePool::GetNextTransferredFiles(got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][1].m_strStudyInstanceUID, "1.2.3");
    // Fetching takes the batch out of the queue, so a second call finds nothing.
    EXPECT_FALSE(MCServicePool::GetNextTransferredFiles(got));
    MCServicePool::AddTransferredSeries(batch);
    MCServicePool::DeleteTransferredFiles();
    EXPECT_FALSE(MCServicePool::GetNextTransferredFiles(got));
}

TEST(ServiceBase, UserIdentitySecretsAreMaskedForEveryTokenType)
{
    // Types 3 to 5 put the secret in the primary field; type 1 is a bare user name.
    for (unsigned char type : {1, 3, 4, 5})
    {
        std::vector<unsigned char> pdu = RequestWithPassword();
        // Offset 82 is the identity type: 74 fixed bytes, the 4-byte item header and the 4-byte
        // header of the identity.
        pdu[74 + 4 + 4] = type;
        MCService::MaskUserIdentity(pdu.data(), pdu.size());
        const std::string text(pdu.begin(), pdu.end());
        // The name stays readable for type 1 alone, whereas the second field is masked for each
        // type tried.
        EXPECT_EQ(text.find("alice") != std::string::npos, type == 1) << int(type);
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << int(type);
    }
    // Not an association request: untouched.
    std::vector<unsigned char> data = RequestWithPassword();
    // Changing only the PDU type shows that masking depends on the first byte, as the rest still
    // looks like a request with an identity.
    data[0] = 0x04;
    MCService::MaskUserIdentity(data.data(), data.size());
    EXPECT_NE(std::string(data.begin(), data.end()).find("s3cret"), std::string::npos);
}
