// Annotations and measurements written into series files and read back by new series, checked against
// pydicom's view of the private block and dciodvfy's verdict on the written files.
#include "CCobbAngle.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "MCImage.h"
#include "SeriesFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using seriesfixtures::File;
using testsupport::kPython;
using testsupport::TempDir;

// Run as a script with a command word: "make" fills a folder with the older-form files, "dump"
// prints one file's block as text. The strings looked up in the tests below are therefore tied to
// the wording of that output.
const std::string kHelper = QM_SOURCE_DIR "/tests/core/series/stored_annotations.py";

// Gives null both when the file can't be read and when the series refuses it, so callers assert on
// the result before touching a frame.
std::unique_ptr<CDicomSeries> Open(const std::string& path)
{
    CDicomFile* file = seriesfixtures::ReadDicomFile(path);
    if (!file) return nullptr;
    auto series = std::make_unique<CDicomSeries>();
    std::vector<CDicomFile*> files{file};
    if (!series->CreateFromFiles(files)) return nullptr;
    return series;
}

// The folder of the older-form files, made once.
const std::string& OlderForms()
{
    return testsupport::ScriptFolder(kHelper, {"make"}).Path();
}

// A failed run is recorded as a test failure but does not stop the test. Whatever was printed is
// still returned, and the callers stream it into their messages so that a mismatch shows the whole
// dump.
std::string Dump(const std::string& path)
{
    const auto r = testsupport::Run({kPython, kHelper, "dump", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// The fourth byte of the colour is left out, so two colours that differ only there describe the
// same.
std::string Colour(_MRGBQUAD c)
{
    return std::to_string(c.rgbRed) + "/" + std::to_string(c.rgbGreen) + "/" + std::to_string(c.rgbBlue);
}

std::string Point(_POINT p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// Everything the stored form keeps of a frame's objects, in list order.
std::string Describe(CDicomFrame* frame)
{
    // The text is compared as a whole between a drawn and a reread frame, so order and count
    // matter as much as the values. A frame without objects gives an empty string, which the tests
    // use to show that nothing was read.
    std::ostringstream out;
    CAnnotations* list = frame->GetAnnotations();
    for (unsigned long i = 0; i < list->GetAnnotationCount(); ++i)
    {
        CAnnotation* a = list->GetAnnotation(i);
        // The type is printed as its number. In the literal expectations of the older-form test, 1
        // is a text and 3 a distance.
        out << "annotation " << int(a->GetType()) << " points";
        for (int k = 0; k < a->GetPointCount(); ++k)
            out << " " << Point(a->GetPoint(k));
        // A null text prints as an empty one, because streaming a null char pointer is undefined.
        // The description can't tell the two apart.
        out << " offsets " << a->GetOffsetX() << "," << a->GetOffsetY() << " colour " << Colour(a->GetColor())
            << " text '" << (a->GetText() ? a->GetText() : "") << "' region " << a->GetUSRegion() << "\n";
    }
    for (unsigned long i = 0; i < frame->GetRoiCount(); ++i)
    {
        CRoi* roi = frame->GetRoi(i);
        const CRect rc = roi->GetROIRect();
        out << "roi " << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom << " rectangle "
            << roi->IsRectangle() << " offsets " << roi->GetOffsetX() << "," << roi->GetOffsetY()
            << " voxels " << roi->GetROIVoxelCount() << " min " << roi->GetROIMinValue() << " max "
            << roi->GetROIMaxValue() << " mean " << roi->GetROIMeanValue() << "\n";
    }
    for (long long i = 0; i < frame->GetPolylineCount(); ++i)
    {
        CPolyline* p = frame->GetPolyline(i);
        out << "polyline";
        // Lines are printed as pairs of end points, so a polyline through three points shows two
        // pairs with the middle point repeated.
        for (unsigned long k = 0; k < p->GetLineCount(); ++k)
            out << " " << Point(CPoint(p->GetLine(k)->GetFirstPoint())) << "-"
                << Point(CPoint(p->GetLine(k)->GetLastPoint()));
        out << " offsets " << p->GetOffsetX() << "," << p->GetOffsetY() << "\n";
    }
    for (long long i = 0; i < frame->GetCobbAngleCount(); ++i)
    {
        CCobbAngle* c = frame->GetCobbAngle(i);
        // Starts at 0 so that the printed angle is defined even when GetAngle reports that there
        // is none.
        double angle = 0;
        const bool finalized = c->GetAngle(angle);
        out << "cobb";
        for (unsigned long k = 0; k < c->GetLineCount(); ++k)
            out << " " << Point(CPoint(c->GetLine(k)->GetFirstPoint())) << "-"
                << Point(CPoint(c->GetLine(k)->GetLastPoint()));
        // The stream prints six significant digits, so angles are compared to that precision here.
        // The test on non-square pixels checks them to 1e-9.
        out << " offsets " << c->GetOffsetX() << "," << c->GetOffsetY() << " angle " << finalized << " "
            << angle << "\n";
    }
    return out.str();
}

// One object of every kind on the frame, each with values the stored form keeps.
void DrawEveryKind(CDicomFrame* frame)
{
    // Negative and positive offsets are mixed on purpose of coverage: a negative one comes back
    // right only if the reader restores the sign of the 16 bits stored.
    CAnnotation* text = frame->CreateTextAnnotation("left");
    text->SetOffsetX(-5);
    text->SetOffsetY(3);
    // The members are given in the order blue, green, red. Red 30, green 20 and blue 10 make the
    // stored number 30 + 20 * 256 + 10 * 65536 = 660510, which the dump is checked for.
    text->SetColor(_MRGBQUAD{10, 20, 30, 0});
    CAnnotation* arrow = frame->CreateArrowAnnotation(CPoint(2, 3), CPoint(12, 14));
    arrow->SetOffsetX(3);
    arrow->SetOffsetY(-2);
    arrow->SetColor(_MRGBQUAD{200, 100, 50, 0});
    // The region has no element of its own in the dump: it follows the two points as a fifth
    // value, giving 1,1,9,7,7.
    frame->CreateDistanceAnnotation(CPoint(1, 1), CPoint(9, 7))->SetUSRegion(7);
    CAnnotation* angle = frame->CreateAngleAnnotation(CPoint(8, 8), CPoint(15, 8), CPoint(8, 1));
    angle->SetOffsetX(-1);
    angle->SetOffsetY(4);
    frame->CreateRoi(CRect(2, 2, 10, 8), CPoint(1, -1), true);
    // The last argument differs between the two regions of interest, so that both values of
    // IsRectangle are carried through a save.
    frame->CreateRoi(CRect(4, 4, 14, 12), CPoint(0, 2), false);
    CPolyline polyline;
    polyline.CreatePolyline(_POINT{1, 1}, _POINT{6, 2});
    polyline.AddPoint(_POINT{10, 9});
    polyline.SetOffsets(-3, 5);
    // Both this shape and the Cobb angle below are locals that end with the function, while the
    // tests read the shapes through the frame afterwards. That relies on the frame keeping objects
    // of its own.
    frame->AddPolyline(&polyline);
    CCobbAngle cobb;
    cobb.CreateCobbAngle(_POINT{1, 2}, _POINT{12, 4});
    cobb.AddLine(_POINT{2, 12}, _POINT{13, 9});
    // Takes the image's width and height, and comes after both lines are in place because the
    // angle is measured between them.
    cobb.Finalize(16, 16);
    cobb.SetOffsets(6, -6);
    frame->AddCobbAngle(&cobb);
}

// Counts occurrences of the word in both output streams and ignores the exit code. The search is
// case-sensitive and restarts one character further on, so the loop ends at the last match. The
// number is useful only in comparison with that of another file.
int ErrorCount(const std::string& path)
{
    const auto r = testsupport::Run({"dciodvfy", path});
    const std::string all = r.out + r.err;
    int errors = 0;
    for (size_t at = all.find("Error"); at != std::string::npos; at = all.find("Error", at + 1))
        ++errors;
    return errors;
}
} // namespace

TEST(StoredAnnotations, EveryKindRoundTripsAndPydicomReadsTheBlock)
{
    TempDir dir;
    auto series = Open(File("ramp10.dcm"));
    ASSERT_TRUE(series);
    // The two queries differ: HadAnnotations tells what the file held when it was read,
    // HasAnnotations what the frames hold now. Drawing below turns the second one true.
    EXPECT_FALSE(series->HadAnnotations());
    EXPECT_FALSE(series->HasAnnotations());
    DrawEveryKind(series->GetFrame(0));
    series->GetFrame(2)->CreateArrowAnnotation(CPoint(0, 0), CPoint(15, 15));
    // Texts of odd length gain a pad space; long ones are cut to 255 bytes.
    series->GetFrame(3)->CreateTextAnnotation("abc");
    series->GetFrame(3)->CreateTextAnnotation(std::string(300, 'x').c_str());
    EXPECT_TRUE(series->HasAnnotations());
    // Described before the save, so the expectation comes from the drawn objects. Frame 3 is left
    // out because its texts change on the way to the file and are checked one by one.
    const std::string expected0 = Describe(series->GetFrame(0));
    const std::string expected2 = Describe(series->GetFrame(2));

    const std::string path = dir.File("annotated.dcm");
    CDicomFile* file = series->GetDicomFile(0);
    ASSERT_TRUE(series->WriteFile(file, CStringA(path.c_str()), 0));

    auto reread = Open(path);
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->GetFrameCount(), 10u);
    EXPECT_TRUE(reread->HadAnnotations());
    EXPECT_EQ(Describe(reread->GetFrame(0)), expected0);
    EXPECT_EQ(Describe(reread->GetFrame(2)), expected2);
    EXPECT_EQ(Describe(reread->GetFrame(1)), "");
    CDicomFrame* texts = reread->GetFrame(3);
    ASSERT_EQ(texts->GetAnnotationCount(), 2u);
    EXPECT_STREQ(texts->GetAnnotation(0ul)->GetText(), "abc ");
    // Of the 300 characters 255 remain, an odd length, so the pad space brings the stored text to
    // 256.
    EXPECT_EQ(std::string(texts->GetAnnotation(1ul)->GetText()), std::string(255, 'x') + " ");

    const std::string dump = Dump(path);
    // This UID is explicit VR little endian.
    EXPECT_NE(dump.find("ts 1.2.840.10008.1.2.1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("creator QUILLMERE\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("maker QUILLMERE |"), std::string::npos) << dump;
    // Nothing was drawn on frame 9, yet it has an item. Items are numbered from 0, so this is the
    // last of the ten.
    EXPECT_NE(dump.find("frame 9 number 9\n"), std::string::npos) << dump;
    // Negative offsets are stored as their low 16 bits; colours with red in the low byte.
    EXPECT_NE(dump.find("text points[US]=0,0 offsets[US]=65531,3 colour[UL]=" +
                        std::to_string(30 | 20 << 8 | 10 << 16) + " text[LT]=left"),
              std::string::npos)
        << dump;
    // The vertical offset of -2 is stored as 65536 - 2 = 65534.
    EXPECT_NE(dump.find("arrow points[US]=2,3,12,14 offsets[US]=3,65534"), std::string::npos) << dump;
    // The line break right after the region shows that a distance whose offsets and colour were
    // never set is written with its points alone.
    EXPECT_NE(dump.find("distance points[US]=1,1,9,7,7\n"), std::string::npos) << dump;
    // The fifth value is the rectangle flag, 0 for the region created with false.
    EXPECT_NE(dump.find("roi points[US]=4,4,14,12,0 offsets[US]=0,2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("polyline points[US]=1,1,6,2,10,9 offsets[US]=65533,5"), std::string::npos) << dump;

    // The same file saved without annotations is the baseline of the checker's complaints.
    auto plain = Open(File("ramp10.dcm"));
    ASSERT_TRUE(plain);
    const std::string baseline = dir.File("plain.dcm");
    ASSERT_TRUE(plain->WriteFile(plain->GetDicomFile(0), CStringA(baseline.c_str()), 0));
    // The counts are compared with each other and not with zero, since the source file may draw
    // complaints of its own. Without the program this one check is left out and the rest of the
    // test still counts.
    if (testsupport::HaveProgram("dciodvfy")) { EXPECT_EQ(ErrorCount(path), ErrorCount(baseline)); }
}

TEST(StoredAnnotations, HiddenFramesAreSavedWithTheirAnnotations)
{
    TempDir dir;
    auto series = Open(File("ramp10.dcm"));
    ASSERT_TRUE(series);
    // Only a hidden frame carries anything: the file still gets every frame, its edit and the block.
    series->GetFrame(1)->CreateArrowAnnotation(CPoint(1, 1), CPoint(5, 5));
    // Changes the first pixel of the frame, which the dump lists for each frame in turn. The 77
    // must therefore appear in second place.
    series->GetFrame(1)->GetImage()->GetImageBits()[0] = 77;
    series->SetFrameVisibility(1, false);
    // GetFrameCount leaves the hidden frame out, and so does HasAnnotations, which is false
    // although frame 1 carries an arrow. A save that relied on either would lose data.
    ASSERT_EQ(series->GetFrameCount(), 9u);
    EXPECT_FALSE(series->HasAnnotations());

    const std::string path = dir.File("hidden.dcm");
    ASSERT_TRUE(series->WriteFile(series->GetDicomFile(0), CStringA(path.c_str()), 0));
    const std::string dump = Dump(path);
    EXPECT_NE(dump.find("frames 10\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("first pixels 0,77,0,0,0,0,0,0,0,0\n"), std::string::npos) << dump;
    // The arrow has to follow the heading of frame 1 directly, which proves that it was stored
    // under the right frame and not merely somewhere in the block.
    EXPECT_NE(dump.find("frame 1 number 1\n  arrow points[US]=1,1,5,5"), std::string::npos) << dump;
    EXPECT_NE(dump.find("frame 9 number 9\n"), std::string::npos) << dump;
}

TEST(StoredAnnotations, TheSeriesAsOneFileCarriesEachFramesOwnAnnotations)
{
    TempDir dir;
    std::vector<CDicomFile*> files;
    for (const std::string& path : testsupport::ListFiles(seriesfixtures::Folder() + "/ct", false))
    {
        auto* file = new CDicomFile();
        ASSERT_TRUE(file->ReadFile(CStringA(path.c_str()), false));
        file->CreatePathStrings(CStringA(path.c_str()));
        files.push_back(file);
    }
    CDicomSeries series;
    ASSERT_TRUE(series.CreateFromFiles(files));
    ASSERT_EQ(series.GetFrameCount(), 8u);
    series.GetFrame(0)->CreateArrowAnnotation(CPoint(1, 1), CPoint(2, 2));
    series.GetFrame(5)->CreateDistanceAnnotation(CPoint(0, 0), CPoint(7, 7));
    series.GetFrame(7)->CreateArrowAnnotation(CPoint(3, 3), CPoint(6, 6));
    // Taken while all eight frames are visible, before hiding one lowers the count.
    const std::string first = Describe(series.GetFrame(0)), fifth = Describe(series.GetFrame(5)),
                      last = Describe(series.GetFrame(7));
    series.SetFrameVisibility(2, false);

    CStringA path(dir.File("one.dcm").c_str());
    // This overload writes the series as one file and leaves hidden frames out, unlike the saving
    // of a single source file above, which keeps them. With frame 2 gone, the later frames move
    // down by one: 5 becomes 4 and 7 becomes 6, while 0 stays.
    ASSERT_TRUE(series.WriteFile(path));
    auto reread = Open(path.GetString());
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->GetFrameCount(), 7u);
    EXPECT_EQ(Describe(reread->GetFrame(0)), first);
    EXPECT_EQ(Describe(reread->GetFrame(4)), fifth);
    EXPECT_EQ(Describe(reread->GetFrame(6)), last);
    // The joined text is empty only if each part is, so one check covers the four frames that must
    // have nothing. An annotation stored under its old index would show up here.
    EXPECT_EQ(Describe(reread->GetFrame(1)) + Describe(reread->GetFrame(2)) + Describe(reread->GetFrame(3)) +
                  Describe(reread->GetFrame(5)),
              "");
}

TEST(StoredAnnotations, DeletingEveryAnnotationRemovesTheBlock)
{
    TempDir dir;
    auto series = Open(File("ramp10.dcm"));
    ASSERT_TRUE(series);
    DrawEveryKind(series->GetFrame(5));
    const std::string first = dir.File("first.dcm");
    ASSERT_TRUE(series->WriteFile(series->GetDicomFile(0), CStringA(first.c_str()), 0));

    auto reread = Open(first);
    ASSERT_TRUE(reread);
    ASSERT_TRUE(reread->HadAnnotations());
    CDicomFrame* frame = reread->GetFrame(5);
    frame->DeleteAllAnnotations();
    frame->DeleteAllRois();
    frame->DeleteAllPolylines();
    // One call is enough, as DrawEveryKind adds a single Cobb angle. All four kinds have to go
    // before HasAnnotations may turn false.
    frame->DeleteCobbAngle(0);
    EXPECT_FALSE(reread->HasAnnotations());
    const std::string second = dir.File("second.dcm");
    ASSERT_TRUE(reread->WriteFile(reread->GetDicomFile(0), CStringA(second.c_str()), 0));
    EXPECT_NE(Dump(second).find("no block\n"), std::string::npos);
    auto plain = Open(second);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->HadAnnotations());
    // The creator element lies in the same private group as the data, so this also fails if the
    // data is removed but its creator is left behind.
    for (const CDicomTag* e : *plain->GetDicomFile(0))
        EXPECT_NE(e->GetGroup(), 0x3711);
}

TEST(StoredAnnotations, BothFormsAreReadAndRewrittenWithCreators)
{
    const std::string folder = OlderForms();
    auto series = Open(folder + "/older.dcm");
    ASSERT_TRUE(series);
    EXPECT_TRUE(series->HadAnnotations());
    // Malformed items (a text without colour, a distance of 6 bytes) are skipped; the half point of the
    // polyline is ignored.
    char distance[32];
    // The text of a distance is expected to be its length with two decimals, so the expectation is
    // computed with the same function instead of being written out.
    std::snprintf(distance, sizeof distance, "%.2f",
                  CAnnotation::CalculateDistance(CPoint(1, 1), CPoint(4, 5)));
    EXPECT_EQ(Describe(series->GetFrame(0)),
              "annotation 1 points offsets 5,-7 colour 255/0/0 text 'hi' region 0\n"
              "annotation 2 points (2,3) (12,13) offsets -4,6 colour 0/255/0 text '' region 0\n"
              "annotation 3 points (1,1) (4,5) offsets 0,0 colour " +
                  Colour(CAnnotation(_MANNOTATION::DISTANCE).GetColor()) + " text '" + distance +
                  "' region 3\n" + "polyline (1,2)-(5,6) offsets 2,2\n");
    ASSERT_EQ(series->GetFrame(1)->GetAnnotationCount(), 1u);
    EXPECT_EQ(series->GetFrame(1)->GetAnnotation(0ul)->GetType(), _MANNOTATION::ANGLE);

    // Another maker's block is not ours; a frame item with another number is not the frame's.
    auto foreign = Open(folder + "/foreign.dcm");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(Describe(foreign->GetFrame(0)) + Describe(foreign->GetFrame(1)), "");
    EXPECT_FALSE(foreign->HadAnnotations());
    auto misnumbered = Open(folder + "/misnumbered.dcm");
    ASSERT_TRUE(misnumbered);
    // The wrongly numbered item costs only its own frame: the annotation of frame 1 is still read
    // from the same file.
    EXPECT_EQ(Describe(misnumbered->GetFrame(0)), "");
    EXPECT_EQ(misnumbered->GetFrame(1)->GetAnnotationCount(), 1u);

    // The creator form as another writer makes it (explicit lengths, our block behind another maker's)
    // reads the same.
    auto creators = Open(folder + "/creators.dcm");
    ASSERT_TRUE(creators);
    // Comparing with the older form, whose content was checked literally above, shows that both
    // forms lead to the same objects.
    EXPECT_EQ(Describe(creators->GetFrame(0)), Describe(series->GetFrame(0)));
    EXPECT_EQ(Describe(creators->GetFrame(1)), Describe(series->GetFrame(1)));

    // Saved again, the implicit VR file becomes explicit VR little endian with the creator form.
    TempDir dir;
    const std::string path = dir.File("rewritten.dcm");
    ASSERT_TRUE(series->WriteFile(series->GetDicomFile(0), CStringA(path.c_str()), 0));
    const std::string dump = Dump(path);
    EXPECT_NE(dump.find("ts 1.2.840.10008.1.2.1\n"), std::string::npos) << dump;
    // The offset -7 is stored as 65536 - 7 = 65529, and pure red as 255 because red is the low
    // byte.
    EXPECT_NE(dump.find("text points[US]=0,0 offsets[US]=5,65529 colour[UL]=255 text[LT]=hi"),
              std::string::npos)
        << dump;
    // A private creator at element 0010 reserves the elements 1000 to 10FF of its group, so the
    // data is found at 1010.
    EXPECT_NE(dump.find("3711 tags 37110010 37111010\n"), std::string::npos) << dump;
    auto reread = Open(path);
    ASSERT_TRUE(reread);
    EXPECT_EQ(Describe(reread->GetFrame(0)), Describe(series->GetFrame(0)));

    // Another maker's block in the same group survives our rewrite.
    const std::string shared = dir.File("shared.dcm");
    // Removes the angle of frame 1 so that the output can be told from the input: had the old
    // block been copied through, the word would still be in the dump.
    creators->GetFrame(1)->DeleteAllAnnotations();
    ASSERT_TRUE(creators->WriteFile(creators->GetDicomFile(0), CStringA(shared.c_str()), 0));
    const std::string sharedDump = Dump(shared);
    // Two creators, 0010 and 0011, each with data in the range it reserves: 1010 belongs to the
    // first and 1110 to the second.
    EXPECT_NE(sharedDump.find("3711 tags 37110010 37110011 37111010 37111110\n"), std::string::npos)
        << sharedDump;
    // The item of a frame stays even after its last annotation is gone.
    EXPECT_NE(sharedDump.find("frame 1 number 1\n"), std::string::npos) << sharedDump;
    EXPECT_EQ(sharedDump.find("angle"), std::string::npos) << sharedDump;
}

TEST(StoredAnnotations, CompressedFileKeepsItsTransferSyntax)
{
    if (!testsupport::HaveProgram("dcmcjpeg")) GTEST_SKIP() << "dcmcjpeg missing";
    TempDir dir;
    const std::string jpeg = dir.File("lossless.dcm");
    // The option +e1 selects lossless JPEG with selection value 1, whose transfer syntax UID ends
    // in 4.70. Being lossless, it lets the pixels be compared exactly at the end.
    const auto r = testsupport::Run({"dcmcjpeg", "+e1", File("ramp10.dcm"), jpeg});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto series = Open(jpeg);
    ASSERT_TRUE(series);
    series->GetFrame(0)->CreateArrowAnnotation(CPoint(1, 2), CPoint(3, 4));
    const std::string path = dir.File("annotated.dcm");
    ASSERT_TRUE(series->WriteFile(series->GetDicomFile(0), CStringA(path.c_str()), 0));
    const std::string dump = Dump(path);
    EXPECT_NE(dump.find("ts 1.2.840.10008.1.2.4.70\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("arrow points[US]=1,2,3,4"), std::string::npos) << dump;
    // The re-encoded frames still decode to the ramp.
    const std::string plain = dir.File("decoded.dcm");
    // Decoded by a separate program, so the check doesn't depend on this code reading back its own
    // compressed frames.
    ASSERT_EQ(testsupport::Run({"dcmdjpeg", path, plain}).exitCode, 0);
    EXPECT_NE(Dump(plain).find("first pixels 0,0,0,0,0,0,0,0,0,0\n"), std::string::npos);
}

TEST(StoredAnnotations, AnAnnotationTiedToAStoredElementIsFoundByIt)
{
    // FFFE,E000 is the DICOM item tag. The element has no content, so the annotation built on it
    // has no points and a null text instead of an empty one.
    CDicomTag item((unsigned short)0xFFFE, (unsigned short)0xE000);
    CAnnotation tied(&item);
    EXPECT_EQ(tied.GetPointCount(), 0);
    EXPECT_EQ(tied.GetText(), nullptr);
    CAnnotations list;
    list.InsertAnnotation(&tied);
    ASSERT_NE(list.GetAnnotation(&item), nullptr);
    // Compared by ID and not by address, so the check doesn't depend on whether the list holds
    // this object or another one for it.
    EXPECT_EQ(list.GetAnnotation(&item)->GetID(), tied.GetID());
}

// Cobb lines are drawn on stored pixels; where rows lie 1 mm apart and columns 0.5 mm, the angle
// shown is the one between the lines in millimetres, when drawn and when read back from the file.
TEST(StoredAnnotations, CobbAngleOnNonSquarePixelsIsMeasuredInMillimetres)
{
    TempDir dir;
    auto series = Open(File("nonsquare.dcm"));
    ASSERT_TRUE(series);
    CDicomFrame* frame = series->GetFrame(0);
    ASSERT_NE(frame, nullptr);
    double horizontal = 0, vertical = 0;
    ASSERT_TRUE(frame->GetOrigSpacing(horizontal, vertical));
    // Exact comparison works because 0.5 and 1.0 have exact binary forms. The expected angle below
    // rests on these two values.
    ASSERT_EQ(horizontal, 0.5);
    ASSERT_EQ(vertical, 1.0);
    // A horizontal line and one 10 columns across, 10 rows down: 45 degrees on the pixel grid,
    // atan(10 mm / 5 mm) on the patient.
    CCobbAngle cobb;
    cobb.CreateCobbAngle(_POINT{2, 2}, _POINT{22, 2});
    cobb.AddLine(_POINT{2, 12}, _POINT{12, 22});
    cobb.Finalize(64, 32);
    double angle = 0;
    ASSERT_TRUE(cobb.GetAngle(angle));
    EXPECT_NEAR(angle, 45, 1e-9); // no spacing known to the bare shape
    // The frame knows the pixel spacing, so the same lines read 45 degrees from the bare shape and
    // about 63.43 from the frame's own object.
    ASSERT_TRUE(frame->AddCobbAngle(&cobb));
    // Turned away from the centre (32, 16) the lines run 20 columns left and 10 columns left and 10
    // rows up: 10 mm by 0 against 5 mm by 10 mm.
    const double millimetres = std::atan2(10.0, 5.0) * 180 / 3.14159265358979323846;
    ASSERT_TRUE(frame->GetCobbAngle(0)->GetAngle(angle));
    EXPECT_NEAR(angle, millimetres, 1e-9);

    // Moving a point and finalizing again keeps measuring in millimetres.
    CCobbAngle* kept = frame->GetCobbAngle(0);
    // The point is set to where it already is: the lines stay the same, and only the recalculation
    // in Finalize is put to the test. It would fall back to 45 degrees if the spacing were lost
    // there.
    kept->ModifyPoint(kept->GetLine(1), 1, kept->GetLine(1)->GetLastPoint());
    kept->Finalize(64, 32);
    ASSERT_TRUE(kept->GetAngle(angle));
    EXPECT_NEAR(angle, millimetres, 1e-9);

    const std::string path = dir.File("cobb.dcm");
    ASSERT_TRUE(series->WriteFile(series->GetDicomFile(0), CStringA(path.c_str()), 0));
    auto reread = Open(path);
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->GetFrame(0)->GetCobbAngleCount(), 1);
    // The reread angle has to be in millimetres without any further call, so the spacing must be
    // applied while the file is being read.
    ASSERT_TRUE(reread->GetFrame(0)->GetCobbAngle(0)->GetAngle(angle));
    EXPECT_NEAR(angle, millimetres, 1e-9);
}
