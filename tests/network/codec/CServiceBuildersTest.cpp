/*
 * Checks the messages of the C-ECHO, C-STORE, C-FIND, C-MOVE and C-GET services without a network:
 * user classes build requests, provider classes answer them, and the bytes go back into the user
 * classes' readers. Builders return a message the caller must delete and also fill the field
 * arrays passed to them, so a test that needs only the fields deletes the message at once. Request
 * arrays are then handed to the response builders, which take the message ID from them. Pdus
 * splits a built message into its PDUs to check sizes and fragment flags.
 */
#include "ByteReader.h"
#include "ByteWriter.h"
#include "MCNetCEchoSCP.h"
#include "MCNetCEchoSCU.h"
#include "MCNetCFindSCP.h"
#include "MCNetCFindSCU.h"
#include "MCNetCGetSCP.h"
#include "MCNetCGetSCU.h"
#include "MCNetCMoveSCP.h"
#include "MCNetCMoveSCU.h"
#include "MCNetCStoreSCP.h"
#include "MCNetCStoreSCU.h"
#include "MCNetPDataTF.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
uint32_t BE32(const unsigned char* p)
{
    return ByteReader::Load32(p, ByteOrder::Big);
}

// The header byte has bit 0 set for command data and bit 1 for the last fragment: 0x03 ends a
// command, 0x02 ends a data set, 0x00 is data with more to follow. dataSize leaves out the context
// and header bytes.
struct Pdu
{
    uint8_t context, header;
    size_t dataSize;
};

// The PDUs of a built message: one PDV each, as our builders make them.
std::vector<Pdu> Pdus(const MCNetData& d)
{
    std::vector<Pdu> out;
    size_t pos = 0;
    // 12 bytes come before the data: 6 of PDU header, 4 of PDV length, then context and header.
    while (pos + 12 <= d.GetDataSize())
    {
        const uint32_t len = BE32(d.GetData() + pos + 2);
        // Holds only with a single PDV per PDU, whose length leaves out its own 4 bytes. In the
        // echo request the lengths are 74 and 70, leaving 68 bytes of data.
        EXPECT_EQ(BE32(d.GetData() + pos + 6), len - 4);
        out.push_back({d.GetData()[pos + 10], d.GetData()[pos + 11], len - 6});
        pos += 6 + len;
    }
    // Catches both a leftover too short for a PDU and a last length that runs past the end.
    EXPECT_EQ(pos, d.GetDataSize());
    return out;
}

// Builds a field array from text values only. An empty string still adds its field, which the
// retrieve tests rely on; numbers are set with SetUS.
MCNetFieldArray Keys(std::initializer_list<std::pair<std::pair<unsigned short, unsigned short>, const char*>> keys)
{
    MCNetFieldArray a;
    for (auto& [tag, value] : keys)
    {
        MCNetField f;
        f.AddText(tag.first, tag.second, value);
        a.Insert(f);
    }
    return a;
}
} // namespace

TEST(CEcho, RequestBytesAndResponses)
{
    MCNetCEchoSCU scu(16384);
    MCNetFieldArray command;
    std::unique_ptr<MCNetData> rq(scu.CreateCEchoRQ(7, command));
    // 12 bytes of headers and a 68-byte command: group length 12, SOP class 8 + 18 (its 17
    // characters padded to even), and three 10-byte numbers for command, message ID and data set
    // type.
    ASSERT_EQ(rq->GetDataSize(), 80u);
    const uint8_t head[] = {0x04, 0x00, 0, 0, 0, 74, 0, 0, 0, 70, 1, 0x03};
    EXPECT_EQ(0, memcmp(rq->GetData(), head, sizeof head));

    // The provider recognises it and answers; the user reads the answer.
    MCNetCEchoSCP scp(16384);
    MCNetFieldArray request, response;
    unsigned char context = 0;
    ASSERT_TRUE(scp.GetCEchoRQ(rq->GetData(), (unsigned)rq->GetDataSize(), request, context));
    EXPECT_EQ(context, 1);
    std::unique_ptr<MCNetData> rsp(scp.CreateCEchoRSP(request, context, response));
    unsigned short v = 0;
    // The request's message ID moves to (0000,0120), the ID being responded to; the request's own
    // element (0000,0110) must not be in a response.
    EXPECT_TRUE(response.GetUS(0x0000, 0x0120, v) && v == 7);
    EXPECT_FALSE(response.GetField(0x0000, 0x0110));
    bool stop = false;
    MCNetFieldArray read;
    MCNetCEchoSCU reader(16384);
    // The same reader first gets half the answer and then all of it from the start, so the partial
    // flag must be cleared by the second call.
    EXPECT_FALSE(reader.GetCEchoRQResponse(rsp->GetData(), rsp->GetDataSize() / 2, stop, read));
    EXPECT_TRUE(reader.IsPartialData());
    EXPECT_TRUE(reader.GetCEchoRQResponse(rsp->GetData(), rsp->GetDataSize(), stop, read));
    EXPECT_FALSE(reader.IsPartialData());

    // A failure status is complete but not a success.
    MCNetFieldArray failed = MCNetPDataTF::MakeResponse(request, 0x8030, 0x0101, 0x0110, {});
    // 0x0110 is a processing failure here. Both return value and partial flag are false, which is
    // how a caller tells a refusal from an answer still arriving.
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, 1, failed, 0);
    std::vector<uint8_t> bytes = w.Take();
    EXPECT_FALSE(reader.GetCEchoRQResponse(bytes.data(), bytes.size(), stop, read));
    EXPECT_FALSE(reader.IsPartialData());
}

TEST(CStore, PiecesCommandAndResponse)
{
    MCNetCStoreSCU scu(16384);
    CStringA sop = "1.2.840.10008.5.1.4.1.1.7", inst = "1.2.3.4";
    std::vector<uint8_t> data(40000, 0x5A);
    MCNetFieldArray command;
    const unsigned long piece = scu.GetPieceSize();
    // 16384 less the 12 header bytes, so a full piece makes a PDU of exactly the limit.
    ASSERT_EQ(piece, 16372u);
    std::vector<std::vector<Pdu>> calls;
    // 40000 bytes go out as 16372, 16372 and 7256. The first call also writes the command, and
    // only the last sets the end-of-data flag.
    for (unsigned long off = 0; off < data.size(); off += piece)
    {
        const unsigned long n = std::min<unsigned long>(piece, data.size() - off);
        std::unique_ptr<MCNetData> m(scu.CreateCStoreRQ(3, sop, inst, data.data() + off, n, off == 0,
                                                        off + n == data.size(), 9, off == 0 ? 5 : 0, command));
        calls.push_back(Pdus(*m));
    }
    ASSERT_EQ(calls.size(), 3u);
    // The command has its own PDU ahead of the first piece of data; the later calls add data only.
    ASSERT_EQ(calls[0].size(), 2u);
    EXPECT_EQ(calls[0][0].header, 0x03);
    EXPECT_EQ(calls[0][1].header, 0x00);
    EXPECT_EQ(calls[0][1].dataSize, 16372u);
    EXPECT_EQ(calls[1][0].header, 0x00);
    EXPECT_EQ(calls[2][0].header, 0x02);
    EXPECT_EQ(calls[2][0].dataSize, 7256u);
    unsigned short v = 0;
    // The originator ID was given with the first piece only, yet it is still in the command after
    // the later calls passed 0.
    EXPECT_TRUE(command.GetUS(0x0000, 0x1031, v) && v == 5);
    EXPECT_TRUE(command.GetUS(0x0000, 0x0700, v) && v == 2);

    MCNetFieldArray noOrigin;
    // An originator ID of 0 means the store belongs to no C-MOVE, so the element is left out
    // instead of being sent as zero.
    delete scu.CreateCStoreRQCommand(sop, inst, 1, 0, noOrigin, 2);
    EXPECT_FALSE(noOrigin.GetField(0x0000, 0x1031));

    // A piece bigger than the peer's limit is never sent as an oversize PDU.
    MCNetCStoreSCU small(4096);
    // 10000 bytes in one call at a limit of 4096 must be split by the builder. It is not the first
    // piece, so no command is written. The check adds 6 to the data size to get the PDU's length
    // field.
    std::unique_ptr<MCNetData> big(small.CreateCStoreRQ(1, sop, inst, data.data(), 10000, false, true, 1, 0, command));
    for (const Pdu& p : Pdus(*big))
        EXPECT_LE(p.dataSize + 6, 4096u);

    MCNetFieldArray request = command;
    // Gives the request all the elements that belong to requests only, so that the checks below
    // would notice a response that copied them.
    MCNetPDataTF::SetUS(request, 0x0000, 0x0110, 12);
    MCNetPDataTF::SetText(request, 0x0000, 0x1030, "ORIGIN");
    MCNetCStoreSCP scp(16384);
    MCNetFieldArray response;
    std::unique_ptr<MCNetData> rsp(scp.CreateCStoreRSP(request, 3, response));
    EXPECT_TRUE(response.GetUS(0x0000, 0x0120, v) && v == 12);
    for (unsigned short e : {0x0110, 0x0700, 0x1030, 0x1031})
        EXPECT_FALSE(response.GetField(static_cast<unsigned short>(0x0000), e)) << e;
    MCNetFieldArray read;
    MCNetCStoreSCU reader(16384);
    EXPECT_TRUE(reader.GetCStoreRQResponse(rsp->GetData(), rsp->GetDataSize(), read));
    EXPECT_TRUE(read.GetUS(0x0000, 0x0900, v) && v == 0);
    // An A-ABORT followed by one more byte. The reader returns true but leaves the fields empty,
    // so true alone does not mean the object was stored: the caller needs the status as well.
    const uint8_t abort[] = {0x07, 0, 0, 0, 0, 4, 0, 0, 2, 0, 0};
    EXPECT_TRUE(reader.GetCStoreRQResponse(const_cast<uint8_t*>(abort), sizeof abort, read));
    EXPECT_EQ(read.GetFieldCount(), 0u);
}

TEST(CFind, IdentifiersPerLevel)
{
    MCNetCFindSCU scu(16384);
    MCNetFieldArray id;
    // The patient ID and study UID fill fields of the study-level identifier, while the series
    // description does not belong to that level and is dropped.
    delete scu.CreateCFindRQData(Keys({{{0x0010, 0x0020}, "PID1"}, {{0x0020, 0x000D}, "1.2.3"}, {{0x0008, 0x103E}, "x"}}),
                                 0, "STUDY", id);
    EXPECT_EQ(id.GetFieldCount(), 16u);
    EXPECT_EQ(id.GetText(0x0010, 0x0020), "PID1");
    EXPECT_EQ(id.GetText(0x0020, 0x000D), "1.2.3");
    EXPECT_FALSE(id.GetField(0x0008, 0x103E));
    // Text values are padded to even length: STUDY takes 6 bytes, and PATIENT below takes 8.
    EXPECT_EQ(id.GetField(0x0008, 0x0052)->GetDataSize(), 6u);

    // The level argument wins over a level among the keys, so IMAGE becomes PATIENT. The same
    // array is used again, and its 7 fields show that nothing of the previous 16 remains.
    delete scu.CreateCFindRQData(Keys({{{0x0010, 0x1000}, "OTHER"}, {{0x0008, 0x0052}, "IMAGE"}}), 0, "PATIENT", id);
    EXPECT_EQ(id.GetFieldCount(), 7u);
    EXPECT_EQ(id.GetText(0x0010, 0x1000), "OTHER");
    EXPECT_EQ(id.GetText(0x0008, 0x0052), "PATIENT");
    EXPECT_EQ(id.GetField(0x0008, 0x0052)->GetDataSize(), 8u);

    MCNetFieldArray command;
    delete scu.CreateCFindRQCommand(1, "PATIENT", command, 0);
    EXPECT_EQ(command.GetText(0x0000, 0x0002), "1.2.840.10008.5.1.4.1.2.1.1");

    // Worklist: its own SOP class, no level, sequences whose lengths match in both VR forms.
    MCPresentationContext ctx;
    for (const char* ts : {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"})
    {
        ctx.m_vTransferSyntaxes = {ts};
        MCNetFieldArray identifier;
        std::unique_ptr<MCNetData> m(scu.CreateCFindRQ(MCNetFieldArray(), "CT", "STATION", "20260101", "WORKLIST", ctx,
                                                       3, command, identifier));
        EXPECT_EQ(command.GetText(0x0000, 0x0002), "1.2.840.10008.5.1.4.31");
        EXPECT_FALSE(identifier.GetField(0x0008, 0x0052));
        const unsigned char code = MCNetFieldArray::TransferSyntaxCode(ts);
        // The first part is the command and the second the identifier, which has to be decoded
        // with the context's transfer syntax.
        MCNetPDataTF::ReadResult r = MCNetPDataTF::Read(m->GetData(), m->GetDataSize());
        ASSERT_EQ(r.parts.size(), 2u);
        MCNetFieldArray back;
        ASSERT_TRUE(back.FillFromBuffer(code, r.parts[1].bytes.data(), r.parts[1].bytes.size()));
        const MCNetField* step = back.GetField(0x0040, 0x0100);
        ASSERT_TRUE(step);
        EXPECT_FALSE(step->IsUndefinedLength());
        EXPECT_EQ(step->GetItems()[0].GetItems()[0].ToString(), "CT");
        // Encoding the decoded identifier again must give the same bytes, which would fail if a
        // written sequence or item length differed from its contents.
        std::vector<uint8_t> again;
        back.Encode(code, again);
        EXPECT_EQ(again, r.parts[1].bytes);
    }
}

TEST(CFind, ResponseStream)
{
    MCNetFieldArray request;
    MCNetCFindSCU scu(16384);
    delete scu.CreateCFindRQCommand(4, "STUDY", request, 0);
    std::vector<MCNetFieldArray> matches;
    for (const char* p : {"A", "B", "C"})
        matches.push_back(Keys({{{0x0010, 0x0010}, p}}));
    MCNetCFindSCP scp(16384);
    MCNetFieldArray final_;
    std::vector<MCNetFieldArray> pending;
    std::unique_ptr<MCNetData> all(scp.CreateCFindRSP(1, request, matches, 1, final_, pending));
    const std::vector<Pdu> pdus = Pdus(*all);
    // Each of the three matches takes a command and an identifier, and the final response is a
    // command alone: 3 * 2 + 1 = 7.
    ASSERT_EQ(pdus.size(), 7u);
    EXPECT_EQ(pending.size(), 3u);

    bool stop = false;
    std::vector<MCNetFieldArray> responses, identifiers;
    unsigned short status = 0;
    // Cut after the second pending pair: more to come.
    size_t cut = 0;
    // Four PDUs are two whole pairs, each PDU being its data plus 12 header bytes. The cut falls
    // between messages, so only the pending status tells the reader that more must come.
    for (int i = 0; i < 4; ++i)
        cut += pdus[i].dataSize + 12;
    MCNetCFindSCU reader(16384);
    EXPECT_FALSE(reader.GetCFindRQResponse(all->GetData(), cut, stop, 1, responses, identifiers, status));
    EXPECT_TRUE(reader.IsPartialData());
    EXPECT_TRUE(reader.IsPending());
    // The stream is read again from its start, so the responses of the first try are removed. The
    // identifiers are not, and must still number three afterwards.
    responses.clear();
    EXPECT_TRUE(reader.GetCFindRQResponse(all->GetData(), all->GetDataSize(), stop, 1, responses, identifiers, status));
    EXPECT_EQ(status, 0x0000);
    EXPECT_EQ(responses.size(), 4u);
    ASSERT_EQ(identifiers.size(), 3u);
    EXPECT_EQ(identifiers[2].GetText(0x0010, 0x0010), "C");
    EXPECT_FALSE(reader.IsPending());

    MCNetFieldArray refused = MCNetPDataTF::MakeResponse(request, 0x8020, 0x0101, 0xA700, {});
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, 1, refused, 0);
    responses.clear();
    // A refusal is a complete answer, so unlike C-ECHO the call returns true and the caller has to
    // look at the status.
    EXPECT_TRUE(reader.GetCFindRQResponse(w.Bytes().data(), w.Size(), stop, 1, responses, identifiers, status));
    EXPECT_EQ(status, 0xA700);
}

TEST(CMoveCGet, RequestsIdentifiersAndResponses)
{
    struct Case
    {
        MCNetFieldArray keys;
        const char* level;
        std::vector<unsigned short> present; // elements of group 0020 sent
    };
    std::vector<Case> cases;
    cases.push_back({Keys({{{0x0010, 0x0020}, ""}, {{0x0020, 0x000D}, "1.2"}}), "STUDY", {0x000D}});
    cases.push_back({Keys({{{0x0020, 0x000D}, "1.2"}, {{0x0020, 0x000E}, "1.2.3"}, {{0x0008, 0x0060}, "CT"}}), "SERIES",
                     {0x000D, 0x000E}});
    // The level follows from which key is there, not from its value: an empty series UID still
    // makes this SERIES, but the empty key itself is not sent.
    cases.push_back({Keys({{{0x0020, 0x000D}, "1.2"}, {{0x0020, 0x000E}, ""}}), "SERIES", {0x000D}});
    for (const Case& c : cases)
    {
        MCNetFieldArray id;
        MCNetCMoveSCU::BuildRetrieveIdentifier(c.keys, id);
        EXPECT_EQ(id.GetText(0x0008, 0x0052), c.level);
        // One more than the UIDs, for the level element (0008,0052): the third case has 1 + 1 = 2
        // fields.
        EXPECT_EQ(id.GetFieldCount(), 1 + c.present.size());
        EXPECT_FALSE(id.GetField(0x0008, 0x0060));
        EXPECT_FALSE(id.GetField(0x0010, 0x0020));
    }

    MCNetCMoveSCU move(16384);
    MCNetFieldArray command;
    std::unique_ptr<MCNetData> rq(move.CreateCMoveRQ(0, "DEST", cases[0].keys, 11, command));
    ASSERT_TRUE(rq);
    unsigned short v = 0;
    EXPECT_EQ(command.GetText(0x0000, 0x0600), "DEST");
    EXPECT_TRUE(command.GetUS(0x0000, 0x0700, v) && v == 2);
    // The destination follows the rules for titles: 24 characters are too many and a backslash is
    // not allowed. No message is built in either case.
    EXPECT_EQ(move.CreateCMoveRQ(0, "A_TITLE_THAT_IS_TOO_LONG", cases[0].keys, 11, command), nullptr);
    EXPECT_EQ(move.CreateCMoveRQ(0, "BAD\\NAME", cases[0].keys, 11, command), nullptr);

    MCNetCGetSCU get(16384);
    MCNetFieldArray getCommand;
    delete get.CreateCGetRQ(0, "", cases[0].keys, 12, getCommand);
    EXPECT_TRUE(getCommand.GetUS(0x0000, 0x0700, v) && v == 0);
    // A C-GET returns the objects on the same association, so unlike C-MOVE it names no
    // destination.
    EXPECT_FALSE(getCommand.GetField(0x0000, 0x0600));

    MCNetCMoveSCP scp(16384);
    MCNetFieldArray response;
    std::unique_ptr<MCNetData> pending(scp.CreateCMoveRSP(command, 1, 0xFF00, 5, 3, 0, 1, response));
    // The four counts after the status are remaining, completed, failed and warning, in that
    // order, and the last row is the request's message ID.
    const unsigned short expected[][2] = {{0x1020, 5}, {0x1021, 3}, {0x1022, 0}, {0x1023, 1}, {0x0120, 11}};
    for (auto& e : expected)
        EXPECT_TRUE(response.GetUS(0x0000, e[0], v) && v == e[1]) << std::hex << e[0];
    bool stop = false;
    std::vector<MCNetFieldArray> responses;
    EXPECT_TRUE(move.GetCMoveRQResponse(pending->GetData(), pending->GetDataSize(), stop, responses));
    std::unique_ptr<MCNetData> failed(scp.CreateCMoveRSP(command, 1, 0xA701, 0, 0, 0, 0, response));
    EXPECT_FALSE(move.GetCMoveRQResponse(failed->GetData(), failed->GetDataSize(), stop, responses));
    // The failed response is added to the list as well, although its call returned false, so its
    // status and counts can still be read.
    EXPECT_EQ(responses.size(), 2u);

    MCNetCGetSCP getScp(16384);
    std::unique_ptr<MCNetData> getRsp(getScp.CreateCGetRSP(getCommand, 1, 0, 0, 2, 0, 0, response));
    EXPECT_TRUE(response.GetUS(0x0000, 0x0100, v) && v == 0x8010);
    MCNetFieldArray storeRq = Keys({{{0x0000, 0x1030}, "MOVER"}});
    MCNetPDataTF::SetUS(storeRq, 0x0000, 0x0110, 8);
    MCNetPDataTF::SetUS(storeRq, 0x0000, 0x0700, 2);
    // During a C-GET the requester receives C-STORE requests itself and has to answer them; this
    // builds that answer, whose message ID comes from the store request and not from the C-GET.
    delete get.CreateCGetRSPCStoreLike(storeRq, 5, response);
    EXPECT_TRUE(response.GetUS(0x0000, 0x0120, v) && v == 8);
    // A C-STORE-RSP defines no priority and no move originator: neither is copied from the request.
    EXPECT_FALSE(response.GetField(0x0000, 0x0700));
    EXPECT_FALSE(response.GetField(0x0000, 0x1030));
}
