// The retrieve provider: DCMTK's getscu fetching studies from the node, and a raw peer whose
// answers to the sub-operations each test chooses, for the counts and statuses that follow.
#include "ByteWriter.h"
#include "DcmtkDump.h"
#include "MCNetMessageAssembler.h"
#include "MCNetPDataTF.h"
#include "ProviderTestSupport.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace
{
// DICOM SOP class UIDs: the Study Root C-GET model, CT Image Storage and MR Image Storage. The
// raw-peer tests propose the first as context 1, because RetrievePeer::Get sends on that context.
constexpr const char* kStudyGet = "1.2.840.10008.5.1.4.1.2.2.3";
constexpr const char* kCTStorage = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kMRStorage = "1.2.840.10008.5.1.4.1.1.4";
// The Study Instance UID that MakeStudy writes and that GetStudy, MoveStudy and most raw requests
// ask for. A data set made under another UID stays out of those retrieves.
constexpr const char* kStudy = "1.2.826.0.1.3680043.2.1125.71";

// ASSERT_EQ needs a void function, and when it fails it leaves this helper alone: the calling test
// runs on and fails at its own counts.
void StoreAll(const Node& node, const std::vector<std::string>& files)
{
    std::vector<std::string> argv = {"storescu", "-aec", kAETitle, "127.0.0.1", node.Port()};
    argv.insert(argv.end(), files.begin(), files.end());
    const auto stored = Tool(argv);
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
}

// dcmdump's data set lines of each file (meta group left out), by SOP Instance UID.
std::map<std::string, std::vector<std::string>> DumpsBySop(const std::vector<std::string>& paths)
{
    std::map<std::string, std::vector<std::string>> out;
    // The script prints one UID per line in argument order, and that order is the sole link
    // between a UID and its file.
    const std::string uids =
        dbtest::Python("import sys, pydicom\nfor p in sys.argv[1:]:\n    print(pydicom.dcmread(p, "
                       "stop_before_pixels=True).SOPInstanceUID)\n",
                       paths);
    // dumps[i] is taken to belong to paths[i], so both lists have to keep the order of the paths.
    const auto dumps = dbtest::DumpAll(paths);
    std::istringstream lines(uids);
    std::string uid;
    // Stops at the shorter of the two lists. If Python printed nothing the map is empty, and a
    // lookup in the test then fails instead of matching. Two files with the same UID leave one
    // entry, the later one.
    for (size_t i = 0; i < paths.size() && std::getline(lines, uid); ++i)
        out[uid] = dumps[i];
    return out;
}

std::vector<std::string> StoredFiles(const Node& node)
{
    // The cast removes const just to reach the database; the query itself reads and changes
    // nothing in it.
    return dbtest::Query(const_cast<Node&>(node).Archive().Database(), "SELECT IMAGE_PATH_NAME FROM IMAGE");
}

// One study of two CT images and an 8-bit MR image, and another study of the same patient.
std::vector<std::string> MakeStudy(const TempDir& dir)
{
    // Each row is the output path followed by key=value settings. The file d.dcm is the control: a
    // retrieve keyed on kStudy has to bring three files although four were stored.
    const std::vector<std::vector<std::string>> specs = {
        {dir.File("a.dcm"), "name=Get^Study", "id=G1", std::string("study=") + kStudy,
         "series=1.2.826.0.1.3.1", "number=1"},
        {dir.File("b.dcm"), "name=Get^Study", "id=G1", std::string("study=") + kStudy,
         "series=1.2.826.0.1.3.1", "number=2"},
        {dir.File("c.dcm"), "name=Get^Study", "id=G1", std::string("study=") + kStudy,
         "series=1.2.826.0.1.3.2", "modality=MR", "bits=8"},
        {dir.File("d.dcm"), "name=Get^Study", "id=G1", "study=1.2.826.0.1.3680043.2.1125.72"}};
    dbtest::MakeDatasets(specs);
    // The order matters to callers: ObjectsGoOutInTheSyntaxTheRequesterAccepted drops the last
    // entry to lose the other study, and reads the first three as its sources.
    return {dir.File("a.dcm"), dir.File("b.dcm"), dir.File("c.dcm"), dir.File("d.dcm")};
}

testsupport::CommandResult GetStudy(const Node& node, const std::string& out,
                                    std::vector<std::string> options = {})
{
    std::vector<std::string> argv = {"getscu", "-S", "-aet", "GETSCU", "-aec", kAETitle, "-od", out};
    // Extra options go in ahead of the keys, the host and the port, since the positional arguments
    // close the getscu command line.
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-k", "QueryRetrieveLevel=STUDY", "-k",
                             std::string("StudyInstanceUID=") + kStudy, "127.0.0.1", node.Port()});
    return Tool(argv);
}
} // namespace

TEST(Retrieve, GetscuFetchesTheStudyAsStored)
{
    Node node;
    // Lists getscu's own title as a known node. The raw-peer tests open query/retrieve to all
    // callers instead.
    DNL_SetServerList({NodeEntry("GETSCU", "127.0.0.1")});
    TempDir sources, out;
    StoreAll(node, MakeStudy(sources));
    // Takes away the records of the storing association, so that the Retire at the end of the test
    // returns the C-GET's record and nothing else.
    node.Retire();

    const auto got = GetStudy(node, out.Path());
    EXPECT_EQ(got.exitCode, 0) << got.out << got.err;
    const auto received = testsupport::ListFiles(out.Path(), true);
    ASSERT_EQ(received.size(), 3u) << got.out << got.err;
    // Each object arrives as it is stored, outside the meta group.
    const auto stored = DumpsBySop(StoredFiles(node));
    // Matched by SOP Instance UID, so neither file names nor the order of arrival matter. The
    // lookup runs from received to stored because the archive also holds the object of the other
    // study.
    for (const auto& [uid, lines] : DumpsBySop(received))
    {
        const auto it = stored.find(uid);
        ASSERT_NE(it, stored.end()) << uid;
        EXPECT_EQ(lines, it->second) << uid;
    }
    const auto records = node.Retire();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetService(), "C-GET");
    EXPECT_EQ(records[0].GetServiceResult(), "Succeeded") << records[0].GetLogMessage().GetString();
}

namespace
{
// One DIMSE message as a raw peer reads it.
struct Message
{
    MCNetFieldArray command;
    std::vector<uint8_t> data;
    // The presentation context the message came in on. Answer replies on the same one, as DIMSE
    // requires, and the tests read from it which transfer syntax the data set is in.
    uint8_t context = 0;
    // The command field: 0x0001 is a C-STORE request, 0x8010 a C-GET response.
    unsigned short field = 0;
    unsigned short Status() const
    {
        // The start value stands for "absent". Zero would not do, because 0x0000 is the success
        // status and a response without a status would pass for a good one.
        unsigned short s = 0xFFFF;
        command.GetUS(0x0000, 0x0900, s);
        return s;
    }
    // Reads an unsigned short of the command group and gives 0xFFFF when the element is missing.
    // The test of the move originator (0000,1031) relies on that to show that the element was not
    // sent.
    unsigned short US(unsigned short element) const
    {
        unsigned short v = 0xFFFF;
        command.GetUS(0x0000, element, v);
        return v;
    }
};

// The requester's side of a C-GET, spoken by hand. After Associate a test calls Get once, then
// Read in a loop: C-STORE requests and C-GET responses come in on the same association, and the
// test decides whether and how to Answer each request.
class RetrievePeer : public RawPeer
{
  public:
    using RawPeer::RawPeer;
    // The next whole message; false when the node closed or aborted.
    bool Read(Message& m)
    {
        // A message may be spread over several PDUs, command and data set apart, so PDUs are fed
        // to the assembler until it reports a whole message.
        for (;;)
        {
            // 0x04 is P-DATA-TF; any other PDU, such as a release or an abort, ends the reading.
            // The size test has to come before the first byte is looked at, and it keeps size() -
            // 6 below from wrapping round. The six bytes are the PDU header: type, reserved byte
            // and four bytes of length.
            if (!Receive() || PDU().size() < 6 || PDU()[0] != 0x04) return false;
            const auto status =
                m_assembler.AddPData(std::span<const uint8_t>(PDU().data() + 6, PDU().size() - 6));
            if (status == MCNetMessageAssembler::Status::Invalid) return false;
            if (status == MCNetMessageAssembler::Status::Complete) break;
        }
        // Everything is taken out of the assembler before Next() moves it on to the following
        // message. A Read that returns false does not get here, so m still holds the message
        // before it.
        m.command = m_assembler.GetCommand();
        m.field = m_assembler.GetCommandField();
        m.context = m_assembler.GetContextID();
        m.data = m_assembler.GetDataSet();
        m_assembler.Next();
        return true;
    }
    // Sends a C-GET request with its identifier; false when sending fails. The message ID comes
    // back in (0000,0120) of each response, so a second request on one association takes another
    // number.
    bool Get(MCNetFieldArray identifier, unsigned short messageID = 7)
    {
        MCNetFieldArray command;
        MCNetPDataTF::SetText(command, 0x0000, 0x0002, kStudyGet);
        // The command field of a C-GET request.
        MCNetPDataTF::SetUS(command, 0x0000, 0x0100, 0x0010);
        MCNetPDataTF::SetUS(command, 0x0000, 0x0110, messageID);
        // Priority 0 is medium.
        MCNetPDataTF::SetUS(command, 0x0000, 0x0700, 0);
        // Any value other than 0x0101 announces that a data set follows; here it is the identifier
        // appended below.
        MCNetPDataTF::SetUS(command, 0x0000, 0x0800, 0x0000);
        // Added last, because the group length counts the bytes of the elements already in the
        // command.
        MCNetPDataTF::AddGroupLength(command);
        ByteWriter w;
        // Command and identifier both go out on context 1, so the tests have to propose the C-GET
        // model under that ID.
        MCNetPDataTF::AppendCommand(w, 1, command, 16384);
        MCNetPDataTF::AppendDataSet(w, 1, identifier, 1, 16384);
        return Send(w.Bytes());
    }
    bool Answer(const Message& request, unsigned short status)
    {
        // 0x8001 is a C-STORE response and 0x0101 says that no data set follows it. Passing
        // request.command ties the response to the request it answers.
        MCNetFieldArray response =
            MCNetPDataTF::MakeResponse(request.command, 0x8001, 0x0101, status, {0x1000});
        // The SOP Instance UID of the request is repeated in the response when the request has
        // one; a null pointer means there is nothing to copy.
        if (const MCNetField* uid = request.command.GetField(0x0000, 0x1000)) response.Insert(*uid);
        // The inserted UID changes the size of the group, so a length that is already there is
        // dropped and counted anew.
        response.Remove(0x0000, 0x0000);
        MCNetPDataTF::AddGroupLength(response);
        ByteWriter w;
        MCNetPDataTF::AppendCommand(w, request.context, response, 16384);
        return Send(w.Bytes());
    }

  private:
    // Kept for the life of the peer rather than per Read, so that its state carries over from one
    // PDU and one message to the next.
    MCNetMessageAssembler m_assembler;
};

// The identifier of a study level request: Query/Retrieve Level and Study Instance UID, with no
// other keys.
MCNetFieldArray StudyKeys(const char* study)
{
    MCNetFieldArray keys;
    MCNetPDataTF::SetText(keys, 0x0008, 0x0052, "STUDY");
    MCNetPDataTF::SetText(keys, 0x0020, 0x000D, study);
    return keys;
}

// The counts of a C-GET-RSP: remaining, completed, failed, warning.
std::string Counts(const Message& m)
{
    // An absent count prints as 65535, so a match with "0/0/2/1" also shows that all four elements
    // were in the response.
    return std::to_string(m.US(0x1020)) + "/" + std::to_string(m.US(0x1021)) + "/" +
           std::to_string(m.US(0x1022)) + "/" + std::to_string(m.US(0x1023));
}

// The Failed SOP Instance UID List (0008,0058) as one text, the UIDs parted by backslashes. No
// data set, one that cannot be parsed and one without the element all give an empty string.
std::string FailedList(const Message& m)
{
    MCNetFieldArray identifier;
    if (m.data.empty() || !identifier.FillFromBuffer(1, m.data.data(), (unsigned long)m.data.size()))
        return "";
    const MCNetField* f = identifier.GetField(0x0008, 0x0058);
    if (!f || !f->GetData()) return "";
    std::string text(reinterpret_cast<const char*>(f->GetData()), f->GetDataSize());
    // DICOM pads values to an even length. Two of the 15-character UIDs and their backslash make
    // 31 characters, sent as 32; without the trimming the size checks would be one off.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}
} // namespace

TEST(Retrieve, CountsAndFinalStatusTellWhatCameOfEachObject)
{
    Node node;
    DNL_SetOpenQueryRetrieve(true);
    TempDir sources;
    dbtest::MakeDatasets(
        {{sources.File("a.dcm"), "id=R1", std::string("study=") + kStudy, "sop=1.2.826.0.1.9.1", "number=1"},
         {sources.File("b.dcm"), "id=R1", std::string("study=") + kStudy, "sop=1.2.826.0.1.9.2", "number=2"},
         {sources.File("c.dcm"), "id=R1", std::string("study=") + kStudy, "sop=1.2.826.0.1.9.3",
          "modality=MR", "number=3"}});
    StoreAll(node, {sources.File("a.dcm"), sources.File("b.dcm"), sources.File("c.dcm")});
    node.Retire();

    // CT gets context 3 and MR gets none, so the node has no way to send c.dcm and has to count it
    // as failed without a C-STORE.
    const std::vector<MCPresentationContext> contexts = {Context(1, kStudyGet), Context(3, kCTStorage)};
    {
        // A warning for the first CT, a refusal for the second; the MR has no context at all.
        RetrievePeer peer(node.PortNumber());
        // 0x02 is the type of the A-ASSOCIATE-AC PDU: the node accepted the association.
        ASSERT_EQ(peer.Associate(contexts), 0x02);
        ASSERT_TRUE(peer.Get(StudyKeys(kStudy)));
        std::vector<std::string> pending;
        // 0xB007 is in the warning range of C-STORE, 0xA700 is the refusal for lack of resources.
        // They are handed out in order of arrival, so the check below that 1.2.826.0.1.9.1 is
        // missing from the failed list also needs that object to be sent first.
        std::vector<unsigned short> answers = {0xB007, 0xA700};
        Message m;
        size_t stores = 0;
        while (peer.Read(m))
        {
            if (m.field == 0x0001)
            {
                // Guards the index into answers. A third C-STORE would mean that the MR was sent
                // after all.
                ASSERT_LT(stores, answers.size());
                EXPECT_EQ(m.context, 3);
                EXPECT_EQ(m.US(0x1031), 0xFFFF) << "a C-GET's sub-operations name no move originator";
                ASSERT_TRUE(peer.Answer(m, answers[stores++]));
                continue;
            }
            ASSERT_EQ(m.field, 0x8010);
            // The message ID being responded to, which is the default that Get sent.
            EXPECT_EQ(m.US(0x0120), 7);
            // 0xFF00 is pending. The first response with any other status leaves the loop with m
            // intact, and the checks below read it as the final one.
            if (m.Status() == 0xFF00)
            {
                pending.push_back(Counts(m));
                continue;
            }
            break;
        }
        EXPECT_EQ(stores, 2u);
        // 0xB000 means that the sub-operations ended with failures or warnings. The warned CT
        // counts as one warning, the refused CT and the unsent MR as two failures, hence "0/0/2/1"
        // with nothing completed.
        EXPECT_EQ(m.Status(), 0xB000);
        EXPECT_EQ(Counts(m), "0/0/2/1");
        const std::string failed = FailedList(m);
        EXPECT_NE(failed.find("1.2.826.0.1.9.3"), std::string::npos) << failed;
        EXPECT_EQ(failed.find("1.2.826.0.1.9.1"), std::string::npos) << failed;
        // Comparing the length, 31 characters, leaves the order of the two UIDs open and still
        // rules out a third.
        EXPECT_EQ(failed.size(), std::string("1.2.826.0.1.9.2\\1.2.826.0.1.9.3").size()) << failed;
        // Remaining counts down over every object, whatever became of it.
        ASSERT_FALSE(pending.empty());
        // Of three objects one is still to go at the last pending response, and zero remaining is
        // left to the final one. How many pending responses came is not fixed here.
        EXPECT_EQ(pending.back().substr(0, 2), "1/");
        // Nothing matched: one final success with zero counts, and the association goes on.
        ASSERT_TRUE(peer.Get(StudyKeys("1.2.3.404"), 8));
        // The first message after the request has to be the final response: with no match there is
        // no C-STORE and no pending response before it.
        ASSERT_TRUE(peer.Read(m));
        EXPECT_EQ(m.field, 0x8010);
        EXPECT_EQ(m.Status(), 0x0000);
        EXPECT_EQ(Counts(m), "0/0/0/0");
        EXPECT_TRUE(m.data.empty());
    }
    {
        // A requester that never answers still gets its final response, everything failed.
        g_nTimeOut = 2;
        RetrievePeer peer(node.PortNumber());
        ASSERT_EQ(peer.Associate(contexts), 0x02);
        ASSERT_TRUE(peer.Get(StudyKeys(kStudy)));
        Message m;
        ASSERT_TRUE(peer.Read(m));
        ASSERT_EQ(m.field, 0x0001);
        // Read again without an Answer. The next message is already the final response, so the
        // second CT is not tried after the timeout, yet it counts as failed like the MR:
        // "0/0/3/0".
        ASSERT_TRUE(peer.Read(m));
        EXPECT_EQ(m.field, 0x8010);
        // 0xA702: refused, the sub-operations could not be performed.
        EXPECT_EQ(m.Status(), 0xA702);
        EXPECT_EQ(Counts(m), "0/0/3/0");
        // Three UIDs of 15 characters and two backslashes, 47 in all; again the order is left
        // open.
        EXPECT_EQ(FailedList(m).size(),
                  std::string("1.2.826.0.1.9.1\\1.2.826.0.1.9.2\\1.2.826.0.1.9.3").size());
    }
    const auto records = node.Retire();
    // Three C-GETs on two associations leave two records. The first is Failed even though the last
    // C-GET on its association ended with 0x0000.
    ASSERT_EQ(records.size(), 2u);
    for (const MCServiceData& r : records)
        EXPECT_EQ(r.GetServiceResult(), "Failed") << r.GetLogMessage().GetString();
}

namespace
{
// A received data set as a Part 10 file, so that pydicom reads it in the syntax it came in.
void WriteReceived(const std::string& path, const std::vector<uint8_t>& dataSet, const std::string& syntax)
{
    // A Part 10 file opens with a preamble of 128 bytes and the letters DICM.
    std::string bytes(128, '\0');
    bytes += "DICM";
    std::string uid = syntax;
    // UIDs are padded with a NUL to an even length: implicit VR little endian,
    // "1.2.840.10008.1.2", has 17 characters and is written as 18.
    if (uid.size() & 1) uid += '\0';
    // The Transfer Syntax UID (0002,0010) with VR UI, in explicit VR little endian as the meta
    // group always is. The length 6 has to be given, since the literal holds NUL bytes and would
    // otherwise end after its first byte.
    bytes += std::string("\x02\x00\x10\x00UI", 6);
    // The value length in 16 bits, low byte first: 18 becomes 0x12 0x00. It is the one element of
    // the meta group written here, and the data set follows directly.
    bytes += (char)(uid.size() & 0xFF);
    bytes += (char)(uid.size() >> 8);
    bytes += uid;
    bytes.append(reinterpret_cast<const char*>(dataSet.data()), dataSet.size());
    nettest::WriteFileBytes(path, bytes);
}
} // namespace

TEST(Retrieve, ObjectsGoOutInTheSyntaxTheRequesterAccepted)
{
    Node node;
    DNL_SetOpenQueryRetrieve(true);
    TempDir sources, received;
    auto files = MakeStudy(sources);
    // Drops d.dcm, which belongs to the other study. With e.dcm added below, the study asked for
    // has four objects.
    files.pop_back();
    dbtest::MakeDatasets({{sources.File("e.dcm"), "id=G1", std::string("study=") + kStudy, "modality=MR",
                           "bits=16", "sop=1.2.826.0.1.9.16"}});
    files.push_back(sources.File("e.dcm"));
    StoreAll(node, files);
    node.Retire();

    // CT only as implicit VR little endian, MR only as JPEG Baseline.
    RetrievePeer peer(node.PortNumber());
    ASSERT_EQ(peer.Associate({Context(1, kStudyGet), Context(3, kCTStorage, "1.2.840.10008.1.2"),
                              Context(5, kMRStorage, "1.2.840.10008.1.2.4.50")}),
              0x02);
    ASSERT_TRUE(peer.Get(StudyKeys(kStudy)));
    Message m;
    std::vector<std::string> paths;
    while (peer.Read(m))
    {
        if (m.field == 0x8010 && m.Status() == 0xFF00) continue;
        if (m.field != 0x0001) break;
        const std::string path = received.File(std::to_string(paths.size()) + ".dcm");
        // The context a message came on decides its syntax: 3 was proposed for CT with implicit VR
        // little endian, 5 for MR with JPEG Baseline.
        WriteReceived(path, m.data, m.context == 3 ? "1.2.840.10008.1.2" : "1.2.840.10008.1.2.4.50");
        paths.push_back(path);
        ASSERT_TRUE(peer.Answer(m, 0x0000));
    }
    // The 16-bit MR cannot go into Baseline: it fails and is named.
    EXPECT_EQ(m.Status(), 0xB000);
    // Two CTs and the 8-bit MR completed, e.dcm failed; nothing is left over and nothing ended in
    // a warning.
    EXPECT_EQ(Counts(m), "0/3/1/0");
    EXPECT_EQ(FailedList(m), "1.2.826.0.1.9.16");
    ASSERT_EQ(paths.size(), 3u);
    // The first three are the sources a, b and c, and the script splits its arguments at that
    // count. The file e.dcm stays out because it has no received counterpart.
    std::vector<std::string> args(files.begin(), files.begin() + 3);
    args.insert(args.end(), paths.begin(), paths.end());
    // A lossy copy has a new UID and is not found in src, so the script falls back to the first
    // source of the same modality, which for MR is c.dcm. CT pixels have to be equal, MR pixels
    // may differ by up to 8. The cast to int keeps the subtraction of unsigned samples from
    // wrapping.
    const std::string check =
        dbtest::Python("import sys, numpy, pydicom\n"
                       "paths = sys.argv[1:]\n"
                       "src = {d.SOPInstanceUID: d for d in map(pydicom.dcmread, paths[:3])}\n"
                       "for p in paths[3:]:\n"
                       "    d = pydicom.dcmread(p)\n"
                       "    own = d.SOPInstanceUID in src\n"
                       "    s = src[d.SOPInstanceUID] if own else next(x for x in src.values() if x.Modality "
                       "== d.Modality)\n"
                       "    diff = numpy.abs(d.pixel_array.astype(int) - s.pixel_array.astype(int)).max()\n"
                       "    print(d.Modality, d.get('LossyImageCompression', '00'), diff <= (8 if d.Modality "
                       "== 'MR' else 0),\n"
                       "          d.PatientName == s.PatientName, own)\n",
                       args);
    std::istringstream lines(check);
    // Sorted, so the order of arrival does not matter, and a multiset because the two CTs give the
    // same line: a set would merge them and hide a missing one.
    std::multiset<std::string> results;
    for (std::string line; std::getline(lines, line);)
        results.insert(line);
    // Only Baseline was accepted for the MR: its lossy copy is a new object.
    EXPECT_EQ(results, (std::multiset<std::string>{"CT 00 True True True", "CT 00 True True True",
                                                   "MR 01 True True False"}))
        << check;
}

namespace
{
// A node list entry with a port of its own. A move destination is called by the node, so the entry
// has to carry the port its storescp listens on.
_SERVERLIST NodeAt(const char* title, int port)
{
    _SERVERLIST n = NodeEntry(title, "127.0.0.1");
    n.m_nPort = (unsigned)port;
    return n;
}

// Asks the node to send kStudy to the title given by -aem. The objects go to that destination
// rather than back to movescu, whose output holds the responses.
testsupport::CommandResult MoveStudy(const Node& node, const char* destination)
{
    return Tool({"movescu", "-v", "-S", "-aet", "MOVESCU", "-aec", kAETitle, "-aem", destination, "-k",
                 "QueryRetrieveLevel=STUDY", "-k", std::string("StudyInstanceUID=") + kStudy, "127.0.0.1",
                 node.Port()});
}
} // namespace

TEST(Retrieve, MovescuSendsTheStudyToItsMoveDestination)
{
    Node node;
    TempDir sources, out;
    StoreAll(node, MakeStudy(sources));
    node.Retire();
    const int destinationPort = nettest::FreePort();
    // With +B storescp writes the data set exactly as it came in, so the dumps compared below show
    // what the node sent and not a re-encoding.
    const pid_t destination = nettest::Spawn(
        {"storescp", "+B", "-aet", "DEST", "-od", out.Path(), std::to_string(destinationPort)});
    // Connecting and closing at once waits until storescp listens; without it the move could start
    // before the port is open.
    nettest::Close(nettest::Connect(destinationPort, 5000));
    // The requester is known; the destination is another node of the list, not the requester.
    DNL_SetServerList({NodeAt("MOVESCU", nettest::FreePort()), NodeAt("DEST", destinationPort),
                       NodeAt("GONE", nettest::FreePort())});

    const auto moved = MoveStudy(node, "DEST");
    const auto received = testsupport::ListFiles(out.Path(), true);
    ASSERT_EQ(received.size(), 3u) << moved.out << moved.err;
    const auto stored = DumpsBySop(StoredFiles(node));
    for (const auto& [uid, lines] : DumpsBySop(received))
    {
        const auto it = stored.find(uid);
        ASSERT_NE(it, stored.end()) << uid;
        EXPECT_EQ(lines, it->second) << uid;
    }
    nettest::Stop(destination);

    // A destination the node list lacks is refused as unknown; one that cannot be reached ends
    // with every sub-operation failed. Both get their final response.
    const auto unknown = MoveStudy(node, "OTHER");
    // DCMTK names 0xA801 so.
    EXPECT_NE((unknown.out + unknown.err).find("Refused: MoveDestinationUnknown"), std::string::npos)
        << unknown.out << unknown.err;
    EXPECT_EQ(unknown.exitCode, 69) << unknown.out << unknown.err;
    const auto unreachable = MoveStudy(node, "GONE");
    // 0xA702.
    EXPECT_NE((unreachable.out + unreachable.err).find("Refused: OutOfResourcesSubOperations"),
              std::string::npos)
        << unreachable.out << unreachable.err;
    EXPECT_NE(unreachable.exitCode, 0);

    const auto records = node.Retire();
    int moves = 0;
    // Filtered by service, so that other records do not disturb the count. The moves to DEST,
    // OTHER and GONE each have to leave a record that tells of a response sent.
    for (const MCServiceData& r : records)
        if (r.GetService() == "C-MOVE")
        {
            ++moves;
            EXPECT_NE(r.GetLogMessage().Find("C-MOVE-RSP was sent"), -1) << r.GetLogMessage().GetString();
        }
    EXPECT_EQ(moves, 3);
}

namespace
{
constexpr const char* kUSStudy = "1.2.826.0.1.3680043.2.1125.81";

// An 8-bit ultrasound multi-frame kept as explicit VR little endian, another coded JPEG lossless
// and a third coded JPEG Baseline by DCMTK, in one study.
std::vector<std::string> MakeUltrasoundStudy(const TempDir& dir)
{
    // The Instance Numbers 1 to 3 are what CompareMoved pairs the files by, since a lossy copy
    // does not keep its UID.
    dbtest::MakeDatasets(
        {{dir.File("us.dcm"), "name=Move^Us", "id=U1", std::string("study=") + kUSStudy, "modality=US",
          "bits=8", "samples=3", "frames=4", "rows=48", "columns=40", "number=1"},
         {dir.File("raw.dcm"), "name=Move^Us", "id=U1", std::string("study=") + kUSStudy, "modality=US",
          "bits=8", "frames=2", "rows=32", "columns=32", "number=2"},
         {dir.File("raw8.dcm"), "name=Move^Us", "id=U1", std::string("study=") + kUSStudy, "modality=US",
          "bits=8", "frames=2", "rows=32", "columns=32", "number=3"}});
    // The options +e1 and +eb code JPEG lossless (1.2.840.10008.1.2.4.70) and JPEG Baseline
    // (1.2.840.10008.1.2.4.50). The files raw.dcm and raw8.dcm are mere inputs and are not
    // returned for storing.
    const auto coded = Tool({"dcmcjpeg", "+e1", dir.File("raw.dcm"), dir.File("lossless.dcm")});
    // EXPECT and not ASSERT, because this function returns a value.
    EXPECT_EQ(coded.exitCode, 0) << coded.err;
    const auto lossy = Tool({"dcmcjpeg", "+eb", dir.File("raw8.dcm"), dir.File("baseline.dcm")});
    EXPECT_EQ(lossy.exitCode, 0) << lossy.err;
    // Callers pick these by index: 0 uncompressed, 1 lossless, 2 Baseline.
    return {dir.File("us.dcm"), dir.File("lossless.dcm"), dir.File("baseline.dcm")};
}

// The pixels of the sources: the JPEG lossless file's are those of the file it was made of, the
// Baseline file's those it decodes to.
std::vector<std::string> UncodedSources(const TempDir& dir)
{
    // By default dcmcjpeg keeps the SOP Instance UID for a lossless coding and assigns a new one
    // for a lossy coding. So raw.dcm can stand for lossless.dcm when UIDs are compared, while
    // baseline.dcm has to stand for itself.
    return {dir.File("us.dcm"), dir.File("raw.dcm"), dir.File("baseline.dcm")};
}

testsupport::CommandResult MoveUSStudy(const Node& node, const char* destination)
{
    return Tool({"movescu", "-S", "-aet", "MOVESCU", "-aec", kAETitle, "-aem", destination, "-k",
                 "QueryRetrieveLevel=STUDY", "-k", std::string("StudyInstanceUID=") + kUSStudy, "127.0.0.1",
                 node.Port()});
}

// Per received file, compared with the source of the same Instance Number: whether it kept its
// UID, whether the pixels are equal (else the largest difference), its syntax, (0028,2110), and
// the ratio and method of a lossy coding. JPEG lossless, which pydicom cannot decode here, is
// decoded by DCMTK first.
std::string CompareMoved(const std::vector<std::string>& sources, const std::vector<std::string>& received)
{
    std::vector<std::string> args = sources;
    // Marks where the sources end, so the script does not depend on how many files there are.
    args.push_back("--");
    args.insert(args.end(), received.begin(), received.end());
    // The received files are sorted by Instance Number, which fixes the order of the lines
    // whatever storescp named them. YBR pixels are turned into RGB before they are compared.
    // "equal" is one word and "max 5" would be two, so a line has eight words for equal pixels and
    // nine for differing ones; the test of the lossy copies counts on that.
    return dbtest::Python(
        "import subprocess, sys, tempfile, numpy, pydicom\n"
        "from pydicom.pixel_data_handlers.util import convert_color_space\n"
        "def pixels(p, d):\n"
        "    if d.PhotometricInterpretation.startswith('YBR'):\n"
        "        return convert_color_space(d.pixel_array, 'YBR_FULL', 'RGB').astype(int)\n"
        "    if d.file_meta.TransferSyntaxUID != '1.2.840.10008.1.2.4.70': return d.pixel_array.astype(int)\n"
        "    with tempfile.NamedTemporaryFile(suffix='.dcm') as t:\n"
        "        subprocess.run(['dcmdjpeg', p, t.name], check=True)\n"
        "        return pydicom.dcmread(t.name).pixel_array.astype(int)\n"
        "cut = sys.argv.index('--')\n"
        "src = {int(d.InstanceNumber): d for d in map(pydicom.dcmread, sys.argv[1:cut])}\n"
        "for p in sorted(sys.argv[cut + 1:], key=lambda p: int(pydicom.dcmread(p).InstanceNumber)):\n"
        "    d = pydicom.dcmread(p)\n"
        "    s = src[int(d.InstanceNumber)]\n"
        "    a = pixels(p, d); b = s.pixel_array.astype(int)\n"
        "    same = 'equal' if a.shape == b.shape and (a == b).all() else 'max %d' % abs(a - b).max()\n"
        "    ratio = float(d.get('LossyImageCompressionRatio', 0))\n"
        "    print(d.InstanceNumber, d.SOPInstanceUID == s.SOPInstanceUID, same, "
        "d.file_meta.TransferSyntaxUID,\n"
        "          d.get('LossyImageCompression', '-'), ratio > 1, d.get('LossyImageCompressionMethod', "
        "'-'),\n"
        "          d.PatientName == s.PatientName and d.StudyInstanceUID == s.StudyInstanceUID)\n",
        args);
}
} // namespace

TEST(Retrieve, MovedLosslessObjectsStayLosslessAndALossyCopyIsANewObject)
{
    Node node;
    TempDir sources, all, baseline, config;
    const auto files = MakeUltrasoundStudy(sources);
    // storescu proposes JPEG lossless, then JPEG Baseline, so the coded files are stored as they are.
    const auto stored =
        Tool({"storescu", "-xs", "-aec", kAETitle, "127.0.0.1", node.Port(), files[0], files[1]});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    // A separate association that proposes Baseline, so that this file is also stored in the
    // syntax it has.
    const auto storedLossy = Tool({"storescu", "-xy", "-aec", kAETitle, "127.0.0.1", node.Port(), files[2]});
    ASSERT_EQ(storedLossy.exitCode, 0) << storedLossy.err;
    node.Retire();

    // A destination that takes every syntax: each object goes as it is stored, pixel for pixel,
    // under its own UID, although JPEG Baseline was on offer for the class. The object that is
    // Baseline already stays so.
    const int allPort = nettest::FreePort();
    // With +xa storescp accepts every transfer syntax it supports, which leaves the choice to the
    // node.
    const pid_t allSyntaxes =
        nettest::Spawn({"storescp", "+xa", "-aet", "ALL", "-od", all.Path(), std::to_string(allPort)});
    nettest::Close(nettest::Connect(allPort, 5000));
    // A destination that takes JPEG Baseline alone for ultrasound multi-frames.
    const std::string cfg = config.File("baseline.cfg");
    WriteBaselineOnlyUltrasoundConfig(cfg);
    const int basePort = nettest::FreePort();
    // The option -xf takes the accepted contexts from the profile "Default" of the configuration
    // file written above.
    const pid_t baselineOnly = nettest::Spawn({"storescp", "-xf", cfg, "Default", "-aet", "BASE", "-od",
                                               baseline.Path(), std::to_string(basePort)});
    nettest::Close(nettest::Connect(basePort, 5000));
    DNL_SetServerList(
        {NodeAt("MOVESCU", nettest::FreePort()), NodeAt("ALL", allPort), NodeAt("BASE", basePort)});

    const auto toAll = MoveUSStudy(node, "ALL");
    EXPECT_EQ(toAll.exitCode, 0) << toAll.out << toAll.err;
    const auto receivedAll = testsupport::ListFiles(all.Path(), true);
    ASSERT_EQ(receivedAll.size(), 3u) << toAll.out << toAll.err;
    // A dash means that (0028,2110) or the method is absent. The third line has 01, a ratio and a
    // method because its source is lossy already, not because of the move.
    EXPECT_EQ(CompareMoved(UncodedSources(sources), receivedAll),
              "1 True equal 1.2.840.10008.1.2.1 - False - True\n"
              "2 True equal 1.2.840.10008.1.2.4.70 - False - True\n"
              "3 True equal 1.2.840.10008.1.2.4.50 01 True ISO_10918_1 True\n");

    // Only Baseline is left: the lossy copies get new UIDs and say how they were made; the object
    // that was Baseline already goes as it is.
    const auto toBaseline = MoveUSStudy(node, "BASE");
    EXPECT_EQ(toBaseline.exitCode, 0) << toBaseline.out << toBaseline.err;
    const auto receivedBaseline = testsupport::ListFiles(baseline.Path(), true);
    ASSERT_EQ(receivedBaseline.size(), 3u) << toBaseline.out << toBaseline.err;
    const std::string lossy = CompareMoved(UncodedSources(sources), receivedBaseline);
    std::istringstream lines(lossy);
    int count = 0;
    // The count goes up in the loop header so that the line skipped by continue is counted too.
    for (std::string line; std::getline(lines, line); ++count)
    {
        // True when the line starts with "3 ", the object that was Baseline from the start. It is
        // not coded again and has to match its source exactly.
        if (line.rfind("3 ", 0) == 0)
        {
            EXPECT_EQ(line, "3 True equal 1.2.840.10008.1.2.4.50 01 True ISO_10918_1 True");
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        // Nine words mean that the pixels differ. Equal pixels would give eight, and the indexes
        // below would be shifted by one.
        ASSERT_EQ(w.size(), 9u) << lossy;
        EXPECT_EQ(w[1], "False") << line;
        EXPECT_EQ(w[2], "max") << line; // noise the coding smoothed
        // The largest difference allowed for a single sample after the lossy coding.
        EXPECT_LE(std::stoi(w[3]), 16) << line;
        EXPECT_EQ(w[4], "1.2.840.10008.1.2.4.50") << line;
        EXPECT_EQ(w[5], "01") << line;
        EXPECT_EQ(w[6], "True") << line;
        EXPECT_EQ(w[7], "ISO_10918_1") << line;
        EXPECT_EQ(w[8], "True") << line;
    }
    EXPECT_EQ(count, 3) << lossy;
    nettest::Stop(allSyntaxes);
    nettest::Stop(baselineOnly);
}

TEST(Retrieve, GetPrefersALosslessContextOverJpegBaseline)
{
    Node node;
    DNL_SetOpenQueryRetrieve(true);
    TempDir sources, received;
    const auto files = MakeUltrasoundStudy(sources);
    // The JPEG lossless object, stored as it came.
    const auto stored = Tool({"storescu", "-xs", "-aec", kAETitle, "127.0.0.1", node.Port(), files[1]});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    node.Retire();

    // Its own syntax is not offered; Baseline is, first, and explicit VR little endian after it.
    constexpr const char* kUSMulti = "1.2.840.10008.5.1.4.1.1.3.1";
    RetrievePeer peer(node.PortNumber());
    // The lossy context has the lower ID and comes first, so a node that took the first usable
    // context would choose 3.
    ASSERT_EQ(peer.Associate({Context(1, kStudyGet), Context(3, kUSMulti, "1.2.840.10008.1.2.4.50"),
                              Context(5, kUSMulti, "1.2.840.10008.1.2.1")}),
              0x02);
    ASSERT_TRUE(peer.Get(StudyKeys(kUSStudy)));
    Message m;
    std::vector<std::string> paths;
    while (peer.Read(m))
    {
        if (m.field == 0x8010 && m.Status() == 0xFF00) continue;
        if (m.field != 0x0001) break;
        // A check that does not stop the test. If context 3 were used, the file below would still
        // be labelled with the syntax it came in, and the comparison could show the difference.
        EXPECT_EQ(m.context, 5);
        const std::string path = received.File(std::to_string(paths.size()) + ".dcm");
        WriteReceived(path, m.data, m.context == 3 ? "1.2.840.10008.1.2.4.50" : "1.2.840.10008.1.2.1");
        paths.push_back(path);
        ASSERT_TRUE(peer.Answer(m, 0x0000));
    }
    EXPECT_EQ(m.Status(), 0x0000);
    ASSERT_EQ(paths.size(), 1u);
    // Decoded from JPEG lossless to explicit VR little endian, the object keeps its UID and its
    // pixels and carries no mark of lossy coding.
    EXPECT_EQ(CompareMoved(UncodedSources(sources), paths),
              "2 True equal 1.2.840.10008.1.2.1 - False - True\n");
}

// A YBR_FULL object stored run-length and moved to a destination that takes only uncompressed
// syntaxes arrives decoded with its stored samples and YBR_FULL, under its own UID, not declared lossy.
TEST(Retrieve, MovedRunLengthYbrFullKeepsItsSamplesAndColourModel)
{
    Node node;
    TempDir made, out;
    const auto fixture = Tool({testsupport::kPython, QM_SOURCE_DIR "/tests/core/fixtures/colour_as_stored.py",
                               testsupport::PydicomTestFiles(), made.Path()});
    ASSERT_EQ(fixture.exitCode, 0) << fixture.err;
    const std::string source = made.File("ybr_full_rle.dcm");
    // The fixture is moved into kStudy because MoveStudy asks for that study. Source and stored
    // object then agree, as the file is changed before it is stored.
    dbtest::Python("import sys, pydicom\nd = pydicom.dcmread(sys.argv[1])\nd.StudyInstanceUID = sys.argv[2]\n"
                   "d.save_as(sys.argv[1])\n",
                   {source, kStudy});
    // The option -xr proposes RLE, so the object can be stored in the run-length form it has.
    const auto stored = Tool({"storescu", "-xr", "-aec", kAETitle, "127.0.0.1", node.Port(), source});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    node.Retire();
    const int port = nettest::FreePort();
    // Without an option for transfer syntaxes storescp accepts the uncompressed ones alone, so the
    // node has to decode the object before sending it.
    const pid_t destination =
        nettest::Spawn({"storescp", "-aet", "DEST", "-od", out.Path(), std::to_string(port)});
    nettest::Close(nettest::Connect(port, 5000));
    DNL_SetServerList({NodeAt("MOVESCU", nettest::FreePort()), NodeAt("DEST", port)});
    const auto moved = MoveStudy(node, "DEST");
    nettest::Stop(destination);
    const auto received = testsupport::ListFiles(out.Path(), true);
    ASSERT_EQ(received.size(), 1u) << moved.out << moved.err;
    // In order: the colour model, the same UID, equal samples, not compressed, and no
    // LossyImageCompression attribute. The samples are compared without colour conversion, so a
    // detour through RGB with its rounding would show.
    EXPECT_EQ(
        dbtest::Python(
            "import sys, pydicom\na = pydicom.dcmread(sys.argv[1]); b = pydicom.dcmread(sys.argv[2])\n"
            "print(b.PhotometricInterpretation, b.SOPInstanceUID == a.SOPInstanceUID,\n"
            "      (a.pixel_array == b.pixel_array).all(), b.file_meta.TransferSyntaxUID.is_compressed,\n"
            "      b.get('LossyImageCompression', '-'))\n",
            {source, received[0]}),
        "YBR_FULL True True False -\n");
}
