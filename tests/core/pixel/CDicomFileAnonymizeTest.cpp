// Anonymisation: what each switch blanks, at the top level and inside sequences; private person names;
// template values and UIDs; rectangles painted over exactly their pixels, checked through pydicom too.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "CRect.h"
#include "DciodvfyReport.h"
#include "ElementBuilders.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{
const char* const kExplicitLittle = "1.2.840.10008.1.2.1";

// Saves the program-wide switches and gives every test its own.
class Anon : public ::testing::Test
{
  protected:
    void SetUp() override { memcpy(m_saved, g_uAnonOptions, sizeof m_saved); }
    void TearDown() override { memcpy(g_uAnonOptions, m_saved, sizeof m_saved); }
    static void Only(int option)
    {
        memset(g_uAnonOptions, 0, sizeof g_uAnonOptions);
        if (option >= 0) g_uAnonOptions[option] = 1;
    }
    unsigned char m_saved[kAnonOptionCount];
};

struct Entry
{
    unsigned short group, element;
    const char* value;
    int option; // the switch that blanks it; -1: none
};

// One element per switch, with values of their dictionary VRs.
const Entry kTopLevel[] = {
    {0x0008, 0x0050, "ACC123", 0},
    {0x0010, 0x1010, "042Y", 1},
    {0x0010, 0x0030, "19800101", 2},
    {0x0010, 0x1005, "BIRTH^NAME", 3},
    {0x0010, 0x0032, "101500", 4},
    {0x0008, 0x1040, "RADIOLOGY", 5},
    {0x0008, 0x2111, "DERIVED BY X", 6},
    {0x0018, 0x1000, "SN998877", 7},
    {0x0008, 0x1080, "FRACTURE", 8},
    {0x0010, 0x2160, "GROUPX", 9},
    {0x0020, 0x4000, "SEEN BY X", 10},
    {0x0008, 0x0081, "1 MAIN ST", 11},
    {0x0008, 0x0080, "ST ELSEWHERE", 12},
    {0x0010, 0x1060, "MOTHER^M", 13},
    {0x0010, 0x2180, "BAKER", 14},
    {0x0008, 0x1070, "OPERATOR^O", 15},
    {0x0010, 0x1000, "OID1", 16},
    {0x0010, 0x1001, "OTHER^NAME", 17},
    {0x0010, 0x4000, "NICE PATIENT", 18},
    {0x0010, 0x21B0, "HISTORY", 19},
    {0x0010, 0x0020, "PID77", 20},
    {0x0010, 0x1040, "2 HIGH ST", 21},
    {0x0010, 0x0010, "DOE^JOHN", 22},
    {0x0010, 0x2154, "5550100", 23},
    {0x0010, 0x0040, "M", 24},
    {0x0008, 0x1050, "PERFORMER^P", 25},
    {0x0018, 0x1030, "PROTO", 26},
    {0x0008, 0x1060, "READER^R", 27},
    {0x0008, 0x1048, "RECORD^R", 28},
    {0x0008, 0x0090, "REFER^R", 29},
    {0x0008, 0x103E, "SERIES D", 30},
    {0x0010, 0x1020, "1.80", 31},
    {0x0008, 0x1010, "STATION1", 32},
    {0x0008, 0x1030, "STUDY D", 33},
    {0x0020, 0x0010, "SID1", 34},
    {0x0010, 0x1030, "80", 35},
    {0x0008, 0x0060, "OT", -1},
    {0x0008, 0x0070, "MAKER", -1},
};

CDicomTag* Text(unsigned short g, unsigned short e, const char* value)
{
    auto* t = new CDicomTag(g, e, value);
    t->ValidateTag(nullptr);
    return t;
}

CDicomTag* Item(std::vector<CDicomTag*> children)
{
    auto* item = new CDicomTag((unsigned short)0xFFFE, (unsigned short)0xE000);
    item->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    for (CDicomTag* c : children)
        item->InsertTag(c);
    return item;
}

using elements::Sequence;

// The fixture file: every table element, some of them again inside a sequence, the identification
// sequences that go with a switch, a private block and a person name deep in a content sequence.
std::unique_ptr<CDicomFile> Fixture(unsigned frames = 1)
{
    std::vector<MCImage*> images;
    for (unsigned i = 0; i < frames; ++i)
    {
        std::vector<unsigned char> v(20 * 10);
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = (unsigned char)(k + i);
        images.push_back(new MCImage(v.data(), 20, 10, 8, false, 0, 255, 0, 0));
    }
    auto f = std::make_unique<CDicomFile>("/tmp/anon.dcm", kExplicitLittle, "1.2.3.4.5", "1.2.3.4",
                                          "1.2.3.4.1", 20, 10, CDicomHeader::FILEMODE_MONO8, 0, images);
    // Fixed dates and times: fixtures made a second apart stay equal.
    char date[] = "20200101", time[] = "120000";
    f->ModifyDate(date);
    f->ModifyTime(time);
    for (const Entry& e : kTopLevel)
        f->ReplaceTag(Text(e.group, e.element, e.value));
    f->ReplaceTag(Sequence(
        0x0008, 0x1110, {Item({Text(0x0008, 0x0090, "NESTED^REFER"), Text(0x0010, 0x0010, "NESTED^NAME")})}));
    f->ReplaceTag(Sequence(0x0008, 0x0096,
                           {Item({Sequence(0x0040, 0x1101, {Item({Text(0x0008, 0x0104, "DR REFER")})})})}));
    f->ReplaceTag(Sequence(0x0010, 0x1002, {Item({Text(0x0010, 0x0020, "OTHER-ID-9")})}));
    f->ReplaceTag(Sequence(0x0008, 0x0082, {Item({Text(0x0008, 0x0104, "ELSEWHERE HOSPITAL")})}));
    f->ReplaceTag(Sequence(0x0040, 0xA730, {Item({Text(0x0040, 0xA123, "OBSERVER^O")})}));
    CDicomTag* creator = Text(0x0009, 0x0010, "OUR PRIVATE");
    f->ReplaceTag(creator);
    auto* privateName = new CDicomTag((unsigned short)0x0009, (unsigned short)0x1001);
    privateName->SetVR(CStringA("PN"));
    privateName->SetData((const unsigned char*)"PRIVATE^NAME", 12);
    f->ReplaceTag(privateName);
    return f;
}

// Every value of the data set, nested ones too, keyed by "gggg,eeee" and the nesting path.
void Collect(const std::vector<CDicomTag*>& list, const std::string& path,
             std::map<std::string, std::string>& out)
{
    for (CDicomTag* e : list)
    {
        if (!e) continue;
        char tag[16];
        snprintf(tag, sizeof tag, "%04X,%04X", e->GetGroup(), e->GetElement());
        const std::string key = path + tag;
        if (e->GetGroup() == 0x7FE0) continue;
        if (e->GetData()) out[key] = std::string((const char*)e->GetData(), e->GetDataSize());
        Collect(e->GetSQSubTag(), key + ">", out);
    }
}

std::map<std::string, std::string> Values(CDicomFile& f)
{
    std::map<std::string, std::string> out;
    Collect(f, "", out);
    return out;
}

bool Blank(const std::string& v)
{
    return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c == ' '; });
}

std::string Key(const char* text)
{
    return text;
}
} // namespace

TEST_F(Anon, EverySwitchBlanksItsElementsAndNothingElse)
{
    // Which keys each switch blanks, beyond its own top-level element.
    const std::multimap<int, std::string> nested = {
        {29, "0008,1110>FFFE,E000>0008,0090"},
        {22, "0008,1110>FFFE,E000>0010,0010"},
        {20, "0010,1002>FFFE,E000>0010,0020"},
        {38, "0040,A730>FFFE,E000>0040,A123"},
        {38, "0008,1110>FFFE,E000>0008,0090"},
        {38, "0008,1110>FFFE,E000>0010,0010"},
        {38, "0009,1001"},
    };
    // The identification sequences that go with a switch are removed: blanked values inside them would
    // be empty Type 1 elements, and a sequence without items is itself an error.
    const std::map<int, std::pair<unsigned short, unsigned short>> emptied = {
        {29, {0x0008, 0x0096}}, {16, {0x0010, 0x1002}}, {12, {0x0008, 0x0082}}};
    auto original = Fixture();
    const auto before = Values(*original);
    for (int option = -1; option < kAnonOptionCount; ++option)
    {
        SCOPED_TRACE(option);
        Only(option);
        auto f = Fixture();
        EXPECT_TRUE(f->Anonymize(0, nullptr, nullptr, false));
        const auto after = Values(*f);
        std::string gone;
        if (const auto it = emptied.find(option); it != emptied.end())
        {
            EXPECT_EQ(f->GetTag(it->second.first, it->second.second), nullptr);
            char prefix[16];
            snprintf(prefix, sizeof prefix, "%04X,%04X>", it->second.first, it->second.second);
            gone = prefix;
        }
        size_t kept = 0;
        for (const auto& [key, value] : before)
            kept += gone.empty() || key.rfind(gone, 0) != 0;
        ASSERT_EQ(after.size(), kept);
        for (const auto& [key, value] : before)
        {
            if (!gone.empty() && key.rfind(gone, 0) == 0) continue;
            bool expectBlank = false;
            for (const Entry& e : kTopLevel)
            {
                char k[16];
                snprintf(k, sizeof k, "%04X,%04X", e.group, e.element);
                expectBlank = expectBlank || (key == k && e.option == option && option >= 0);
            }
            auto range = nested.equal_range(option);
            for (auto it = range.first; it != range.second; ++it)
                expectBlank = expectBlank || it->second == key;
            const std::string& now = after.at(key);
            if (expectBlank)
            {
                EXPECT_TRUE(Blank(now)) << key << " '" << now << "'";
                EXPECT_EQ(now.size(), value.size()) << key;
            }
            else
                EXPECT_EQ(now, value) << key;
        }
    }
    // With every switch on (the core's default) no identifying value of the fixture is left.
    memset(g_uAnonOptions, 1, sizeof g_uAnonOptions);
    auto f = Fixture();
    f->Anonymize(0, nullptr, nullptr, false);
    const auto all = Values(*f);
    for (const char* kept : {"0008,0060", "0008,0070", "0009,0010"})
        EXPECT_EQ(all.at(Key(kept)), before.at(Key(kept)));
    EXPECT_TRUE(Blank(all.at("0010,0010")));
    // skipElements leaves them all.
    auto skipped = Fixture();
    skipped->Anonymize(0, nullptr, nullptr, true);
    EXPECT_EQ(Values(*skipped), before);
}

TEST_F(Anon, NonTextValuesBecomeZerosAndTheCoreStartsWithEverySwitchOn)
{
    for (int i = 0; i < kAnonOptionCount; ++i)
        EXPECT_EQ(m_saved[i], 1) << i;
    Only(31);
    CDicomFile f;
    auto* size = new CDicomTag((unsigned short)0x0010, (unsigned short)0x1020);
    size->SetVR(CStringA("OB"));
    size->SetData((const unsigned char*)"\x01\x02\x03\x04", 4);
    f.ReplaceTag(size);
    f.AnonymizeTag(f.GetTag(0x0010, 0x1020));
    EXPECT_EQ(std::string((const char*)f.GetTag(0x0010, 0x1020)->GetData(), 4), std::string(4, '\0'));
    f.AnonymizeTag(nullptr);
}

TEST_F(Anon, TemplateValuesAndUids)
{
    Only(-1);
    CDicomFile templ;
    templ.ReplaceTag(Text(0x0008, 0x0018, "1.2.3"));
    templ.ReplaceTag(Text(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.7"));
    templ.ReplaceTag(Text(0x0008, 0x0080, "ANON HOSPITAL"));
    templ.ReplaceTag(Text(0x0008, 0x1090, "NOT IN FILE"));
    templ.ReplaceTag(Text(0x0028, 0x0010, "999")); // never over this file's own pixel description
    for (unsigned index : {0u, 4u})
    {
        auto f = Fixture();
        EXPECT_TRUE(f->Anonymize(index, &templ, nullptr, false));
        const std::string uid = "1.2.3." + std::to_string(index + 1);
        auto v = Values(*f);
        EXPECT_EQ(v.at("0008,0018"), uid + (uid.size() % 2 ? std::string("\0", 1) : ""));
        EXPECT_EQ(std::string((const char*)f->GetSOPInstanceUID()), uid);
        CStringA media = f->GetTag(0x0002, 0x0003)->GetAsciiString();
        EXPECT_EQ(std::string((const char*)media.Trim()).substr(0, uid.size()), uid);
        EXPECT_EQ(v.at("0008,0080").substr(0, 13), "ANON HOSPITAL");
        EXPECT_EQ(f->GetTag(0x0008, 0x1090), nullptr);
        EXPECT_EQ(f->m_nRows, 10);
    }
    // A template UID that would grow past 64 characters gives the file a new UID instead.
    const std::string longRoot = "1.2.826.0.1.3680043.2.1125.99999999999999.88888888888888.777777";
    ASSERT_EQ(longRoot.size(), 63u);
    templ.ReplaceTag(Text(0x0008, 0x0018, longRoot.c_str()));
    auto f = Fixture();
    f->Anonymize(10, &templ, nullptr, false);
    CStringA uid = f->GetSOPInstanceUID();
    EXPECT_LE(uid.GetLength(), 64);
    EXPECT_NE(std::string((const char*)uid).substr(0, 20), longRoot.substr(0, 20));
    EXPECT_GT(uid.GetLength(), 0);
}

TEST_F(Anon, RectanglesCoverExactlyTheirPixels)
{
    struct Case
    {
        CRect rect;
        int x0, y0, x1, y1; // covered, inclusive; x0 < 0: nothing
    } cases[] = {
        {CRect(10, 10, 10, 50), -1, 0, 0, 0}, // empty
        {CRect(50, 40, 10, 20), 10, 20, 50, 40},   {CRect(-5, -5, 3, 2), 0, 0, 3, 2},
        {CRect(55, 45, 200, 100), 55, 45, 59, 49}, // clipped to the image
        {CRect(60, 0, 70, 10), -1, 0, 0, 0},       // starts at the right edge
        {CRect(0, 50, 10, 60), -1, 0, 0, 0},       // starts at the bottom edge
    };
    for (unsigned bits : {8u, 16u, 24u, 32u})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << bits << " bits, rect " << c.rect.left << "," << c.rect.top);
            const unsigned w = 60, h = 50, bytes = bits / 8;
            std::vector<unsigned char> v(w * h * bytes);
            for (size_t k = 0; k < v.size(); ++k)
                v[k] = (unsigned char)(k * 13 + 1);
            MCImage image(v.data(), w, h, (unsigned char)bits, false, 0, 0, 0, 0);
            const bool colour32 = bits == 32 && image.GetFileMode() != MCImage::kMode32BitGray;
            EXPECT_EQ(CDicomFile::PaintRectangle(&image, c.rect), c.x0 >= 0);
            const unsigned char* p = image.GetImageBits();
            const size_t fill = c.x0 >= 0 ? ((size_t)c.y0 * w + c.x0) * bytes : 0;
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x)
                {
                    const bool inside =
                        c.x0 >= 0 && (int)x >= c.x0 && (int)x <= c.x1 && (int)y >= c.y0 && (int)y <= c.y1;
                    const size_t at = ((size_t)y * w + x) * bytes;
                    for (unsigned b = 0; b < bytes; ++b)
                    {
                        const bool kept = !inside || (colour32 && b == 3);
                        ASSERT_EQ(p[at + b], kept ? v[at + b] : v[fill + b])
                            << x << "," << y << " byte " << b;
                    }
                }
        }
}

TEST_F(Anon, RectangleSetsFollowTheFrameCountAndReachTheWrittenPixels)
{
    Only(-1);
    TempDir tmp;
    CRect rects[8] = {CRect(0, 0, 4, 3),   CRect(), CRect(), CRect(),
                      CRect(10, 5, 19, 9), CRect(), CRect(), CRect()};
    // Native and RLE sources: the painted frames go back into pixel data of the file's own syntax.
    for (const char* syntax : {kExplicitLittle, "1.2.840.10008.1.2.5"})
        for (unsigned frames : {1u, 2u})
        {
            SCOPED_TRACE(testing::Message() << syntax << " " << frames);
            const std::string source = tmp.File("s" + std::to_string(frames) + ".dcm");
            {
                auto made = Fixture(frames);
                made->SetTransferSyntax(CStringA(syntax));
                ASSERT_TRUE(made->WriteFile(CStringA(source.c_str())));
            }
            auto f = std::make_unique<CDicomFile>();
            ASSERT_TRUE(f->ReadFile(CStringA(source.c_str()), false));
            EXPECT_TRUE(f->Anonymize(0, nullptr, rects, false));
            const std::string path = tmp.File("f" + std::to_string(frames) + ".dcm");
            ASSERT_TRUE(f->WriteFile(CStringA(path.c_str())));
            // pydicom lists each frame's painted pixels: those equal to the rectangle's fill value.
            const auto r =
                testsupport::Run({kPython, "-c",
                                  "import sys,pydicom,numpy as np\n"
                                  "d=pydicom.dcmread(sys.argv[1]);a=d.pixel_array.reshape(-1,10,20)\n"
                                  "for f,img in enumerate(a):\n"
                                  "  orig=(np.arange(200,dtype=np.int64)+f).astype(np.uint8).reshape(10,20)\n"
                                  "  ys,xs=np.nonzero(img!=orig)\n"
                                  "  print(f,len(xs),xs.min() if len(xs) else -1,xs.max() if len(xs) else -1,"
                                  "ys.min() if len(ys) else -1,ys.max() if len(ys) else -1)\n",
                                  path});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            // One frame: rectangle 0 (columns 0-4, rows 0-3, all but its corner change); two frames:
            // rectangle 4.
            if (frames == 1)
                EXPECT_EQ(r.out, "0 19 0 4 0 3\n");
            else
                EXPECT_EQ(r.out, "0 49 10 19 5 9\n1 49 10 19 5 9\n");
            EXPECT_EQ(
                testsupport::Run(
                    {kPython, "-c",
                     "import sys,pydicom;print(pydicom.dcmread(sys.argv[1]).file_meta.TransferSyntaxUID)",
                     path})
                    .out,
                std::string(syntax) + "\n");
        }
    // Four empty rectangles decode nothing.
    auto f = Fixture(2);
    f->RefreshImages();
    f->DiscardImages();
    CRect none[4];
    EXPECT_TRUE(f->RemoveBurnedInAnnotations(none));
    EXPECT_TRUE(f->IsImageNull(0) && f->IsImageNull(1));
}

TEST_F(Anon, DatesAndTimes)
{
    CDicomFile f;
    char date[] = "20200102", time[] = "030405";
    f.ModifyDate(date);
    f.ModifyTime(time);
    f.ModifyDate(nullptr);
    for (unsigned short e : {0x0020, 0x0021, 0x0022, 0x0023})
        EXPECT_EQ(std::string((const char*)f.GetTag((unsigned short)0x0008, e)->GetAsciiString()),
                  "20200102");
    for (unsigned short e : {0x0030, 0x0031, 0x0032, 0x0033})
        EXPECT_EQ(std::string((const char*)f.GetTag((unsigned short)0x0008, e)->GetAsciiString()), "030405");
}

// Anonymised with every switch on, a file pydicom made from its CT with identification sequences
// (Other Patient IDs with Type of Patient ID, Institution Code, Referring Physician Identification)
// has no error dciodvfy did not report in the source, and names this system as its writer, not the
// source's program.
TEST_F(Anon, IdentificationSequencesLeaveNoNewVerifierError)
{
    if (!HaveProgram("dciodvfy") || PydicomTestFiles().empty()) GTEST_SKIP() << "dciodvfy or pydicom missing";
    TempDir dir;
    const std::string source = dir.File("source.dcm"), copy = dir.File("anon.dcm");
    const auto made = testsupport::Run({kPython, "-c", R"(
import sys, pydicom
from pydicom.dataset import Dataset
d = pydicom.dcmread(sys.argv[1])
def code(value, meaning):
    c = Dataset(); c.CodeValue = value; c.CodingSchemeDesignator = '99LOCAL'; c.CodeMeaning = meaning
    return c
other = Dataset(); other.PatientID = 'OTHER-9'; other.TypeOfPatientID = 'TEXT'
d.OtherPatientIDsSequence = [other]
d.InstitutionCodeSequence = [code('H1', 'Elsewhere Hospital')]
person = Dataset(); person.PersonIdentificationCodeSequence = [code('R1', 'Dr Refer')]
d.ReferringPhysicianIdentificationSequence = [person]
d.save_as(sys.argv[2])
)",
                                        PydicomTestFiles() + "/CT_small.dcm", source});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    memset(g_uAnonOptions, 1, sizeof g_uAnonOptions);
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(source.c_str()), true));
    EXPECT_TRUE(file.Anonymize(0, nullptr, nullptr, false));
    ASSERT_TRUE(file.WriteFile(CStringA(copy.c_str())));
    const auto errors = [](const std::string& path) { return testsupport::DciodvfyLines(path); };
    const std::vector<std::string> was = errors(source);
    for (const std::string& e : errors(copy))
        EXPECT_NE(std::find(was.begin(), was.end(), e), was.end()) << "new: " << e;
    // The sequences are gone, and with them what they identified.
    EXPECT_EQ(testsupport::Run(
                  {kPython, "-c",
                   "import sys, pydicom\nd = pydicom.dcmread(sys.argv[1])\n"
                   "print([k for k in ('OtherPatientIDsSequence', 'InstitutionCodeSequence',"
                   " 'ReferringPhysicianIdentificationSequence') if k in d])\n"
                   "print(d.file_meta.ImplementationClassUID, d.file_meta.ImplementationVersionName)\n",
                   copy})
                  .out,
              "[]\n1.2.999.80261734.0.1 Quillmere V3.0\n");
}

// The README's list of the Basic Application Level Confidentiality Profile's attributes that the
// anonymiser leaves as they were is the list this test finds: a file holding every attribute of the
// profile's table (tests/core/fixtures/anonymization/basic_profile.tsv) is anonymised with every switch
// on, and pydicom names each attribute the copy holds with its value unchanged. When the anonymiser's
// table and the README disagree, the failure prints the paragraph the README should hold.
TEST_F(Anon, TheReadmeNamesExactlyTheBasicProfileAttributesThatStay)
{
    const std::string fixtures = std::string(QM_SOURCE_DIR) + "/tests/core/fixtures/anonymization/";
    const std::string script = fixtures + "profile_files.py", table = fixtures + "basic_profile.tsv";
    TempDir dir;
    const std::string before = dir.File("profile.dcm"), after = dir.File("anonymised.dcm");
    const auto made = testsupport::Run({kPython, script, "make", table, before});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    memset(g_uAnonOptions, 1, sizeof g_uAnonOptions);
    CDicomFile file;
    ASSERT_TRUE(file.ReadFileForSerialization(CStringA(before.c_str()), true));
    CRect rectangles[8];
    ASSERT_TRUE(file.Anonymize(0, nullptr, rectangles, false));
    ASSERT_TRUE(file.WriteFile(CStringA(after.c_str())));
    const auto kept = testsupport::Run({kPython, script, "kept", table, before, after});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    std::vector<std::string> found;
    std::istringstream lines(kept.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) found.push_back(line);
    ASSERT_FALSE(found.empty());

    // The README's paragraph between its markers: the names separated by ", ", ending with ".".
    const std::string readme = ReadWholeFile(std::string(QM_SOURCE_DIR) + "/README.md");
    const std::string open = "<!-- basic-profile-kept -->", close = "<!-- /basic-profile-kept -->";
    const size_t from = readme.find(open), to = readme.find(close);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to)
        << "README lacks the markers";
    // Lines are wrapped and indented: runs of white space are one blank.
    std::string text;
    for (char c : readme.substr(from + open.size(), to - from - open.size()))
    {
        if (c == '\n') c = ' ';
        if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
    }
    std::vector<std::string> listed;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find(", ", start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
            name.pop_back();
        while (!name.empty() && name.front() == ' ')
            name.erase(name.begin());
        if (!name.empty()) listed.push_back(name);
        start = end + 2;
    }
    std::string expected;
    for (size_t i = 0; i < found.size(); ++i)
        expected += found[i] + (i + 1 < found.size() ? ", " : ".");
    EXPECT_EQ(listed, found) << "The README's paragraph should read:\n" << expected;
}
