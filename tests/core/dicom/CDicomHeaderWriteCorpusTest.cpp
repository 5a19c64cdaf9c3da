// The writer against pydicom's corpus: every file we read is written back, and DCMTK and pydicom
// must find the same data set in the copy as in the original (meta group and group lengths aside; a
// DICOMDIR's record offsets count from the file's start, so they move with the meta group's size).
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DcmtkDump.h"
#include "PeerChecks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// True when the four bytes after the 128-byte preamble spell DICM and at least one more byte
// follows them. The test uses it to decide which copies dcmftest must accept.
bool IsPart10(const std::string& path)
{
    const std::string bytes = testsupport::ReadWholeFile(path);
    return bytes.size() > 132 && bytes.compare(128, 4, "DICM") == 0;
}

// Where the data set begins: after the preamble and the meta group (explicit VR little endian).
int64_t DataSetStart(const std::string& path)
{
    // Without the DICM mark the data set is taken to start at byte 0, which is also what the
    // pydicom script's start() returns when it cannot read a meta group.
    const std::string b = testsupport::ReadWholeFile(path);
    if (b.size() < 132 || b.compare(128, 4, "DICM") != 0) return 0;
    // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended into the
    // upper bits.
    auto u16 = [&](size_t p) { return unsigned((unsigned char)b[p]) | unsigned((unsigned char)b[p + 1]) << 8; };
    size_t p = 132;
    // Walks the elements while the group is 0002, so the first tag of another group marks the
    // start of the data set. The size check keeps the 8-byte element header inside the buffer.
    while (p + 8 <= b.size() && u16(p) == 0x0002)
    {
        const std::string vr = b.substr(p + 4, 2);
        // These VRs carry two reserved bytes and a 32-bit length, making a 12-byte header; the
        // others have a 16-bit length in an 8-byte header.
        const bool wide = vr == "OB" || vr == "OW" || vr == "OF" || vr == "OD" || vr == "OL" || vr == "OV" ||
                          vr == "SQ" || vr == "UT" || vr == "UN" || vr == "UC" || vr == "UR";
        if (wide && p + 12 > b.size()) break;
        const uint64_t length = wide ? (uint64_t(u16(p + 8)) | uint64_t(u16(p + 10)) << 16) : u16(p + 6);
        // A UI element with length 20 advances p by 8 + 20 = 28; an OB element with length 2
        // advances it by 12 + 2 = 14.
        p += (wide ? 12 : 8) + length;
    }
    return int64_t(p);
}

// A DICOMDIR's record offsets of the copy, counted as if its data set began where the original's does.
void ShiftRecordOffsets(std::vector<std::string>& lines, int64_t shift)
{
    // Group 1 keeps the indentation, tag and VR, group 3 is the number. Leading spaces are allowed
    // because dcmdump indents elements nested in sequence items.
    static const std::regex offset(R"(^( *\(0004,(1200|1202|1400|1420)\) up )(\d+))");
    for (std::string& line : lines)
    {
        std::smatch m;
        if (!std::regex_search(line, m, offset)) continue;
        const int64_t value = std::stoll(m[3]);
        // Zero means that no record is referenced, so it stays zero. With the original's data set
        // at 340 and the copy's at 360 the shift is -20, and a copied offset of 720 becomes 700.
        // The new string is complete before the assignment, which matters because m points into
        // line.
        if (value != 0) line = std::string(m[1]) + std::to_string(value + shift) + std::string(m.suffix());
    }
}
} // namespace

TEST(CDicomHeaderWriteCorpus, WrittenCopiesMatchTheOriginalsInDcmtkAndPydicom)
{
    if (!testsupport::HaveProgram("dcmdump") || !testsupport::HaveProgram("dcmftest"))
        GTEST_SKIP() << "DCMTK is not installed";
    const std::vector<std::string> files = testsupport::PydicomCorpusFiles();
    // An absent or partial corpus must fail here, or the loop would pass with little or nothing
    // compared.
    ASSERT_GT(files.size(), 80u);
    testsupport::TempDir dir;
    std::string pairs; // "original\tcopy" lines for pydicom
    int written = 0;
    for (size_t n = 0; n < files.size(); ++n)
    {
        const std::string& path = files[n];
        SCOPED_TRACE(path);
        CDicomHeader header;
        // Files our reader rejects are skipped, not failed; the minimum count after the loop keeps
        // such skips from hollowing out the test.
        if (!header.ReadFile(CStringA(path.c_str()), true)) continue;
        const std::vector<std::string> before = dcmtkdump::DataSetLines(path);
        if (before.empty()) continue; // DCMTK cannot read the original: nothing to compare with
        // The index keeps copies apart even when corpus files in different folders share a name.
        const std::string copy = dir.File(std::to_string(n) + ".dcm");
        // Taken before writing, so the size is a prediction that the finished file has to meet.
        const unsigned long expected = header.CalculateFileSize();
        ASSERT_TRUE(header.WriteFile(CStringA(copy.c_str())));
        EXPECT_EQ(testsupport::ReadWholeFile(copy).size(), expected);
        if (IsPart10(path))
        {
            EXPECT_EQ(testsupport::Run({"dcmftest", copy}).exitCode, 0);
        }
        std::vector<std::string> after = dcmtkdump::DataSetLines(copy);
        // Only the copy's lines are shifted; the original's stay as the reference.
        ShiftRecordOffsets(after, DataSetStart(path) - DataSetStart(copy));
        size_t i = 0;
        while (i < before.size() && i < after.size() && before[i] == after[i])
            ++i;
        // Also catches a copy that is merely shorter or longer: with 10 equal lines and 2 extra in
        // the copy, i stops at 10 and the original shows <end>.
        if (i < before.size() || i < after.size())
            ADD_FAILURE() << "first difference at line " << i
                          << ":\n  original: " << (i < before.size() ? before[i] : "<end>")
                          << "\n  copy:     " << (i < after.size() ? after[i] : "<end>");
        // Reached even after a dump mismatch, since ADD_FAILURE does not leave the test, so
        // pydicom judges that pair too.
        pairs += path + "\t" + copy + "\n";
        ++written;
    }
    EXPECT_GT(written, 70);

    // pydicom compares the two data sets element by element, values decoded.
    const char* script = R"(
import sys, pydicom
bad = 0
def start(path):
    try:
        with open(path, 'rb') as f:
            pydicom.filereader.read_preamble(f, False)
            pydicom.filereader._read_file_meta_info(f)
            return f.tell()
    except Exception:
        return 0
OFFSETS = (0x00041200, 0x00041202)
for line in sys.stdin.read().splitlines():
    a, b = line.split('\t')
    try:
        x = pydicom.dcmread(a, force=True); y = pydicom.dcmread(b, force=True)
        # The meta group stays as read but for the writer's own name (and the group's length).
        mx = {t: e.value for t, e in x.file_meta.items() if t not in (0x00020000, 0x00020012, 0x00020013)}
        my = {t: e.value for t, e in y.file_meta.items() if t not in (0x00020000, 0x00020012, 0x00020013)}
        if mx.get(0x00020010) == '1.2.840.10008.1.2.1.99':
            mx.pop(0x00020010); my.pop(0x00020010, None)  # deflated data sets are written inflated
        if mx and mx != my:
            print('meta', a, sorted(set(mx.items()) ^ set(my.items()))[:4]); bad += 1
        if mx and str(y.file_meta.get('ImplementationVersionName', '')) != 'Quillmere V3.0':
            print('implementation', a, y.file_meta.get('ImplementationVersionName')); bad += 1
        for tag in [t for t in x.keys() if t.element == 0 or t.group == 2]:
            del x[tag]
        for tag in [t for t in y.keys() if t.element == 0 or t.group == 2]:
            del y[tag]
        list(x.iterall())
    except Exception as e:
        continue  # pydicom cannot read the original itself
    try:
        list(y.iterall())
    except Exception as e:
        print('unreadable copy', a, e); bad += 1; continue
    for tag in x.keys():
        ex = x[tag]; ey = y.get(tag)
        if ey is None:
            print('missing', a, tag); bad += 1; break
        if ex.VR == 'SQ':
            if len(ex.value) != len(ey.value):
                print('items', a, tag); bad += 1; break
            continue
        if tag in OFFSETS and ex.value and ey.value is not None:
            if ex.value - start(a) != ey.value - start(b):
                print('offset', a, tag, ex.value, ey.value); bad += 1; break
            continue
        if ex.value != ey.value and not (ex.VR in ('OB', 'OW', 'OB or OW', 'UN') and bytes(ex.value or b'') == bytes(ey.value or b'')):
            print('value', a, tag, repr(ex.value)[:60], repr(ey.value)[:60]); bad += 1; break
    if len(x.keys()) != len(y.keys()):
        print('count', a, len(x.keys()), len(y.keys())); bad += 1
print('bad', bad)
)";
    // Must run while dir is alive, as the script opens the copies by path. For sequences the
    // script compares only the number of items, so differences in values inside them are left to
    // the dcmdump comparison above.
    testsupport::ExpectPairsAgree(script, pairs);
}
