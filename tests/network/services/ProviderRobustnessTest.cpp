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
