// Conversions between Part 10, big endian and ACR-NEMA 2.0, the meta group, and header templates.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "DcmtkDump.h"
#include "DicomFixtures.h"
#include "PeerChecks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using fixtures::Bytes;
using fixtures::DataSet;
using fixtures::ReadBytes;
using fixtures::Text;
using fixtures::Uid;

namespace
{
// Two lower-case digits per byte without separators, so the bytes 0A FF give 0aff. The buffer has
// room for the two digits and the terminator.
std::string Hex(const unsigned char* data, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x", data[i]);
        s += buf;
    }
    return s;
}

// Our element list as text lines: depth, tag, optionally VR, and the value bytes (frames for pixels).
void Flatten(CDicomTag* e, int depth, bool withVR, std::vector<std::string>& out)
{
    // Group lengths and the meta group depend on the encoding and not on the content, so they
    // would make equal data sets compare as different.
    if (e->GetElement() == 0x0000 || e->GetGroup() == 0x0002) return;
    char tag[32];
    std::snprintf(tag, sizeof tag, "%d (%04x,%04x) ", depth, e->GetGroup(), e->GetElement());
    std::string line = tag;
    // Items carry no VR in any encoding, so none is printed for them.
    if (withVR && !e->IsItem()) line += std::string(e->GetVR().GetString()) + " ";
    // Pixels held as frames are joined frame by frame; other elements give their raw value. An
    // element of undefined length gets a line without bytes, and its content follows through its
    // sub-elements.
    if (auto* pixels = dynamic_cast<CDicomTag7FE0*>(e); pixels && pixels->GetFrameCount())
        for (unsigned long f = 0; f < pixels->GetFrameCount(); ++f)
            line += Hex(pixels->GetFrame(f), pixels->GetFrameSize(f));
    else if (e->GetData() && !e->IsUndefinedLength())
        line += Hex(e->GetData(), e->GetDataSize());
    out.push_back(line);
    // Children follow their parent directly, one level deeper, so the order of the lines and their
    // depth together describe the nesting.
    for (CDicomTag* child : e->GetSQSubTag())
        Flatten(child, depth + 1, withVR, out);
}

// Two results can only be compared if both were made with the same withVR.
std::vector<std::string> Flatten(CDicomHeader& h, bool withVR)
{
    std::vector<std::string> out;
    for (CDicomTag* e : h)
        Flatten(e, 0, withVR, out);
    return out;
}

std::string Corpus(const std::string& name)
{
    // An empty result means that the corpus is missing; callers test for that and skip.
    const std::string folder = testsupport::PydicomTestFiles();
    return folder.empty() ? std::string() : folder + "/" + name;
}

// Lines of public elements only: implicit VR leaves private VRs to each reader's guess.
std::vector<std::string> PublicLines(std::vector<std::string> lines)
{
    std::erase_if(lines,
                  [](const std::string& l)
                  {
                      // Takes the four hex digits after the first parenthesis: (0009,1001) gives
                      // 9, which is odd, so the line is dropped. Every line must contain a tag, or
                      // the number cannot be parsed.
                      const size_t open = l.find('(');
                      const int group = std::stoi(l.substr(open + 1, 4), nullptr, 16);
                      return (group & 1) != 0;
                  });
    return lines;
}

CStringA Value(CDicomHeader& h, unsigned short group, unsigned short element)
{
    // A missing element and an empty one both give an empty string, so tests that need to know the
    // difference call GetTag themselves. Trimming removes the spaces that pad values to even
    // length.
    CDicomTag* t = h.GetTag(group, element);
    if (!t) return CStringA();
    CStringA s = t->GetAsciiString();
    s.Trim();
    return s;
}
} // namespace

// Big endian and ACR-NEMA copies read back in DCMTK and pydicom with the same values, and
// converting them back gives the original element list.
TEST(CDicomHeaderConvert, BigEndianAndNemaCopiesKeepTheirValuesAndConvertBack)
{
    if (!testsupport::HaveProgram("dcmdump") || testsupport::PydicomTestFiles().empty())
        GTEST_SKIP() << "DCMTK or pydicom's corpus missing";
    testsupport::TempDir dir;
    std::string pairs;
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "rtplan.dcm", "SC_rgb_small_odd.dcm",
                             "reportsi.dcm", "MR_small_implicit.dcm"})
        for (bool big : {true, false})
        {
            SCOPED_TRACE(std::string(name) + (big ? " big endian" : " ACR-NEMA"));
            const std::string original = Corpus(name);
            CDicomHeader h;
            ASSERT_TRUE(h.ReadFile(CStringA(original.c_str()), true));
            // Taken before the conversion, which changes h in place. VRs are included for big
            // endian only, because the ACR-NEMA copy is implicit and a reader has to look them up
            // again.
            const std::vector<std::string> ours = Flatten(h, big);
            if (big)
                h.ConvertToBigEndian();
            else
                h.ConvertToNema2();
            // The two targets differ in all three properties: big endian here is explicit VR with
            // a preamble, ACR-NEMA is little endian, implicit VR and without one.
            EXPECT_EQ(h.IsBigEndian(), big);
            EXPECT_EQ(h.IsImplicitVR(), !big);
            EXPECT_EQ(h.GetHasPreable(), big);
            const std::string copy = dir.File(std::string(big ? "be-" : "nema-") + name);
            ASSERT_TRUE(h.WriteFile(CStringA(copy.c_str())));
            // The size is calculated after the conversion, so it must account for the new
            // encoding, including the preamble that only one of the two forms has.
            EXPECT_EQ(testsupport::ReadWholeFile(copy).size(), h.CalculateFileSize());

            std::vector<std::string> before = dcmtkdump::DataSetLines(original);
            std::vector<std::string> after = dcmtkdump::DataSetLines(copy);
            // If the dump of the copy failed and gave nothing, the comparison below would be of
            // little help, or would even pass if both dumps were empty.
            ASSERT_FALSE(after.empty());
            if (!big)
            {
                before = PublicLines(before);
                after = PublicLines(after);
            }
            EXPECT_EQ(before, after);
            // DCMTK's own big-endian copy is the reference for the pixel bytes.
            std::string reference = "-";
            // The dash tells the script that there is no reference file; it then compares decoded
            // pixels instead of raw bytes.
            if (big)
            {
                reference = copy + ".dcmtk";
                ASSERT_EQ(testsupport::Run({"dcmconv", "+tb", original, reference}).exitCode, 0);
            }
            // Only collected here. One Python run after the loops checks all pairs, so the copies
            // must have distinct names and the folder must outlive the loops.
            pairs += original + "\t" + copy + "\t" + reference + "\n";

            CDicomHeader back;
            ASSERT_TRUE(back.ReadFile(CStringA(copy.c_str()), true));
            // The big-endian copy has a meta group and only needs another syntax, Explicit VR
            // Little Endian. The ACR-NEMA copy has none, so it must be made into Part 10 first, in
            // its own encoding.
            if (big)
                back.SetTransferSyntax("1.2.840.10008.1.2.1");
            else
                back.ConvertToPart10("");
            const std::vector<std::string> returned = Flatten(back, big);
            EXPECT_EQ(returned.size(), ours.size());
            // Stops at the shorter list, since a difference in length is already reported above
            // and indexing past the end must not follow. The first differing line ends the search,
            // because one lost element shifts all later lines.
            for (size_t i = 0; i < std::min(returned.size(), ours.size()); ++i)
                if (returned[i] != ours[i])
                {
                    ADD_FAILURE() << "converted back: " << returned[i].substr(0, 200)
                                  << "\n  original: " << ours[i].substr(0, 200);
                    break;
                }
        }
    // pydicom compares the values; the pixels decode alike, and big-endian pixel bytes are DCMTK's.
    const char* script = R"(
import sys, pydicom
bad = 0
for line in sys.stdin.read().splitlines():
    a, b, r = line.split('\t')
    x = pydicom.dcmread(a); y = pydicom.dcmread(b, force=True)
    if 'TransferSyntaxUID' not in y.file_meta:
        y.file_meta.TransferSyntaxUID = '1.2.840.10008.1.2'
    if 'PixelData' in x:
        if r != '-':
            if pydicom.dcmread(r).PixelData != y.PixelData:
                print('pixel bytes differ from DCMTK', b); bad += 1
        elif not (x.pixel_array == y.pixel_array).all():
            print('pixels differ', b); bad += 1
    def same(p, q):
        global bad
        for e in p:
            if e.tag.group == 2 or e.tag.element == 0 or e.tag.group % 2 or e.VR in ('OB', 'OW', 'UN', 'OB or OW'):
                continue
            f = q.get(e.tag)
            if f is None:
                print('missing', b, e.tag); bad += 1
            elif e.VR == 'SQ':
                for i, j in zip(e.value, f.value):
                    same(i, j)
            elif f.value != e.value:
                print('value differs', b, e.tag, e.value, f.value); bad += 1
    same(x, y)
print('bad', bad)
)";
    // ACR-NEMA copies have no preamble, so the script forces the read and supplies Implicit VR
    // Little Endian where no syntax is stored. Values are compared down through the sequences,
    // leaving out group lengths, private elements and binary VRs; the pixels have their own check.
    testsupport::ExpectPairsAgree(script, pairs);
}

TEST(CDicomHeaderConvert, Part10MetaGroupFollowsTheDataSet)
{
    // Builds a bare data set without preamble or meta group, in the encoding asked for. It has
    // Bits Allocated but neither Bits Stored nor High Bit, so that the conversion has to add them.
    auto image = [](bool explicitVR, ByteOrder order, bool withUids)
    {
        DataSet d(explicitVR, order);
        d.Element(0x0008, 0x0005, "CS", Text("ISO_IR 100"));
        if (withUids)
            d.Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.4"))
                .Element(0x0008, 0x0018, "UI", Uid("1.2.3.4.5"));
        d.Element(0x0008, 0x0060, "CS", Text("MR")).Element(0x0010, 0x0010, "PN", Text("Doe^Jane"));
        d.Element(0x0010, 0x0020, "LO", Text("ID-1"));
        d.Element(0x0028, 0x0010, "US", d.Raw16(1)).Element(0x0028, 0x0011, "US", d.Raw16(1));
        d.Element(0x0028, 0x0100, "US", d.Raw16(16));
        return d.Get();
    };
    // In each row the expected syntax is the one the bytes are really in, whatever was requested.
    // Explicit data asked to be implicit stays labelled 1.2.840.10008.1.2.1, because
    // ConvertToPart10 describes the data set and does not re-encode it.
    struct Case
    {
        const char* name;
        bool explicitVR;
        ByteOrder order;
        const char* requested;
        const char* expected;
    } cases[] = {
        {"implicit, own encoding", false, ByteOrder::Little, "", "1.2.840.10008.1.2"},
        {"explicit, own encoding", true, ByteOrder::Little, "", "1.2.840.10008.1.2.1"},
        {"explicit asked implicit", true, ByteOrder::Little, "1.2.840.10008.1.2", "1.2.840.10008.1.2.1"},
        {"implicit asked explicit", false, ByteOrder::Little, "1.2.840.10008.1.2.1", "1.2.840.10008.1.2"},
        {"big endian", true, ByteOrder::Big, "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDicomHeader h;
        ASSERT_TRUE(ReadBytes(h, image(c.explicitVR, c.order, true)));
        // The conversion acts only on a header without a preamble, so the case would prove nothing
        // if the reader had found one.
        ASSERT_FALSE(h.GetHasPreable());
        h.ConvertToPart10(c.requested);
        EXPECT_TRUE(h.GetHasPreable());
        EXPECT_EQ(Value(h, 0x0002, 0x0010), c.expected);
        // Both UIDs are copied from the data set, from (0008,0016) and (0008,0018).
        EXPECT_EQ(Value(h, 0x0002, 0x0002), "1.2.840.10008.5.1.4.1.1.4");
        EXPECT_EQ(Value(h, 0x0002, 0x0003), "1.2.3.4.5");
        // Bits Stored and High Bit come from Bits Allocated.
        ASSERT_NE(h.GetTag(0x0028, 0x0102), nullptr);
        // High Bit counts from zero, so 16 allocated bits give 15. The value is read as a native
        // integer in the big-endian case too.
        EXPECT_EQ(*reinterpret_cast<uint16_t*>(h.GetTag(0x0028, 0x0102)->GetData()), 15);
        // Every component of our Implementation Class UID is a number without a leading zero.
        const std::string uid = Value(h, 0x0002, 0x0012).GetString();
        EXPECT_TRUE(std::regex_match(uid, std::regex(R"((0|[1-9][0-9]*)(\.(0|[1-9][0-9]*))*)"))) << uid;
        EXPECT_EQ(Value(h, 0x0002, 0x0013), "Quillmere V3.0");

        // A preamble already there: nothing changes, whatever is asked.
        const std::vector<std::string> before = Flatten(h, true);
        // Asks for JPEG Baseline, which would be plainly wrong for these bytes, so a label that
        // was overwritten could not go unnoticed.
        h.ConvertToPart10("1.2.840.10008.1.2.4.50");
        EXPECT_EQ(Value(h, 0x0002, 0x0010), c.expected);
    }

    // No SOP UIDs: Secondary Capture and a fresh instance UID, in the meta group only.
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, image(true, ByteOrder::Little, false)));
    h.ConvertToPart10();
    EXPECT_EQ(Value(h, 0x0002, 0x0002), "1.2.840.10008.5.1.4.1.1.7");
    EXPECT_FALSE(Value(h, 0x0002, 0x0003).IsEmpty());
    EXPECT_EQ(h.GetTag(0x0008, 0x0018), nullptr);

    CDicomHeader empty;
    // With no elements there is nothing to describe, so no preamble and no meta group are made
    // even when a syntax is given.
    empty.ConvertToPart10("1.2.840.10008.1.2.1");
    EXPECT_FALSE(empty.GetHasPreable());
    EXPECT_EQ(empty.GetTagCount(), 0u);
}

// A deflated data set is written plainly, so it must not keep the deflated label.
TEST(CDicomHeaderConvert, DeflatedDataSetIsRelabelledWhenWritten)
{
    const std::string original = Corpus("image_dfl.dcm");
    if (original.empty()) GTEST_SKIP() << "pydicom's corpus missing";
    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA(original.c_str()), true));
    testsupport::TempDir dir;
    const std::string copy = dir.File("plain.dcm");
    ASSERT_TRUE(h.WriteFile(CStringA(copy.c_str())));
    CDicomHeader back;
    ASSERT_TRUE(back.ReadFile(CStringA(copy.c_str()), true));
    // A deflated data set is Explicit VR Little Endian once inflated. Under the old label a reader
    // would try to inflate bytes that are already plain.
    EXPECT_EQ(Value(back, 0x0002, 0x0010), "1.2.840.10008.1.2.1");
    EXPECT_EQ(Flatten(back, true), Flatten(h, true));
}

TEST(CDicomHeaderConvert, TemplatesKeepTheirElementsWithoutPixelsOrGroupLengths)
{
    const std::string original = Corpus("CT_small.dcm");
    if (original.empty()) GTEST_SKIP() << "pydicom's corpus missing";
    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA(original.c_str()), true));
    testsupport::TempDir dir;
    const std::string path = dir.File("ct.kdt");
    // Converts h itself while writing, so a caller that still needs the Part 10 form has to read
    // the file again.
    ASSERT_TRUE(h.WriteTemplate(CStringA(path.c_str()), false));
    // The source itself is left in ACR-NEMA 2.0 form.
    EXPECT_FALSE(h.GetHasPreable());
    EXPECT_TRUE(h.IsImplicitVR());
    EXPECT_EQ(h.GetTag(0x0002, 0x0010), nullptr);

    // Taken after the write, from the converted source. The VRs can still be compared because the
    // header keeps them in memory although its form is now implicit.
    std::vector<std::string> expected = Flatten(h, true);
    // A template carries no pixel group, so those lines are taken out of the expectation. The
    // search text is in lower case like the tags that Flatten prints.
    std::erase_if(expected, [](const std::string& l) { return l.find("(7fe0,") != std::string::npos; });
    CDicomHeader templ;
    ASSERT_TRUE(templ.ReadTemplate(CStringA(path.c_str())));
    EXPECT_EQ(templ.GetFileType(), CDicomHeader::FILETYPE_TEMPLATE);
    EXPECT_FALSE(templ.IsImplicitVR());
    EXPECT_EQ(Flatten(templ, true), expected);
    // Flatten leaves out group lengths, so the comparison above could not reveal one; this looks
    // at the elements directly.
    for (CDicomTag* e : templ)
        EXPECT_NE(e->GetElement(), 0x0000);

    // An implicit-VR template is read too; bytes that are no data set clear the header.
    DataSet implicit(false);
    implicit.Element(0x0008, 0x0060, "CS", Text("CT")).Element(0x0010, 0x0010, "PN", Text("Doe^J"));
    const std::string implicitPath = dir.File("implicit.kdt");
    ASSERT_TRUE(
        testsupport::WriteWholeFile(implicitPath, std::string(implicit.Get().begin(), implicit.Get().end())));
    // Reads into the header that still holds the first template; the new content has to replace
    // the old.
    ASSERT_TRUE(templ.ReadTemplate(CStringA(implicitPath.c_str())));
    EXPECT_EQ(Value(templ, 0x0010, 0x0010), "Doe^J");
    const std::string junk = dir.File("junk.kdt");
    ASSERT_TRUE(testsupport::WriteWholeFile(junk, "this is not a data set at all"));
    EXPECT_FALSE(templ.ReadTemplate(CStringA(junk.c_str())));
    // A failed read leaves nothing of the template read before, so a caller cannot mistake old
    // elements for the content of the bad file.
    EXPECT_EQ(templ.GetTagCount(), 0u);
    EXPECT_FALSE(templ.ReadTemplate(CStringA(dir.File("none.kdt").c_str())));
}

// Big-endian files converted to little endian (and written back as they are) keep every value as
// pydicom reads it: pixel samples swapped by their own size (32-bit dose values whole, 8-bit OB
// never), the Pixel Data VR as stored. 16-bit colour files, made native by pydicom, too.
TEST(CDicomHeaderConvert, ByteOrderAndVRConversionsKeepThePixelValues)
{
    if (testsupport::PydicomTestFiles().empty()) GTEST_SKIP() << "pydicom's corpus missing";
    testsupport::TempDir dir;
    // Native 16-bit RGB (one and two frames) in the three uncompressed syntaxes, from pydicom.
    const auto made = testsupport::Run({testsupport::kPython,
                                        std::string(QM_SOURCE_DIR) + "/tests/core/fixtures/native_rgb16.py",
                                        testsupport::PydicomTestFiles(), dir.Path()});
    // The later inputs are the files this script writes into the temporary folder, so there is no
    // point in going on if it failed.
    ASSERT_EQ(made.exitCode, 0) << made.err;

    struct Input
    {
        std::string path;
        std::string name;
    };
    std::vector<Input> inputs;
    for (const char* name : {"rtdose_expb.dcm", "rtdose_expb_1frame.dcm", "ExplVR_BigEnd.dcm",
                             "MR_small_bigendian.dcm", "MR_small_expb.dcm", "liver_expb_1frame.dcm"})
        inputs.push_back({Corpus(name), name});
    for (const char* name : {"SC_rgb_rle_16bit", "SC_rgb_rle_16bit_2frame"})
        for (const char* tag : {"ile", "ele", "ebe"})
        {
            const std::string file = std::string(name) + "_" + tag + ".dcm";
            inputs.push_back({dir.File(file), file});
        }
    // The empty entry means that no syntax is set and the file is written back in its own. Twelve
    // inputs with four entries each make 48 pairs.
    const char* const kSyntaxes[] = {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2", "1.2.840.10008.1.2.2", ""};
    std::string pairs;
    for (const Input& input : inputs)
        for (const char* syntax : kSyntaxes)
        {
            SCOPED_TRACE(input.name + " to " + (*syntax ? syntax : "its own syntax"));
            CDicomHeader h;
            ASSERT_TRUE(h.ReadFile(CStringA(input.path.c_str()), true));
            if (*syntax) h.SetTransferSyntax(syntax);
            // Syntax and input name are both part of the file name, since all copies must still
            // exist when the script reads them after the loops.
            const std::string copy =
                dir.File(std::string("out-") + (*syntax ? syntax : "same") + "-" + input.name);
            ASSERT_TRUE(h.WriteFile(CStringA(copy.c_str())));
            EXPECT_EQ(testsupport::ReadWholeFile(copy).size(), h.CalculateFileSize());
            // Our own reading of the copy holds the same samples as our reading of the input.
            CDicomHeader again, back;
            // The input is read afresh because SetTransferSyntax may have changed h, which can
            // therefore not serve as the reference.
            ASSERT_TRUE(again.ReadFile(CStringA(input.path.c_str()), true));
            ASSERT_TRUE(back.ReadFile(CStringA(copy.c_str()), true));
            // VRs are left out because a pair may have an implicit side, which stores none; the
            // script compares the Pixel Data VR where both sides are explicit.
            EXPECT_EQ(Flatten(back, false), Flatten(again, false));
            pairs += input.path + "\t" + copy + "\n";
        }
    const char* script = R"(
import sys, pydicom
bad = 0
for line in sys.stdin.read().splitlines():
    a, b = line.split('\t')
    x = pydicom.dcmread(a); y = pydicom.dcmread(b)
    if len(y.PixelData) < len(x.PixelData) - 1:
        print('pixel data cut', b, len(x.PixelData), len(y.PixelData)); bad += 1; continue
    if not (x.pixel_array == y.pixel_array).all():
        print('pixels differ', b); bad += 1
    if not x.is_implicit_VR and not y.is_implicit_VR and x['PixelData'].VR != y['PixelData'].VR:
        print('pixel VR', b, x['PixelData'].VR, y['PixelData'].VR); bad += 1
    for e in x:
        if e.tag.group == 2 or e.tag.element == 0 or e.tag == 0x7FE00010:
            continue
        f = y.get(e.tag)
        if f is None or (e.VR != 'SQ' and f.value != e.value):
            print('value differs', b, e.tag); bad += 1
print('bad', bad)
)";
    // The length check allows for one padding byte: from 11 bytes a copy may have 10, but 9 counts
    // as cut. Pixel Data is compared as decoded arrays and so is left out of the value loop, where
    // sequences are only checked for being present.
    testsupport::ExpectPairsAgree(script, pairs);
}
