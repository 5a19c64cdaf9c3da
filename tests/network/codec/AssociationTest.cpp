/*
 * Checks how associations are opened on the wire: requests, accepts, rejects and aborts are built
 * in memory and then read back or compared byte by byte. Requests go through ParseRQ, and where an
 * answer is tested the parsed head and data go on to CreateAAssociateAC. That call also writes the
 * negotiated results into the contexts of the parsed data, so they can be checked only after it
 * has run. The interop test follows the same path with requests recorded from DCMTK tools, and so
 * needs Python, pydicom and those tools on the machine.
 */
#include "DicomNetSettings.h"
#include "MCNetAAssociate.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
MCPresentationContext Context(unsigned char id, const char* abstract, std::vector<CStringA> ts)
{
    MCPresentationContext c;
    c.m_nID = id;
    c.m_strAbstractSyntax = abstract;
    c.m_vTransferSyntaxes = std::move(ts);
    return c;
}

// DICOM UIDs: CT Image Storage as the abstract syntax, then the Implicit and Explicit VR Little
// Endian transfer syntaxes.
const char* kCT = "1.2.840.10008.5.1.4.1.1.2";
const char* kImplicit = "1.2.840.10008.1.2";
const char* kExplicit = "1.2.840.10008.1.2.1";

struct Parsed
{
    bool ok = false;
    _A_ASSOCIATE_RQ head{};
    MCNetAssociationData data;
};

// A new parser for every call keeps partial-data state from one buffer out of the next. The cast
// only satisfies the parser's non-const parameter.
Parsed ParseRQ(const uint8_t* bytes, size_t size)
{
    Parsed p;
    MCNetAAssociate a;
    bool stop = false;
    unsigned int position = 0;
    p.ok = a.GetAAssociateRQMessage(const_cast<uint8_t*>(bytes), (unsigned long)size, stop, p.head, p.data, position);
    return p;
}
} // namespace

TEST(Association, RequestHeadAndTitles)
{
    MCNetAAssociate a;
    _A_ASSOCIATE_RQ head;
    CStringA calling = "ABC", called = "PEER";
    ASSERT_TRUE(a.CreateAAssociateRQ(calling, called, head));
    // Titles fill 16 bytes, padded with spaces and without a terminator, hence memcmp rather than
    // a string comparison.
    EXPECT_EQ(0, memcmp(head.calling_AE_title, "ABC             ", 16));
    EXPECT_EQ(0, memcmp(head.called_AE_title, "PEER            ", 16));
    // The low byte of the big-endian length. With no items yet it covers only the fixed fields: 2
    // version + 2 reserved + 16 + 16 title + 32 reserved = 68, so the items of a full request
    // start at 6 + 68 = 74.
    EXPECT_EQ(head.PDU_length[3], 68);
    // One title for each refusal: empty, 17 characters where 16 fit, a backslash, and nothing but
    // spaces. The builder then returns null instead of a request.
    for (const char* bad : {"", "SEVENTEEN_CHARSXX", "BACK\\SLASH", "   "})
    {
        CStringA t = bad;
        EXPECT_EQ(a.CreateAAssociateRQ(calling, t, {Context(1, kCT, {kImplicit})}), nullptr) << bad;
    }

    std::unique_ptr<MCNetData> rq(a.CreateAAssociateRQ(calling, called, {Context(1, kCT, {kExplicit, kImplicit}),
                                                                           Context(3, "1.2.840.10008.1.1", {kImplicit})}));
    ASSERT_TRUE(rq);
    const Parsed p = ParseRQ(rq->GetData(), rq->GetDataSize());
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.data.m_strCallingAETitle, "ABC");
    EXPECT_EQ(p.data.m_strCalledAETitle, "PEER");
    EXPECT_EQ(p.data.m_nMaximumLength, 65534u);
    ASSERT_EQ(p.data.m_vContexts.size(), 2u);
    EXPECT_EQ(p.data.m_vContexts[0].m_vTransferSyntaxes.size(), 2u);
    EXPECT_EQ(p.data.m_strApplicationContext, "1.2.840.10008.3.1.1.1");

    // A head announcing more than arrived waits for the rest.
    MCNetAAssociate b;
    bool stop = false;
    unsigned int pos = 0;
    Parsed q;
    // 80 bytes hold the 74-byte fixed part and only 6 bytes of items, so the call fails as partial
    // and no context is handed out.
    EXPECT_FALSE(b.GetAAssociateRQMessage(rq->GetData(), 80, stop, q.head, q.data, pos));
    EXPECT_TRUE(b.IsPartialData());
    EXPECT_TRUE(q.data.m_vContexts.empty());
}

TEST(Association, ContextResults)
{
    // Results are the standard's codes: 0 accepted, 3 abstract syntax not supported, 4 no
    // supported transfer syntax. In the first two rows the same offer yields JPEG when compression
    // is on, although it is listed second, and Explicit VR when it is off. The print class is
    // refused with 3 unless print is set. A refusal must leave the chosen syntax empty.
    struct Case
    {
        MCPresentationContext context;
        bool compressed, print;
        unsigned char result;
        const char* chosen;
    } cases[] = {
        {Context(1, kCT, {kExplicit, "1.2.840.10008.1.2.4.50"}), true, false, 0, "1.2.840.10008.1.2.4.50"},
        {Context(1, kCT, {kExplicit, "1.2.840.10008.1.2.4.50"}), false, false, 0, kExplicit},
        {Context(1, kCT, {"1.2.840.10008.1.2.4.80"}), true, false, 0, "1.2.840.10008.1.2.4.80"},
        {Context(1, kCT, {"1.2.3.4.5"}), true, false, 4, ""},
        {Context(1, "1.2.840.10008.5.1.4.31", {"1.2.840.10008.1.2.2", kImplicit}), false, false, 3, ""},
        {Context(1, "1.2.840.10008.1.20.1", {kImplicit}), true, false, 3, ""},
        {Context(1, "1.2.840.10008.5.1.1.9", {kImplicit}), true, false, 3, ""},
        {Context(1, "1.2.840.10008.5.1.1.9", {kImplicit}), true, true, 0, kImplicit},
        {Context(1, "1.2.840.10008.5.1.4.1.2.1.1", {kImplicit}), true, false, 0, kImplicit},
    };
    for (const Case& c : cases)
    {
        CStringA chosen;
        EXPECT_EQ(MCNetAAssociate::NegotiateContext(c.context, c.compressed, c.print, chosen), c.result)
            << c.context.m_strAbstractSyntax.GetString();
        EXPECT_EQ(chosen, c.chosen);
    }
}

TEST(Association, AcceptBuildParseAndPartials)
{
    MCNetAAssociate rqBuilder;
    CStringA calling = "SCU", called = "SCP";
    // One context for each outcome: 1 is acceptable, 3 asks for the worklist class, and 5 offers
    // only an unknown transfer syntax.
    std::unique_ptr<MCNetData> rq(rqBuilder.CreateAAssociateRQ(
        calling, called,
        {Context(1, kCT, {kImplicit}), Context(3, "1.2.840.10008.5.1.4.31", {kImplicit}), Context(5, kCT, {"9.9"})}));
    Parsed p = ParseRQ(rq->GetData(), rq->GetDataSize());
    ASSERT_TRUE(p.ok);
    MCNetAAssociate acBuilder;
    std::unique_ptr<MCNetData> ac(acBuilder.CreateAAssociateAC(p.head, p.data));
    ASSERT_TRUE(ac);
    EXPECT_EQ(p.data.m_vContexts[0].m_nResult, 0);
    EXPECT_EQ(p.data.m_vContexts[1].m_nResult, 3);
    EXPECT_EQ(p.data.m_vContexts[2].m_nResult, 4);
    // The called and calling titles come back as the requester sent them.
    EXPECT_EQ(0, memcmp(ac->GetData() + 10, rq->GetData() + 10, 32));

    MCNetAAssociate reader;
    bool stop = false;
    std::vector<MCPresentationContext> accepted;
    // Only accepted contexts are handed out, so three proposals come back as one, carrying the
    // transfer syntax that was chosen.
    ASSERT_TRUE(reader.GetAAssociateACMessage(ac->GetData(), ac->GetDataSize(), stop, accepted));
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].m_nID, 1);
    EXPECT_EQ(accepted[0].m_vTransferSyntaxes[0], kImplicit);
    EXPECT_EQ(reader.GetMaximumLength(), 65534u);
    // Every shorter prefix must count as partial, not as malformed, because a receiver may get the
    // PDU in pieces of any size.
    for (unsigned long cut = 1; cut < ac->GetDataSize(); ++cut)
    {
        EXPECT_FALSE(reader.GetAAssociateACMessage(ac->GetData(), cut, stop, accepted)) << cut;
        EXPECT_TRUE(reader.IsPartialData()) << cut;
    }
    // One byte past the end of the PDU also makes the read fail as partial, so success means the
    // buffer held exactly the accept.
    std::vector<uint8_t> trailing(ac->GetData(), ac->GetData() + ac->GetDataSize());
    trailing.push_back(0);
    EXPECT_FALSE(reader.GetAAssociateACMessage(trailing.data(), trailing.size(), stop, accepted));
    EXPECT_TRUE(reader.IsPartialData());

    // Result 1 (permanent), source 1 (service user), reason 7 (called title not recognised). The
    // reader keeps the reason, so a refusal can be told from data still to come.
    std::unique_ptr<MCNetData> rj(MCNetAAssociate::CreateAAssociateRJ(1, 1, 7));
    EXPECT_FALSE(reader.GetAAssociateACMessage(rj->GetData(), rj->GetDataSize(), stop, accepted));
    EXPECT_TRUE(reader.IsRejected());
    EXPECT_EQ(reader.GetRejectReason(), 7);
    EXPECT_TRUE(MCNetAAssociate::IsAAssociateRQRejected(rj->GetData(), rj->GetDataSize()));
    std::unique_ptr<MCNetData> abort(MCNetAAssociate::CreateAAbort(2, 0));
    const uint8_t expectedAbort[] = {0x07, 0, 0, 0, 0, 4, 0, 0, 2, 0};
    EXPECT_EQ(0, memcmp(abort->GetData(), expectedAbort, 10));
}

TEST(Association, RequestSubItemsSkippedByLength)
{
    MCNetAAssociate a;
    CStringA calling = "SCU", called = "SCP";
    MCPresentationContext c = Context(1, kCT, {kImplicit});
    c.m_bHasRole = true;
    // SCU 0 and SCP 1: the requester wants to act only as provider for this class, as a C-GET
    // client does for storage.
    c.m_nSCURole = 0;
    c.m_nSCPRole = 1;
    std::unique_ptr<MCNetData> rq(a.CreateAAssociateRQ(calling, called, {c}));
    std::vector<uint8_t> bytes(rq->GetData(), rq->GetData() + rq->GetDataSize());
    // Append a user identity (0x58) and an unknown (0x5F) sub-item to the user information.
    const uint8_t extra[] = {0x58, 0, 0, 7, 1, 0, 0, 1, 'u', 0, 0, 0x5F, 0, 0, 2, 9, 9};
    size_t user = 0;
    // Walks the variable items after the 74-byte fixed part. Each has a type, a reserved byte and
    // a two-byte big-endian length that excludes those 4 bytes, hence the step of 4 + len. Type
    // 0x50 is the user information item.
    for (size_t i = 74; i < bytes.size();)
    {
        const size_t len = (size_t(bytes[i + 2]) << 8) | bytes[i + 3];
        if (bytes[i] == 0x50) user = i;
        i += 4 + len;
    }
    const size_t userLength = (size_t(bytes[user + 2]) << 8) | bytes[user + 3];
    // The new sub-items go at the very end of the user information, so that they are still inside
    // it. They add 17 bytes: 4 + 7 for the identity and 4 + 2 for the unknown one.
    bytes.insert(bytes.begin() + (long)(user + 4 + userLength), extra, extra + sizeof extra);
    const size_t newLength = userLength + sizeof extra;
    bytes[user + 2] = uint8_t(newLength >> 8);
    bytes[user + 3] = uint8_t(newLength);
    // Both enclosing lengths must grow with the insertion, the item's above and the PDU's here;
    // the latter leaves out its own 6-byte header. With either one stale the parser would see a
    // different structure.
    const uint32_t pdu = uint32_t(bytes.size() - 6);
    bytes[2] = uint8_t(pdu >> 24), bytes[3] = uint8_t(pdu >> 16), bytes[4] = uint8_t(pdu >> 8), bytes[5] = uint8_t(pdu);
    Parsed p = ParseRQ(bytes.data(), bytes.size());
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.data.m_bUserIdentity);
    // The role must survive the sub-items added after it, both in the list of roles and as a mark
    // on the context with the same abstract syntax.
    ASSERT_EQ(p.data.m_vRoles.size(), 1u);
    EXPECT_EQ(p.data.m_vRoles[0].m_nSCPRole, 1);
    EXPECT_TRUE(p.data.m_vContexts[0].m_bHasRole);

    // Cut anywhere inside: never a success.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ParseRQ(bytes.data(), cut).ok);
}

namespace
{
std::string Fixture(const char* name)
{
    return std::string(QM_NET_FIXTURE_DIR) + "/" + name;
}

// Asks pydicom for the path of one of its test files. The name is pasted into a quoted Python
// string, so it must not contain a quote or backslash. No output means an empty path, which the
// caller asserts against.
std::string PydicomFile(const char* name)
{
    std::string out;
    nettest::Run({"/usr/bin/python3", "-c",
                  std::string("import pydicom.data,sys; sys.stdout.write(pydicom.data.get_testdata_file('") + name + "'))"},
                 &out, 30);
    return out;
}

// Records the A-ASSOCIATE-RQ a DCMTK tool sends.
std::string Record(const std::string& dir, const char* name, std::vector<std::string> tool)
{
    const std::string out = dir + "/" + name + ".pdu";
    std::vector<std::string> argv = {"/usr/bin/python3", Fixture("record_rq.py"), out};
    argv.insert(argv.end(), tool.begin(), tool.end());
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(nettest::Run(argv, nullptr, 40), 0) << name;
    return nettest::ReadFileBytes(out);
}
} // namespace

TEST(AssociationInterop, DcmtkRequestsParseAndAreAnswered)
{
    const std::string dir = nettest::MakeTempDir();
    const std::string ct = PydicomFile("CT_small.dcm");
    ASSERT_FALSE(ct.empty());
    const std::vector<std::string> timeouts = {"-to", "5", "-ta", "5", "-td", "5"};
    // Puts the command line in order: the tool's own options, timeouts, titles, peer address, then
    // keys or files. The text {port} is passed on to the recording script as it stands; nothing
    // here fills it in.
    auto tool = [&](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), timeouts.begin(), timeouts.end());
        head.insert(head.end(), {"-aet", "TOOLSCU", "-aec", "QMSCP", "127.0.0.1", "{port}"});
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case
    {
        const char* name;
        std::vector<std::string> argv;
        const char* abstract; // the context whose result is checked
        unsigned char result;
    };
    const std::vector<std::string> study = {"-k", "QueryRetrieveLevel=STUDY", "-k", "StudyInstanceUID=1.2.3"};
    std::vector<Case> cases = {
        {"echoscu", tool({"echoscu"}, {}), "1.2.840.10008.1.1", 0},
        {"storescu", tool({"storescu", "-usr", "u", "-pwd", "p"}, {ct}), "1.2.840.10008.5.1.4.1.1.2", 0},
        {"findscu_S", tool({"findscu", "-S"}, study), "1.2.840.10008.5.1.4.1.2.2.1", 0},
        {"findscu_W", tool({"findscu", "-W"}, {"-k", "PatientName=A*"}), "1.2.840.10008.5.1.4.31", 3},
        {"movescu_S", tool({"movescu", "-S", "-aem", "X"}, study), "1.2.840.10008.5.1.4.1.2.2.2", 0},
        {"getscu", tool({"getscu"}, study), "1.2.840.10008.5.1.4.1.2.1.3", 0},
    };
    // CreateAAssociateAC takes no compression or print flag, unlike NegotiateContext, so these
    // switches are set before the first answer is built.
    DNL_SetEnablePrintSCP(false);
    DNL_SetAcceptCompressed(true);
    for (const Case& c : cases)
    {
        const std::string bytes = Record(dir, c.name, c.argv);
        // The fixed part alone takes 74 bytes, so anything not longer carries no items and is not
        // worth parsing.
        ASSERT_GT(bytes.size(), 74u) << c.name;
        nettest::WriteFileBytes(dir + "/" + c.name + ".pdu", bytes);
        Parsed p = ParseRQ(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(p.ok) << c.name;
        EXPECT_EQ(p.data.m_strCallingAETitle, "TOOLSCU");
        EXPECT_EQ(p.data.m_strCalledAETitle, "QMSCP");
        EXPECT_GT(p.data.m_nMaximumLength, 0u);
        MCNetAAssociate acBuilder;
        std::unique_ptr<MCNetData> ac(acBuilder.CreateAAssociateAC(p.head, p.data));
        // A tool may propose the same class in several contexts; all of them must have the
        // expected result, and the flag stops the loop from passing when none matched.
        bool found = false;
        for (const MCPresentationContext& ctx : p.data.m_vContexts)
            if (ctx.m_strAbstractSyntax == c.abstract)
            {
                found = true;
                EXPECT_EQ(ctx.m_nResult, c.result) << c.name;
            }
        EXPECT_TRUE(found) << c.name;
        MCNetAAssociate reader;
        bool stop = false;
        std::vector<MCPresentationContext> accepted;
        EXPECT_TRUE(reader.GetAAssociateACMessage(ac->GetData(), ac->GetDataSize(), stop, accepted)) << c.name;
        if (std::string(c.name) == "storescu")
        {
            EXPECT_TRUE(p.data.m_bUserIdentity);
        }
        if (std::string(c.name) == "getscu")
        {
            // getscu asks to act as storage SCP; the accept answers each role selection.
            ASSERT_FALSE(p.data.m_vRoles.empty());
            bool storageRole = false;
            // The 24 characters include the final dot, so storage classes match but the retrieve
            // class 1.2.840.10008.5.1.4.1.2.1.3 does not. One accepted provider role is enough.
            for (const MCRoleSelection& role : reader.GetAcceptedRoles())
                if (role.m_strSOPClassUID.Left(24) == "1.2.840.10008.5.1.4.1.1.")
                    storageRole = storageRole || role.m_nSCPRole == 1;
            EXPECT_TRUE(storageRole);
        }
    }
    nettest::RemoveTree(dir);
}
