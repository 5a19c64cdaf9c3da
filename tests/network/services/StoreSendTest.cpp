// A send job of mixed files to DCMTK's storescp: every data set arrives as it was stored, each
// request of the association has its own Message ID, and one file that cannot go fails alone.
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCStoreSCU.h"
#include "ServiceTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace
{
// For each source, "same" when storescp's file holds the source's data set element for element
// (values as pydicom reads them, so a deflated source compares by its inflated content), else
// what differs; "missing" when nothing arrived under its SOP Instance UID. Trailing padding is
// left out: storescp does not keep it.
std::string CompareReceived(const std::vector<std::string>& sources, const std::string& folder)
{
    std::vector<std::string> args = {folder};
    args.insert(args.end(), sources.begin(), sources.end());
    return dbtest::Python("import os, sys, pydicom\n"
                          "got = {}\n"
                          "pad = 0xFFFCFFFC\n"
                          "for root, _, names in os.walk(sys.argv[1]):\n"
                          "    for n in names:\n"
                          "        d = pydicom.dcmread(os.path.join(root, n))\n"
                          "        got[d.SOPInstanceUID] = d\n"
                          "for p in sys.argv[2:]:\n"
                          "    a = pydicom.dcmread(p)\n"
                          "    b = got.get(a.SOPInstanceUID)\n"
                          "    if b is None:\n"
                          "        print('missing'); continue\n"
                          "    diff = [str(e.tag) for e in a if e.tag != pad and (e.tag not in b or b[e.tag] != e)]\n"
                          "    diff += [str(e.tag) for e in b if e.tag != pad and e.tag not in a]\n"
                          "    print('same' if not diff else 'differs ' + ' '.join(diff))\n"
                          "    for t in diff[:1]:\n"
                          "        x = a[int(t[1:5],16)<<16|int(t[7:11],16)]; y = b.get(x.tag)\n"
                          "        print(x.VR, len(x.value), y and y.VR, y and len(y.value), y and next((i for i in range(min(len(x.value),len(y.value))) if x.value[i]!=y.value[i]), None))\n",
                          args);
}
} // namespace

TEST(StoreSend, AJobWithADeflatedFileArrivesWholeWithDistinctMessageIDs)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    ScopedLogFolder logs;
    const ScopedTimeOut timeOut(10);
    // The deflated file sits in the middle: the files after it must go too.
    const std::vector<std::string> sources = {corpus + "/CT_small.dcm", corpus + "/MR_small.dcm",
                                              corpus + "/image_dfl.dcm", corpus + "/rtplan.dcm",
                                              corpus + "/waveform_ecg.dcm"};
    for (const bool peerTakesDeflate : {false, true})
    {
        testsupport::TempDir received, peerLog;
        usertest::Peer scp;
        std::vector<std::string> argv = {"storescp", "-v", "-aet", "STORE", "-od", received.Path()};
        if (peerTakesDeflate) argv.insert(argv.begin() + 1, "+xd");
        ASSERT_TRUE(scp.Start(argv, true, peerLog.Path() + "/storescp.log"));
        MCServiceData record;
        ASSERT_NO_FATAL_FAILURE(
            usertest::RunQueuedJob(usertest::StoreJob("STORE", scp.port, sources), "C-STORE", record));
        EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << record.GetLogMessage();
        EXPECT_EQ(CompareReceived(sources, received.Path()), "same\nsame\nsame\nsame\nsame\n")
            << "deflate accepted: " << peerTakesDeflate;

        // storescp names the Message ID of every request it answers.
        const std::string log = testsupport::ReadWholeFile(peerLog.Path() + "/storescp.log");
        std::set<std::string> ids;
        size_t requests = 0;
        const std::regex id("Received Store Request \\(MsgID ([0-9]+)");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), id); it != std::sregex_iterator(); ++it)
        {
            ids.insert((*it)[1]);
            ++requests;
        }
        EXPECT_EQ(requests, sources.size()) << log;
        EXPECT_EQ(ids.size(), sources.size()) << log;
        if (peerTakesDeflate)
        {
            // Deflate stays deflate where the peer takes it.
            const std::string syntaxes = dbtest::Python(
                "import os, sys, pydicom\n"
                "for root, _, names in os.walk(sys.argv[1]):\n"
                "    for n in names:\n"
                "        d = pydicom.dcmread(os.path.join(root, n), stop_before_pixels=True)\n"
                "        if d.file_meta.TransferSyntaxUID == '1.2.840.10008.1.2.1.99': print(d.SOPInstanceUID)\n",
                {received.Path()});
            EXPECT_FALSE(syntaxes.empty());
        }
    }
}

// Files whose private element holds 48 MiB, which the reader leaves in the file, arrive at storescp with
// that element byte for byte, plain and deflated.
TEST(StoreSend, LargePrivateValuesArriveAsStored)
{
    ScopedLogFolder logs;
    const ScopedTimeOut timeOut(30);
    testsupport::TempDir sourceDir, received, peerLog;
    std::vector<std::string> sources;
    for (const char* kind : {"plain", "deflated"})
    {
        sources.push_back(sourceDir.File(std::string(kind) + ".dcm"));
        const testsupport::CommandResult made = testsupport::MakeHostileFixture(
            std::string(QM_SOURCE_DIR) + "/tests/core/dicom/large_value.py",
            {sources.back(), std::to_string((48 << 20) + 8192), kind});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORE", "-od", received.Path()}, true,
                          peerLog.Path() + "/storescp.log"));
    MCServiceData record;
    ASSERT_NO_FATAL_FAILURE(
        usertest::RunQueuedJob(usertest::StoreJob("STORE", scp.port, sources), "C-STORE", record, 120));
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << record.GetLogMessage();
    EXPECT_EQ(CompareReceived(sources, received.Path()), "same\nsame\n");
}

// A peer that drops the association over one file: that file fails, the files after it go on a
// new association.
TEST(StoreSend, AFileThatLosesTheAssociationFailsAlone)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    ScopedLogFolder logs;
    const ScopedTimeOut timeOut(10);
    testsupport::TempDir peerLog;
    usertest::Peer peer;
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/network/services/scripted_peer.py";
    ASSERT_TRUE(peer.Start({"/usr/bin/python3", script, std::to_string(peer.port), "close-once"}, false,
                           peerLog.Path() + "/peer.log"));
    const std::vector<std::string> sources = {corpus + "/CT_small.dcm", corpus + "/MR_small.dcm",
                                              corpus + "/rtplan.dcm"};
    MCServiceData record;
    ASSERT_NO_FATAL_FAILURE(
        usertest::RunQueuedJob(usertest::StoreJob("DROPPER", peer.port, sources), "C-STORE", record));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Failed") << log;
    EXPECT_NE(log.find("Failed operations: 1"), std::string::npos) << log;
    EXPECT_NE(log.find("the next files go on a new one"), std::string::npos) << log;
    // The two files after the dropped one were stored.
    const std::string stored = testsupport::ReadWholeFile(peerLog.Path() + "/peer.log");
    size_t lines = 0;
    for (size_t at = stored.find("stored "); at != std::string::npos; at = stored.find("stored ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << stored;
}
