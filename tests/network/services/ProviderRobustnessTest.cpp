// The provider against peers that send what a well-behaved peer would not, and against many
// associations: it answers, keeps serving, and holds its resources within bounds.
#include "DicomNetLib.h"
#include "MCNetCEchoSCU.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "ProviderTestSupport.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
