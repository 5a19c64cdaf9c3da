// The printer list file against Python's struct module as an independent reader and writer: the layout of
// a saved list, the records a reader keeps or drops, a file only readable, the replacing write, and the
// services' node list that saving never touches.
#include "PrinterListFile.h"

#include "ServerRecordsTestSupport.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using testsupport::kPython;
using testsupport::TempDir;

namespace
{
// Python writes "printers.bcfg" into the folder; its records have 4 reserved bytes.
void PythonWrite(const std::string& folder, const std::string& records,
                 const std::string& header = "b'PCFG\\0\\0\\0\\0'", const std::string& tail = "b''")
{
    PythonWriteRecords(folder + "/printers.bcfg", records, header, tail, 4);
}

std::vector<_SERVERLIST> Load(const std::string& folder)
{
    std::vector<_SERVERLIST> printers = {MakeServerRecord("STALE", "10.0.0.1", 1)};
    LoadPrinterListFromFolder(folder, printers);
    return printers;
}
} // namespace

TEST(PrinterListFile, ThreePrintersMakeA1576ByteFileThatPythonDecodes)
{
    TempDir dir;
    const std::vector<_SERVERLIST> printers = {MakeServerRecord("PRN1", "127.0.0.1", 104),
                                               MakeServerRecord("PRN2", "10.1.2.3", 10005),
                                               MakeServerRecord("PRN3", "192.168.0.40", 65535)};
    ASSERT_TRUE(SavePrinterListToFolder(dir.Path(), printers));
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("printers.bcfg")).size(), 1576u);
    const std::string script =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "m,z,v=struct.unpack_from('<4s4sQ',d,0)\n"
        "print(m.decode(),z.hex(),v,(len(d)-16)%520)\n"
        "for k in range((len(d)-16)//520):\n"
        "    t,h,p,r=struct.unpack_from('<256s256sI4s',d,16+520*k)\n"
        "    print(t.split(b'\\0')[0].decode(),h.split(b'\\0')[0].decode(),p)\n";
    const auto out = testsupport::Run({kPython, "-c", script, dir.File("printers.bcfg")});
    EXPECT_EQ(out.out, "PCFG 00000000 1 0\nPRN1 127.0.0.1 104\nPRN2 10.1.2.3 10005\nPRN3 192.168.0.40 65535\n")
        << out.err;
    EXPECT_EQ(RecordNames(Load(dir.Path())),
              "PRN1@127.0.0.1:104;PRN2@10.1.2.3:10005;PRN3@192.168.0.40:65535;");

    // An empty list is the header alone.
    ASSERT_TRUE(SavePrinterListToFolder(dir.Path(), std::vector<_SERVERLIST>{}));
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("printers.bcfg")), std::string("PCFG\0\0\0\0\1\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(RecordNames(Load(dir.Path())), "");
}

TEST(PrinterListFile, ReaderKeepsWholeCallableRecords)
{
    struct Case
    {
        const char* what;
        std::string records, header, tail, names;
    };
    const std::string a = "(b'A',b'127.0.0.1',104)", b = "(b'B',b'10.0.0.2',105)";
    const std::vector<Case> cases = {
        {"a record with port 0 is dropped", "(b'ZERO',b'127.0.0.1',0)," + b, "b'PCFG\\0\\0\\0\\0'", "b''",
         "B@10.0.0.2:105;"},
        {"a file ending inside its third record", a + "," + b, "b'PCFG\\0\\0\\0\\0'", "b'C'.ljust(100,b'\\0')",
         "A@127.0.0.1:104;B@10.0.0.2:105;"},
        {"the four bytes after the magic are not tested", a, "b'PCFGxxxx'", "b''", "A@127.0.0.1:104;"},
        {"a mangled magic reads nothing", a, "b'SCFG\\0\\0\\0\\0'", "b''", ""},
        {"a host name, a field without its end, a 17-character title", "(b'H',b'printer.local',104),"
         "(b'F',b'1'*256,104),(b'T'*17,b'127.0.0.1',104)," + b, "b'PCFG\\0\\0\\0\\0'", "b''", "B@10.0.0.2:105;"},
    };
    for (const Case& c : cases)
    {
        TempDir dir;
        PythonWrite(dir.Path(), c.records, c.header, c.tail);
        EXPECT_EQ(RecordNames(Load(dir.Path())), c.names) << c.what;
    }

    // Shorter than the magic, no file, no folder: an empty list.
    TempDir dir;
    std::ofstream(dir.File("printers.bcfg")) << "PCFG";
    EXPECT_EQ(RecordNames(Load(dir.Path())), "");
    EXPECT_EQ(RecordNames(Load(dir.File("missing"))), "");
}

TEST(PrinterListFile, AFileOnlyReadableLoadsAndIsNotReplaced)
{
    TempDir dir;
    PythonWrite(dir.Path(), "(b'RO',b'127.0.0.1',104)");
    const std::string path = dir.File("printers.bcfg");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Permissions do not stop root: the reading runs as a user they do stop.
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0 && nobody)
    {
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
            _exit(RecordNames(Load(dir.Path())) == "RO@127.0.0.1:104;" ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(RecordNames(Load(dir.Path())), "RO@127.0.0.1:104;");
    const std::string before = testsupport::ReadWholeFile(path);
    EXPECT_FALSE(SavePrinterListToFolder(dir.Path(), std::vector<_SERVERLIST>{MakeServerRecord("B", "10.0.0.2", 1)}));
    EXPECT_EQ(testsupport::ReadWholeFile(path), before);
}

TEST(PrinterListFile, SavingReplacesTheFileAndLeavesTheNodeListAlone)
{
    TempDir dir;
    DNL_SetServerList({MakeServerRecord("NODE", "127.0.0.9", 9)});
    PythonWrite(dir.Path(), "(b'OLD',b'127.0.0.1',104)");
    // A second name of the old file keeps its bytes: the new list is a new file renamed over it.
    ASSERT_EQ(link(dir.File("printers.bcfg").c_str(), dir.File("old.bcfg").c_str()), 0);
    const std::string old = testsupport::ReadWholeFile(dir.File("old.bcfg"));
    ASSERT_TRUE(SavePrinterListToFolder(dir.Path(), std::vector<_SERVERLIST>{MakeServerRecord("NEW", "10.0.0.2", 7)}));
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("old.bcfg")), old);
    EXPECT_EQ(RecordNames(Load(dir.Path())), "NEW@10.0.0.2:7;");
    // Nothing is left beside it but the two names.
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), 2u);
    EXPECT_EQ(RecordNames(ServicesList()), "NODE@127.0.0.9:9;");
    // A missing folder: nothing is written anywhere.
    EXPECT_FALSE(SavePrinterListToFolder(dir.File("missing"), std::vector<_SERVERLIST>{}));
    EXPECT_FALSE(std::ifstream(dir.File("missing/printers.bcfg")).good());
    DNL_SetServerList({});
}
