// New and derived objects: Secondary Capture and encapsulated PDF objects checked by dciodvfy, DCMTK and
// pydicom; compressed-frame offsets; derived and merged headers.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "DciodvfyReport.h"
#include "MCImage.h"
#include "PeerChecks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{
// Explicit VR Little Endian, an uncompressed syntax: samples of objects made with it can be
// compared byte for byte.
const char* const kExplicitLittle = "1.2.840.10008.1.2.1";

// Gives an element's text with the surrounding blanks trimmed, so the pad that evens out a value's
// length does not upset a comparison. A missing element reads as "<absent>", which keeps it apart
// from one that is there but empty.
std::string Value(const CDicomHeader& h, unsigned short g, unsigned short e)
{
    CDicomTag* t = h.GetTag(g, e);
    if (!t) return "<absent>";
    CStringA text = t->GetAsciiString();
    text.Trim();
    return std::string((const char*)text);
}

// The samples step by 7 and wrap at 256: with seed 0 they run 0, 7, 14, and pixel 37 (259) is 3. A
// different seed per frame shifts the whole pattern, so frames in the wrong order would show. The
// vector ends with this function, so the image must hold samples of its own by then.
MCImage* Grey8(unsigned w, unsigned h, unsigned seed)
{
    std::vector<unsigned char> v(w * h);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (unsigned char)(i * 7 + seed);
    return new MCImage(v.data(), w, h, 8, false, 0, 255, 0, 0);
}

// Steps of 131 soon pass 255, so both bytes of a sample carry data and a byte swap would show.
// Frame 1 starts at 1000, frame 2 at 2000.
MCImage* Grey16(unsigned w, unsigned h, unsigned seed)
{
    std::vector<uint16_t> v(w * h);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (uint16_t)((i * 131 + seed * 1000) % 65536);
    return new MCImage((unsigned char*)v.data(), w, h, 16, false, 0, 0, 0, 0);
}

// Three bytes per pixel, stepping by 5, so the channels of a pixel differ. There is no seed:
// images of one size are all alike.
MCImage* Rgb(unsigned w, unsigned h)
{
    std::vector<unsigned char> v(3 * w * h);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (unsigned char)(i * 5);
    return new MCImage(v.data(), w, h, 24, false, 0, 255, 0, 0);
}
} // namespace

// Builds each object from images, checks the elements the constructor chose, then writes the file
// and has outside readers judge it. The SOP class depends on the frame count first: a single frame
// is plain Secondary Capture, grey or colour, while several frames take the multi-frame class of
// their kind, ending in .2 for 8-bit grey, .3 for 16-bit grey and .4 for RGB.
TEST(CDicomFileNew, SecondaryCaptureObjectsAreValidAndReadBack)
{
    TempDir tmp;
    struct Case
    {
        const char* name;
        CDicomHeader::FileMode mode;
        unsigned frames;
        const char* sopClass;
        // Zero means no Frame Time element at all; other values are stored with two decimals, so
        // 33.333 becomes "33.33".
        double frameTime;
        // RLE is lossless, so the compressed case must decode to the same samples as the native
        // ones.
        const char* syntax;
    } cases[] = {
        {"grey8.dcm", CDicomHeader::FILEMODE_MONO8, 1, "1.2.840.10008.5.1.4.1.1.7", 0, kExplicitLittle},
        {"grey8x2.dcm", CDicomHeader::FILEMODE_MONO8, 2, "1.2.840.10008.5.1.4.1.1.7.2", 40, kExplicitLittle},
        {"grey16x3.dcm", CDicomHeader::FILEMODE_MONO16, 3, "1.2.840.10008.5.1.4.1.1.7.3", 0, kExplicitLittle},
        {"grey16x3rle.dcm", CDicomHeader::FILEMODE_MONO16, 3, "1.2.840.10008.5.1.4.1.1.7.3", 0,
         "1.2.840.10008.1.2.5"},
        {"rgb.dcm", CDicomHeader::FILEMODE_RGB, 1, "1.2.840.10008.5.1.4.1.1.7", 0, kExplicitLittle},
        {"rgbx2.dcm", CDicomHeader::FILEMODE_RGB, 2, "1.2.840.10008.5.1.4.1.1.7.4", 33.333, kExplicitLittle},
    };
    // Rows of 12 pixels take 12, 24 or 36 bytes, all multiples of four, so rounding rows up to
    // four bytes would add nothing and the samples compare directly with pydicom's packed array.
    const unsigned w = 12, h = 8;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<MCImage*> images;
        for (unsigned i = 0; i < c.frames; ++i)
            images.push_back(c.mode == CDicomHeader::FILEMODE_MONO16 ? Grey16(w, h, i)
                             : c.mode == CDicomHeader::FILEMODE_RGB  ? Rgb(w, h)
                                                                     : Grey8(w, h, i));
        // The expected samples, taken before the object owns the images.
        std::string expected;
        for (MCImage* image : images)
            expected.append((const char*)image->GetImageBits(), image->GetLineWidth() * image->GetHeight());
        const std::string path = tmp.File(c.name);
        CDicomFile f(path.c_str(), c.syntax, "1.2.826.0.1.3680043.2.1125.1.1",
                     "1.2.826.0.1.3680043.2.1125.1.2", "1.2.826.0.1.3680043.2.1125.1.3", (int)w, (int)h,
                     c.mode, c.frameTime, images);
        EXPECT_EQ(Value(f, 0x0008, 0x0016), c.sopClass);
        // The meta group repeats the SOP class of the data set, and the two must agree.
        EXPECT_EQ(Value(f, 0x0002, 0x0002), c.sopClass);
        EXPECT_EQ(Value(f, 0x0008, 0x0064), "WSD");
        EXPECT_EQ(Value(f, 0x0018, 0x1063),
                  c.frameTime > 0 ? (c.frameTime == 40 ? "40.00" : "33.33") : "<absent>");
        EXPECT_EQ(std::string((const char*)f.GetFileName()), c.name);
        ASSERT_TRUE(f.WriteFile(CStringA(path.c_str())));
        // The validator is optional on a machine. Its errors fail the test; its warnings are just
        // printed.
        if (HaveProgram("dciodvfy"))
        {
            EXPECT_EQ(DciodvfyLines(path, "Error"), std::vector<std::string>{});
            for (const std::string& line : DciodvfyLines(path, "Warning"))
                std::printf("dciodvfy %s: %s\n", c.name, line.c_str());
        }
        // The array is turned to little-endian before it is dumped, so 16-bit samples line up with
        // the bytes taken from the images.
        const std::string bytes = RunPython("import sys,pydicom;d=pydicom.dcmread(sys.argv[1]);a=d.pixel_array;"
                                     "sys.stdout.buffer.write(a.astype(a.dtype.newbyteorder('<')).tobytes())",
                                     {path});
        EXPECT_EQ(bytes, expected);
    }
}

// Frames of one object share one size and depth, so images that differ must be converted: here a
// 50 x 50 16-bit and a 10 x 40 8-bit image both have to come out as 100 x 50 with 8 bits. The
// paths given are never written to; the first one serves to check how the folder is split off.
TEST(CDicomFileNew, LaterImagesFitTheFirstAndEmptyListGivesHeaderOnly)
{
    std::vector<MCImage*> images{Grey8(100, 50, 0), Grey16(50, 50, 1), Grey8(10, 40, 2)};
    CDicomFile f("/tmp/x/fit.dcm", kExplicitLittle, "1.2.3.4", "1.2.3.5", "1.2.3.6", 100, 50,
                 CDicomHeader::FILEMODE_MONO8, 0, images);
    ASSERT_EQ(f.m_nFrames, 3);
    for (unsigned i = 0; i < 3; ++i)
    {
        MCImage* image = f.GetImage(i);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 100u);
        EXPECT_EQ(image->GetHeight(), 50u);
        EXPECT_EQ(image->GetImageBitCount(), 8);
    }
    // The 50 x 50 image is centred: its left and right bands are the canvas fill, its middle is picture.
    EXPECT_EQ(std::string((const char*)f.GetFolder()), "/tmp/x/");

    std::vector<MCImage*> none;
    CDicomFile empty("/tmp/e.dcm", kExplicitLittle, "1.2.3.4", "1.2.3.5", "1.2.3.6", 10, 10,
                     CDicomHeader::FILEMODE_MONO8, 0, none);
    // With no images the object still gets a frame count, "0", and the single-frame class, and
    // asking for a frame gives null instead of failing.
    EXPECT_EQ(Value(empty, 0x0028, 0x0008), "0");
    EXPECT_EQ(Value(empty, 0x0008, 0x0016), "1.2.840.10008.5.1.4.1.1.7");
    EXPECT_EQ(empty.GetImage(0), nullptr);
}

// This constructor takes bare samples instead of images. The vector keeps its memory and is read
// again after the call, so the object must not free the buffer, unlike the compressed frames
// below, which are taken over.
TEST(CDicomFileNew, RawBufferFormMakesOneNativeFrame)
{
    TempDir tmp;
    std::vector<uint16_t> words(6 * 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = (uint16_t)(i * 1000);
    CDicomFile f(tmp.File("raw.dcm").c_str(), kExplicitLittle, "1.2.3.4", "1.2.3.5", "1.2.3.6", 6, 4,
                 CDicomHeader::FILEMODE_MONO16, (unsigned char*)words.data());
    EXPECT_EQ(Value(f, 0x0018, 0x1063), "<absent>");
    MCImage* image = f.GetImage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(memcmp(image->GetImageBits(), words.data(), words.size() * 2), 0);
    ASSERT_TRUE(f.WriteFile(CStringA(tmp.File("raw.dcm").c_str())));
    const std::string out = RunPython("import sys,pydicom;d=pydicom.dcmread(sys.argv[1]);"
                               "print(d.Rows,d.Columns,d.BitsAllocated,list(d.pixel_array.flatten()[:4]))",
                               {tmp.File("raw.dcm")});
    // Rows come before columns: a width of 6 and a height of 4 print as "4 6".
    EXPECT_EQ(out, "4 6 16 [0, 1000, 2000, 3000]\n");

    // A null buffer is allowed and gives a black frame: 5 x 3 pixels of three bytes, 45 zeros.
    CDicomFile zero("/tmp/z.dcm", kExplicitLittle, "1.2.3.4", "1.2.3.5", "1.2.3.6", 5, 3,
                    CDicomHeader::FILEMODE_RGB, nullptr);
    MCImage* black = zero.GetImage(0);
    ASSERT_NE(black, nullptr);
    ASSERT_EQ(black->GetWidth(), 5u);
    for (unsigned i = 0; i < 5 * 3 * 3; ++i)
        ASSERT_EQ(black->GetImageBits()[i], 0) << i;
}

// Encapsulated pixel data is a sequence whose first item is the offset table, followed here by one
// item per frame. The fill bytes are no real JPEG stream, which is enough because nothing here
// decodes them.
TEST(CDicomFileNew, CompressedFramesGetTheirOffsetTable)
{
    const char* const jpeg = "1.2.840.10008.1.2.4.50";
    unsigned sizes[] = {1000, 2000, 500};
    _COMPRESSEDFRAME frames[3];
    for (int i = 0; i < 3; ++i)
    {
        // Each buffer comes from malloc because the object takes it over and clears the caller's
        // pointer.
        frames[i] = {8, 8, sizes[i], static_cast<unsigned char*>(malloc(sizes[i]))};
        memset(frames[i].data, i + 1, sizes[i]);
    }
    CDicomFile f("/tmp/c.dcm", jpeg, "1.2.3.4", "1.2.3.5", "1.2.3.6", 8, 8, CDicomHeader::FILEMODE_MONO8, 0,
                 3, frames);
    EXPECT_EQ(frames[0].data, nullptr); // taken over
    EXPECT_EQ(Value(f, 0x0008, 0x0016), "1.2.840.10008.5.1.4.1.1.7.2");
    CDicomTag* pixels = f.GetTag(0x7FE0, 0x0010);
    ASSERT_NE(pixels, nullptr);
    // One table and three frames.
    ASSERT_EQ(pixels->GetSQTagCount(), 4UL);
    CDicomTag* table = pixels->GetSQTag(0UL);
    // Three frames of one 32-bit offset each.
    ASSERT_EQ(table->GetDataSize(), 12u);
    uint32_t offsets[3];
    memcpy(offsets, table->GetData(), 12);
    EXPECT_EQ(offsets[0], 0u);
    // Offsets count from the first frame's item, and each item has an 8-byte header (tag and
    // length). Frame 1 thus starts at 1000 + 8 = 1008, and frame 2 at 1008 + 2000 + 8 = 3016.
    EXPECT_EQ(offsets[1], 1008u);
    EXPECT_EQ(offsets[2], 3016u);
    // Item 2 is frame 1, since the table is item 0; that frame was filled with 2.
    EXPECT_EQ(pixels->GetSQTag(2UL)->GetData()[0], 2);

    // Written as they are: DCMTK sees three fragments and the offset table.
    TempDir tmp;
    ASSERT_TRUE(f.WriteFile(CStringA(tmp.File("c.dcm").c_str())));
    const auto dump = testsupport::Run({"dcmdump", "+P", "7fe0,0010", tmp.File("c.dcm")});
    EXPECT_NE(dump.out.find("PixelSequence"), std::string::npos) << dump.out;
    const std::string lens =
        RunPython("import sys,pydicom;from pydicom.encaps import generate_pixel_data_frame as g;"
           "d=pydicom.dcmread(sys.argv[1]);print([len(x) for x in g(d.PixelData,3)])",
           {tmp.File("c.dcm")});
    EXPECT_EQ(lens, "[1000, 2000, 500]\n");

    // No frames: only the empty offset table; odd fragments are padded to even lengths.
    CDicomFile none("/tmp/n.dcm", jpeg, "1.2.3.4", "1.2.3.5", "1.2.3.6", 8, 8, CDicomHeader::FILEMODE_MONO8,
                    0, 0, frames);
    // No count is passed, so it has to come from the object, which was made with zero frames; the
    // array's pointers are already null by now. The caller owns the element returned and deletes
    // it.
    auto* element = CDicomFile::InsertCompressedFrames(&none, frames);
    EXPECT_EQ(element->GetSQTagCount(), 1UL);
    delete element;
    _COMPRESSEDFRAME odd{1, 1, 3, static_cast<unsigned char*>(malloc(3))};
    CDicomFile one("/tmp/o.dcm", jpeg, "1.2.3.4", "1.2.3.5", "1.2.3.6", 1, 1, CDicomHeader::FILEMODE_MONO8, 0,
                   1, &odd);
    // DICOM values have even lengths, so the 3-byte frame is stored as 4.
    EXPECT_EQ(one.GetTag(0x7FE0, 0x0010)->GetSQTag(1UL)->GetDataSize(), 4u);
}

// Turns an image object into a report in place: the patient and study stay, while the series, the
// instance and the file name become new ones, and the image elements go.
TEST(CDicomFileNew, EncapsulatedPdfIsValidAndGivesTheSameDocumentBack)
{
    TempDir tmp;
    const std::string pdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                            "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n!!";
    ASSERT_EQ(pdf.size() % 2, 1u); // odd: the value is padded, the document is not
    // A patient's image as the source header.
    std::vector<MCImage*> images{Grey8(4, 4, 0)};
    CDicomFile f(tmp.File("src.dcm").c_str(), kExplicitLittle, "1.2.3.4", "1.2.3.5", "1.2.3.6", 4, 4,
                 CDicomHeader::FILEMODE_MONO8, 0, images);
    f.SetPatientName(CStringA("DOE^JANE"));
    f.SetPatientID(CStringA("PID42"));
    auto* document = static_cast<unsigned char*>(malloc(pdf.size()));
    memcpy(document, pdf.data(), pdf.size());
    // The 7 becomes the series number; the instance number starts again at 1.
    f.ConvertToEncaptulatedFile(document, (unsigned)pdf.size(), 7, "application/pdf");
    EXPECT_EQ(Value(f, 0x0008, 0x103E), "PDF Report");
    EXPECT_EQ(Value(f, 0x0008, 0x0060), "OT");
    EXPECT_EQ(Value(f, 0x0020, 0x0013), "1");
    EXPECT_EQ(Value(f, 0x0020, 0x0011), "7");
    EXPECT_EQ(Value(f, 0x0010, 0x0010), "DOE^JANE");
    EXPECT_EQ(Value(f, 0x0020, 0x000D), "1.2.3.5");
    EXPECT_NE(Value(f, 0x0020, 0x000E), "1.2.3.6");
    // The new instance UID has to reach the meta group too, or the file would carry two
    // identities.
    EXPECT_EQ(Value(f, 0x0008, 0x0018), Value(f, 0x0002, 0x0003));
    EXPECT_EQ(std::string((const char*)f.GetFileName()), Value(f, 0x0008, 0x0018));
    EXPECT_EQ(f.GetTag(0x7FE0, 0x0010), nullptr);
    EXPECT_EQ(f.GetTag(0x0028, 0x0010), nullptr);

    const std::string path = tmp.File("pdf.dcm");
    ASSERT_TRUE(f.WriteFile(CStringA(path.c_str())));
    if (HaveProgram("dciodvfy"))
    {
        EXPECT_EQ(DciodvfyLines(path, "Error"), std::vector<std::string>{});
        for (const std::string& line : DciodvfyLines(path, "Warning"))
            std::printf("dciodvfy pdf: %s\n", line.c_str());
    }
    const auto r = testsupport::Run({"dcm2pdf", path, tmp.File("out.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string back = ReadWholeFile(tmp.File("out.pdf"));
    // The stored value has a pad byte, so getting the exact document back depends on its true, odd
    // length being recorded as well.
    EXPECT_EQ(back, pdf);
    EXPECT_EQ(
        RunPython("import sys,pydicom;d=pydicom.dcmread(sys.argv[1]);print(d.EncapsulatedDocumentLength)", {path}),
        std::to_string(pdf.size()) + "\n");
}

// The derived object takes the elements up to group 0028, which leaves out overlays and pixel
// data, and belongs to no file.
TEST(CDicomFileDerived, DerivedObjectKeepsOnlyTheHeader)
{
    std::vector<MCImage*> images{Grey8(4, 4, 0)};
    CDicomFile source("/tmp/s.dcm", kExplicitLittle, "1.2.3.4", "1.2.3.5", "1.2.3.6", 4, 4,
                      CDicomHeader::FILEMODE_MONO8, 0, images);
    // Builds the pixel data element from the images, so that its absence from the derived object
    // proves something.
    ASSERT_TRUE(source.RefreshImages());
    CDicomTag overlay((unsigned short)0x6000, (unsigned short)0x0010, "4");
    source.AddTag(&overlay);
    ASSERT_NE(source.GetTag(0x7FE0, 0x0010), nullptr);

    CDicomFile derived;
    derived.CreateDerivedFromFile(&source);
    EXPECT_EQ(derived.GetTag(0x7FE0, 0x0010), nullptr);
    for (unsigned long i = 0; i < derived.GetTagCount(); ++i)
        EXPECT_LE(derived.GetTag(i)->GetGroup(), 0x0028);
    // The source's instance UID is carried over, not renewed.
    EXPECT_EQ(Value(derived, 0x0008, 0x0018), "1.2.3.4");
    EXPECT_EQ(derived.m_nRows, 4);
    EXPECT_TRUE(std::string((const char*)derived.GetFullPath()).empty());

    // A null source empties an object that was already filled.
    derived.CreateDerivedFromFile(nullptr);
    EXPECT_EQ(derived.GetTagCount(), 0UL);
}

// Merges the header of a grey object into a colour one. Elements that differ take the other's
// value, and the frames have to follow the new photometric interpretation, going from 24 to 8
// bits, or header and pixels would disagree.
TEST(CDicomFileDerived, MergeReplacesDiffersDropsMissingAndTurnsColourGrey)
{
    std::vector<MCImage*> colour{Rgb(4, 4), Rgb(4, 4)};
    CDicomFile target("/tmp/t.dcm", kExplicitLittle, "1.2.3.4", "1.2.3.5", "1.2.3.6", 4, 4,
                      CDicomHeader::FILEMODE_RGB, 0, colour);
    ASSERT_TRUE(target.RefreshImages());
    std::vector<MCImage*> grey{Grey8(4, 4, 0), Grey8(4, 4, 1)};
    CDicomFile other("/tmp/o.dcm", kExplicitLittle, "9.9.9", "1.2.3.5", "1.2.3.6", 4, 4,
                     CDicomHeader::FILEMODE_MONO8, 0, grey);
    // Removed from one side so that the merge has an element to drop.
    other.RemoveTag(0x0008, 0x0070);

    target.ModifyFile(&other, true);
    EXPECT_EQ(Value(target, 0x0008, 0x0018), "9.9.9");
    EXPECT_EQ(Value(target, 0x0028, 0x0004), "MONOCHROME2");
    EXPECT_EQ(target.GetTag(0x0008, 0x0070), nullptr); // dropped: the other lacks it
    EXPECT_NE(target.GetTag(0x7FE0, 0x0010), nullptr); // pixel data always stays
    for (unsigned i = 0; i < 2; ++i)
    {
        ASSERT_NE(target.GetImage(i), nullptr);
        EXPECT_EQ(target.GetImage(i)->GetImageBitCount(), 8);
    }

    // Equal elements change nothing.
    const std::string before = Value(target, 0x0008, 0x0016);
    // Source and target are the same object here, so the merge must also cope with reading the
    // list it works on.
    target.ModifyFile(&target, false);
    EXPECT_EQ(Value(target, 0x0008, 0x0016), before);
}
