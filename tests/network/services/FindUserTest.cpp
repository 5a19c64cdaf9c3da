// The C-FIND user against dcmqrscp: Patient Root at PATIENT level, Study Root at STUDY level, a
// refused query failing, and a cancelled query stopping its own service.
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCFindSCU.h"
#include "ServiceTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using usertest::Text;

// Collects one element over all results. Being a set, it ignores the order of the answers and
// folds duplicates, so a test that compares it checks which values came back, not how many records
// did.
std::set<std::string> Values(const std::vector<MCNetFieldArray>& results, unsigned short group, unsigned short element)
{
    std::set<std::string> out;
    for (const MCNetFieldArray& r : results)
        out.insert(std::string(r.GetText(group, element)));
    return out;
}
} // namespace

// Each query is checked twice: by the values returned and by the service record it leaves, whose
// transcript shows which information model was proposed.
TEST(FindUser, PatientAndStudyLevelQueriesAgainstDcmqrscp)
{
    ScopedLogFolder logs;
    const ScopedTimeOut timeOut(10);
    testsupport::TempDir dir;
    const std::string a1 = dir.File("a1.dcm"), a2 = dir.File("a2.dcm"), b1 = dir.File("b1.dcm");
    // Two patients with one study each. a1 and a2 share patient, study and series, so they add a
    // second image but no second patient or study.
    dbtest::MakeDatasets({{a1, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.901.1", "series=1.2.826.0.1.3680043.10.901.1.1"},
                          {a2, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.901.1", "series=1.2.826.0.1.3680043.10.901.1.1"},
                          {b1, "name=BETA^TWO", "id=P2", "study=1.2.826.0.1.3680043.10.901.2", "modality=MR"}});
    usertest::QRArchive qr(104);
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({a1, a2, b1}));

    std::vector<MCNetFieldArray> results;
    // An empty key list sets no condition, so both patients have to come back.
    ASSERT_TRUE(DNL_RequestCFind("ARCHIVE", "127.0.0.1", (unsigned)qr.peer.port, false, "PATIENT", MCNetFieldArray(),
                                 results));
    EXPECT_EQ(Values(results, 0x0010, 0x0020), (std::set<std::string>{"P1", "P2"}));
    EXPECT_EQ(Values(results, 0x0010, 0x0010), (std::set<std::string>{"ALPHA^ONE", "BETA^TWO"}));
    MCServiceData record;
    ASSERT_TRUE(usertest::LastRecord("C-FIND", "SCU", record));
    // This UID is the Patient Root find model. The STUDY query below has to propose Study Root
    // instead, which has 2.2.1 at the end in place of 2.1.1.
    EXPECT_NE(std::string(record.GetLogMessage()).find("Presentation Context 1: 1.2.840.10008.5.1.4.1.2.1.1"),
              std::string::npos);

    MCNetFieldArray keys;
    // Patient P1 owns a1 and a2, which lie in the same study, so a single study UID is expected.
    keys.Insert(Text(0x0010, 0x0020, "P1"));
    // Emptied so that answers of the patient query cannot mix with those of the next one.
    results.clear();
    ASSERT_TRUE(DNL_RequestCFind("ARCHIVE", "127.0.0.1", (unsigned)qr.peer.port, false, "STUDY", keys, results));
    EXPECT_EQ(Values(results, 0x0020, 0x000D), (std::set<std::string>{"1.2.826.0.1.3680043.10.901.1"}));
    ASSERT_TRUE(usertest::LastRecord("C-FIND", "SCU", record));
    EXPECT_NE(std::string(record.GetLogMessage()).find("Presentation Context 1: 1.2.840.10008.5.1.4.1.2.2.1"),
              std::string::npos);
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded");

    // An image-level query without the study and series it belongs to is refused by the checking
    // archive: the final failure status fails the query.
    results.clear();
    EXPECT_FALSE(DNL_RequestCFind("ARCHIVE", "127.0.0.1", (unsigned)qr.peer.port, false, "IMAGE", MCNetFieldArray(),
                                  results));
    ASSERT_TRUE(usertest::LastRecord("C-FIND", "SCU", record));
    EXPECT_EQ(std::string(record.GetServiceResult()), "Failed");
    EXPECT_NE(std::string(record.GetLogMessage()).find("### C-FIND request failed"), std::string::npos)
        << record.GetLogMessage();
}

TEST(FindUser, CancellingStopsTheQuerysOwnService)
{
    ScopedLogFolder logs;
    int port = -1;
    // Nothing ever accepts on this socket. The system still completes the connection from the
    // listen backlog, so the client connects and then hears nothing.
    const int silent = nettest::Listen(4, port);
    ASSERT_GE(silent, 0);
    // Already set before the call, so the query meets the cancel request without a second thread
    // having to raise it at the right moment.
    bool cancel = true;
    std::vector<MCNetFieldArray> results;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DNL_RequestCFindCancel(&cancel, "SILENT", "127.0.0.1", (unsigned)port, false, "STUDY",
                                        MCNetFieldArray(), results));
    // Ended by the cancel, not by the 3-second silence of the peer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    MCServiceData record;
    ASSERT_TRUE(usertest::LastRecord("C-FIND", "SCU", record));
    // The transcript tells a cancelled query from one that failed for another reason; the false
    // return alone would not.
    EXPECT_NE(std::string(record.GetLogMessage()).find("has been interrupted"), std::string::npos);
    close(silent);
}
