// The element tree's byte ranges and position search over the bytes the header hex viewer shows, checked
// against where dicom3tools' dcdump places each element in the same bytes, and the viewer's own data set
// with its frames against pydicom.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "HeaderTagPositions.h"
#include "HexViewerData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

using namespace testsupport;

namespace
{
const std::string kScript = std::string(QM_SOURCE_DIR) + "/tests/mac/framework/model/hex_files.py";

const TempDir& HexFiles()
{
    return testsupport::ScriptFolder(kScript, {"make"});
}

// What the header viewer shows of a file: the network bytes and the data set parsed back from them.
struct Shown
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::unique_ptr<CDicomFile> own;
    ~Shown() { std::free(buffer); }
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(buffer), size); }
};

void Show(CDicomFile& file, Shown& shown)
{
    ASSERT_TRUE(HexViewerData::SerializeForViewer(&file, shown.buffer, shown.size));
    shown.own = HexViewerData::OwnDataSet(shown.buffer, shown.size);
}

struct Placed
{
    uint64_t first;
    unsigned group, element;
};

// Every element dcdump meets while reading the bytes, in reading order, with its first byte; delimiters
// included.
std::vector<Placed> Dcdump(const std::string& path)
{
    const CommandResult r = testsupport::Run({"dcdump", "-v", "-input-nometa", path});
    std::vector<Placed> out;
    const std::regex line(
        R"(^@0x([0-9a-f]+),0x[0-9a-f]+ of 0x[0-9a-f]+: \(0x([0-9a-f]{4}),0x([0-9a-f]{4})\))");
    std::istringstream lines(r.out + r.err);
    std::string text;
    bool reading = false;
    while (std::getline(lines, text))
    {
        if (text.find("While reading") != std::string::npos) reading = true;
        if (text.find("As read") != std::string::npos) break;
        std::smatch m;
        if (!reading || !std::regex_search(text, m, line)) continue;
        const Placed placed{std::stoull(m[1], nullptr, 16), unsigned(std::stoul(m[2], nullptr, 16)),
                            unsigned(std::stoul(m[3], nullptr, 16))};
        out.push_back(placed);
    }
    return out;
}

// Ours in the same order: depth first, each element before its children; no frame elements.
void Walk(CDicomHeader* file, CDicomTag* element, std::vector<CDicomTag*>& out)
{
    if (HeaderTagPositions::IsFrameElement(file, element)) return;
    out.push_back(element);
    for (unsigned long i = 0; i < element->GetSQTagCount(); ++i)
        Walk(file, element->GetSQTag(i), out);
}

std::vector<CDicomTag*> Elements(CDicomHeader* file)
{
    std::vector<CDicomTag*> out;
    for (unsigned long i = 0; i < file->GetTagCount(); ++i)
        Walk(file, file->GetTag(i), out);
    return out;
}

bool HasChildren(CDicomTag* e)
{
    return e->GetSQTagCount() > 0;
}
} // namespace

// Each element's range starts where dcdump places it, and a search at its first byte (and, for an
// element without children, at its last) selects that element: the deepest one there.
TEST(HeaderTagPositions, RangesStartWhereDcdumpPlacesEachElement)
{
    if (!HaveProgram("dcdump")) GTEST_SKIP() << "dicom3tools missing";
    for (const char* name : {"nested_explicit.dcm", "nested_implicit.dcm", "native3.dcm", "encaps3.dcm"})
    {
        SCOPED_TRACE(name);
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(HexFiles().File(name).c_str()), false));
        Shown shown;
        Show(file, shown);
        TempDir dir;
        ASSERT_TRUE(WriteWholeFile(dir.File("bytes"), shown.Bytes()));
        std::vector<Placed> all = Dcdump(dir.File("bytes"));
        std::vector<CDicomTag*> ours = Elements(shown.own.get());
        CDicomTag* pixels = HeaderTagPositions::PixelElement(shown.own.get());
        if (pixels && pixels->GetSQTagCount() > 0 && pixels->GetSQTag(0)->IsItem())
        {
            // dcdump lists encapsulated items before their pixel element, the first at the element's
            // own start: pydicom's fragment reader places the element and its items instead.
            const CommandResult r = testsupport::Run({kPython, kScript, "items", dir.File("bytes")});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            std::istringstream starts(r.out);
            std::vector<CDicomTag*> encapsulated{pixels};
            for (unsigned long i = 0; i < pixels->GetSQTagCount(); ++i)
                encapsulated.push_back(pixels->GetSQTag(i));
            for (CDicomTag* e : encapsulated)
            {
                uint64_t start = 0, first = 0, last = 0;
                ASSERT_TRUE(starts >> start);
                ASSERT_TRUE(HeaderTagPositions::ByteRange(shown.own.get(), e, first, last));
                EXPECT_EQ(first, start);
                EXPECT_EQ(HeaderTagPositions::DeepestAt(shown.own.get(), first), e);
            }
            uint64_t extra = 0;
            EXPECT_FALSE(starts >> extra) << "more items than ours";
            while (!all.empty() && all.back().group == 0xFFFE)
                all.pop_back();
            ours.resize(ours.size() - encapsulated.size());
        }
        // Delimiters end what they close; they are no elements of the tree.
        std::vector<Placed> theirs;
        for (const Placed& p : all)
            if (p.group != 0xFFFE || p.element == 0xE000) theirs.push_back(p);
        ASSERT_FALSE(theirs.empty());
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i)
        {
            CDicomTag* e = ours[i];
            SCOPED_TRACE(std::string(HeaderTagPositions::NameOf(shown.own.get(), e).GetString()));
            EXPECT_EQ(e->GetGroup(), theirs[i].group);
            EXPECT_EQ(e->GetElement(), theirs[i].element);
            uint64_t first = 0, last = 0;
            ASSERT_TRUE(HeaderTagPositions::ByteRange(shown.own.get(), e, first, last));
            EXPECT_EQ(first, theirs[i].first);
            // Where the next thing dcdump meets outside this element starts, the element has ended: its
            // delimiter, when it has one, is its own.
            for (const Placed& next : all)
                if (next.first > last)
                {
                    const bool delimiter = next.group == 0xFFFE && next.element != 0xE000;
                    EXPECT_TRUE(next.first == last + 1 || (delimiter && next.first > last + 1))
                        << "gap or overlap after this element: " << last + 1 << " " << next.first;
                    break;
                }
            EXPECT_EQ(HeaderTagPositions::DeepestAt(shown.own.get(), first), e);
            if (!HasChildren(e) && last > first)
            {
                EXPECT_EQ(HeaderTagPositions::DeepestAt(shown.own.get(), last), e);
            }
        }
        uint64_t first = 0, last = 0;
        ASSERT_TRUE(HeaderTagPositions::ByteRange(shown.own.get(), ours.back(), first, last));
        EXPECT_LE(last + 1, shown.size);
        EXPECT_EQ(HeaderTagPositions::DeepestAt(shown.own.get(), shown.size), nullptr);
    }
}

// Positions on the tag bytes, inside the value and around an empty element, in both VR forms.
TEST(HeaderTagPositions, SearchSelectsTheDeepestElementThatHoldsTheByte)
{
    for (const char* name : {"nested_explicit.dcm", "nested_implicit.dcm"})
    {
        SCOPED_TRACE(name);
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(HexFiles().File(name).c_str()), false));
        Shown shown;
        Show(file, shown);
        CDicomFile* own = shown.own.get();
        const bool implicit = own->IsImplicitVR();
        CDicomTag* sequence = own->GetTag(0x0008, 0x1140);
        ASSERT_NE(sequence, nullptr);
        ASSERT_EQ(sequence->GetSQTagCount(), 3UL);
        CDicomTag* third = sequence->GetSQTag(2);
        CDicomTag* codes = third->GetSQTag(0x0040, 0xA170);
        ASSERT_NE(codes, nullptr);
        CDicomTag* meaning = codes->GetSQTag(0)->GetSQTag(0x0008, 0x0104);
        ASSERT_NE(meaning, nullptr);
        // Inside the value of an element of the third item's nested sequence.
        EXPECT_EQ(HeaderTagPositions::DeepestAt(own, meaning->GetOffset() + 3), meaning);
        const auto path = HeaderTagPositions::PathAt(own, meaning->GetOffset() + 3);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->size(), 5U); // sequence, item, nested sequence, item, element
        // The tag bytes of a CS element lie 8 bytes before its value in either VR form.
        CDicomTag* modality = own->GetTag(0x0008, 0x0060);
        EXPECT_EQ(HeaderTagPositions::DeepestAt(own, modality->GetOffset() - 8), modality);
        EXPECT_NE(HeaderTagPositions::DeepestAt(own, modality->GetOffset() - 9), modality);
        // A sequence's own header is the sequence's.
        EXPECT_EQ(HeaderTagPositions::DeepestAt(own, sequence->GetOffset() - 1), sequence);
        EXPECT_EQ(HeaderTagPositions::DeepestAt(own, sequence->GetOffset() - (implicit ? 8 : 12)), sequence);
        // An item header belongs to the item.
        EXPECT_EQ(HeaderTagPositions::DeepestAt(own, third->GetOffset() - 8), third);
        // The empty Patient ID covers its 8 header bytes; the byte after them is the next element's.
        CDicomTag* id = own->GetTag(0x0010, 0x0020);
        ASSERT_NE(id, nullptr);
        ASSERT_EQ(id->GetDataSize(), 0U);
        uint64_t first = 0, last = 0;
        ASSERT_TRUE(HeaderTagPositions::ByteRange(own, id, first, last));
        EXPECT_EQ(last - first + 1, 8U);
        EXPECT_EQ(HeaderTagPositions::DeepestAt(own, last), id);
        EXPECT_NE(HeaderTagPositions::DeepestAt(own, last + 1), id);
        EXPECT_EQ(HeaderTagPositions::NameOf(own, third), CStringA("(FFFE,E000)  SQ Item"));
        EXPECT_EQ(HeaderTagPositions::NameOf(own, modality), CStringA("(0008,0060)  Modality"));
    }
    CDicomFile empty;
    EXPECT_EQ(HeaderTagPositions::PathAt(&empty, 0), std::nullopt);
    EXPECT_EQ(HeaderTagPositions::DeepestAt(&empty, 0), nullptr);
}

// Encapsulated data: the offset table keeps the item name, the fragments are frames 1 to 3 with images
// 0 to 2, and the frame viewer's entries are pydicom's fragments.
TEST(HeaderTagPositions, EncapsulatedFragmentsAreNamedAsFrames)
{
    CDicomFile file;
    const std::string path = HexFiles().File("encaps3.dcm");
    ASSERT_TRUE(file.ReadFile(CStringA(path.c_str()), false));
    Shown shown;
    Show(file, shown);
    CDicomTag* pixels = HeaderTagPositions::PixelElement(shown.own.get());
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->GetSQTagCount(), 4UL);
    const char* names[] = {"(FFFE,E000)  SQ Item", "Frame 0001", "Frame 0002", "Frame 0003"};
    for (unsigned long i = 0; i < 4; ++i)
    {
        EXPECT_EQ(HeaderTagPositions::NameOf(shown.own.get(), pixels->GetSQTag(i)), CStringA(names[i]));
        EXPECT_EQ(HeaderTagPositions::ImageIndexOf(shown.own.get(), pixels->GetSQTag(i)), long(i) - 1);
    }
    EXPECT_EQ(HeaderTagPositions::ImageIndexOf(shown.own.get(), pixels), -1);
    ASSERT_EQ(HexViewerData::FrameEntryCount(pixels), 3UL);
    TempDir dir;
    for (unsigned long i = 0; i < 3; ++i)
    {
        unsigned char* data = nullptr;
        uint64_t size = 0;
        ASSERT_TRUE(HexViewerData::FrameEntry(pixels, i, data, size));
        ASSERT_EQ(testsupport::Run({kPython, kScript, "frame", path, std::to_string(i), dir.File("f.bin")})
                      .exitCode,
                  0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), ReadWholeFile(dir.File("f.bin")));
    }
    unsigned char* data = nullptr;
    uint64_t size = 0;
    EXPECT_FALSE(HexViewerData::FrameEntry(pixels, 3, data, size));
}

// Native frames: one element per frame, Frame 0002 from the pixel value's offset plus frame 1's length,
// holding pydicom's second frame; the bytes are what the core serialises for the network, and the
// caller's file keeps its pixel data element (read without images) or its images (read with them).
TEST(HeaderTagPositions, NativeFramesAndTheCallersFile)
{
    const std::string path = HexFiles().File("native3.dcm");
    for (bool withImages : {false, true})
    {
        SCOPED_TRACE(withImages ? "read with images" : "read without images");
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(path.c_str()), withImages));
        const bool hadPixels = file.GetTag(0x7FE0, 0x0010) != nullptr;
        EXPECT_EQ(hadPixels, !withImages);
        MCImage* image = withImages ? file.GetImage(1) : nullptr;
        Shown shown;
        Show(file, shown);
        EXPECT_EQ(file.GetTag(0x7FE0, 0x0010) != nullptr, hadPixels);
        if (withImages)
        {
            EXPECT_EQ(file.GetImage(1), image);
        }

        CDicomTag* pixels = HeaderTagPositions::PixelElement(shown.own.get());
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(pixels->GetSQTagCount(), 3UL);
        CDicomTag* second = pixels->GetSQTag(1);
        EXPECT_EQ(HeaderTagPositions::NameOf(shown.own.get(), second), CStringA("Frame 0002"));
        EXPECT_EQ(CStringA(second->GetDescription()), CStringA("Frame Data"));
        EXPECT_EQ(HeaderTagPositions::ImageIndexOf(shown.own.get(), second), 1);
        uint64_t first = 0, last = 0;
        ASSERT_TRUE(HeaderTagPositions::ByteRange(shown.own.get(), second, first, last));
        EXPECT_EQ(first, pixels->GetOffset() + 12);
        EXPECT_EQ(last, first + 11);
        TempDir dir;
        ASSERT_EQ(testsupport::Run({kPython, kScript, "frame", path, "1", dir.File("f.bin")}).exitCode, 0);
        EXPECT_EQ(shown.Bytes().substr(first, 12), ReadWholeFile(dir.File("f.bin")));
        EXPECT_EQ(HeaderTagPositions::DeepestAt(shown.own.get(), first), second);
        // The pixel element's header bytes stay the pixel element's.
        EXPECT_EQ(HeaderTagPositions::DeepestAt(shown.own.get(), pixels->GetOffset() - 1), pixels);
        unsigned char* data = nullptr;
        uint64_t size = 0;
        ASSERT_TRUE(HexViewerData::FrameEntry(pixels, 1, data, size));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), ReadWholeFile(dir.File("f.bin")));

        // The same bytes as the caller's file serialised for the network itself.
        unsigned char* direct = nullptr;
        unsigned long directSize = 0;
        ASSERT_TRUE(file.SerializeFileForNetTransfer(direct, directSize));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(direct), directSize), shown.Bytes());
        std::free(direct);
    }
}

TEST(HeaderTagPositions, NoFileNoBytes)
{
    unsigned char* buffer = reinterpret_cast<unsigned char*>(1);
    unsigned long size = 7;
    EXPECT_FALSE(HexViewerData::SerializeForViewer(nullptr, buffer, size));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0UL);
    const std::unique_ptr<CDicomFile> own = HexViewerData::OwnDataSet(nullptr, 0);
    EXPECT_EQ(own->GetTagCount(), 0UL);
}
// A truncated file as the tolerant reader kept it: its elements serialised as they stand parse back to
// the same list, the remainder element holding the file's unread tail.
TEST(HeaderTagPositions, TruncatedFileShowsWhatTheTolerantReaderKept)
{
    const std::string path = HexFiles().File("truncated.dcm");
    CDicomFile file;
    EXPECT_FALSE(file.ReadFileChecker(CStringA(path.c_str())));
    ASSERT_GT(file.GetTagCount(), 6UL);
    for (bool asRead : {true, false})
    {
        SCOPED_TRACE(asRead ? "as read" : "for the network");
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        ASSERT_TRUE(asRead ? HexViewerData::SerializeAsRead(&file, buffer, size)
                           : HexViewerData::SerializeForViewer(&file, buffer, size));
        const std::unique_ptr<CDicomFile> own = HexViewerData::OwnDataSet(buffer, size);
        ASSERT_EQ(own->GetTagCount(), file.GetTagCount());
        for (unsigned long i = 0; i < file.GetTagCount(); ++i)
        {
            EXPECT_EQ(own->GetTag(i)->GetGroup(), file.GetTag(i)->GetGroup());
            EXPECT_EQ(own->GetTag(i)->GetElement(), file.GetTag(i)->GetElement());
        }
        CDicomTag* rest = own->GetTag(0xFFFF, 0xFFFF);
        ASSERT_NE(rest, nullptr);
        const std::string whole = ReadWholeFile(path);
        ASSERT_GT(rest->GetDataSize(), 0U);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(rest->GetData()), rest->GetDataSize()),
                  whole.substr(whole.size() - rest->GetDataSize()));
        std::free(buffer);
    }
}

// An offset table and one fragment make one entry, the fragment; an offset table alone makes none.
TEST(HeaderTagPositions, FrameViewerEntriesOfFewFragments)
{
    CDicomTag7FE0 pixels((unsigned short)0x7FE0, (unsigned short)0x0010);
    auto item = [](const char* bytes, unsigned int length)
    {
        auto* e = new CDicomTag((unsigned short)0xFFFE, (unsigned short)0xE000);
        if (length) e->SetData(reinterpret_cast<const unsigned char*>(bytes), length);
        return e;
    };
    pixels.InsertTag(item("", 0));
    EXPECT_EQ(HexViewerData::FrameEntryCount(&pixels), 0UL);
    pixels.InsertTag(item("\x01\x02\x03\x04", 4));
    ASSERT_EQ(HexViewerData::FrameEntryCount(&pixels), 1UL);
    unsigned char* data = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(HexViewerData::FrameEntry(&pixels, 0, data, size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string("\x01\x02\x03\x04", 4));
    EXPECT_FALSE(HexViewerData::FrameEntry(&pixels, 1, data, size));
    EXPECT_EQ(HexViewerData::FrameEntryCount(nullptr), 0UL);
}
