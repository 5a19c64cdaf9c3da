// Header adjustments: size and spacing, numbers, square pixels, colour rewrites; splitting an enhanced
// multi-frame file and joining the frames again, checked with pydicom; element and file comparisons.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "MCImage.h"
#include "PeerChecks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace testsupport;

namespace
{
// Returns a heap object that the caller has to pass on or delete: Put deletes it after AddTag,
// while the write lambda in the comparison test gives it to InsertTag and lets go of it.
CDicomTag* Text(unsigned short g, unsigned short e, const char* value)
{
    auto* t = new CDicomTag(g, e, value);
    t->ValidateTag(nullptr);
    return t;
}

// Reads an element as text for the expectations. A missing element gives a marker of its own, so
// it cannot be confused with an empty one, and trimming drops the padding that DICOM adds to reach
// an even length.
std::string Value(const CDicomHeader& h, unsigned short g, unsigned short e)
{
    CDicomTag* t = h.GetTag(g, e);
    if (!t) return "<absent>";
    // A single US value is two binary bytes, not text, so it is turned into decimal digits here; a
    // US element of any other length goes through GetAsciiString.
    if (t->GetVR() == "US" && t->GetDataSize() == 2) return std::to_string(t->GetUIntegerValue());
    CStringA text = t->GetAsciiString();
    text.Trim();
    return std::string((const char*)text);
}

// Stores the two bytes of value in host order as a binary element. Both the tag and the value live
// on this stack frame, so the helper relies on AddTag holding on to neither pointer.
void PutUS(CDicomFile& f, unsigned short g, unsigned short e, unsigned short value)
{
    CDicomTag t(g, e, 2u, reinterpret_cast<unsigned char*>(&value));
    f.AddTag(&t);
}

// The text counterpart of PutUS. The tag is deleted right after AddTag, so here too the file must
// not depend on the object passed in.
void Put(CDicomFile& f, unsigned short g, unsigned short e, const char* value)
{
    CDicomTag* t = Text(g, e, value);
    f.AddTag(t);
    delete t;
}

// An enhanced CT of three 8 x 6 frames: positions per frame, orientation and pixel measures shared.
const char* const kMakeEnhanced = R"(
import sys, numpy as np, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian
d = Dataset()
d.file_meta = FileMetaDataset()
d.file_meta.MediaStorageSOPClassUID = sys.argv[2]
d.file_meta.MediaStorageSOPInstanceUID = '1.2.3.4.5.6'
d.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
d.SOPClassUID = d.file_meta.MediaStorageSOPClassUID
d.SOPInstanceUID = '1.2.3.4.5.6'
d.Modality = 'CT'
d.PatientName = 'SPLIT^ME'
d.StudyInstanceUID = '1.2.3.4'
d.SeriesInstanceUID = '1.2.3.4.5'
d.InstanceNumber = 1
d.Rows, d.Columns = 6, 8
d.SamplesPerPixel = 1
d.PhotometricInterpretation = 'MONOCHROME2'
d.BitsAllocated, d.BitsStored, d.HighBit, d.PixelRepresentation = 16, 16, 15, 0
d.NumberOfFrames = 3
shared = Dataset()
o = Dataset(); o.ImageOrientationPatient = [0, 1, 0, 0, 0, -1]
m = Dataset(); m.PixelSpacing = [0.7, 0.8]; m.SliceThickness = 2
shared.PlaneOrientationSequence = Sequence([o])
shared.PixelMeasuresSequence = Sequence([m])
d.SharedFunctionalGroupsSequence = Sequence([shared])
frames = []
for i in range(3):
    p = Dataset(); p.ImagePositionPatient = [10 * i, 1, 2]
    f = Dataset(); f.PlanePositionSequence = Sequence([p])
    frames.append(f)
d.PerFrameFunctionalGroupsSequence = Sequence(frames)
d.PixelData = (np.arange(3 * 48, dtype=np.uint16) * 100).tobytes()
d.save_as(sys.argv[1], write_like_original=False)
)";
} // namespace

// One file goes through the changes in sequence, so each expectation builds on the size and
// spacing left by the steps before it.
TEST(CDicomFileAdjust, SizeSpacingNumbersAndAspectRatio)
{
    CDicomFile f;
    Put(f, 0x0028, 0x0010, "512");
    f.ChangeImageSize(0, 512, 512, false);
    Put(f, 0x0028, 0x0030, "0.5\\0.5");
    // With true the spacing follows the size so that the imaged area stays the same: 512 to 256
    // columns doubles 0.5 to 1.0 horizontally, and 512 to 128 rows makes 0.5 four times larger,
    // 2.0, vertically.
    f.ChangeImageSize(0, 256, 128, true);
    EXPECT_EQ(f.m_nColumns, 256);
    EXPECT_EQ(f.m_nRows, 128);
    EXPECT_EQ(Value(f, 0x0028, 0x0011), "256");
    double h = 0, v = 0;
    ASSERT_TRUE(f.GetPixelSpacing(0UL, h, v));
    EXPECT_DOUBLE_EQ(h, 1.0);
    EXPECT_DOUBLE_EQ(v, 2.0);
    // With false only the size changes: the columns drop from 256 to 64 and the horizontal spacing
    // is still 1.0.
    f.ChangeImageSize(0, 64, 64, false);
    ASSERT_TRUE(f.GetPixelSpacing(0UL, h, v));
    EXPECT_DOUBLE_EQ(h, 1.0);

    f.ChangeImageNumber(-3);
    EXPECT_EQ(Value(f, 0x0020, 0x0013), "-3");
    // Both calls write the same element, (0020,0013), so 12 replaces the -3 set before; the
    // negative number shows that the value is written with its sign.
    f.ChangeInstanceNumber(12);
    EXPECT_EQ(Value(f, 0x0020, 0x0013), "12");
    f.ChangeSeriesNumber(7);
    EXPECT_EQ(Value(f, 0x0020, 0x0011), "7");

    // The ratio is written as vertical\horizontal, and every case starts from 100 columns by 200
    // rows. The longer side of the pixel decides which axis grows: 3\2 gives 200 * 3 / 2 = 300
    // rows, 1\2 gives 100 * 2 = 200 columns. A ratio of 1\1 or none leaves the size alone.
    struct Case
    {
        const char* ratio;
        int columns, rows;
    } cases[] = {{"1\\1", 100, 200}, {"3\\2", 100, 300}, {"1\\2", 200, 200}, {nullptr, 100, 200}};
    for (const Case& c : cases)
    {
        CDicomFile g;
        g.ChangeImageSize(0, 100, 200, false);
        if (c.ratio) Put(g, 0x0028, 0x0034, c.ratio);
        g.RemoveAspectRatio();
        EXPECT_EQ(g.m_nColumns, c.columns) << (c.ratio ? c.ratio : "none");
        EXPECT_EQ(g.m_nRows, c.rows);
        // The ratio has to go once the pixels are square; if it stayed, a reader would stretch the
        // image a second time.
        EXPECT_EQ(g.GetTag(0x0028, 0x0034), nullptr);
    }
}

TEST(CDicomFileAdjust, ColourRewritesDropThePalette)
{
    for (bool rgb : {true, false})
    {
        CDicomFile f;
        PutUS(f, 0x0028, 0x0002, 1);
        Put(f, 0x0028, 0x0004, "PALETTE COLOR");
        PutUS(f, 0x0028, 0x0100, 16);
        // The palette descriptors, the palette UID and the palette data for red, green and blue.
        // Only their presence matters here, so a dummy value will do.
        for (unsigned short e : {0x1101, 0x1102, 0x1103, 0x1199, 0x1201, 0x1202, 0x1203})
            Put(f, 0x0028, e, "1");
        // The file serves as its own source, so its pixel description is set from the elements
        // just put in before the rewrite starts.
        f.SetPixelModule(f);
        rgb ? f.ConvertHeaderToRGB() : f.ConvertHeaderToMono2();
        for (unsigned short e : {0x1101, 0x1102, 0x1103, 0x1199, 0x1201, 0x1202, 0x1203})
            EXPECT_EQ(f.GetTag((unsigned short)0x0028, e), nullptr) << e;
        EXPECT_EQ(Value(f, 0x0028, 0x0004), rgb ? "RGB" : "MONOCHROME2");
        EXPECT_EQ(f.m_nSamplesPerPixel, rgb ? 3 : 1);
        // Either rewrite brings the 16 allocated bits down to 8, and the high bit follows as 8 - 1
        // = 7.
        EXPECT_EQ(f.m_nBitsAllocated, 8);
        EXPECT_EQ(f.m_nHighBit, 7);
        EXPECT_EQ(rgb ? f.IsRGBColor() : f.IsMonochrome2(), true);
    }
}

// An enhanced class keeps its groups in a one-frame copy: the shared ones and the frame's own item.
TEST(CDicomFileAdjust, SplitOfAnEnhancedClassKeepsTheSharedGroupsAndTheFramesItem)
{
    TempDir tmp;
    const std::string source = tmp.File("enhanced.dcm");
    // This UID is Enhanced CT Image Storage, a class defined with functional groups. The next test
    // feeds the same data under the plain CT Image Storage UID, and that difference alone changes
    // what a split must leave in the header.
    RunPython(kMakeEnhanced, {source, "1.2.840.10008.5.1.4.1.1.2.1"});
    CDicomFile multi;
    ASSERT_TRUE(multi.ReadFile(CStringA(source.c_str()), true));
    std::vector<std::string> parts;
    for (unsigned long frame = 0; frame < 3; ++frame)
    {
        // Each frame starts from a new copy, because the conversion rewrites the header in place
        // and multi must stay whole for the frames that follow.
        CDicomFile one(&multi, false);
        one.ConvertMultiFrameHeaderToSingleFrame(frame);
        // The header conversion picks the frame's item, but the pixels are set separately: one
        // image goes in, to match the single frame the header now declares.
        std::vector<MCImage*> image{multi.GetImage((unsigned)frame)};
        ASSERT_TRUE(one.ReplaceImages(image));
        // The position stays inside the frame's group and is not copied to the top level, yet
        // GetImagePosition must still find it there: x is 10 times the frame number.
        EXPECT_EQ(one.GetTag(0x0020, 0x0032), nullptr);
        double x = 0, y = 0, z = 0;
        EXPECT_TRUE(one.GetImagePosition(0, x, y, z));
        EXPECT_EQ(x, 10.0 * frame);
        parts.push_back(tmp.File("frame" + std::to_string(frame) + ".dcm"));
        ASSERT_TRUE(one.WriteFile(CStringA(parts.back().c_str())));
    }
    const char* const kReadGroups = R"(
import sys, pydicom
for p in sys.argv[1:]:
    d = pydicom.dcmread(p)
    s = d.SharedFunctionalGroupsSequence[0]
    print(d.NumberOfFrames, len(d.PerFrameFunctionalGroupsSequence),
          [float(x) for x in d.PerFrameFunctionalGroupsSequence[0].PlanePositionSequence[0].ImagePositionPatient],
          [float(x) for x in s.PixelMeasuresSequence[0].PixelSpacing], 'ImagePositionPatient' in d,
          int(d.pixel_array[0, 0]))
)";
    // Each frame has 48 samples that rise by 100, so the first sample of frame n is n * 4800. The
    // last column thus proves that the pixels belong to the same frame as the position beside
    // them.
    EXPECT_EQ(RunPython(kReadGroups, parts), "1 1 [0.0, 1.0, 2.0] [0.7, 0.8] False 0\n"
                                             "1 1 [10.0, 1.0, 2.0] [0.7, 0.8] False 4800\n"
                                             "1 1 [20.0, 1.0, 2.0] [0.7, 0.8] False 9600\n");
    // A frame beyond the per-frame items has no item to keep.
    CDicomFile late(&multi, false);
    // The file has frames 0 to 2. For frame 5 the per-frame sequence (5200,9230) is dropped
    // altogether, while the shared one (5200,9229) still applies and stays.
    late.ConvertMultiFrameHeaderToSingleFrame(5);
    EXPECT_EQ(late.GetTag(0x5200, 0x9230), nullptr);
    EXPECT_NE(late.GetTag(0x5200, 0x9229), nullptr);
}

// A class without functional groups takes the frame's values out of any it has, and they go.
TEST(CDicomFileAdjust, SplitKeepsEachFramesGeometryAndJoinKeepsTheOrder)
{
    TempDir tmp;
    const std::string source = tmp.File("enhanced.dcm");
    // Plain CT Image Storage: the functional groups are in the file although its class does not
    // define them.
    RunPython(kMakeEnhanced, {source, "1.2.840.10008.5.1.4.1.1.2"});
    CDicomFile multi;
    ASSERT_TRUE(multi.ReadFile(CStringA(source.c_str()), true));
    ASSERT_EQ(multi.m_nFrames, 3);

    std::vector<std::string> parts;
    for (unsigned long frame = 0; frame < 3; ++frame)
    {
        CDicomFile one(&multi, false);
        one.ConvertMultiFrameHeaderToSingleFrame(frame);
        std::vector<MCImage*> image{multi.GetImage((unsigned)frame)};
        ASSERT_TRUE(one.ReplaceImages(image));
        // Every single file is an object of its own and needs its own instance UID, here ending in
        // 1 to 3. The data set (0008,0018) and the file meta information (0002,0003) must carry
        // the same one.
        const std::string uid = "1.2.3.4.5.6." + std::to_string(frame + 1);
        Put(one, 0x0008, 0x0018, uid.c_str());
        Put(one, 0x0002, 0x0003, uid.c_str());
        parts.push_back(tmp.File("frame" + std::to_string(frame) + ".dcm"));
        ASSERT_TRUE(one.WriteFile(CStringA(parts.back().c_str())));
    }
    const char* const kReadSingles = R"(
import sys, pydicom
for i, p in enumerate(sys.argv[1:]):
    d = pydicom.dcmread(p)
    print(d.NumberOfFrames, d.InstanceNumber, [float(x) for x in d.ImagePositionPatient],
          [float(x) for x in d.ImageOrientationPatient], [float(x) for x in d.PixelSpacing],
          float(d.SliceThickness), 'PerFrameFunctionalGroupsSequence' in d,
          'SharedFunctionalGroupsSequence' in d, int(d.pixel_array[0, 0]))
)";
    // The instance number is the frame index plus one. The position comes from the frame's own
    // item; orientation, spacing and thickness come from the shared groups. All are now top-level
    // elements, and the two False columns show that both sequences are gone.
    EXPECT_EQ(RunPython(kReadSingles, parts),
              "1 1 [0.0, 1.0, 2.0] [0.0, 1.0, 0.0, 0.0, 0.0, -1.0] [0.7, 0.8] 2.0 False False 0\n"
              "1 2 [10.0, 1.0, 2.0] [0.0, 1.0, 0.0, 0.0, 0.0, -1.0] [0.7, 0.8] 2.0 False False 4800\n"
              "1 3 [20.0, 1.0, 2.0] [0.0, 1.0, 0.0, 0.0, 0.0, -1.0] [0.7, 0.8] 2.0 False False 9600\n");

    // Joined again in the order given: the first file's header with every frame. The single files have
    // non-square pixels, whose frame images are reshaped when read and sampled back when written, so a
    // sample may move by one; the frames are 4800 apart, which is what shows their order.
    std::vector<std::unique_ptr<CDicomFile>> singles;
    // These vectors borrow pointers from the files in singles, which must therefore outlive the
    // join. The unique_ptr elements keep each file at a fixed address while the vector grows.
    std::vector<MCImage*> images;
    std::vector<CDicomTag*> positions, orientations;
    for (const std::string& p : parts)
    {
        singles.push_back(std::make_unique<CDicomFile>());
        ASSERT_TRUE(singles.back()->ReadFile(CStringA(p.c_str()), true));
        images.push_back(singles.back()->GetImage(0));
        positions.push_back(singles.back()->GetTag(0x0020, 0x0032));
        orientations.push_back(singles.back()->GetTag(0x0020, 0x0037));
    }
    CDicomFile joined(singles[0].get(), false);
    // The three vectors run in parallel: entry i of each describes frame i of the result.
    ASSERT_TRUE(joined.ConvertToMultiFrame(images, positions, orientations));
    // A top-level position or instance number copied from the first file would be wrong for the
    // other frames, so neither may remain.
    EXPECT_EQ(joined.GetTag(0x0020, 0x0032), nullptr);
    EXPECT_EQ(joined.GetTag(0x0020, 0x0013), nullptr);
    const std::string back = tmp.File("joined.dcm");
    ASSERT_TRUE(joined.WriteFile(CStringA(back.c_str())));
    ASSERT_TRUE(joined.WriteFile(CStringA(back.c_str()))); // the pixels stay for a second write
    // The samples are widened to int before subtracting, since in 16 unsigned bits a difference of
    // -1 would wrap to 65535 and break the tolerance of one.
    const char* const kReadJoined = R"(
import sys, pydicom, numpy as np
d = pydicom.dcmread(sys.argv[1]); o = pydicom.dcmread(sys.argv[2])
print(d.NumberOfFrames, [[float(x) for x in f.PlanePositionSequence[0].ImagePositionPatient]
      for f in d.PerFrameFunctionalGroupsSequence],
      [list(f.PlaneOrientationSequence[0].ImageOrientationPatient) == [0, 1, 0, 0, 0, -1]
      for f in d.PerFrameFunctionalGroupsSequence],
      int(np.abs(d.pixel_array.astype(int) - o.pixel_array.astype(int)).max()) <= 1)
)";
    EXPECT_EQ(RunPython(kReadJoined, {back, source}), "3 [[0.0, 1.0, 2.0], [10.0, 1.0, 2.0], [20.0, 1.0, 2.0]] "
                                               "[True, True, True] True\n");
    // DCMTK reads the joined file through to its end.
    const auto dump = testsupport::Run({"dcmdump", "-q", back});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;

    // A frame beyond the per-frame items takes no position but still loses both groups.
    CDicomFile late(&multi, false);
    late.ConvertMultiFrameHeaderToSingleFrame(5);
    EXPECT_EQ(Value(late, 0x0028, 0x0008), "1");
    // The number is still computed from the frame asked for, 5 + 1, even though no such frame
    // exists.
    EXPECT_EQ(Value(late, 0x0020, 0x0013), "6");
    EXPECT_EQ(late.GetTag(0x0020, 0x0032), nullptr);
    EXPECT_EQ(late.GetTag(0x5200, 0x9229), nullptr);
    EXPECT_EQ(late.GetTag(0x5200, 0x9230), nullptr);
}

TEST(CDicomFileAdjust, JoinOnlyBuildsGroupsForImagingModalities)
{
    // Four bytes make a 2 x 2 image of 8 bits. The unique_ptrs own both images and the same
    // pointers go into the join for each modality, so the join must not take them over.
    auto image = [] { return new MCImage((unsigned char*)"\1\2\3\4", 2, 2, 8, false, 0, 255, 0, 0); };
    std::unique_ptr<MCImage> a(image()), b(image());
    std::vector<MCImage*> images{a.get(), b.get()};
    for (const char* modality : {"CR", "CT"})
    {
        SCOPED_TRACE(modality);
        CDicomFile f;
        Put(f, 0x0008, 0x0060, modality);
        PutUS(f, 0x0028, 0x0002, 1);
        Put(f, 0x0028, 0x0004, "MONOCHROME2");
        PutUS(f, 0x0028, 0x0010, 2);
        PutUS(f, 0x0028, 0x0011, 2);
        PutUS(f, 0x0028, 0x0100, 8);
        // Instance number, position, orientation and slice location: values that describe a single
        // image. They have to disappear for both modalities, not only where groups are built.
        for (unsigned short e : {0x0013, 0x0032, 0x0037, 0x1041})
            Put(f, 0x0020, e, "1");
        f.SetPixelModule(f);
        std::vector<CDicomTag*> none;
        const bool ct = modality[1] == 'T';
        // For CR the result is false, but the join is not undone: the checks below still expect
        // the elements removed, two frames and pixel data. The return value only tells whether
        // groups were built.
        EXPECT_EQ(f.ConvertToMultiFrame(images, none, none), ct) << modality;
        for (unsigned short e : {0x0013, 0x0032, 0x0037, 0x1041})
            EXPECT_EQ(f.GetTag((unsigned short)0x0020, e), nullptr);
        EXPECT_EQ(f.m_nFrames, 2);
        ASSERT_NE(f.GetTag(0x7FE0, 0x0010), nullptr);
        CDicomTag* groups = f.GetTag(0x5200, 0x9230);
        EXPECT_EQ(groups != nullptr, ct);
        if (groups)
        {
            // No positions or orientations were given, so the sequence exists but holds no items.
            EXPECT_EQ(groups->GetSQTagCount(), 0UL);
        }
    }
}

TEST(CDicomFileAdjust, ElementAndFileComparisons)
{
    CDicomFile f1, f2;
    CDicomTag a((unsigned short)0x0010, (unsigned short)0x0010),
        b((unsigned short)0x0010, (unsigned short)0x0010);
    // Two elements without a value count as equal, while a missing file or element makes the
    // answer false.
    EXPECT_TRUE(CDicomFile::IsEqualTags(&f1, &a, &f2, &b));
    EXPECT_FALSE(CDicomFile::IsEqualTags(nullptr, &a, &f2, &b));
    EXPECT_FALSE(CDicomFile::IsEqualTags(&f1, &a, &f2, nullptr));
    // The names have the same length and differ only in the last letter, so comparing sizes alone
    // would not tell them apart.
    CDicomTag c((unsigned short)0x0010, (unsigned short)0x0010, "DOE"),
        d((unsigned short)0x0010, (unsigned short)0x0010, "DOF");
    EXPECT_FALSE(CDicomFile::IsEqualTags(&f1, &c, &f2, &d));
    EXPECT_TRUE(CDicomFile::CompareTags(a, b));
    EXPECT_FALSE(CDicomFile::CompareTags(c, d));

    // Pixel data held as frames compares frame by frame.
    auto frames = [](unsigned char fill)
    {
        auto* p = new CDicomTag7FE0(0x7FE0, 0x0010);
        p->SetVR(CStringA("OW"));
        auto* bytes = static_cast<unsigned char*>(malloc(8));
        memset(bytes, fill, 8);
        p->AddFrame(bytes, 8);
        // The length is set by hand to the total of the frames, here one frame of 8 bytes.
        p->SetLongSize(8);
        return std::unique_ptr<CDicomTag7FE0>(p);
    };
    auto p1 = frames(1), p2 = frames(1), p3 = frames(2);
    EXPECT_TRUE(CDicomFile::IsEqualTags(&f1, p1.get(), &f2, p2.get()));
    // Frame count and length agree with p1; only the bytes inside the frame differ.
    EXPECT_FALSE(CDicomFile::IsEqualTags(&f1, p1.get(), &f2, p3.get()));

    TempDir tmp;
    // A file of the text elements, inserted in the order given.
    const auto write = [&](const char* name, std::initializer_list<std::tuple<int, int, const char*>> elements)
    {
        CDicomFile file;
        for (auto [g, e, v] : elements)
        {
            // Unlike in Put, the tag is not deleted here: it is left to the file it is inserted
            // into.
            CDicomTag* t = Text((unsigned short)g, (unsigned short)e, v);
            file.InsertTag(t, false);
        }
        file.ConvertToPart10();
        return file.WriteFile(CStringA(tmp.File(name).c_str()));
    };
    ASSERT_TRUE(write("a.dcm", {{0x0008, 0x0060, "OT"}, {0x0010, 0x0010, "DOE^J"}, {0x0010, 0x0020, "ID1"}}));
    // The same elements in another order.
    ASSERT_TRUE(write("b.dcm", {{0x0008, 0x0060, "OT"}, {0x0010, 0x0020, "ID1"}, {0x0010, 0x0010, "DOE^J"}}));
    WriteWholeFile(tmp.File("junk"), "not dicom at all");

    FILE* fa = fopen(tmp.File("a.dcm").c_str(), "rb");
    // A second stream on the same file, so that both sides of the first comparison have a read
    // position of their own.
    FILE* fa2 = fopen(tmp.File("a.dcm").c_str(), "rb");
    FILE* fb = fopen(tmp.File("b.dcm").c_str(), "rb");
    FILE* junk = fopen(tmp.File("junk").c_str(), "rb");
    ASSERT_TRUE(fa && fa2 && fb && junk);
    EXPECT_TRUE(CDicomFile::CompareFiles(fa, fa2));
    // Here both sides share one stream and one position; reading them in turn without seeking
    // would give each side a different part of the file.
    EXPECT_TRUE(CDicomFile::CompareFiles(fa, fa));
    // The order of the elements counts: the same three values stored in another sequence make the
    // files unequal.
    EXPECT_FALSE(CDicomFile::CompareFiles(fa, fb));
    // A file that is not DICOM and a null stream both give false.
    EXPECT_FALSE(CDicomFile::CompareFiles(fa, junk));
    EXPECT_FALSE(CDicomFile::CompareFiles(fa, nullptr));
    for (FILE* f : {fa, fa2, fb, junk})
        fclose(f);
}
