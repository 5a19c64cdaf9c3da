// The print user against DCMTK's print server dcmprscp, directly and behind a proxy that never
// lets the print request through.
#include "CDicomFile.h"
#include "DatabaseTestSupport.h"
#include "MCNetAAssociate.h"
#include "MCNetMessageAssembler.h"
#include "MCNetNCreateSCP.h"
#include "MCNetNGetSCP.h"
#include "MCPrintSCU.h"
#include "MCServicePool.h"
#include "PrintTestSupport.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using printtest::GreyImages;
using printtest::PrintServer;
using printtest::Pointers;
using testsupport::TempDir;

namespace
{
// The record of the last print service.
MCServiceData LastPrintRecord()
{
    // Walks all records and lets later matches overwrite earlier ones, so the highest index wins.
    // With no PRINT record the result is a default-constructed one.
    unsigned long n = 0;
    MCServicePool::GetServiceDataSize(n);
    MCServiceData found;
    for (unsigned long k = 0; k < n; ++k)
    {
        MCServiceData d;
        if (MCServicePool::GetServiceData(k, d) && d.GetService() == "PRINT") found = d;
    }
    return found;
}

// SOP class UIDs, compared with the lines that StoredClasses returns.
constexpr const char* kHardcopyGrayscale = "1.2.840.10008.5.1.1.29";
constexpr const char* kStoredPrint = "1.2.840.10008.5.1.1.27";
} // namespace

// A print test's log folder, a folder for its images, and an association time-out of 10 s, put back
// however the test ends.
class Print : public ::testing::Test
{
  protected:
    // Members are destroyed in reverse order, so the time-out is put back last, after both folders
    // are gone.
    const ScopedTimeOut timeOut{10};
    ScopedLogFolder logs;
    TempDir dir;
};

TEST_F(Print, AFourImageFilmIsPrintedAndFiledByTheServer)
{
    PrintServer server;
    const auto images = GreyImages(dir, 4);
    // These point into images, which must stay alive until the print request has returned.
    auto files = Pointers(images);
    MCNGetPrintData settings;
    settings.m_nImageDisplayFormat = 3; // STANDARD\2,2
    EXPECT_TRUE(
        DNL_RequestDICOMPrint("IHEFULL", "127.0.0.1", (unsigned)server.Port(), false, files, settings));
    const MCServiceData record = LastPrintRecord();
    EXPECT_EQ(record.GetServiceResult(), "Succeeded") << record.GetLogMessage().GetString();
    // One film of four image boxes: the stored print and its four images.
    std::string expected = std::string(kStoredPrint) + "\n";
    for (int i = 0; i < 4; ++i)
        expected += std::string(kHardcopyGrayscale) + "\n";
    // The server may still be filing when the request returns, so this polls for up to 50 x 100 ms
    // = 5 s and leaves early on a match. The check after it reports whatever was there at the end.
    for (int i = 0; i < 50 && server.StoredClasses() != expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.StoredClasses(), expected);
}

TEST_F(Print, AFailureStatusFailsTheJob)
{
    PrintServer server;
    const auto images = GreyImages(dir, 1);
    auto files = Pointers(images);
    MCNGetPrintData settings;
    settings.m_nImageDisplayFormat = 0;
    settings.m_nFilmSize = 11; // A4: not one of this printer's film sizes
    EXPECT_FALSE(
        MCPrintSCU::RequestPrint("IHEFULL", "127.0.0.1", (unsigned)server.Port(), false, files, settings));
    const MCServiceData record = LastPrintRecord();
    EXPECT_EQ(record.GetServiceResult(), "Failed");
    // 0x0106 is the DICOM status for an invalid attribute value. The refusal must reach the log
    // with its code, not just as a failed job.
    EXPECT_NE(record.GetLogMessage().Find("N-CREATE-RSP reported the failure 0x0106"), -1)
        << record.GetLogMessage().GetString();
    // Nothing was printed.
    EXPECT_EQ(server.StoredClasses(), "");
}

// Keep the checks here as EXPECT. An ASSERT would return early, skipping the time-out reset at the
// end and, before the join, destroying a joinable std::thread, which terminates the process.
TEST_F(Print, APrinterThatNeverPrintsIsGivenUpAtTheDeadline)
{
    DNL_SetPrintActionTimeOut(2);
    PrintServer server;
    const int port = nettest::FreePort();
    const std::string ready = dir.File("ready");
    // Written by the peer thread and read only after join, so it needs no lock. It is declared
    // before the thread so that it outlives it.
    testsupport::CommandResult proxy;
    std::thread peer(
        [&]
        {
            proxy = testsupport::Run(
                {"/usr/bin/python3",
                 std::string(QM_SOURCE_DIR) + "/tests/network/services/print_silent_proxy.py",
                 std::to_string(port), std::to_string(server.Port()), ready});
        });
    // Waits up to 100 x 50 ms = 5 s for the proxy's ready file. Connecting earlier could be
    // refused, and the job would then fail for the wrong reason.
    for (int i = 0; i < 100 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto images = GreyImages(dir, 2);
    auto files = Pointers(images);
    MCNGetPrintData settings;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(MCPrintSCU::RequestPrint("IHEFULL", "127.0.0.1", (unsigned)port, false, files, settings));
    // Taken before the join, so the time the proxy needs to exit does not count.
    const auto waited = std::chrono::steady_clock::now() - start;
    peer.join();
    // The bound lies above the 2 s print deadline and below the fixture's 10 s association
    // time-out, so a job ended by the latter fails here.
    EXPECT_LT(waited, std::chrono::seconds(8));
    // The proxy's own output proves that the job got as far as the print request and that the
    // association was then aborted.
    EXPECT_NE(proxy.out.find("held N-ACTION"), std::string::npos) << proxy.out << proxy.err;
    EXPECT_NE(proxy.out.find("aborted"), std::string::npos) << proxy.out << proxy.err;
    const MCServiceData record = LastPrintRecord();
    EXPECT_EQ(record.GetServiceResult(), "Failed");
    EXPECT_NE(record.GetLogMessage().Find("No N-ACTION-RSP came within 2 seconds"), -1)
        << record.GetLogMessage().GetString();
    DNL_SetPrintActionTimeOut(30);
}

namespace
{
// A colour printer of our own codec's answers that keeps every image box data set it is sent.
class FakePrinter
{
  public:
    FakePrinter()
    {
        // Listening starts in the constructor, before the thread exists, so Port() is valid and a
        // client can connect as soon as the object is built.
        m_listener = nettest::Listen(1, m_port);
        EXPECT_GE(m_listener, 0);
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakePrinter()
    {
        // Wakes an accept that is still waiting, so the join also returns when no client ever
        // came. The descriptor is closed only after the join, while no thread can still be using
        // it.
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }
    // Filled by the serving thread without a lock. Read it only once the print request has
    // returned.
    std::vector<MCNetFieldArray> m_vImageBoxes;

  private:
    // Serves a single association and then ends, so each print job needs its own FakePrinter. If
    // the association request cannot be read, the socket is closed without an answer.
    void Serve()
    {
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0) return;
        std::vector<uint8_t> pdu;
        TestService log("PRINTSCU");
        MCNetAAssociate associate;
        _A_ASSOCIATE_RQ request{};
        MCNetAssociationData data;
        bool stop = false;
        if (nettest::ReceivePDU(fd, pdu) &&
            associate.GetAAssociateRQMessage(&log, pdu.data(), (unsigned long)pdu.size(), stop, request,
                                             data))
        {
            std::unique_ptr<MCNetData> ac(associate.CreateAAssociateAC(request, data));
            nettest::SendAll(fd, ac->GetData(), ac->GetDataSize());
            MCNetMessageAssembler assembler;
            // 0x04 is the P-DATA-TF type. Any other PDU ends the loop and stays in pdu, where the
            // release check below looks at it.
            while (nettest::ReceivePDU(fd, pdu) && pdu[0] == 0x04)
            {
                // Skips the six-byte PDU header: type, reserved byte and four-byte length. A
                // message may span several PDUs, so nothing is answered until the assembler
                // reports it complete.
                if (assembler.AddPData(std::span<const uint8_t>(pdu.data() + 6, pdu.size() - 6)) !=
                    MCNetMessageAssembler::Status::Complete)
                    continue;
                MCNetFieldArray command = assembler.GetCommand(), set, out;
                if (assembler.HasDataSet())
                    set.FillFromBuffer(0, assembler.GetDataSet().data(),
                                       (unsigned long)assembler.GetDataSet().size());
                // Context and command field are read before Next(), which readies the assembler
                // for the following message.
                const unsigned char context = assembler.GetContextID();
                const unsigned short field = assembler.GetCommandField();
                assembler.Next();
                MCNetNGetSCP answers(16384);
                std::unique_ptr<MCNetData> reply;
                // The command fields are the DICOM requests N-GET (0x0110), N-CREATE (0x0140),
                // N-SET (0x0120), N-ACTION (0x0130) and N-DELETE (0x0150). Any other leaves reply
                // null, and nothing is sent.
                if (field == 0x0110)
                    reply.reset(answers.CreateNGetRSP(0, command, context, out, set));
                else if (field == 0x0140)
                {
                    MCNetNCreateSCP create("1.2.826.0.1.77", 16384, true);
                    reply.reset(create.CreateNCreateRSP(0, command, context, out, set));
                }
                else if (field == 0x0120)
                {
                    // Stored before the reply goes out, so a user that has its N-SET answer knows
                    // the box is already kept.
                    m_vImageBoxes.push_back(set);
                    reply.reset(answers.CreateNSetRSP(0, command, context, out));
                }
                else if (field == 0x0130)
                    reply.reset(answers.CreateNActionRSP(0, command, context, true, out));
                else if (field == 0x0150)
                    reply.reset(answers.CreateNDeleteRSP(0, command, context, out));
                if (reply) nettest::SendAll(fd, reply->GetData(), reply->GetDataSize());
            }
            // Type 0x05 is A-RELEASE-RQ. It is answered with A-RELEASE-RP (0x06) so that the
            // user's release completes; after an abort or a lost connection there is nothing to
            // answer.
            if (!pdu.empty() && pdu[0] == 0x05)
            {
                const uint8_t rp[10] = {0x06, 0, 0, 0, 0, 4, 0, 0, 0, 0};
                nettest::SendAll(fd, rp, sizeof rp);
            }
        }
        close(fd);
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// The value of an element of the first item of the image box's sequence.
std::string ItemValue(MCNetFieldArray& box, unsigned short sequence, unsigned short element)
{
    // "missing" means there is no such sequence or it has no item; "absent", at the end, means the
    // item is there but lacks the element.
    const MCNetField* seq = box.GetField((unsigned short)0x2020, sequence);
    if (!seq || seq->GetItems().empty()) return "missing";
    for (const MCNetField& f : seq->GetItems().front().GetItems())
        if (f.GetGroup() == 0x0028 && f.GetElement() == element)
        {
            // Two bytes are taken as a binary number, such as samples per pixel, 3. Longer values
            // are taken as text, so a two-character text would come out as a number.
            if (f.GetDataSize() == 2) return std::to_string(f.ToULong());
            std::string text = f.ToString().GetString();
            // DICOM pads text to an even length: "RGB" is sent as four characters with a trailing
            // space.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            return text;
        }
    return "absent";
}
} // namespace

TEST_F(Print, AColourJobSendsColourImageBoxes)
{
    // The fake printer answers through our own association code in this process, which accepts
    // print contexts only while print answering is on.
    DNL_SetEnablePrintSCP(true);
    FakePrinter printer;
    const auto images = GreyImages(dir, 2);
    auto files = Pointers(images);
    MCNGetPrintData settings;
    settings.m_bColor = true;
    EXPECT_TRUE(
        MCPrintSCU::RequestPrint("COLOR", "127.0.0.1", (unsigned)printer.Port(), false, files, settings));
    // Switched off before the first ASSERT, which could otherwise return and leave it on for later
    // tests.
    DNL_SetEnablePrintSCP(false);
    ASSERT_EQ(printer.m_vImageBoxes.size(), 2u);
    for (MCNetFieldArray& box : printer.m_vImageBoxes)
    {
        // Basic Color Image Sequence, three samples, the grey value in each.
        EXPECT_EQ(ItemValue(box, 0x0110, 0x0002), "missing");
        EXPECT_EQ(ItemValue(box, 0x0111, 0x0002), "3");
        EXPECT_EQ(ItemValue(box, 0x0111, 0x0004), "RGB");
        const MCNetField* seq = box.GetField((unsigned short)0x2020, (unsigned short)0x0111);
        ASSERT_NE(seq, nullptr);
        const MCNetField* pixels = nullptr;
        for (const MCNetField& f : seq->GetItems().front().GetItems())
            if (f.GetGroup() == 0x7FE0) pixels = &f;
        ASSERT_NE(pixels, nullptr);
        // 64 x 48 pixels of three one-byte samples make 9216 bytes. The check also keeps the reads
        // at offsets up to 302 in range.
        ASSERT_EQ(pixels->GetDataSize(), 64u * 48u * 3u);
        const unsigned char* p = pixels->GetData();
        // Samples are interleaved by pixel: bytes 0 to 2 are pixel 0 and bytes 300 to 302 are
        // pixel 100. Grey turned into RGB has three equal samples in each.
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[300] == p[301] && p[301] == p[302]);
    }
}
