/*
 * Checks the DICOM print messages of both sides: what the user's builders put in commands and data
 * sets, how a long data set is cut into PDUs, and what the provider answers. A builder returns the
 * encoded message as a new object that the caller frees, and fills the field arrays passed to it,
 * so a test can check the arrays, the bytes or both. In the provider test, requests from the user
 * builders go into the response builders, and the response bytes go back through the user's
 * parsers. Image boxes are also decoded by a Python script, as an independent reader.
 */
#include "CDicomFile.h"
#include "MCNGetPrintData.h"
#include "MCNetNActionSCU.h"
#include "MCNetNCreateSCP.h"
#include "MCNetNCreateSCU.h"
#include "MCNetNDeleteSCU.h"
#include "MCNetNGetSCP.h"
#include "MCNetNGetSCU.h"
#include "MCNetNSetSCU.h"
#include "MCNetPDataTF.h"
#include "MCNetPrintMessage.h"
#include "ByteReader.h"
#include "ByteWriter.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PrintRequests, CommandsAndSettingsDataSets)
{
    MCNetNGetSCU get(16384);
    MCNetFieldArray command;
    std::unique_ptr<MCNetData> rq(get.CreateNGetRQ(3, command));
    EXPECT_EQ(command.GetFieldCount(), 6u);
    // Group length (0000,0000) has to lead a command, since a reader uses it to find where the
    // command ends.
    EXPECT_EQ(command.GetField(0ul)->GetElement(), 0x0000);
    // N-GET names its target in the requested fields 1001 and 0003, not in the affected ones 1000
    // and 0002. These are the well-known printer instance and the printer class.
    EXPECT_EQ(command.GetText(0x0000, 0x1001), "1.2.840.10008.5.1.1.17");
    EXPECT_EQ(command.GetText(0x0000, 0x0003), "1.2.840.10008.5.1.1.16");

    MCNGetPrintData defaults;
    MCNetNCreateSCU create(defaults, 16384);
    MCNetFieldArray data;
    // Only the filled array matters here, so the returned message is freed at once.
    delete create.CreateNCreateRQData2000(0, data);
    EXPECT_EQ(data.GetText(0x2000, 0x0010), "1");
    EXPECT_EQ(data.GetText(0x2000, 0x0020), "HIGH");
    EXPECT_EQ(data.GetText(0x2000, 0x0030), "PAPER");
    EXPECT_EQ(data.GetText(0x2000, 0x0040), "PROCESSOR");
    delete create.CreateNCreateRQData2010(1, "1.2.3.4", data);
    const std::pair<unsigned short, const char*> box[] = {
        {0x0010, "STANDARD\\1,2"}, {0x0040, "PORTRAIT"}, {0x0050, "8INX10IN"}, {0x0060, "NONE"},
        {0x0100, "BLACK"},         {0x0110, "BLACK"},    {0x0140, "NO"},       {0x0150, ""}};
    for (auto [e, v] : box)
        EXPECT_EQ(data.GetText(0x2010, e), v) << std::hex << e;
    EXPECT_EQ(data.GetText(0x2020, 0x0050), "STANDARD");
    const MCNetField* ref = data.GetField(0x2010, 0x0500);
    ASSERT_TRUE(ref && ref->GetItems().size() == 1);
    EXPECT_EQ(ref->GetItems()[0].GetItems()[1].ToString(), CStringA("1.2.3.4", 8));

    EXPECT_EQ(MCNGetPrintData::FilmSize(12), "A3");
    // Index 13 gives the same 8INX10IN that the default film box carries above.
    EXPECT_EQ(MCNGetPrintData::FilmSize(13), "8INX10IN");
    EXPECT_EQ(MCNGetPrintData::MediumType(7), "BLUE FILM");

    MCNetNActionSCU action(16384);
    delete action.CreateNActionRQ(4, "1.2.840.10008.5.1.1.2", "1.2.5", command);
    unsigned short v = 0;
    EXPECT_TRUE(command.GetUS(0x0000, 0x1008, v) && v == 1);
    // 0x0130 is N-ACTION-RQ. The array still held the N-GET command before this call, so a builder
    // has to replace what it finds; the delete below turns the same field into 0x0150,
    // N-DELETE-RQ.
    EXPECT_TRUE(command.GetUS(0x0000, 0x0100, v) && v == 0x0130);
    MCNetNDeleteSCU del(16384);
    delete del.CreateNDeleteRQ(5, "1.2.840.10008.5.1.1.1", "1.2.6", command);
    EXPECT_TRUE(command.GetUS(0x0000, 0x0100, v) && v == 0x0150);
}

TEST(PrintRequests, ImageBoxesGrayAndColour)
{
    const std::string dir = nettest::MakeTempDir();
    ASSERT_EQ(nettest::Run({"/usr/bin/python3", std::string(QM_NET_FIXTURE_DIR) + "/make_print_images.py", dir}), 0);
    for (const char* name : {"gray", "rgb"})
    {
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA((dir + "/" + name + ".dcm").c_str()), false)) << name;
        MCNetNSetSCU set(0);
        MCNetFieldArray command, data;
        // Code 0 is implicit VR and 1 explicit VR. The script is told which one to expect, because
        // a bare data set does not say so itself.
        for (unsigned char code : {0, 1})
        {
            std::unique_ptr<MCNetData> m(set.CreateNSetRQ(code, 9, 1, "1.2.840.10008.5.1.1.4", "1.2.7.1", &file, 1,
                                                          command, data));
            const MCNetPDataTF::ReadResult r = MCNetPDataTF::Read(m->GetData(), m->GetDataSize());
            ASSERT_EQ(r.parts.size(), 2u);
            // The second part is the data set without its PDU headers; the first is the command.
            nettest::WriteFileBytes(dir + "/nset.raw", std::string(r.parts[1].bytes.begin(), r.parts[1].bytes.end()));
            std::string printed;
            ASSERT_EQ(nettest::Run({"/usr/bin/python3", std::string(QM_NET_FIXTURE_DIR) + "/read_nset.py",
                                    dir + "/nset.raw", code ? "explicit" : "implicit"},
                                   &printed),
                      0);
            // The last number is the size of the pixel data: 3 x 4 pixels with one sample make 12
            // bytes, with three samples 36. The colour line has 0 for the planar configuration,
            // pixel by pixel, where the gray one has a dash.
            const std::string gray = "BasicGrayscaleImageSequence 1 MONOCHROME2 3 4 - 12";
            const std::string rgb = "BasicColorImageSequence 3 RGB 3 4 0 36";
            EXPECT_NE(printed.find(std::string(name) == "gray" ? gray : rgb), std::string::npos) << printed;
            EXPECT_NE(printed.find("ImagePosition 1"), std::string::npos);
        }
        // The item still carries the fixed pixel aspect ratio.
        const MCNetField* seq = data.GetField(0x2020, std::string(name) == "gray" ? 0x0110 : 0x0111);
        // Gray pixels travel in sequence (2020,0110), colour ones in (2020,0111). The array is the
        // one last filled by the explicit VR pass.
        ASSERT_TRUE(seq);
        bool aspect = false;
        // The stored value is "1\1" plus a space, since 3 characters have to be padded to 4.
        for (const MCNetField& f : seq->GetItems()[0].GetItems())
            aspect = aspect || (f.GetElement() == 0x0034 && f.ToString() == "1\\1 ");
        EXPECT_TRUE(aspect);
    }
    // No file: no image elements but the aspect ratio.
    MCNetNSetSCU set(0);
    MCNetFieldArray data;
    delete set.CreateNSetRQData(0, nullptr, 2, data);
    const MCNetField* seq = data.GetField(0x2020, 0x0110);
    // Without a file to show colour, the item is expected in the grayscale sequence.
    ASSERT_TRUE(seq);
    EXPECT_EQ(seq->GetItems()[0].GetItems().size(), 1u);
    nettest::RemoveTree(dir);
}

TEST(PrintRequests, LargeDataSetIsCutToThePeerLimit)
{
    // Sized so that the implicit VR encoding is exactly 100000 bytes: 8 each for the headers of
    // the sequence, the item and the pixel data, and 10 for the US element (8 of header, 2 of
    // value). That leaves 99966 bytes of pixels.
    std::vector<uint8_t> big(100000 - 8 - 8 - 8 - 10, 0x11);
    MCNetFieldArray data;
    MCNetField f;
    f.AddField(0x7FE0, 0x0010, (unsigned)big.size(), big.data());
    MCNetField item;
    item.AddField(0xFFFE, 0xE000, 0, nullptr);
    item.InsertSQField(0, &f);
    MCNetField seq;
    seq.AddField(0x2020, 0x0110, 0, nullptr);
    seq.InsertSQField(0, &item);
    data.Insert(seq);
    MCNetPDataTF::SetUS(data, 0x2020, 0x0010, 1);
    std::vector<uint8_t> encoded;
    data.Encode(0, encoded);
    ASSERT_EQ(encoded.size(), 100000u);
    MCNetFieldArray command;
    MCNetPDataTF::SetUS(command, 0x0000, 0x0100, 0x0120);
    ByteWriter w;
    MCNetPDataTF::AppendCommand(w, 1, command, 16384);
    MCNetPDataTF::AppendDataSet(w, 1, data, 0, 16384);
    std::vector<std::pair<size_t, uint8_t>> pdus;
    const std::vector<uint8_t>& b = w.Bytes();
    for (size_t pos = 0; pos < b.size();)
    {
        // A PDU has 6 bytes of header with the big-endian length at offset 2. Then come 4 bytes of
        // PDV length, the context ID at offset 10 and the control byte at 11. The PDU length
        // counts those 6 PDV bytes, so len - 6 is the payload.
        const size_t len = ByteReader::Load32(&b[pos + 2], ByteOrder::Big);
        pdus.push_back({len - 6, b[pos + 11]});
        pos += 6 + len;
    }
    // One PDU for the command and seven for the data set. With a limit of 16384 a fragment holds
    // 16378 bytes; six of them make 98268, which leaves 1732 for the last. Control byte 0x00 means
    // data with more to come, 0x02 the last data fragment.
    ASSERT_EQ(pdus.size(), 8u);
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(pdus[i], (std::pair<size_t, uint8_t>{16378, 0x00}));
    EXPECT_EQ(pdus[7], (std::pair<size_t, uint8_t>{1732, 0x02}));
}

TEST(PrintProvider, ResponsesAndParsers)
{
    // N-GET on context 3 with message ID 7.
    MCNetNGetSCU getScu(16384);
    MCNetFieldArray request;
    delete getScu.CreateNGetRQCommand(7, request);
    // A priority field is planted in the request to show below that the response does not carry it
    // over.
    MCNetPDataTF::SetUS(request, 0x0000, 0x0700, 0);
    MCNetNGetSCP scp(16384);
    MCNetFieldArray command, data;
    std::unique_ptr<MCNetData> rsp(scp.CreateNGetRSP(0, request, 3, command, data));
    unsigned short v = 0;
    // The response names the request's message ID in 0120, not in 0110. Its class and instance
    // move from the requested fields 0003 and 1001 to the affected fields 0002 and 1000.
    EXPECT_TRUE(command.GetUS(0x0000, 0x0120, v) && v == 7);
    EXPECT_TRUE(command.GetUS(0x0000, 0x0100, v) && v == 0x8110);
    EXPECT_EQ(command.GetText(0x0000, 0x0002), "1.2.840.10008.5.1.1.16");
    EXPECT_EQ(command.GetText(0x0000, 0x1000), "1.2.840.10008.5.1.1.17");
    EXPECT_FALSE(command.GetField(0x0000, 0x0700));
    const MCNetPDataTF::ReadResult r = MCNetPDataTF::Read(rsp->GetData(), rsp->GetDataSize());
    ASSERT_EQ(r.parts.size(), 2u);
    EXPECT_EQ(r.parts[0].contextID, 3);

    bool interrupted = false;
    MCNetFieldArray readCommand;
    std::vector<MCNetFieldArray> sets;
    // Starts at a value other than success, so the 0 expected below has to come from the response.
    unsigned short status = 0xFFFF;
    ASSERT_TRUE(getScu.GetNGetRQResponse(rsp->GetData(), rsp->GetDataSize(), interrupted, 0, readCommand, sets, status));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].GetText(0x2110, 0x0030), "Kelmo PrintSCP");
    EXPECT_EQ(status, 0);
    sets.clear();
    EXPECT_FALSE(getScu.GetNGetRQResponse(rsp->GetData(), rsp->GetDataSize() - 1, interrupted, 0, readCommand, sets,
                                          status));
    // One byte short is not a broken message: the parser returns false but reports partial data,
    // so a caller can tell that more bytes are needed.
    EXPECT_TRUE(getScu.IsPartialData());
    // Type 0x05 is A-RELEASE-RQ. It carries no command, so the parser has to return false.
    const uint8_t release[] = {0x05, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(getScu.GetNGetRQResponse(const_cast<uint8_t*>(release), sizeof release, interrupted, 0, readCommand,
                                          sets, status));
    // A response command without a status is refused.
    MCNetFieldArray noStatus = command;
    noStatus.Remove(0x0000, 0x0900);
    // The message holds a command alone, with no data set behind it.
    std::unique_ptr<MCNetData> bad(MCNetPrintMessage::Layout(noStatus, nullptr, 0, 1, 0));
    EXPECT_FALSE(getScu.GetNGetRQResponse(bad->GetData(), bad->GetDataSize(), interrupted, 0, readCommand, sets,
                                          status));

    // N-ACTION with a failed store on the association.
    std::unique_ptr<MCNetData> action(scp.CreateNActionRSP(0, request, 1, false, command));
    // The false passed above becomes 0xC000, a status in the DICOM failure range.
    EXPECT_TRUE(command.GetUS(0x0000, 0x0900, v) && v == 0xC000);

    // Film session and film box through our own user builders.
    MCNGetPrintData settings;
    settings.m_nImageDisplayFormat = 3; // STANDARD\2,2
    MCNetNCreateSCU createScu(settings, 16384);
    MCNetFieldArray createCommand, createData;
    delete createScu.CreateNCreateBasicFilmBoxRQCommand(11, createCommand);
    MCNetPDataTF::SetUS(createCommand, 0x0000, 0x0700, 0);
    delete createScu.CreateNCreateRQData2010(0, "1.2.999.1", createData);
    MCNetNCreateSCP createScp("1.2.999.55", 16384, true);
    // createData goes in as the film box attributes and comes out as the data set of the response.
    std::unique_ptr<MCNetData> boxRsp(createScp.CreateNCreateRSP(0, createCommand, 1, command, createData));
    // In 0800 the value 0x0101 means that no data set follows; another value, here 0x0102,
    // announces one.
    EXPECT_TRUE(command.GetUS(0x0000, 0x0800, v) && v == 0x0102);
    EXPECT_FALSE(command.GetField(0x0000, 0x0700));
    const CStringA filmBox = command.GetText(0x0000, 0x1000);
    // A UID may have 64 characters, so 56 leaves 8 for the suffix that makes each image box UID.
    EXPECT_LE(filmBox.GetLength(), 56);
    sets.clear();
    ASSERT_TRUE(createScu.GetNCreateRQResponse(boxRsp->GetData(), boxRsp->GetDataSize(), interrupted, 0, readCommand,
                                               sets, status));
    ASSERT_EQ(sets.size(), 1u);
    const MCNetField* boxes = sets[0].GetField(0x2010, 0x0510);
    ASSERT_TRUE(boxes);
    ASSERT_EQ(boxes->GetItems().size(), 4u);
    CStringA second = filmBox + ".2";
    // Box UIDs are the film box UID plus a number counted from 1, so index 1 ends in ".2". Going
    // through GetString stops at a padding NUL, which makes the length of the UID irrelevant.
    EXPECT_EQ(boxes->GetItems()[1].GetItems()[1].ToString().GetString(), std::string(second.GetString()));
    // This is the colour image box class; the grayscale class is the same UID without the final
    // ".1".
    EXPECT_EQ(std::string(boxes->GetItems()[0].GetItems()[0].ToString().GetString()), "1.2.840.10008.5.1.1.4.1");

    MCNetFieldArray sessionData;
    delete createScu.CreateNCreateRQData2000(0, sessionData);
    // The same createCommand now goes with film session attributes. The answer takes the UID given
    // to the constructor, announces no data set and leaves the array empty.
    std::unique_ptr<MCNetData> sessionRsp(createScp.CreateNCreateRSP(0, createCommand, 1, command, sessionData));
    EXPECT_TRUE(command.GetUS(0x0000, 0x0800, v) && v == 0x0101);
    EXPECT_EQ(command.GetText(0x0000, 0x1000), "1.2.999.55");
    EXPECT_EQ(sessionData.GetFieldCount(), 0u);

    // STANDARD multiplies columns by rows (2 x 2 = 4), while ROW adds up the boxes of its rows (2
    // + 3 = 5). A format without counts, or with counts that cannot be read, gives one box.
    const std::pair<const char*, int> formats[] = {{"STANDARD\\2,2", 4}, {"STANDARD\\1,2", 2}, {"ROW\\2,3", 5},
                                                   {"SLIDE", 1},         {"STANDARD\\x", 1}};
    for (auto [f, n] : formats)
        EXPECT_EQ(MCNetNCreateSCP::ImageBoxCount(f), n) << f;
}
