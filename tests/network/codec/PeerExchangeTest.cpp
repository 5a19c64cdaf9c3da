// Our PDUs against running DCMTK providers on plain sockets.
#include "MCNetAAssociate.h"
#include "MCNetCEchoSCU.h"
#include "MCNetCStoreSCU.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{
// Offers a single transfer syntax, so an accepted context leaves no doubt about the encoding to
// use. DICOM requires odd context IDs, hence 1 and 3 in the tests.
MCPresentationContext Context(unsigned char id, const char* abstract, const char* ts)
{
    MCPresentationContext c;
    c.m_nID = id;
    c.m_strAbstractSyntax = abstract;
    c.m_vTransferSyntaxes = {ts};
    return c;
}

// A null message counts as a failed send, so a Create call that gave nothing shows up in the same
// check. The caller keeps ownership.
bool Send(int fd, const MCNetData* d)
{
    return d && nettest::SendAll(fd, d->GetData(), d->GetDataSize());
}

// A secondary capture data set of exactly `total` bytes in explicit VR little endian.
MCNetFieldArray SecondaryCapture(size_t total)
{
    MCNetFieldArray a;
    MCNetField f;
    auto text = [&](unsigned short g, unsigned short e, const char* v) {
        f.AddText(g, e, v);
        a.Insert(f);
    };
    auto us = [&](unsigned short g, unsigned short e, unsigned short v) {
        f.AddUS(g, e, v);
        a.Insert(f);
    };
    text(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.7");
    text(0x0008, 0x0018, "1.2.999.4242.1.1");
    text(0x0008, 0x0060, "OT");
    text(0x0010, 0x0010, "Test^Network");
    text(0x0010, 0x0020, "NET-1");
    text(0x0020, 0x000D, "1.2.999.4242.2");
    text(0x0020, 0x000E, "1.2.999.4242.3");
    us(0x0028, 0x0002, 1);
    text(0x0028, 0x0004, "MONOCHROME2");
    us(0x0028, 0x0100, 8);
    us(0x0028, 0x0101, 8);
    us(0x0028, 0x0102, 7);
    us(0x0028, 0x0103, 0);
    us(0x0028, 0x0010, 2);
    us(0x0028, 0x0011, 2);
    std::vector<uint8_t> out;
    // This encode measures everything but the pixels, with a provisional column count. Replacing
    // that count later does not change the size, as a US value takes 2 bytes whatever it holds.
    a.Encode(1, out);
    // Rows, columns and pixel data take what is left: 12 bytes of header for the pixels.
    const size_t pixels = total - out.size() - 12;
    // With 2 rows of 8-bit pixels, the columns are half the byte count. For a total of 40000 the
    // other elements take 236 bytes, which leaves 40000 - 236 - 12 = 39752 pixel bytes and 19876
    // columns. The total has to be even, larger than the headers and small enough for the columns
    // to fit 16 bits.
    us(0x0028, 0x0011, (unsigned short)(pixels / 2));
    std::vector<uint8_t> data(pixels);
    // Steps of 7 run through all 256 byte values before repeating, so a lost or misplaced piece
    // changes the dump.
    for (size_t i = 0; i < pixels; ++i)
        data[i] = uint8_t(i * 7);
    f.AddField(0x7FE0, 0x0010, (unsigned)pixels, data.data());
    a.Insert(f);
    return a;
}

// Drops what comes before the data set, since a stored file has a meta header and the raw source
// file has none. When the marker is missing, for instance because the tool failed, the result is
// empty.
std::string DataSetDump(const std::vector<std::string>& argv)
{
    std::string out;
    nettest::Run(argv, &out, 30);
    const size_t at = out.find("# Dicom-Data-Set");
    return at == std::string::npos ? std::string() : out.substr(at);
}
} // namespace

TEST(PeerExchange, EchoAndStoreWithStorescp)
{
    const std::string dir = nettest::MakeTempDir();
    std::filesystem::create_directories(dir + "/in");
    const int port = nettest::FreePort();
    const pid_t scp = nettest::Spawn({"storescp", "-od", dir + "/in", "-aet", "STORESCP", std::to_string(port)});
    // storescp needs time to start listening, so the connection is retried for up to 5 s.
    const int fd = nettest::Connect(port, 5000);
    ASSERT_GE(fd, 0);

    MCNetAAssociate rqBuilder;
    CStringA calling = "QMSCU", called = "STORESCP";
    std::unique_ptr<MCNetData> rq(rqBuilder.CreateAAssociateRQ(
        calling, called,
        {Context(1, "1.2.840.10008.1.1", "1.2.840.10008.1.2"),
         Context(3, "1.2.840.10008.5.1.4.1.1.7", "1.2.840.10008.1.2.1")}));
    ASSERT_TRUE(Send(fd, rq.get()));
    std::vector<uint8_t> pdu;
    ASSERT_TRUE(nettest::ReceivePDU(fd, pdu));
    MCNetAAssociate acReader;
    bool stop = false;
    std::vector<MCPresentationContext> accepted;
    ASSERT_TRUE(acReader.GetAAssociateACMessage(pdu.data(), pdu.size(), stop, accepted));
    ASSERT_EQ(accepted.size(), 2u);
    const unsigned int max = acReader.GetMaximumLength();
    EXPECT_EQ(max, 16384u);

    MCNetCEchoSCU echo(max);
    MCNetFieldArray command;
    std::unique_ptr<MCNetData> echoRq(echo.CreateCEchoRQ(1, command));
    ASSERT_TRUE(Send(fd, echoRq.get()));
    ASSERT_TRUE(nettest::ReceivePDU(fd, pdu));
    MCNetFieldArray response;
    EXPECT_TRUE(echo.GetCEchoRQResponse(pdu.data(), pdu.size(), stop, response));

    MCNetFieldArray dataSet = SecondaryCapture(40000);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(dataSet.Encode(1, bytes));
    ASSERT_EQ(bytes.size(), 40000u);
    nettest::WriteFileBytes(dir + "/source.raw", std::string(bytes.begin(), bytes.end()));
    MCNetCStoreSCU store(max);
    CStringA sop = "1.2.840.10008.5.1.4.1.1.7", inst = "1.2.999.4242.1.1";
    std::vector<size_t> pieces;
    // A piece is 12 bytes below the peer's maximum, 16384 - 12 = 16372, so the 40000 bytes go out
    // as 16372 + 16372 + 7256. The first and last flags come from the offset, and one response is
    // read after the last piece.
    for (size_t off = 0; off < bytes.size(); off += store.GetPieceSize())
    {
        const size_t n = std::min<size_t>(store.GetPieceSize(), bytes.size() - off);
        pieces.push_back(n);
        std::unique_ptr<MCNetData> m(store.CreateCStoreRQ(3, sop, inst, bytes.data() + off, n, off == 0,
                                                          off + n == bytes.size(), 2, 0, command));
        ASSERT_TRUE(Send(fd, m.get()));
    }
    EXPECT_EQ(pieces, (std::vector<size_t>{16372, 16372, 7256}));
    ASSERT_TRUE(nettest::ReceivePDU(fd, pdu));
    ASSERT_TRUE(store.GetCStoreRQResponse(pdu.data(), pdu.size(), response));
    // Starts at a value other than success, so a status left untouched can't pass for 0.
    unsigned short status = 0xFFFF;
    EXPECT_TRUE(response.GetUS(0x0000, 0x0900, status));
    EXPECT_EQ(status, 0x0000);

    std::unique_ptr<MCNetData> release(MCNetAAssociate::CreateAReleaseRQ());
    ASSERT_TRUE(Send(fd, release.get()));
    ASSERT_TRUE(nettest::ReceivePDU(fd, pdu));
    // 06 is the type of an A-RELEASE-RP PDU.
    EXPECT_EQ(pdu[0], 0x06);
    nettest::Close(fd);
    // Stop waits for the process to end, so the folder is read after the peer has finished with
    // it.
    nettest::Stop(scp);

    std::string stored;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/in"))
        stored = e.path().string();
    ASSERT_FALSE(stored.empty());
    const std::string got = DataSetDump({"dcmdump", stored});
    // -f reads a bare data set and -te names its encoding, explicit VR little endian, which a file
    // without a meta header can't tell.
    const std::string want = DataSetDump({"dcmdump", "-f", "-te", dir + "/source.raw"});
    // Guards against two failed dumps comparing as equal empty strings.
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(got, want);
    nettest::RemoveTree(dir);
}

TEST(PeerExchange, UnknownCalledTitleIsRejectedByDcmqrscp)
{
    const std::string dir = nettest::MakeTempDir();
    std::filesystem::create_directories(dir + "/db");
    const int port = nettest::FreePort();
    // The AE table lists QRSCP alone, so an association that calls NOBODY has to be refused.
    nettest::WriteFileBytes(dir + "/qr.cfg", "NetworkTCPPort = " + std::to_string(port) +
                                                 "\nMaxPDUSize = 16384\nMaxAssociations = 4\n"
                                                 "HostTable BEGIN\nHostTable END\nVendorTable BEGIN\nVendorTable END\n"
                                                 "AETable BEGIN\nQRSCP " +
                                                 dir + "/db RW (10, 1024mb) ANY\nAETable END\n");
    const pid_t scp = nettest::Spawn({"dcmqrscp", "-s", "-c", dir + "/qr.cfg"});
    const int fd = nettest::Connect(port, 5000);
    ASSERT_GE(fd, 0);
    MCNetAAssociate rqBuilder;
    CStringA calling = "QMSCU", called = "NOBODY";
    std::unique_ptr<MCNetData> rq(
        rqBuilder.CreateAAssociateRQ(calling, called, {Context(1, "1.2.840.10008.1.1", "1.2.840.10008.1.2")}));
    ASSERT_TRUE(Send(fd, rq.get()));
    std::vector<uint8_t> pdu;
    ASSERT_TRUE(nettest::ReceivePDU(fd, pdu));
    MCNetAAssociate reader;
    bool stop = false;
    std::vector<MCPresentationContext> accepted;
    EXPECT_FALSE(reader.GetAAssociateACMessage(pdu.data(), pdu.size(), stop, accepted));
    // A rejection is a complete answer: the reader has to tell it apart from an acceptance and
    // from a PDU that still lacks bytes.
    EXPECT_TRUE(reader.IsRejected());
    EXPECT_FALSE(reader.IsPartialData());
    nettest::Close(fd);
    nettest::Stop(scp);
    nettest::RemoveTree(dir);
}
