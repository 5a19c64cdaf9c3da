// The facade's utilities: the service report, received-data decoding, in-place conversion,
// DICOMDIR creation and the dump replay.
#include "ByteWriter.h"
#include "DatabaseTestSupport.h"
#include "PeerChecks.h"
#include "DcmtkDump.h"
#include "DicomNetSettings.h"
#include "DicomNetUtilities.h"
#include "MCNetAAssociate.h"
#include "MCNetCStoreSCU.h"
#include "MCNetPDataTF.h"
#include "DatabaseSchema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace
{
// Points the library's log folder at a fresh temporary directory for as long as the object lives,
// so that the service report reads this test's database. The destructor body runs before m_dir is
// destroyed, so the setting is changed while the directory still exists.
class LogFolder
{
  public:
    LogFolder() { DNL_SetLogFolder(m_dir.Path().c_str()); }
    ~LogFolder() { DNL_SetLogFolder(""); }
    // Only builds the path. The SQLite file at it does not exist until
    // DatabaseSchema::CreateServiceLog makes it, and the report functions find it through the log
    // folder, so this name must agree with the one they open.
    std::string Database() const { return m_dir.File("Service.log"); }

  private:
    TempDir m_dir;
};

// Inserts one row into SERVICE. The arguments go into the SQL text unescaped, so a caller doubles
// any quote itself: "S''CP" is stored as S'CP. A failed assertion leaves only this helper; the
// calling test runs on.
void AddRow(const std::string& db, const char* id, const char* service, const char* role, int duration)
{
    // The size column is written by hand and has to agree with the message: "it's a transcript" is
    // 17 characters, and the carriage return and line feed make 19.
    const std::string sql =
        std::string("INSERT INTO SERVICE (SERVICE_ID, SERVICE, SERVICE_ROLE, AE_TITLE, "
                    "PEER_AE_TITLE, SERVICE_RESULT, SERVICE_DATE, SERVICE_TIME, SERVICE_DURATION, "
                    "SERVICE_TEXT_SIZE, SERVICE_MESSAGE) VALUES ('") +
        id + "','" + service + "','" + role + "','LOCAL','PEER','Succeeded','20261217','120000'," +
        std::to_string(duration) + ",19,'it''s a transcript' || char(13) || char(10))";
    ASSERT_TRUE(dbtest::Query(db, sql).empty());
}

// Runs the report and reduces its rows to their service IDs, in the order the report gave them.
// The comparisons in the test therefore check the order as well as the selection.
std::vector<std::string> Ids(CStringA role, CStringA condition)
{
    std::vector<CDBService> rows(1); // the report clears what the caller had
    DNL_GetServiceReport(role, condition, rows);
    std::vector<std::string> ids;
    for (const CDBService& r : rows)
        ids.push_back(r.strServiceID.GetString());
    return ids;
}
} // namespace

// Covers the report from a missing database to the deletion of a row. The three rows differ in
// service, role and duration, so that each accepted condition with a match selects a recognisable
// subset.
TEST(ServiceReport, RolesConditionsAndDeletion)
{
    LogFolder logs;
    EXPECT_TRUE(Ids("", "").empty()); // no database yet
    ASSERT_TRUE(DatabaseSchema::CreateServiceLog(logs.Database().c_str()));
    AddRow(logs.Database(), "0002H", "C-STORE", "SCP", 3);
    AddRow(logs.Database(), "0003H", "C-ECHO", "SCU", 0);
    AddRow(logs.Database(), "0004H", "C-STORE", "S''CP", 9);

    using V = std::vector<std::string>;
    EXPECT_EQ(Ids("", ""), (V{"0002H", "0003H", "0004H"}));
    // The role is passed with a single bare quote, unlike in AddRow: the report has to quote it
    // itself. The match is on the whole role, since "SCP" below does not bring back S'CP.
    EXPECT_EQ(Ids("S'CP", ""), V{"0004H"});
    EXPECT_EQ(Ids("SCP", ""), V{"0002H"});
    // The first cases are conditions the report accepts. Column names and the word "and" may be in
    // lower case: durations 3 and 9 both pass ">= 3", then the role test drops 0002H and leaves
    // 0004H. A quote inside a value is doubled, as in SQL.
    struct Case
    {
        const char* condition;
        V expected;
    } cases[] = {
        {"SERVICE = 'C-STORE'", {"0002H", "0004H"}},
        {"service_duration >= 3 and SERVICE_ROLE <> 'SCP'", {"0004H"}},
        {"SERVICE_ROLE = 'S''CP'", {"0004H"}},
        {"SERVICE_ID LIKE '%3H'", {"0003H"}},
        {"SERVICE_DURATION == -1", {}},
        // Outside the grammar: nothing, whatever it would have matched as SQL.
        {"'; DROP TABLE SERVICE; --", {}},
        {"SERVICE = 'C-STORE' OR 1=1", {}},
        {"SERVICE = 'C-STORE'; DELETE FROM SERVICE", {}},
        {"1 = 1", {}},
        {"NOT_A_COLUMN = 'x'", {}},
        {"SERVICE = C-STORE", {}},
        {"SERVICE = 'open", {}},
        {"SERVICE_DURATION > 1 AND", {}},
        {"(SERVICE_DURATION > 1)", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ids("", c.condition), c.expected) << c.condition;
    // An empty answer does not tell whether a statement hidden in the condition was run. Counting
    // the rows through a separate query shows that neither the DROP nor the DELETE took effect.
    EXPECT_EQ(dbtest::QueryOne(logs.Database(), "SELECT COUNT(*) FROM SERVICE"), "3");

    std::vector<CDBService> rows;
    DNL_GetServiceReport("", "SERVICE_ID = '0003H'", rows);
    // This has to be an ASSERT, because the lines after it index rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].strServiceMessage, "it's a transcript\r\n");
    EXPECT_EQ(rows[0].nServiceTextSize, 19);
    // Deletion goes by the row's numeric primary key, not by the service ID text that Ids returns,
    // so the row has to be fetched first.
    DNL_DeleteServiceReport(rows[0].nServicePrKey);
    EXPECT_EQ(Ids("", ""), (V{"0002H", "0004H"}));
}

namespace
{
std::vector<uint8_t> CommandBytes(MCNetFieldArray& command)
{
    std::vector<uint8_t> out;
    command.Encode(0, out);
    return out;
}

// Builds the smallest command set the decoder tests need: SOP class, command field, message ID 7
// and data set type. In DICOM the type 0x0101 means that no data set follows, and any other value
// announces one, so the store built with 0x0000 is incomplete until its data arrives. The SOP
// class is the same for all commands, even the echo.
MCNetFieldArray Command(unsigned short field, unsigned short dataSetType)
{
    MCNetFieldArray c;
    MCNetPDataTF::SetText(c, 0x0000, 0x0002, "1.2.840.10008.5.1.4.1.1.7");
    MCNetPDataTF::SetUS(c, 0x0000, 0x0100, field);
    MCNetPDataTF::SetUS(c, 0x0000, 0x0110, 7);
    MCNetPDataTF::SetUS(c, 0x0000, 0x0800, dataSetType);
    return c;
}

// Writes one presentation data value. Its length counts the context and header bytes too, hence
// the 2: four data bytes give a length of 6. In the header, bit 0 marks a command and bit 1 the
// last fragment, so 0x03 is a whole command, 0x00 data with more to come and 0x02 the end of the
// data.
void PDV(ByteWriter& w, uint8_t context, uint8_t header, const std::vector<uint8_t>& bytes)
{
    w.WriteU32((uint32_t)bytes.size() + 2);
    w.WriteU8(context);
    w.WriteU8(header);
    w.WriteBytes(bytes);
}

// One P-DATA-TF with the given values.
std::vector<uint8_t> PDU(const std::function<void(ByteWriter&)>& values)
{
    // The values are written to a buffer of their own first, because the PDU header in front of
    // them needs their total size. PDU headers and lengths are big endian whatever the transfer
    // syntax of the data set is.
    ByteWriter body(ByteOrder::Big);
    values(body);
    ByteWriter w(ByteOrder::Big);
    w.WriteU8(0x04);
    w.WriteU8(0);
    // The length leaves out the six header bytes: type, reserved byte and the length itself.
    w.WriteU32((uint32_t)body.Size());
    w.WriteBytes(body.Bytes());
    return w.Take();
}

// The outputs of one decoding call. The starting values of kind and name are ones the decoder
// would not give, so a test can tell an output that was left alone from one that was set; the
// unknown command relies on this for the name.
struct Decoded
{
    bool ok = false, partial = false;
    unsigned int kind = 99, consumed = 0;
    CStringA name = "unchanged";
    unsigned char context = 0;
    unsigned short field = 0;
    std::vector<uint8_t> data;
};

// Decodes one byte sequence from its start and gathers what came out. The data object belongs to
// the caller of DNL_GetReceivedData, so its bytes are copied before it is deleted; it stays null
// when there is no data set, and d.data is then empty.
Decoded Decode(const std::vector<uint8_t>& bytes)
{
    Decoded d;
    MCNetFieldArray command;
    MCNetData* data = nullptr;
    d.ok = DNL_GetReceivedData(bytes.data(), (unsigned long)bytes.size(), d.kind, d.name, d.consumed, command,
                               data, d.context, d.field, d.partial);
    if (data && data->GetData()) d.data.assign(data->GetData(), data->GetData() + data->GetDataSize());
    delete data;
    return d;
}
} // namespace

TEST(ReceivedData, MessagesReleasesAndPartialBytes)
{
    // Field 0x0030 is a C-ECHO request. With no data set announced, the message is complete after
    // this one PDU, so every byte of it must be consumed.
    auto echo = Command(0x0030, 0x0101);
    const auto echoPDU = PDU([&](ByteWriter& w) { PDV(w, 1, 0x03, CommandBytes(echo)); });
    Decoded d = Decode(echoPDU);
    EXPECT_TRUE(d.ok);
    EXPECT_FALSE(d.partial);
    EXPECT_EQ(d.kind, 3u);
    EXPECT_EQ(d.name, "C-ECHO");
    EXPECT_EQ(d.consumed, echoPDU.size());
    EXPECT_EQ(d.context, 1);

    // 0x8001 is the C-STORE response: the request's field 0x0001 with the response bit 0x8000 set.
    // The decoder reports the same kind and name as for a request and gives the field without that
    // bit.
    auto response = Command(0x8001, 0x0101);
    d = Decode(PDU([&](ByteWriter& w) { PDV(w, 3, 0x03, CommandBytes(response)); }));
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.kind, 6u);
    EXPECT_EQ(d.name, "C-STORE");
    EXPECT_EQ(d.field, 0x0001);

    // 0x0042 is no DIMSE command. The message is still well formed, so decoding succeeds, with
    // kind 0 and the name untouched.
    auto unknown = Command(0x0042, 0x0101);
    d = Decode(PDU([&](ByteWriter& w) { PDV(w, 1, 0x03, CommandBytes(unknown)); }));
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.kind, 0u);
    EXPECT_EQ(d.name, "unchanged");

    // A store whose data set comes in three fragments over two PDUs, followed by a release.
    auto store = Command(0x0001, 0x0000);
    std::vector<uint8_t> stream = PDU(
        [&](ByteWriter& w)
        {
            // The command and the first data fragment share a PDU, so the decoder must go on to
            // the next value within a PDU and not only from PDU to PDU.
            PDV(w, 5, 0x03, CommandBytes(store));
            PDV(w, 5, 0x00, {1, 2, 3, 4});
        });
    const auto second = PDU(
        [&](ByteWriter& w)
        {
            PDV(w, 5, 0x00, {5, 6});
            PDV(w, 5, 0x02, {7, 8});
        });
    stream.insert(stream.end(), second.begin(), second.end());
    // Taken before the release is appended. The decoder must stop at the end of the store and
    // leave the release for the next call, so this is the count it has to report as consumed.
    const size_t storeSize = stream.size();
    stream.insert(stream.end(), {0x05, 0, 0, 0, 0, 4, 0, 0, 0, 0});
    d = Decode(stream);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.kind, 6u);
    EXPECT_EQ(d.context, 5);
    EXPECT_EQ(d.consumed, storeSize);
    EXPECT_EQ(d.data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Ending inside the data set, or inside a PDU: partial.
    for (size_t cut : {storeSize - second.size(), storeSize - 3})
    {
        // The second PDU is 22 bytes: a header of 6 and two values of 8. The first cut drops it
        // whole, leaving a complete PDU but no last fragment; the second leaves 19 of its bytes.
        // In both cases more bytes could complete the message.
        d = Decode(std::vector<uint8_t>(stream.begin(), stream.begin() + (std::ptrdiff_t)cut));
        EXPECT_FALSE(d.ok) << cut;
        EXPECT_TRUE(d.partial) << cut;
    }
    // A PDV longer than its PDU, or data before any command: refused, not partial.
    d = Decode(PDU([&](ByteWriter& w) { w.WriteU32(100), w.WriteU8(1), w.WriteU8(3); }));
    // The value claims 100 bytes, but only 2 follow its length field in the PDU. The PDU itself is
    // complete, so waiting for more input could not help and partial must stay false.
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.partial);
    d = Decode(PDU([&](ByteWriter& w) { PDV(w, 1, 0x02, {1, 2}); }));
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.partial);

    const std::vector<uint8_t> release = {0x05, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    d = Decode(release);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.kind, 2u);
    // Only the six header bytes are given, and they announce four more, so the release is
    // unfinished rather than malformed.
    d = Decode(std::vector<uint8_t>(release.begin(), release.begin() + 6));
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d.partial);
    // PDU type 0x07 is an abort. It has the same ten byte layout as the release and differs in the
    // kind reported.
    d = Decode({0x07, 0, 0, 0, 0, 4, 0, 0, 0, 0});
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.kind, 1u);
}

namespace
{
// Reads the syntax with pydicom, so that the check does not depend on the code under test. The
// result keeps the newline of Python's print, which is why the expected strings end in one.
std::string SyntaxOf(const std::string& path)
{
    return dbtest::Python(
        "import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).file_meta.TransferSyntaxUID)\n", {path});
}

// The decoded pixels as a digest; JPEG is decoded by dcmdjpeg first.
std::string Pixels(const std::string& path)
{
    TempDir tmp;
    std::string plain = path;
    // Explicit and implicit little endian are read directly. Any other syntax goes through
    // dcmdjpeg, so this helper suits uncompressed and JPEG files but not JPEG 2000.
    if (SyntaxOf(path) != "1.2.840.10008.1.2.1\n" && SyntaxOf(path) != "1.2.840.10008.1.2\n")
    {
        plain = tmp.File("plain.dcm");
        EXPECT_EQ(testsupport::Run({"dcmdjpeg", path, plain}).exitCode, 0);
    }
    // Hashes the decoded samples only, so two files with different headers or syntaxes give the
    // same digest when their pixels are equal.
    return dbtest::Python("import sys, hashlib, pydicom\nds = pydicom.dcmread(sys.argv[1])\n"
                          "print(hashlib.sha1(ds.pixel_array.tobytes()).hexdigest())\n",
                          {plain});
}
} // namespace

TEST(FileConversion, CompressAndUncompressInPlace)
{
    TempDir dir;
    const std::string plain = dir.File("plain.dcm"), implicit = dir.File("implicit.dcm"),
                      lossless = dir.File("lossless.dcm"), sub = dir.Path() + "/sub";
    fs::create_directories(sub);
    dbtest::MakeDatasets({{plain, "bits=8", "rows=32", "columns=32"},
                          {implicit, "syntax=implicit", "rows=32", "columns=32"},
                          {lossless, "bits=8", "rows=32", "columns=32"},
                          {sub + "/deep.dcm", "syntax=implicit"}});
    // The conversions overwrite their files, so the reference digests have to be taken before the
    // first one.
    const std::string plainPixels = Pixels(plain), implicitPixels = Pixels(implicit);

    // Lossless first: then kind 2 must still turn a JPEG lossless file into baseline.
    std::vector<CStringA> paths = {lossless.c_str()};
    DNL_CompressFilesToJpeg(paths, 1);
    EXPECT_EQ(SyntaxOf(lossless), "1.2.840.10008.1.2.4.70\n");
    EXPECT_EQ(Pixels(lossless), plainPixels); // the same seeded content, kept exactly

    paths = {plain.c_str(), lossless.c_str()};
    DNL_CompressFilesToJpeg(paths, 2);
    EXPECT_EQ(SyntaxOf(plain), "1.2.840.10008.1.2.4.50\n");
    EXPECT_EQ(SyntaxOf(lossless), "1.2.840.10008.1.2.4.50\n");
    EXPECT_EQ(
        dbtest::Python("import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).LossyImageCompression)\n",
                       {plain}),
        "01\n");
    // A baseline file is left as it is.
    const std::string before = testsupport::ReadWholeFile(plain);
    // The file is already baseline from the step above. Encoding it again would lose more detail,
    // so equal bytes are demanded, not just an equal syntax.
    paths = {plain.c_str()};
    DNL_CompressFilesToJpeg(paths, 2);
    EXPECT_EQ(testsupport::ReadWholeFile(plain), before);

    // Kind 0 does nothing; any unlisted kind rewrites as explicit little endian, pixels intact.
    paths = {implicit.c_str()};
    const std::string implicitBytes = testsupport::ReadWholeFile(implicit);
    DNL_CompressFilesToJpeg(paths, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(implicit), implicitBytes);
    DNL_CompressFilesToJpeg(paths, 7);
    EXPECT_EQ(SyntaxOf(implicit), "1.2.840.10008.1.2.1\n");
    EXPECT_EQ(Pixels(implicit), implicitPixels);
    // An explicit little endian file is not touched by the uncompression.
    const std::string explicitBytes = testsupport::ReadWholeFile(implicit);
    // Kind 7 has just turned this file into explicit little endian, so the uncompression has
    // nothing to do and must not even rewrite it.
    DNL_UncompressFiles(paths);
    EXPECT_EQ(testsupport::ReadWholeFile(implicit), explicitBytes);

    // The folder forms reach subfolders; no temporary file stays behind.
    DNL_UncompressFolder(dir.Path().c_str());
    EXPECT_EQ(SyntaxOf(sub + "/deep.dcm"), "1.2.840.10008.1.2.1\n");
    // This file was still JPEG baseline before the folder call, while the one in the subfolder was
    // implicit little endian: the folder form handles both.
    EXPECT_EQ(SyntaxOf(plain), "1.2.840.10008.1.2.1\n");
    // The four are plain, implicit, lossless and sub/deep; a leftover from an in-place conversion
    // would raise the count.
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), true).size(), 4u);
    // Unreadable files are skipped.
    testsupport::WriteWholeFile(dir.File("junk.dcm"), "not dicom");
    paths = {dir.File("junk.dcm").c_str(), dir.File("missing.dcm").c_str()};
    DNL_CompressFilesToJpeg(paths, 2);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("junk.dcm")), "not dicom");
}

// Files other tools wrote, converted in place by every kind the node offers: no output has a dciodvfy
// error its source lacks, and a lossless conversion keeps every stored value (the samples decoded
// alike, the coding elements following the syntax); a lossy one declares itself.
TEST(FileConversion, CorpusFilesConvertedInPlaceAddNoVerifierErrorAndKeepTheirValues)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty() || !testsupport::HaveProgram("dciodvfy")) GTEST_SKIP() << "no corpus or dciodvfy here";
    TempDir dir;
    // Kind -1 is the uncompression; 1 JPEG lossless, 2 baseline, 3 JPEG 2000 lossless, 4 JPEG 2000.
    const struct
    {
        int kind;
        const char* route;
        bool lossless;
    } kinds[] = {{-1, "uncompress", true}, {1, "jpeg lossless", true}, {2, "jpeg baseline", false},
                 {3, "jpeg 2000 lossless", true}, {4, "jpeg 2000", false}};
    // Each line names a source, a route, the converted copy and the elements that may differ.
    // Lossless results are checked for verifier errors and for values; lossy ones go on a list of
    // their own, because their values cannot match.
    std::string manifest, lossyManifest;
    int n = 0;
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "ExplVR_BigEnd.dcm", "SC_rgb_rle.dcm",
                             "MR_small_jp2klossless.dcm", "SC_ybr_full_422_uncompressed.dcm", "rtdose_1frame.dcm"})
        for (const auto& k : kinds)
        {
            SCOPED_TRACE(std::string(name) + ": " + k.route);
            const std::string source = corpus + "/" + name;
            const std::string out = dir.File("c" + std::to_string(n++) + ".dcm");
            // The conversion works in place, so it gets a copy; the source is needed unchanged for
            // the comparison.
            fs::copy_file(source, out);
            std::vector<CStringA> paths = {out.c_str()};
            if (k.kind < 0)
                DNL_UncompressFiles(paths);
            else
                DNL_CompressFilesToJpeg(paths, k.kind);
            // A file already in the kind's family stays as it was; it is no new object.
            if (testsupport::ReadWholeFile(out) == testsupport::ReadWholeFile(source)) continue;
            // JPEG 2000's reversible colour transform labels RGB samples YBR_RCT.
            const std::string line = source + "\t" + k.route + "\t" + out + "\tPixelData" +
                                     (k.kind == 3 ? ",PhotometricInterpretation\n" : "\n");
            (k.lossless ? manifest : lossyManifest) += line;
            if (!k.lossless)
            {
                EXPECT_EQ(
                    dbtest::Python(
                        "import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).LossyImageCompression)\n",
                        {out}),
                    "01\n");
            }
        }
    // Unchanged files are skipped above, so a conversion that did nothing would pass unnoticed.
    // Seven files by three lossless routes give at most 21 lines, and at least 15 must really have
    // been converted.
    EXPECT_GE(std::count(manifest.begin(), manifest.end(), '\n'), 15);
    for (const auto& [list, scripts] :
         {std::pair<std::string, std::vector<const char*>>{manifest, {"dciodvfy_new_errors.py", "written_values_peer.py"}},
          {lossyManifest, {"dciodvfy_new_errors.py"}}})
        testsupport::ExpectWrittenCopiesPass(dir.File("manifest" + std::to_string(n++) + ".txt"), list, scripts);
}

TEST(FileConversion, DicomdirForAFolder)
{
    TempDir dir;
    // An empty folder gives -2, and no DICOMDIR may be left behind.
    EXPECT_EQ(DNL_CreateDICOMDIR(dir.Path().c_str(), false, false), -2);
    EXPECT_FALSE(fs::exists(dir.File("DICOMDIR")));
    // Both files carry the same name and ID, so they belong to one patient and the directory needs
    // an image record for each.
    dbtest::MakeDatasets(
        {{dir.File("a.dcm"), "name=Doe^Jane", "id=P1"}, {dir.File("b.dcm"), "name=Doe^Jane", "id=P1"}});
    EXPECT_EQ(DNL_CreateDICOMDIR(dir.Path().c_str(), false, false), 1);
    const auto dump = testsupport::Run({"dcmdump", "-q", dir.File("DICOMDIR")});
    ASSERT_EQ(dump.exitCode, 0);
    EXPECT_NE(dump.out.find("Doe^Jane"), std::string::npos);
    size_t images = 0;
    for (size_t at = dump.out.find("IMAGE"); at != std::string::npos; at = dump.out.find("IMAGE", at + 1))
        ++images;
    // The loop counts the word anywhere in the dump, not only in record types, so the check is a
    // lower bound.
    EXPECT_GE(images, 2u);
}

TEST(DumpFileAnalyzer, ReplaysStoresIntoTheDatabaseAndTheTemporaryFolder)
{
    dbtest::Archive archive;
    TempDir tmp, source;
    const std::string file = source.File("ct.dcm");
    dbtest::MakeDatasets({{file, "name=Replay^Me", "id=R1", "syntax=big", "sop=1.2.3.4.5"}});
    dbtest::Received received;
    ASSERT_TRUE(dbtest::ReadReceived(file, received));

    // The association as the provider received it: the request proposing the data set's syntax
    // (big endian, so that reading it in any other would fail), a store on it, and the release.
    MCPresentationContext context;
    // DICOM requires odd context IDs. The store message below must carry the same 3, since the
    // context ID is the link from a message to the syntax negotiated in the request.
    context.m_nID = 3;
    context.m_strAbstractSyntax = "1.2.840.10008.5.1.4.1.1.2";
    context.m_vTransferSyntaxes = {received.syntax.c_str()};
    MCNetAAssociate associate;
    CStringA calling = "STORESCU", called = "QUILL";
    std::unique_ptr<MCNetData> rq(associate.CreateAAssociateRQ(calling, called, {context}));
    ASSERT_TRUE(rq);
    // The size is passed because the PDU holds zero bytes; built from the pointer alone, the
    // string would end at the first one.
    std::string dump(reinterpret_cast<char*>(rq->GetData()), rq->GetDataSize());
    MCNetCStoreSCU store(16384);
    CStringA sopClass = context.m_strAbstractSyntax, sopInstance = "1.2.3.4.5";
    MCNetFieldArray command;
    std::unique_ptr<MCNetData> message(store.CreateCStoreRQ(3, sopClass, sopInstance, received.bytes.data(),
                                                            (unsigned long)received.bytes.size(), true, true,
                                                            1, 0, command));
    ASSERT_TRUE(message);
    for (int i = 0; i < 2; ++i) // the same object twice: one row, two replay files
        dump.append(reinterpret_cast<char*>(message->GetData()), message->GetDataSize());
    // The explicit 10 is needed for the same reason: without it only the byte 0x05 would be
    // appended, and the release would be cut short.
    dump.append("\x05\x00\x00\x00\x00\x04\x00\x00\x00\x00", 10);
    const std::string dumpPath = source.File("association.dump");
    ASSERT_TRUE(testsupport::WriteWholeFile(dumpPath, dump));

    // Occupies the first name the replay would choose. The replay must leave it alone and move on,
    // so the two stores land in Test002.dcm and Test003.dcm.
    ASSERT_TRUE(testsupport::WriteWholeFile(tmp.File("Test001.dcm"), "taken"));
    // TMPDIR decides where the replay files go. It is set only around the call, after the test's
    // own temporary directories have been made.
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    CStringA path = dumpPath.c_str();
    DNL_DumpFileAnalyzer(path);
    unsetenv("TMPDIR");

    EXPECT_EQ(dbtest::Counts(archive.Database()), "1|1|1|1");
    EXPECT_EQ(testsupport::ReadWholeFile(tmp.File("Test001.dcm")), "taken");
    ASSERT_TRUE(fs::exists(tmp.File("Test002.dcm")));
    ASSERT_TRUE(fs::exists(tmp.File("Test003.dcm")));
    EXPECT_FALSE(fs::exists(tmp.File("Test004.dcm")));
    const auto expected = dcmtkdump::DataSetLines(file);
    ASSERT_FALSE(expected.empty());
    // Compares the data sets as DCMTK dumps them, which also shows that the big endian input was
    // read in the syntax of its context.
    EXPECT_EQ(dcmtkdump::DataSetLines(tmp.File("Test002.dcm")), expected);
    // The archive keeps a file of its own besides the replay file, so its content is checked
    // separately through the path in the database.
    const std::string stored = dbtest::QueryOne(archive.Database(), "SELECT IMAGE_PATH_NAME FROM IMAGE");
    EXPECT_EQ(dcmtkdump::DataSetLines(stored), expected) << stored;
}

// A dump of an association that stored files other tools wrote, each in its own syntax on its own
// context: the replay files and the filed files have no dciodvfy error their sources lack and hold
// every value the sources held (the meta group is this system's: the syntax the object came in, the
// data set's UIDs, this node as the source).
TEST(DumpFileAnalyzer, ReplayedCorpusObjectsAddNoVerifierErrorAndKeepTheirValues)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty() || !testsupport::HaveProgram("dciodvfy")) GTEST_SKIP() << "no corpus or dciodvfy here";
    dbtest::Archive archive;
    TempDir tmp, work;
    const std::vector<std::string> names = {"CT_small.dcm", "MR_small_bigendian.dcm", "SC_rgb_rle.dcm",
                                            "JPEG-lossy.dcm", "rtplan.dcm", "SC_ybr_full_422_uncompressed.dcm"};
    std::vector<std::string> sources;
    for (const std::string& name : names)
        sources.push_back(corpus + "/" + name);
    std::vector<std::string> uids; // SOP Class UID and SOP Instance UID of each
    {
        std::istringstream in(dbtest::Python("import sys, pydicom\nfor p in sys.argv[1:]:\n"
                                             "    d = pydicom.dcmread(p)\n    print(d.SOPClassUID, d.SOPInstanceUID)\n",
                                             sources));
        for (std::string word; in >> word;)
            uids.push_back(word);
    }
    // The UIDs lie flat, class at 2 * i and instance at 2 * i + 1. The later loops index by that
    // rule, so one missing word has to stop the test here.
    ASSERT_EQ(uids.size(), 2 * sources.size());
    std::vector<MCPresentationContext> contexts;
    std::vector<dbtest::Received> received(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        ASSERT_TRUE(dbtest::ReadReceived(sources[i], received[i])) << sources[i];
        MCPresentationContext context;
        // Gives the odd IDs 1, 3, 5 and so on up to 11 for the six sources. A context of its own
        // for each file lets every object keep its own transfer syntax within one association.
        context.m_nID = (unsigned char)(2 * i + 1);
        context.m_strAbstractSyntax = uids[2 * i].c_str();
        context.m_vTransferSyntaxes = {received[i].syntax.c_str()};
        contexts.push_back(context);
    }
    MCNetAAssociate associate;
    CStringA calling = "STORESCU", called = "QUILL";
    std::unique_ptr<MCNetData> rq(associate.CreateAAssociateRQ(calling, called, contexts));
    ASSERT_TRUE(rq);
    std::string dump(reinterpret_cast<char*>(rq->GetData()), rq->GetDataSize());
    // The messages follow the request in the order of sources. The names of the replay files
    // depend on this order.
    for (size_t i = 0; i < sources.size(); ++i)
    {
        MCNetCStoreSCU store(16384);
        CStringA sopClass = uids[2 * i].c_str(), sopInstance = uids[2 * i + 1].c_str();
        MCNetFieldArray command;
        std::unique_ptr<MCNetData> message(store.CreateCStoreRQ(contexts[i].m_nID, sopClass, sopInstance,
                                                                received[i].bytes.data(),
                                                                (unsigned long)received[i].bytes.size(), true,
                                                                true, 1, 0, command));
        ASSERT_TRUE(message);
        dump.append(reinterpret_cast<char*>(message->GetData()), message->GetDataSize());
    }
    dump.append("\x05\x00\x00\x00\x00\x04\x00\x00\x00\x00", 10);
    const std::string dumpPath = work.File("association.dump");
    ASSERT_TRUE(testsupport::WriteWholeFile(dumpPath, dump));
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    CStringA path = dumpPath.c_str();
    DNL_DumpFileAnalyzer(path);
    unsetenv("TMPDIR");

    std::string manifest;
    // With no sender at hand, the replay names this node as the source application entity.
    const std::string changed = "\tPixelData,MediaStorageSOPInstanceUID,SourceApplicationEntityTitle,fffcfffc\n";
    for (size_t i = 0; i < sources.size(); ++i)
    {
        char replay[32];
        // Numbering starts at 1, so source 0 is expected in Test001.dcm; here the temporary folder
        // starts out empty and no number is skipped.
        std::snprintf(replay, sizeof replay, "Test%03zu.dcm", i + 1);
        ASSERT_TRUE(fs::exists(tmp.File(replay))) << sources[i];
        manifest += sources[i] + "\treplay file\t" + tmp.File(replay) + changed;
        // The filed copy is looked up by its SOP Instance UID, because nothing in the row tells
        // the position in the dump.
        const std::string filed = dbtest::QueryOne(
            archive.Database(), "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SOP_INSTANCE_UID = '" + uids[2 * i + 1] + "'");
        ASSERT_FALSE(filed.empty()) << sources[i];
        manifest += sources[i] + "\treplay filed\t" + filed + changed;
    }
    // The list holds two lines per source, twelve in all: one for the replay file and one for the
    // filed copy.
    testsupport::ExpectWrittenCopiesPass(work.File("manifest.txt"), manifest);
}
