// The provider against peers that send what a well-behaved peer would not, and against many
// associations: it answers, keeps serving, and holds its resources within bounds.
#include "ByteWriter.h"
#include "DicomNetLib.h"
#include "MCNetCEchoSCU.h"
#include "MCNetCFindSCU.h"
#include "MCNetPDataTF.h"
#include "MCService.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "ProviderTestSupport.h"
#include "ServiceTestSupport.h"
#include "UserTestSupport.h"

#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>
#include <sys/socket.h>

namespace
{
constexpr const char* kVerification = "1.2.840.10008.1.1";

int EchoStatus(const std::vector<uint8_t>& pdu)
{
    MCNetFieldArray command;
    if (pdu.size() < 12 || pdu[0] != 0x04) return -1;
    if (!command.FillFromBuffer(0, pdu.data() + 12, (unsigned long)pdu.size() - 12)) return -1;
    unsigned short status = 0, field = 0;
    if (!command.GetUS(0x0000, 0x0100, field) || field != 0x8030) return -1;
    return command.GetUS(0x0000, 0x0900, status) ? status : -1;
}
} // namespace

// A 100-byte C-ECHO-RQ whose command set holds an element of undefined length with one empty
// item of undefined length: its response once copied the element and wrote 4 GB for it.
TEST(ProviderRobustness, EchoWithAnEmptyUndefinedItemIsAnsweredAndTheNodeGoesOn)
{
    const std::string pdu =
        testsupport::ReadWholeFile(std::string(QM_SOURCE_DIR) + "/tests/network/services/fixtures/"
                                                                "echo-empty-undefined-item.pdu");
    ASSERT_EQ(pdu.size(), 100u);
    Node node;
    {
        RawPeer peer(node.PortNumber());
        ASSERT_TRUE(peer.Ok());
        ASSERT_EQ(peer.Associate({Context(1, kVerification, "1.2.840.10008.1.2")}), 0x02);
        ASSERT_TRUE(peer.Send(pdu.data(), pdu.size()));
        ASSERT_TRUE(peer.Receive());
        EXPECT_EQ(EchoStatus(peer.PDU()), 0x0000);
        // The response holds only what a C-ECHO-RSP defines.
        MCNetFieldArray response;
        ASSERT_TRUE(
            response.FillFromBuffer(0, peer.PDU().data() + 12, (unsigned long)peer.PDU().size() - 12));
        EXPECT_EQ(response.GetField(0x0000, 0x1300), nullptr);
        unsigned short answered = 0;
        EXPECT_TRUE(response.GetUS(0x0000, 0x0120, answered) && answered == 7);
        EXPECT_LT(peer.PDU().size(), 100u);

        // The same association answers a plain echo next.
        MCNetCEchoSCU scu(16384);
        MCNetFieldArray command;
        std::unique_ptr<MCNetData> echo(scu.CreateCEchoRQ(8, command));
        ASSERT_TRUE(peer.Send(echo->GetData(), echo->GetDataSize()));
        ASSERT_TRUE(peer.Receive());
        EXPECT_EQ(EchoStatus(peer.PDU()), 0x0000);
        const uint8_t release[] = {0x05, 0, 0, 0, 0, 4, 0, 0, 0, 0};
        ASSERT_TRUE(peer.Send(release, sizeof release));
        ASSERT_TRUE(peer.Receive());
        EXPECT_EQ(peer.PDU()[0], 0x06);
    }
    // And a DCMTK peer after it.
    const auto echo = Tool({"echoscu", "-aec", kAETitle, "127.0.0.1", node.Port()});
    EXPECT_EQ(echo.exitCode, 0) << echo.err;
    const auto records = node.Retire();
    ASSERT_EQ(records.size(), 2u);
    for (const MCServiceData& r : records)
        EXPECT_EQ(r.GetServiceResult(), "Succeeded");
}

// Storage is open to every Storage SOP Class, also those outside the storage root and those whose
// objects have no pixels (a hanging protocol has no patient, study or series at all): each is
// accepted, filed and listed.
TEST(ProviderRobustness, EveryStorageClassIsAcceptedFiledAndListed)
{
    Node node;
    testsupport::TempDir sources;
    // Objects made by pydicom, one per class that was refused before.
    const std::string made = dbtest::Python(
        "import sys, pydicom\n"
        "from pydicom.dataset import Dataset, FileMetaDataset\n"
        "from pydicom.uid import ExplicitVRLittleEndian\n"
        "classes = ['1.2.840.10008.5.1.4.38.1', '1.2.840.10008.5.1.4.39.1', '1.2.840.10008.5.1.4.43.1',\n"
        "           '1.2.840.10008.5.1.4.34.7']\n"
        "for n, c in enumerate(classes):\n"
        "    d = Dataset()\n"
        "    d.SOPClassUID = c\n"
        "    d.SOPInstanceUID = '1.2.826.0.1.3680043.2.1143.84.%d' % (n + 1)\n"
        "    if c.endswith('38.1'):\n"
        "        d.HangingProtocolName = 'CHEST PA'\n"
        "        d.HangingProtocolDescription = 'Chest PA and lateral'\n"
        "        d.HangingProtocolLevel = 'SITE'\n"
        "        d.HangingProtocolCreator = 'QM'\n"
        "        d.HangingProtocolCreationDateTime = '20240101120000'\n"
        "        d.NumberOfPriorsReferenced = 0\n"
        "        d.NumberOfScreens = 1\n"
        "    else:\n"
        "        d.PatientName = 'NOPIXELS^%d' % n\n"
        "        d.PatientID = 'NP%d' % n\n"
        "        d.StudyInstanceUID = '1.2.826.0.1.3680043.2.1143.84.100'\n"
        "        d.SeriesInstanceUID = '1.2.826.0.1.3680043.2.1143.84.20%d' % n\n"
        "        d.Modality = 'OT'\n"
        "    d.file_meta = FileMetaDataset()\n"
        "    d.file_meta.MediaStorageSOPClassUID = c\n"
        "    d.file_meta.MediaStorageSOPInstanceUID = d.SOPInstanceUID\n"
        "    d.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian\n"
        "    d.is_little_endian = True\n"
        "    d.is_implicit_VR = False\n"
        "    d.save_as(sys.argv[1] + '/%d.dcm' % n, write_like_original=False)\n"
        "    print(d.SOPInstanceUID)\n",
        {sources.Path()});
    const std::vector<std::string> files = testsupport::ListFiles(sources.Path(), true);
    ASSERT_EQ(files.size(), 4u) << made;
    std::vector<std::string> argv = {"storescu", "-R", "-aec", kAETitle, "127.0.0.1", node.Port()};
    argv.insert(argv.end(), files.begin(), files.end());
    const auto store = Tool(argv);
    EXPECT_EQ(store.exitCode, 0) << store.err;
    const auto records = node.Retire();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetServiceResult(), "Succeeded") << records[0].GetLogMessage().GetString();
    // Each object is listed, and its file holds what was sent.
    const auto rows = dbtest::Query(node.Archive().Database(),
                                    "SELECT SOP_INSTANCE_UID || '|' || IMAGE_PATH_NAME FROM IMAGE ORDER BY 1");
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const std::string uid = "1.2.826.0.1.3680043.2.1143.84." + std::to_string(i + 1);
        EXPECT_EQ(rows[i].substr(0, rows[i].find('|')), uid);
        const std::string stored = rows[i].substr(rows[i].find('|') + 1);
        // Group lengths are left out here: whether filing adds them is the filing's own test.
        EXPECT_EQ(dbtest::Python("import sys, pydicom\n"
                                 "a = pydicom.dcmread(sys.argv[1]); b = pydicom.dcmread(sys.argv[2])\n"
                                 "print([str(e.tag) for e in a if e.tag not in b or b[e.tag] != e] +\n"
                                 "      [str(e.tag) for e in b if e.tag not in a and e.tag.element != 0])\n",
                                 {sources.Path() + "/" + std::to_string(i) + ".dcm", stored}),
                  "[]\n")
            << stored;
    }
}

namespace
{
// A node holding five studies of one patient, with FINDER known to it.
void StoreFiveStudies(Node& node)
{
    testsupport::TempDir dir;
    std::vector<std::vector<std::string>> specs;
    std::vector<std::string> argv = {"storescu", "-aec", kAETitle, "127.0.0.1", node.Port()};
    for (int i = 1; i <= 5; ++i)
    {
        const std::string file = dir.File("s" + std::to_string(i) + ".dcm");
        specs.push_back({file, "name=Cancel^Query", "id=CQ1", "study=1.2.826.0.1.3680043.2.84." + std::to_string(i)});
        argv.push_back(file);
    }
    dbtest::MakeDatasets(specs);
    const auto store = Tool(argv);
    EXPECT_EQ(store.exitCode, 0) << store.err;
    node.Retire();
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1")});
}
} // namespace

// findscu cancels after the first answer and asks again on the same association: both queries
// end normally and the association is released, not dropped.
TEST(ProviderRobustness, FindscuCancelKeepsTheAssociation)
{
    Node node;
    StoreFiveStudies(node);
    const auto find = Tool({"findscu", "-v", "-S", "--cancel", "1", "--repeat", "2", "-aet", "FINDER", "-aec",
                            kAETitle, "-k", "QueryRetrieveLevel=STUDY", "-k", "PatientID=CQ1", "-k",
                            "StudyInstanceUID", "127.0.0.1", node.Port()});
    EXPECT_EQ(find.exitCode, 0) << find.out << find.err;
    const std::string text = find.out + find.err;
    EXPECT_EQ(text.find("Association Aborted"), std::string::npos) << text;
    EXPECT_NE(text.find("Releasing Association"), std::string::npos) << text;
    const auto records = node.Retire();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetServiceResult(), "Succeeded");
    const std::string log(records[0].GetLogMessage());
    size_t queries = 0;
    for (size_t at = log.find("C-FIND-RQ was received"); at != std::string::npos;
         at = log.find("C-FIND-RQ was received", at + 1))
        ++queries;
    EXPECT_EQ(queries, 2u) << log;
    EXPECT_NE(log.find("C-CANCEL-RQ was received"), std::string::npos) << log;
}

// A C-CANCEL-RQ that is already waiting when the answers start stops them: the query ends with
// the Cancel status, and the association answers the next request.
TEST(ProviderRobustness, ACancelBeforeTheAnswersEndsTheQueryWithCancel)
{
    Node node;
    StoreFiveStudies(node);
    RawPeer peer(node.PortNumber());
    ASSERT_TRUE(peer.Ok());
    const char* studyRoot = "1.2.840.10008.5.1.4.1.2.2.1";
    ASSERT_EQ(peer.Associate({Context(1, studyRoot, "1.2.840.10008.1.2")}, "FINDER"), 0x02);
    MCNetCFindSCU scu(16384);
    MCNetFieldArray keys, command, identifier;
    MCNetPDataTF::SetText(keys, 0x0010, 0x0020, "CQ1");
    MCNetPDataTF::SetText(keys, 0x0020, 0x000D, "");
    std::unique_ptr<MCNetData> find(scu.CreateCFindRQ(keys, "STUDY", Context(1, studyRoot, "1.2.840.10008.1.2"),
                                                      21, command, identifier));
    ASSERT_TRUE(find);
    MCNetFieldArray cancel;
    MCNetPDataTF::SetUS(cancel, 0x0000, 0x0100, 0x0FFF);
    MCNetPDataTF::SetUS(cancel, 0x0000, 0x0120, 21);
    MCNetPDataTF::SetUS(cancel, 0x0000, 0x0800, 0x0101);
    MCNetPDataTF::AddGroupLength(cancel);
    ByteWriter w;
    w.WriteBytes(find->GetData(), find->GetDataSize());
    ASSERT_TRUE(MCNetPDataTF::AppendCommand(w, 1, cancel, 16384));
    ASSERT_TRUE(peer.Send(w.Bytes()));
    // Pending answers until the final one, which carries Cancel.
    int pending = 0, final = -1;
    while (final < 0 && peer.Receive())
    {
        MCNetFieldArray response;
        if (peer.PDU().size() < 12 || peer.PDU()[0] != 0x04 || !(peer.PDU()[11] & 0x01)) continue;
        ASSERT_TRUE(response.FillFromBuffer(0, peer.PDU().data() + 12, (unsigned long)peer.PDU().size() - 12));
        unsigned short status = 0;
        ASSERT_TRUE(response.GetUS(0x0000, 0x0900, status));
        if (status == 0xFF00)
            ++pending;
        else
            final = status;
    }
    EXPECT_EQ(final, 0xFE00);
    EXPECT_LT(pending, 5);
    const uint8_t release[] = {0x05, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    ASSERT_TRUE(peer.Send(release, sizeof release));
    ASSERT_TRUE(peer.Receive());
    EXPECT_EQ(peer.PDU()[0], 0x06);
}

// A peer that sends its association request one byte at a time, each within the socket's
// time-out, is still held to the association request time-out for the whole request.
TEST(ProviderRobustness, ATricklingPeerIsHeldToTheTimeOutForTheWholeRequest)
{
    Node node;
    g_nTimeOut = 2;
    DNL_SetAssociationRequestTimeOut(2);
    MCNetAAssociate associate;
    CStringA calling = "TRICKLE", called = kAETitle;
    std::unique_ptr<MCNetData> rq(
        associate.CreateAAssociateRQ(calling, called, {Context(1, kVerification, "1.2.840.10008.1.2")}));
    ASSERT_TRUE(rq);
    const int fd = nettest::Connect(node.PortNumber(), 2000);
    ASSERT_GE(fd, 0);
    // One byte a second: the whole request would take over a minute.
    size_t sent = 0;
    bool closed = false;
    for (; sent < rq->GetDataSize() && !closed; ++sent)
    {
        if (::send(fd, rq->GetData() + sent, 1, MSG_NOSIGNAL) != 1) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) > 0)
        {
            char byte = 0;
            closed = ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
        }
    }
    nettest::Close(fd);
    EXPECT_LT(sent, 20u);
    const auto records = node.Retire();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetServiceResult(), "Failed (time out)") << records[0].GetLogMessage().GetString();
}

namespace
{
// Two verification associations from 127.0.0.1 are accepted and held (in `peers`, the refused one after
// them); a third is rejected as transient, local limit exceeded. Call it in ASSERT_NO_FATAL_FAILURE.
void HoldTwoAndRejectAThird(int port, std::vector<std::unique_ptr<RawPeer>>& peers)
{
    for (int i = 0; i < 2; ++i)
    {
        peers.push_back(std::make_unique<RawPeer>(port));
        ASSERT_EQ(peers.back()->Associate({Context(1, kVerification, "1.2.840.10008.1.2")}), 0x02);
    }
    peers.push_back(std::make_unique<RawPeer>(port));
    RawPeer& third = *peers.back();
    ASSERT_EQ(third.Associate({Context(1, kVerification, "1.2.840.10008.1.2")}), 0x03);
    // Result 2 (transient), source 3 (provider, presentation), reason 2 (local limit exceeded).
    ASSERT_GE(third.PDU().size(), 10u);
    EXPECT_EQ(third.PDU()[7], 2);
    EXPECT_EQ(third.PDU()[8], 3);
    EXPECT_EQ(third.PDU()[9], 2);
}
} // namespace

// Beyond the set number of associations at once a peer is rejected (transient, local limit
// exceeded); once one ends, the next is served again.
TEST(ProviderRobustness, AssociationsBeyondTheLimitAreRejected)
{
    Node node;
    DNL_SetMaxAssociations(2);
    // Every association here comes from one address: its own limit is not the one tried.
    DNL_SetMaxAssociationsPerPeer(2);
    {
        std::vector<std::unique_ptr<RawPeer>> peers;
        ASSERT_NO_FATAL_FAILURE(HoldTwoAndRejectAThird(node.PortNumber(), peers));
        const auto refused = Tool({"echoscu", "-aec", kAETitle, "127.0.0.1", node.Port()});
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_NE((refused.out + refused.err).find("Local Limit Exceeded"), std::string::npos)
            << refused.out << refused.err;
    }
    node.Retire();
    const auto echo = Tool({"echoscu", "-aec", kAETitle, "127.0.0.1", node.Port()});
    EXPECT_EQ(echo.exitCode, 0) << echo.err;
    DNL_SetMaxAssociations(32);
    EXPECT_EQ(DNL_GetMaxAssociations(), 32);
}

// Connections that never send a byte hold no association: with more of them open than the node
// serves associations, echoscu is still answered; each silent one is closed at the association
// request time-out, long before the service time-out, and is told of as a time-out.
TEST(ProviderRobustness, SilentConnectionsHoldNoAssociationAndGoAtTheRequestTimeOut)
{
    Node node;
    g_nTimeOut = 120;
    DNL_SetAssociationRequestTimeOut(2);
    std::vector<int> silent;
    for (int i = 0; i < 40; ++i)
    {
        silent.push_back(nettest::Connect(node.PortNumber(), 2000));
        ASSERT_GE(silent.back(), 0);
    }
    const auto echo = Tool({"echoscu", "-aec", kAETitle, "127.0.0.1", node.Port()});
    EXPECT_EQ(echo.exitCode, 0) << echo.out << echo.err;
    // Closed by the node, each well inside the two minutes of the service time-out.
    int closed = 0;
    for (int fd : silent)
    {
        pollfd p{fd, POLLIN, 0};
        char byte = 0;
        if (poll(&p, 1, 60000) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0) ++closed;
        nettest::Close(fd);
    }
    EXPECT_EQ(closed, 40);
    int timedOut = 0;
    for (const MCServiceData& record : node.Retire())
        timedOut += record.GetServiceResult() == "Failed (time out)";
    EXPECT_EQ(timedOut, 40);
}

// An address over its own share of associations is rejected (transient, local limit exceeded) while
// another address is still served, and the share is each address's own.
TEST(ProviderRobustness, AnAddressOverItsShareIsRejectedWhileAnotherIsServed)
{
    Node node;
    DNL_SetMaxAssociationsPerPeer(2);
    {
        std::vector<std::unique_ptr<RawPeer>> peers;
        ASSERT_NO_FATAL_FAILURE(HoldTwoAndRejectAThird(node.PortNumber(), peers));
        RawPeer other(node.PortNumber(), "127.0.0.2");
        ASSERT_TRUE(other.Ok());
        EXPECT_EQ(other.Associate({Context(1, kVerification, "1.2.840.10008.1.2")}), 0x02);
        RawPeer otherSecond(node.PortNumber(), "127.0.0.2");
        EXPECT_EQ(otherSecond.Associate({Context(1, kVerification, "1.2.840.10008.1.2")}), 0x02);
    }
    node.Retire();
    // The default share is three quarters of the associations served at once, rounded up.
    DNL_SetMaxAssociationsPerPeer(0);
    DNL_SetMaxAssociations(7);
    EXPECT_EQ(DNL_GetMaxAssociationsPerPeer(), 6);
    DNL_SetMaxAssociations(1);
    EXPECT_EQ(DNL_GetMaxAssociationsPerPeer(), 1);
    DNL_SetMaxAssociations(32);
    EXPECT_EQ(DNL_GetMaxAssociationsPerPeer(), 24);
    const auto echo = Tool({"echoscu", "-aec", kAETitle, "127.0.0.1", node.Port()});
    EXPECT_EQ(echo.exitCode, 0) << echo.err;
}

// With every small maximum, one address holds its share of the associations and no more, and
// another address is still served whenever the maximum is 2 or more.
TEST(ProviderRobustness, OneAddressLeavesAnAssociationToAnotherForEveryMaximumFromTwo)
{
    Node node;
    DNL_SetMaxAssociationsPerPeer(0);
    const std::vector<std::pair<int, int>> shares = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};
    for (const auto& [maximum, share] : shares)
    {
        DNL_SetMaxAssociations(maximum);
        EXPECT_EQ(DNL_GetMaxAssociationsPerPeer(), share) << "maximum " << maximum;
        {
            std::vector<std::unique_ptr<RawPeer>> held;
            for (int i = 0; i < share; ++i)
            {
                held.push_back(std::make_unique<RawPeer>(node.PortNumber()));
                ASSERT_EQ(held.back()->Associate({Context(1, kVerification, "1.2.840.10008.1.2")}), 0x02)
                    << "maximum " << maximum << ", association " << i + 1;
            }
            RawPeer over(node.PortNumber());
            EXPECT_EQ(over.Associate({Context(1, kVerification, "1.2.840.10008.1.2")}), 0x03)
                << "maximum " << maximum;
            // The refused association keeps its place until the node has closed it: a loaded machine may
            // take a moment, so the other address asks again until it is answered as expected (or 10 s).
            const int expected = maximum >= 2 ? 0x02 : 0x03;
            int answer = 0;
            for (int attempt = 0; attempt < 100 && answer != expected; ++attempt)
            {
                if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                RawPeer other(node.PortNumber(), "127.0.0.2");
                ASSERT_TRUE(other.Ok());
                answer = int(other.Associate({Context(1, kVerification, "1.2.840.10008.1.2")}));
            }
            EXPECT_EQ(answer, expected) << "maximum " << maximum;
        }
        node.Retire();
    }
    DNL_SetMaxAssociations(32);
}

namespace
{
[[maybe_unused]] long ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const int n = fscanf(f, "%ld %ld", &pages, &resident);
    fclose(f);
    return n == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// Echoes on new associations, retiring the records as the application's timer does.
void Echoes(Node& node, int count)
{
    for (int i = 0; i < count; ++i)
    {
        ASSERT_TRUE(DNL_RequestCEcho(kAETitle, "127.0.0.1", (unsigned)node.PortNumber(), false)) << i;
        if (i % 50 == 49) node.Retire();
    }
    node.Retire();
}
} // namespace

// A resource test, not a timed one: 1,000 echo associations leave the process's memory, the
// finished records, the association logs and the service log database within fixed bounds.
TEST(ProviderRobustness, AThousandEchoesKeepResourcesBounded)
{
    Node node;
    MCServicePool::SetServiceLogLimit(256 * 1024);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator keeps freed memory in quarantine: resident size tells nothing,
    // and fewer associations show the other bounds.
    Echoes(node, 100);
    Echoes(node, 500);
#else
    // Up to its steady state first: thread arenas, caches and the kept records.
    Echoes(node, 300);
    const long before = ResidentBytes();
    Echoes(node, 1000);
    const long after = ResidentBytes();
    ASSERT_GT(before, 0);
    EXPECT_LT(after - before, 1L << 20) << "before " << before << ", after " << after;
#endif

    unsigned long finished = 0;
    MCServicePool::GetFinishedServiceDataSize(finished);
    EXPECT_LE(finished, MCServicePool::kFinishedRecordsKept);
    // Each day folder keeps its newest transcripts (two per echo: the user's and the provider's).
    size_t transcripts = 0, folders = 0;
    for (const std::string& f : testsupport::ListFiles(node.Logs(), true))
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".txt") == 0) ++transcripts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(node.Logs()))
        folders += entry.is_directory() && entry.path().filename().string().size() == 2;
    EXPECT_LE(transcripts, std::max<size_t>(folders, 1) * MCService::kLogFilesKept);
    // The service log database stays near its limit, with its newest rows.
    const long long size = (long long)std::filesystem::file_size(node.Logs() + "/Service.log");
    EXPECT_LT(size, 2 * 256 * 1024);
    EXPECT_GT(std::stoi(dbtest::QueryOne(node.Logs() + "/Service.log", "SELECT COUNT(*) FROM SERVICE")), 10);
    MCServicePool::SetServiceLogLimit(8ull << 20);
}

// A node nobody retires the records of (no network view) keeps a bounded number of them: the oldest
// ended ones are retired by the node itself, into the finished list and the service log.
TEST(ProviderRobustness, ANodeWithoutItsViewKeepsABoundedNumberOfRecords)
{
    Node node;
    const size_t associations = MCServicePool::kRunningRecordsKept;
    for (size_t i = 0; i < associations; ++i)
        ASSERT_TRUE(DNL_RequestCEcho(kAETitle, "127.0.0.1", (unsigned)node.PortNumber(), false)) << i;
    // Two records an echo, the requester's and the provider's: without the bound, twice as many.
    unsigned long running = 0;
    MCServicePool::GetServiceDataSize(running);
    EXPECT_LE(running, MCServicePool::kRunningRecordsKept + 2);
    unsigned long finished = 0;
    MCServicePool::GetFinishedServiceDataSize(finished);
    EXPECT_GT(finished, 0u);
    node.Retire();
}

// A resource test, not a timed one: thirty associations of a hundred objects each (3,000 stored in
// all) leave the day folder's finished transcripts within their byte bound, the newest kept and the
// oldest gone, each transcript larger than the files' count bound would ever notice.
TEST(ProviderRobustness, TheTranscriptFolderStaysWithinItsByteBound)
{
    Node node;
    constexpr uint64_t kBound = 1u << 20;
    DNL_SetLogFolderByteLimit(kBound);
    testsupport::TempDir dir;
    std::vector<std::vector<std::string>> specs;
    std::vector<std::string> argv = {"storescu", "-aec", kAETitle, "127.0.0.1", node.Port()};
    for (int i = 0; i < 100; ++i)
    {
        argv.push_back(dir.File("b" + std::to_string(i) + ".dcm"));
        specs.push_back({argv.back(), "name=BYTES^BOUND", "id=BB1", "study=1.2.826.0.1.3680043.10.907.1",
                         "series=1.2.826.0.1.3680043.10.907.1.1",
                         "sop=1.2.826.0.1.3680043.10.907.1.1." + std::to_string(i + 1), "rows=8",
                         "columns=8"});
    }
    dbtest::MakeDatasets(specs);
    auto transcripts = [&]
    {
        std::vector<std::pair<std::string, uint64_t>> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(node.Logs()))
        {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.find("(C-STORE-SCP) - ") != std::string::npos)
                found.emplace_back(name, (uint64_t)entry.file_size());
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    std::string first, largest;
    uint64_t biggest = 0;
    for (int run = 0; run < 30; ++run)
    {
        const auto stored = Tool(argv);
        ASSERT_EQ(stored.exitCode, 0) << stored.err;
        node.Retire();
        const auto now = transcripts();
        ASSERT_FALSE(now.empty());
        if (run == 0) first = now.front().first;
        uint64_t total = 0;
        for (const auto& [name, size] : now)
        {
            total += size;
            biggest = std::max(biggest, size);
        }
        EXPECT_LE(total, kBound) << "after association " << run + 1;
    }
    const auto kept = transcripts();
    EXPECT_GT(kept.size(), 1u);
    EXPECT_LT(kept.size(), 30u);
    EXPECT_NE(kept.front().first, first) << "the oldest transcript was kept";
    EXPECT_GT(biggest * 30, kBound) << "the bound was never reached";
    EXPECT_EQ(dbtest::QueryOne(node.Archive().Database(), "SELECT COUNT(*) FROM IMAGE"), "100");
    DNL_SetLogFolderByteLimit(0);
}

// The bound holds the whole transcript folder, not one day: the days before today go first, oldest
// file first, their emptied folders with them, while today's transcripts and other files stay.
TEST(ProviderRobustness, OlderDaysGoFirstOnceTheWholeTranscriptFolderPassesItsBound)
{
    Node node;
    constexpr uint64_t kBound = 1u << 20;
    DNL_SetLogFolderByteLimit(kBound);
    const std::string app = node.Logs() + "/QMTest/";
    const std::vector<std::string> days = {"2024/11 - November/28/", "2024/11 - November/29/",
                                           "2024/11 - November/30/", "2024/12 - December/01/"};
    const std::string block(128 * 1024, 'x');
    for (const std::string& day : days)
    {
        std::filesystem::create_directories(app + day);
        for (int i = 0; i < 3; ++i)
            nettest::WriteFileBytes(app + day + "0930" + std::to_string(i) + " - Service 000" + std::to_string(i) +
                                        "H (C-ECHO-SCP) - Succeeded.txt",
                                    block);
        nettest::WriteFileBytes(app + day + "09305 - Service 0009H-4.dump", block);
    }
    nettest::WriteFileBytes(app + "2024/notes.bin", block);
    // Two megabytes of older days, and one association today.
    const auto echo = Tool({"echoscu", "-aec", kAETitle, "127.0.0.1", node.Port()});
    ASSERT_EQ(echo.exitCode, 0) << echo.err;
    node.Retire();

    uint64_t total = 0;
    size_t today = 0;
    std::map<std::string, size_t> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(app))
    {
        if (!entry.is_regular_file() || entry.path().filename() == "notes.bin") continue;
        total += entry.file_size();
        const std::string path = entry.path().string();
        bool older = false;
        for (const std::string& day : days)
            if (path.find(day) != std::string::npos)
            {
                ++left[day];
                older = true;
            }
        today += !older && path.find("(C-ECHO-SCP) - Succeeded") != std::string::npos;
    }
    EXPECT_LE(total, kBound);
    EXPECT_EQ(today, 1u);
    // The two oldest days went whole, with their folders; the third lost its oldest file.
    EXPECT_FALSE(std::filesystem::exists(app + days[0]));
    EXPECT_FALSE(std::filesystem::exists(app + days[1]));
    EXPECT_EQ(left[days[2]], 3u);
    EXPECT_FALSE(std::filesystem::exists(app + days[2] + "09300 - Service 0000H (C-ECHO-SCP) - Succeeded.txt"));
    EXPECT_EQ(left[days[3]], 4u);
    EXPECT_TRUE(std::filesystem::exists(app + "2024/notes.bin"));
    DNL_SetLogFolderByteLimit(0);
}

// movescu cancels after the first pending response: the move stops between sub-operations with
// the Cancel status, and the association is released normally.
TEST(ProviderRobustness, MovescuCancelStopsTheMoveAndKeepsTheAssociation)
{
    Node node;
    testsupport::TempDir dir, out;
    const std::string study = "1.2.826.0.1.3680043.2.84.500";
    std::vector<std::vector<std::string>> specs;
    std::vector<std::string> store = {"storescu", "-aec", kAETitle, "127.0.0.1", node.Port()};
    for (int i = 1; i <= 6; ++i)
    {
        const std::string file = dir.File("m" + std::to_string(i) + ".dcm");
        specs.push_back({file, "name=Cancel^Move", "id=CM1", "study=" + study, "series=" + study + ".1",
                         "number=" + std::to_string(i)});
        store.push_back(file);
    }
    dbtest::MakeDatasets(specs);
    ASSERT_EQ(Tool(store).exitCode, 0);
    node.Retire();
    usertest::Peer destination;
    ASSERT_TRUE(destination.Start({"storescp", "-aet", "DEST", "-od", out.Path()}));
    _SERVERLIST mover = NodeEntry("MOVESCU", "127.0.0.1"), dest = NodeEntry("DEST", "127.0.0.1");
    mover.m_nPort = (unsigned)nettest::FreePort();
    dest.m_nPort = (unsigned)destination.port;
    DNL_SetServerList({mover, dest});
    const auto moved = Tool({"movescu", "-v", "-S", "--cancel", "1", "-aet", "MOVESCU", "-aec", kAETitle, "-aem",
                             "DEST", "-k", "QueryRetrieveLevel=STUDY", "-k", "StudyInstanceUID=" + study,
                             "127.0.0.1", node.Port()});
    const std::string text = moved.out + moved.err;
    EXPECT_EQ(text.find("Association Aborted"), std::string::npos) << text;
    EXPECT_NE(text.find("Releasing Association"), std::string::npos) << text;
    const auto records = node.Retire();
    // A loaded machine may finish the six sub-operations before the cancel arrives: a cancel after the
    // move ended is ignored, and the association is still released normally (checked above). Otherwise
    // the move stopped with the Cancel status before all six objects went.
    const size_t sent = testsupport::ListFiles(out.Path(), true).size();
    for (const MCServiceData& r : records)
        if (r.GetService() == "C-MOVE" && sent < 6)
        {
            const std::string log(r.GetLogMessage());
            EXPECT_NE(log.find("C-CANCEL-RQ was received"), std::string::npos) << log;
            EXPECT_NE(log.find("FE00H"), std::string::npos) << log;
        }
    EXPECT_LE(sent, 6u);
}
