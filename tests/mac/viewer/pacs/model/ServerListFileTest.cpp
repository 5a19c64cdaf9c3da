// The node list file against Python's struct module as an independent reader and writer: the layout of
// a saved list, the records a reader keeps or drops, a protected file, and the hand-over to the services.
#include "ServerListFile.h"

#include "ServerRecordsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testsupport::kPython;

using testsupport::TempDir;

namespace
{
// Python writes the node list file; its records have no reserved bytes.
void PythonWrite(const std::string& path, const std::string& records, const std::string& header = "b'SCFG\\0\\0\\0\\0'",
                 const std::string& tail = "b''")
{
    PythonWriteRecords(path, records, header, tail, 0);
}
} // namespace

TEST(ServerListFile, ThreeNodesMakeTheFileStructReads)
{
    TempDir dir;
    const std::vector<_SERVERLIST> nodes = {MakeServerRecord("ARCHIVE", "10.0.0.5", 104),
                                            MakeServerRecord("WS1", "192.168.1.20", 11112),
                                            MakeServerRecord("PACS", "127.0.0.1", 65535)};
    ASSERT_TRUE(SaveServerListFile(dir.File("servers.bcfg"), nodes));
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("servers.bcfg")).size(), 1564u);
    const std::string script =
        "import struct,sys\nd=open(sys.argv[1],'rb').read()\n"
        "assert d[:8]==b'SCFG\\0\\0\\0\\0' and struct.unpack('<q',d[8:16])[0]==1\n"
        "for o in range(16,len(d),516):\n"
        "  t,h,p=struct.unpack('<256s256sI',d[o:o+516])\n"
        "  assert t.rstrip(b'\\0').find(b'\\0')<0 and h.rstrip(b'\\0').find(b'\\0')<0\n"
        "  print(t.rstrip(b'\\0').decode(),h.rstrip(b'\\0').decode(),p)\n";
    const auto out = testsupport::Run({kPython, "-c", script, dir.File("servers.bcfg")});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(out.out, "ARCHIVE 10.0.0.5 104\nWS1 192.168.1.20 11112\nPACS 127.0.0.1 65535\n");

    std::vector<_SERVERLIST> back;
    ASSERT_TRUE(LoadServerListFile(dir.File("servers.bcfg"), back));
    EXPECT_EQ(RecordNames(back), "ARCHIVE@10.0.0.5:104;WS1@192.168.1.20:11112;PACS@127.0.0.1:65535;");
}

TEST(ServerListFile, ReaderKeepsOnlyCallableWholeRecords)
{
    struct Case
    {
        const char* what;
        std::string records, header, tail;
        bool reads;
        const char* nodes;
    };
    const std::vector<Case> cases = {
        {"second record without a port",
         "(b'A',b'127.0.0.1',104),(b'B',b'127.0.0.2',0),(b'C',b'127.0.0.3',105)", "b'SCFG\\0\\0\\0\\0'", "b''", true,
         "A@127.0.0.1:104;C@127.0.0.3:105;"},
        {"a 100-byte tail", "(b'A',b'127.0.0.1',104)", "b'SCFG\\0\\0\\0\\0'", "b'x'*100", true, "A@127.0.0.1:104;"},
        {"other bytes after the magic", "(b'A',b'127.0.0.1',104)", "b'SCFG\\1\\2\\3\\4'", "b''", true,
         "A@127.0.0.1:104;"},
        {"an empty title or host", "(b'',b'127.0.0.1',104),(b'B',b'',104),(b'C',b'127.0.0.3',106)",
         "b'SCFG\\0\\0\\0\\0'", "b''", true, "C@127.0.0.3:106;"},
        {"a title field without its end", "(b'T'*256,b'127.0.0.1',104),(b'C',b'127.0.0.3',106)",
         "b'SCFG\\0\\0\\0\\0'", "b''", true, "C@127.0.0.3:106;"},
        {"a host field without its end", "(b'A',b'1'*256,104)", "b'SCFG\\0\\0\\0\\0'", "b''", true, ""},
        {"a host name, a title too long, a port too big",
         "(b'A',b'pacs.example',104),(b'ABCDEFGHIJKLMNOPQ',b'127.0.0.1',104),(b'B',b'127.0.0.1',65536)",
         "b'SCFG\\0\\0\\0\\0'", "b''", true, ""},
        {"bytes after a field's end", "(b'A\\0junk',b'127.0.0.1\\0x',104)", "b'SCFG\\0\\0\\0\\0'", "b''", true,
         "A@127.0.0.1:104;"},
        {"wrong magic", "(b'A',b'127.0.0.1',104)", "b'SCFX\\0\\0\\0\\0'", "b''", false, "kept"},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PythonWrite(dir.File("servers.bcfg"), c.records, c.header, c.tail);
        std::vector<_SERVERLIST> nodes = {MakeServerRecord("kept", "1.2.3.4", 1)};
        EXPECT_EQ(LoadServerListFile(dir.File("servers.bcfg"), nodes), c.reads);
        EXPECT_EQ(RecordNames(nodes), c.reads ? std::string(c.nodes) : "kept@1.2.3.4:1;");
        // What follows a kept field's end is zero, whatever the file held there.
        for (const _SERVERLIST& n : nodes)
            for (size_t i = strlen(n.m_szHost); i < 256; ++i) ASSERT_EQ(n.m_szHost[i], 0);
    }
    // Short files: fewer than 8 bytes do not read; the magic alone reads as an empty list.
    std::vector<_SERVERLIST> nodes = {MakeServerRecord("kept", "1.2.3.4", 1)};
    const std::string seven("SCFG\0\0\0", 7), eight("SCFG\0\0\0\0", 8);
    EXPECT_FALSE(ReadServerList({(const uint8_t*)seven.data(), seven.size()}, nodes));
    EXPECT_EQ(nodes.size(), 1u);
    EXPECT_TRUE(ReadServerList({(const uint8_t*)eight.data(), eight.size()}, nodes));
    EXPECT_TRUE(nodes.empty());
}

TEST(ServerListFile, ProtectedFileLoadsAndIsNotReplaced)
{
    TempDir dir;
    const std::string path = dir.File("servers.bcfg");
    PythonWrite(path, "(b'A',b'127.0.0.1',104)");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const std::string before = testsupport::ReadWholeFile(path);
    std::vector<_SERVERLIST> nodes;
    ASSERT_TRUE(LoadServerListFile(path, nodes));
    EXPECT_EQ(RecordNames(nodes), "A@127.0.0.1:104;");
    EXPECT_FALSE(SaveServerListFile(path, std::vector<_SERVERLIST>{MakeServerRecord("B", "127.0.0.2", 1)}));
    EXPECT_EQ(testsupport::ReadWholeFile(path), before);
}

TEST(ServerListFile, FolderHandsTheListToTheServices)
{
    TempDir dir;
    DNL_SetServerList({MakeServerRecord("OLD", "127.0.0.9", 9)});
    // Nothing at the folder's path, no file, a mangled file: the services keep their list.
    EXPECT_FALSE(SetupServerListFromFolder(dir.File("missing")));
    EXPECT_FALSE(SetupServerListFromFolder(dir.Path()));
    std::ofstream(dir.File("servers.bcfg")) << "not a node list";
    EXPECT_FALSE(SetupServerListFromFolder(dir.Path()));
    EXPECT_EQ(RecordNames(ServicesList()), "OLD@127.0.0.9:9;");

    // Saving writes every entry, incomplete ones too, and hands them all over; the reading that
    // follows keeps the complete ones.
    const std::vector<_SERVERLIST> edited = {MakeServerRecord("A", "127.0.0.1", 104),
                                             MakeServerRecord("", "127.0.0.2", 105),
                                             MakeServerRecord("C", "127.0.0.3", 106)};
    EXPECT_TRUE(SaveServerListToFolder(dir.Path(), edited));
    EXPECT_EQ(ServicesList().size(), 3u);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("servers.bcfg")).size(), 16u + 3 * 516);
    EXPECT_TRUE(SetupServerListFromFolder(dir.Path()));
    EXPECT_EQ(RecordNames(ServicesList()), "A@127.0.0.1:104;C@127.0.0.3:106;");

    // A folder that is not there: nothing written, the services still get the list.
    EXPECT_FALSE(SaveServerListToFolder(dir.File("missing"), {MakeServerRecord("Z", "127.0.0.4", 7)}));
    EXPECT_EQ(RecordNames(ServicesList()), "Z@127.0.0.4:7;");
    DNL_SetServerList({});
}

TEST(ServerListFile, LongTextsAreCutInsideTheirFields)
{
    const _SERVERLIST node = MakeServerRecord(std::string(300, 'T'), std::string(256, 'H'), 104);
    EXPECT_EQ(strnlen(node.m_szAETitle, 256), 255u);
    EXPECT_EQ(strnlen(node.m_szHost, 256), 255u);
    EXPECT_EQ(node.m_bTLS, 0);
    const std::vector<uint8_t> bytes = WriteServerList(std::span<const _SERVERLIST>(&node, 1));
    ASSERT_EQ(bytes.size(), 16u + 516);
    EXPECT_EQ(bytes[16 + 255], 0);
    EXPECT_EQ(bytes[16 + 256 + 255], 0);
}

TEST(ServerListFile, TLSFlagsRoundTripAndOlderFilesReadAsPlain)
{
    TempDir dir;
    const std::string path = dir.File("servers.bcfg");
    const std::vector<_SERVERLIST> nodes = {MakeServerRecord("SECURE", "10.0.0.5", 2762, true),
                                            MakeServerRecord("PLAIN", "10.0.0.6", 104),
                                            MakeServerRecord(std::string(255, 'T'), "10.0.0.7", 105, true)};
    ASSERT_TRUE(SaveServerListFile(path, nodes));
    const std::string bytes = testsupport::ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 16u + 3 * 516);
    // The flag is the title field's last byte; a title that fills its field keeps its terminator there.
    EXPECT_EQ(bytes[16 + 255], 1);
    EXPECT_EQ(bytes[16 + 516 + 255], 0);
    EXPECT_EQ(bytes[16 + 2 * 516 + 255], 0);
    std::vector<_SERVERLIST> back;
    ASSERT_TRUE(LoadServerListFile(path, back));
    EXPECT_EQ(RecordNames(back), "SECURE@10.0.0.5:2762+tls;PLAIN@10.0.0.6:104;");

    // A reader that takes each text to its first NUL, as every earlier reader did, sees the same nodes.
    const std::string script = "import struct,sys\nd=open(sys.argv[1],'rb').read()\n"
                               "for o in range(16,len(d),516):\n"
                               "  t,h,p=struct.unpack('<256s256sI',d[o:o+516])\n"
                               "  print(t.split(b'\\0')[0][:8].decode(),h.split(b'\\0')[0].decode(),p)\n";
    const auto out = testsupport::Run({kPython, "-c", script, path});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(out.out, "SECURE 10.0.0.5 2762\nPLAIN 10.0.0.6 104\nTTTTTTTT 10.0.0.7 105\n");

    // A file written before the flag existed: zeros after each title, so every node is plain; only the
    // value 1 marks TLS.
    PythonWrite(path, "(b'OLD',b'127.0.0.1',104),(b'ODD'+b'\\0'*252+b'\\2',b'127.0.0.2',105)");
    ASSERT_TRUE(LoadServerListFile(path, back));
    EXPECT_EQ(RecordNames(back), "OLD@127.0.0.1:104;ODD@127.0.0.2:105;");
}
