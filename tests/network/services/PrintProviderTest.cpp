// The node as a virtual printer: DCMTK's print spooler prints a stored print made by dcmpsprt to
// it, our own print user prints to it, and print answering that is off refuses them.
#include "MCNetNActionSCU.h"
#include "MCNetNGetSCU.h"
#include "MCPrintSCU.h"
#include "PrintTestSupport.h"
#include "ProviderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace
{
int Occurrences(const CStringA& text, const char* what)
{
    int n = 0;
    for (int at = text.Find(what); at != -1; at = text.Find(what, at + 1))
        ++n;
    return n;
}

// Turns print answering on for one test.
struct PrintAnswering
{
    explicit PrintAnswering(bool on) { DNL_SetEnablePrintSCP(on); }
    ~PrintAnswering() { DNL_SetEnablePrintSCP(false); }
};

// Four small grey images, a copy of DCMTK's print configuration whose first printer is our node,
// and the stored print dcmpsprt makes of the images for a STANDARD\2,2 film.
class StoredPrint
{
  public:
    explicit StoredPrint(int port)
    {
        std::ifstream in("/etc/dcmtk/dcmpstat.cfg");
        std::stringstream text;
        text << in.rdbuf();
        std::string cfg = text.str();
        const std::string entry =
            "[[COMMUNICATION]]\n[QUILLPRINT]\nAetitle = " + std::string(kAETitle) +
            "\nDescription = the node under test\nHostname = localhost\nPort = " + std::to_string(port) +
            "\nType = PRINTER\nDisplayFormat = 1,1\\2,2\nFilmSizeID = 8INX10IN\n"
            "MagnificationType = REPLICATE\\NONE\nMaxPDU = 16384\nSupports12Bit = false\n"
            "SupportsPresentationLUT = false\nImplicitOnly = false\nDisableNewVRs = false\n";
        const size_t at = cfg.find("[[COMMUNICATION]]");
        EXPECT_NE(at, std::string::npos);
        cfg.replace(at, std::strlen("[[COMMUNICATION]]"), entry);
        // Small hardcopy images keep the film quick to send.
        const size_t resolution = cfg.find("MinPrintResolution = 1024\\1024");
        EXPECT_NE(resolution, std::string::npos);
        cfg.replace(resolution, std::strlen("MinPrintResolution = 1024\\1024"),
                    "MinPrintResolution = 128\\128");
        std::ofstream(m_dir.File("print.cfg")) << cfg;
        for (const char* sub : {"database", "spool", "log"})
            fs::create_directories(m_dir.Path() + "/" + sub);

        std::vector<std::vector<std::string>> specs;
        std::string images;
        for (int i = 0; i < 4; ++i)
        {
            const std::string path = m_dir.File("img" + std::to_string(i) + ".dcm");
            specs.push_back(
                {path, "modality=OT", "bits=8", "rows=64", "columns=48", "number=" + std::to_string(i + 1)});
            images += " " + path;
        }
        dbtest::MakeDatasets(specs);
        std::string out;
        EXPECT_EQ(InDir("dcmpsprt -c print.cfg -l 2 2" + images, out), 0) << out;
        for (const auto& e : fs::directory_iterator(m_dir.Path() + "/database"))
            if (e.path().filename().string().rfind("SP_", 0) == 0) m_storedPrint = e.path().string();
        EXPECT_FALSE(m_storedPrint.empty()) << out;
    }

    // dcmprscu sending the stored print to the configuration's first printer; its exit status.
    int Send(std::string& out) { return InDir("dcmprscu -v -c print.cfg " + m_storedPrint, out); }

  private:
    // The configuration's folders are relative: the tools run in the test's folder.
    int InDir(const std::string& command, std::string& out)
    {
        return nettest::Run({"/bin/sh", "-c", "cd " + m_dir.Path() + " && exec " + command + " 2>&1"}, &out,
                            60);
    }

    TempDir m_dir;
    std::string m_storedPrint;
};

} // namespace

TEST(PrintProvider, DcmprscuPrintsAFourImageFilm)
{
    PrintAnswering on(true);
    Node node;
    StoredPrint job(node.PortNumber());
    std::string out;
    EXPECT_EQ(job.Send(out), 0) << out;
    EXPECT_EQ(out.find("E: "), std::string::npos) << out;
    const auto records = node.Retire();
    ASSERT_EQ(records.size(), 1u) << out;
    const CStringA log = records[0].GetLogMessage();
    EXPECT_EQ(records[0].GetServiceResult(), "Succeeded") << log.GetString();
    // The film box offered four image boxes and all four were filled, then the film printed.
    EXPECT_EQ(Occurrences(log, "# N-SET-RQ was received"), 4) << log.GetString();
    EXPECT_EQ(Occurrences(log, "N-SET-RSP was sent"), 4);
    EXPECT_EQ(Occurrences(log, "N-ACTION-RSP was sent"), 1);
    EXPECT_EQ(Occurrences(log, "was NOT sent"), 0);
    // The print answer's status is success.
    const int action = log.Find("Creating N-ACTION-RSP");
    const int sent = log.Find("N-ACTION-RSP was sent");
    ASSERT_TRUE(action != -1 && sent > action);
    const CStringA answer = log.Mid(action, sent - action);
    EXPECT_NE(answer.Find("0000\t 0900\t US\t 2\t 0H\r\n"), -1) << answer.GetString();
}

TEST(PrintProvider, PrintAnsweringOffRefusesThePrintAssociation)
{
    PrintAnswering off(false);
    Node node;
    StoredPrint job(node.PortNumber());
    std::string out;
    job.Send(out);
    // The spooler ends with 0 whatever came of the job; what it printed tells.
    EXPECT_NE(out.find("Association Rejected"), std::string::npos) << out;
    const auto records = node.Retire();
    ASSERT_EQ(records.size(), 1u) << out;
    const CStringA log = records[0].GetLogMessage();
    EXPECT_NE(log.Find("A-ASSOCIATE-RJ (no acceptable presentation context)"), -1) << log.GetString();
    EXPECT_EQ(log.Find("N-CREATE-RQ"), -1);
}

TEST(PrintProvider, OurPrintUserPrintsToOurProvider)
{
    PrintAnswering on(true);
    Node node;
    TempDir dir;
    const auto images = printtest::GreyImages(dir, 4);
    std::vector<CDicomFile*> files = printtest::Pointers(images);
    for (const bool color : {false, true})
    {
        MCNGetPrintData settings;
        settings.m_nImageDisplayFormat = 3; // STANDARD\2,2
        settings.m_bColor = color;
        EXPECT_TRUE(MCPrintSCU::RequestPrint(kAETitle, "127.0.0.1", (unsigned)node.PortNumber(), false, files,
                                             settings))
            << color;
        const auto records = node.Retire();
        ASSERT_EQ(records.size(), 1u);
        const CStringA log = records[0].GetLogMessage();
        EXPECT_EQ(records[0].GetServiceResult(), "Succeeded") << log.GetString();
        EXPECT_EQ(Occurrences(log, "# N-SET-RQ was received"), 4) << log.GetString();
        // Colour films get colour image boxes: the film box offers them, and the image boxes are
        // set and answered under that class alone (4 each).
        const char* grey = "\t 1.2.840.10008.5.1.1.4\r\n";
        const char* colour = "\t 1.2.840.10008.5.1.1.4.1\r\n";
        EXPECT_EQ(Occurrences(log, color ? colour : grey), 12) << log.GetString();
        EXPECT_EQ(Occurrences(log, color ? grey : colour), 0);
        EXPECT_EQ(Occurrences(log, "N-ACTION-RSP was sent"), 1);
    }
}

// Print N-services reach the dispatch only on contexts the node accepted; here a verification
// context carries them.
TEST(PrintProvider, OnlyNActionIsAnsweredWhilePrintAnsweringIsOff)
{
    PrintAnswering off(false);
    Node node;
    RawPeer peer(node.PortNumber());
    ASSERT_TRUE(peer.Ok());
    ASSERT_EQ(peer.Associate({Context(1, "1.2.840.10008.1.1")}), 0x02);
    MCNetFieldArray command;
    std::unique_ptr<MCNetData> action(MCNetNActionSCU(16384).CreateNActionRQ(
        5, "1.2.840.10008.5.1.1.2", "1.2.826.0.1.3680043.2.1.1", command));
    ASSERT_TRUE(action && peer.Send(action->GetData(), action->GetDataSize()));
    ASSERT_TRUE(peer.Receive());
    EXPECT_EQ(peer.Status(), 0x0000);
    std::unique_ptr<MCNetData> get(MCNetNGetSCU(16384).CreateNGetRQ(6, command));
    ASSERT_TRUE(get && peer.Send(get->GetData(), get->GetDataSize()));
    // No answer: the association ends.
    EXPECT_FALSE(peer.Receive());
    const auto records = node.Retire();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetServiceResult(), "Unsupported");
    EXPECT_NE(records[0].GetLogMessage().Find("Unsupported service request (110H)"), -1);
}
