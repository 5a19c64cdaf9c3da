/*
 * These tests pin down the geometry, hit testing, copying and list handling of annotations, and
 * the replaceable table of front-end callbacks that annotations draw on for defaults and text
 * size. Static helpers are checked first with plain points. Later tests create annotations through
 * a list, which needs its image size set beforehand because moves are checked against it. Ids come
 * from one counter shared by the whole process, so tests compare them with a value read just
 * before. The last test replaces the callback table and must put the defaults back.
 */
#include "CAnnotation.h"
#include "CAnnotations.h"
#include "CDicomTag.h"
#include "FrontEndServices.h"
#include "MCImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Copies the four corners out of the annotation so that whole boxes can be compared with one
// EXPECT_EQ.
std::vector<CPoint> Quad(const CAnnotation& a)
{
    const CPoint* q = a.GetBoundaryPolygon();
    return {q[0], q[1], q[2], q[3]};
}
} // namespace

TEST(Annotation, LineDirectionsAndVertexAngles)
{
    // Angles are in degrees with y growing downwards, as in an image: going from (10,20) to (10,5)
    // moves up the picture and gives 90, not -90. Two equal points have no direction and give 0.
    struct Case
    {
        CPoint a, b;
        double direction;
    } cases[] = {
        {{10, 20}, {10, 5}, 90}, {{10, 5}, {10, 20}, -90}, {{20, 10}, {5, 10}, 180},
        {{0, 0}, {10, -10}, 45}, {{3, 3}, {3, 3}, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CAnnotation::CalculateAngle(c.a, c.b), c.direction) << c.a.x << "," << c.a.y;

    // The first point is the vertex and the other two end its arms.
    EXPECT_NEAR(CAnnotation::CalculateAngle({0, 0}, {10, 0}, {0, -10}), 90, 1e-9);
    EXPECT_NEAR(CAnnotation::CalculateAngle({0, 0}, {10, 0}, {0, 10}), 90, 1e-9); // unsigned
    EXPECT_NEAR(CAnnotation::CalculateAngle({0, 0}, {10, 0}, {-10, 0}), 180, 1e-9);
    // An arm of zero length has no direction, so the angle is 0 whichever of the two arms
    // collapses.
    EXPECT_EQ(CAnnotation::CalculateAngle({4, 4}, {4, 4}, {9, 1}), 0);
    EXPECT_EQ(CAnnotation::CalculateAngle({4, 4}, {9, 1}, {4, 4}), 0);

    // Both end pixels count in the pixel distance; the physical distance scales each axis.
    EXPECT_EQ(CAnnotation::CalculateDistance(CPoint(0, 0), CPoint(0, 0)), 1);
    // The straight length is 5, and counting both end pixels makes it 6.
    EXPECT_EQ(CAnnotation::CalculateDistance(CPoint(0, 0), CPoint(3, 4)), 6);
    EXPECT_EQ(CAnnotation::CalculateDistance(0, 0, 9, 0), 10);
    // The axes are scaled before they are combined: 3 * 0.5 = 1.5 and 4 * 2.0 = 8, so the sum of
    // squares is 2.25 + 64 = 66.25. No extra pixel is added here.
    EXPECT_NEAR(CAnnotation::CalculateDistance(CPoint(0, 0), CPoint(3, 4), 0.5, 2.0), std::sqrt(66.25),
                1e-12);
}

TEST(Annotation, BoxAndHitTest)
{
    CPoint box[4];
    // A line without length has no side to widen towards, so no box can be made and the call
    // reports false.
    EXPECT_FALSE(CAnnotation::CalculateBoundaryPolygon({5, 5}, {5, 5}, 20, box));
    // The 20 is the full width of the box, 10 to each side of the line. Corners run around the
    // outline from the first end, which the comparisons below depend on.
    ASSERT_TRUE(CAnnotation::CalculateBoundaryPolygon({0, 0}, {10, 0}, 20, box));
    EXPECT_EQ(box[0], CPoint(0, -10));
    EXPECT_EQ(box[1], CPoint(10, -10));
    EXPECT_EQ(box[2], CPoint(10, 10));
    EXPECT_EQ(box[3], CPoint(0, 10));
    // Points on an edge or a corner count as inside.
    for (CPoint p : {CPoint(5, 0), CPoint(5, -10), CPoint(10, 10), CPoint(0, 3)})
        EXPECT_TRUE(CAnnotation::PointInsidePolygon(p, box)) << p.x << "," << p.y;
    EXPECT_FALSE(CAnnotation::PointInsidePolygon({5, 11}, box));
    EXPECT_FALSE(CAnnotation::PointInsidePolygon({-1, 0}, box));

    CAnnotations list;
    list.SetImageSizes(100, 100);
    CAnnotation* arrow = list.CreateArrowAnnotation({20, 50}, {60, 50});
    EXPECT_EQ(Quad(*arrow), (std::vector<CPoint>(4))); // an arrow has no font: no box until asked
    EXPECT_TRUE(arrow->CalculateBoundaryPolygon(20));
    EXPECT_EQ(Quad(*arrow), (std::vector<CPoint>{{20, 40}, {60, 40}, {60, 60}, {20, 60}}));
    EXPECT_TRUE(arrow->IsInternalPoint({40, 55}));
    EXPECT_TRUE(arrow->IsInternalPoint({63, 53})); // within the handle's tolerance
    // The line ends at (60,50). The point above lies 3 pixels off on both axes and still hits,
    // while this one is 4 pixels along x and misses.
    EXPECT_FALSE(arrow->IsInternalPoint({64, 50}));
    EXPECT_EQ(list.IsInsideAnnotation({40, 55}), _MANNOTATION::ARROW);
    // Offsets move the whole arrow.
    arrow->SetOffsetX(5);
    // The end is now at x = 65, so 68 is again 3 pixels beyond it.
    EXPECT_TRUE(arrow->IsInternalPoint({68, 50}));

    // Texts hit in their box placed by the offsets.
    CAnnotation* text = list.CreateTextAnnotation("abc");
    text->SetBoundaryRect(CRect(0, 0, 30, 10));
    text->SetOffsetX(5), text->SetOffsetY(80);
    // The 30 by 10 box placed at (5,80) reaches x = 35 and y = 90. That far corner still hits, and
    // one column further misses.
    EXPECT_TRUE(text->IsInternalPoint({35, 90}));
    EXPECT_FALSE(text->IsInternalPoint({36, 90}));
}

TEST(Annotation, DefaultsByKindAndCopies)
{
    // Read before the constructors run: each of the five takes the next id in order of
    // declaration, so the last one gets before + 5.
    const uint32_t before = g_nID.load();
    CAnnotation text(_MANNOTATION::TEXT), arrow(_MANNOTATION::ARROW), distance(_MANNOTATION::DISTANCE),
        angle(_MANNOTATION::ANGLE), other(_MANNOTATION::TYPE(9));
    EXPECT_EQ(text.GetID(), before + 1);
    EXPECT_EQ(other.GetID(), before + 5);
    EXPECT_STREQ(text.GetFontName(), "Geneva");
    EXPECT_EQ(text.GetFontSize(), 12);
    EXPECT_EQ(text.GetFontWeight(), 400);
    EXPECT_EQ(arrow.GetFont(), nullptr);
    EXPECT_EQ(arrow.GetLineWidth(), 3);
    EXPECT_EQ(arrow.GetPointCount(), 2);
    EXPECT_EQ(angle.GetPointCount(), 3);
    EXPECT_STREQ(distance.GetFontName(), "Geneva");
    // The type value is kept as passed, and such an annotation still gets the default font.
    EXPECT_EQ(other.GetType(), 9);
    EXPECT_STREQ(other.GetFontName(), "Geneva");
    // Option colours (red low) become blue, green, red bytes.
    EXPECT_EQ(text.GetColor(), _MRGBQUAD::FromOptionColor(uint32_t(GetAnnotationColor())));
    EXPECT_EQ(_MRGBQUAD::FromOptionColor(0x332211), (_MRGBQUAD{0x33, 0x22, 0x11, 0}));
    // With blue in the lowest byte, the bytes 33, 22, 11 read as one number give 0x112233, the
    // reverse of the option value.
    EXPECT_EQ(_MRGBQUAD::FromOptionColor(0x332211).ToUInt(), 0x112233u);

    // Copies are deep and keep the id and ultrasound region; record assignment does not.
    distance.SetText("12.00");
    distance.SetUSRegion(3);
    CAnnotation copy(distance);
    EXPECT_EQ(copy.GetID(), distance.GetID());
    EXPECT_EQ(copy.GetUSRegion(), 3u);
    // This compares pointers, not characters: each annotation must hold its own text buffer.
    EXPECT_NE(copy.GetText(), distance.GetText());
    EXPECT_STREQ(copy.GetText(), "12.00");
    EXPECT_NE(copy.GetFont(), distance.GetFont());
    // Copying from a null pointer is allowed and yields an annotation with id 0 and type 0.
    CAnnotation fromNull(static_cast<const CAnnotation*>(nullptr));
    EXPECT_EQ(fromNull.GetID(), 0u);
    EXPECT_EQ(fromNull.GetType(), 0);
    CAnnotation assigned(_MANNOTATION::TEXT);
    // The cast to the base type picks the record assignment, which carries the text over but
    // leaves id and region at 0. The plain assignment further down takes the id as well.
    assigned = static_cast<const _MANNOTATION&>(distance);
    EXPECT_EQ(assigned.GetID(), 0u);
    EXPECT_EQ(assigned.GetUSRegion(), 0u);
    EXPECT_STREQ(assigned.GetText(), "12.00");
    assigned = distance;
    EXPECT_EQ(assigned.GetID(), distance.GetID());

    // CreateText keeps the id; without a font it is green in the default font.
    const uint32_t id = arrow.GetID();
    arrow.CreateText("note", nullptr);
    EXPECT_EQ(arrow.GetID(), id);
    EXPECT_EQ(arrow.GetType(), _MANNOTATION::TEXT);
    EXPECT_EQ(arrow.GetColor(), (_MRGBQUAD{0, 255, 0, 0}));
    EXPECT_EQ(arrow.GetPointCount(), 0);
    _MFONT font;
    std::strcpy(font.lfFaceName, "Courier");
    arrow.CreateText("x", &font);
    EXPECT_STREQ(arrow.GetFontName(), "Courier");
    // With a font given, the colour is the default-constructed one instead of green.
    EXPECT_EQ(arrow.GetColor(), _MRGBQUAD());

    // Font setters: names are cut to 255 characters; nothing happens without a font.
    const std::string longName(400, 'F');
    text.SetFontName(longName.c_str());
    EXPECT_EQ(std::strlen(text.GetFontName()), 255u);
    text.SetBold(true);
    EXPECT_TRUE(text.GetBold());
    CAnnotation bare(_MANNOTATION::ARROW);
    bare.SetFontSize(30);
    EXPECT_EQ(bare.GetFontSize(), 0);
    EXPECT_FALSE(bare.GetBold());
    EXPECT_FALSE(bare.SetText(nullptr));
    // An index beyond the arrow's two points gives the origin.
    EXPECT_EQ(bare.GetPoint(7), CPoint(0, 0));

    CDicomTag tag(0x0010, 0x0010);
    bare.SetTag(&tag);
    EXPECT_TRUE(bare.IsConnectedWithTag());
    EXPECT_FALSE(bare.SetConnectedWithTag(false));
    EXPECT_FALSE(bare.IsConnectedWithTag());
}

TEST(Annotation, PointsRefreshTextAngleAndAngleText)
{
    CAnnotation d(_MANNOTATION::DISTANCE);
    d.SetPoint(0, _POINT{20, 10});
    d.SetPoint(1, _POINT{5, 10});
    // The line runs from x = 20 back to x = 5, a direction of 180, which is turned to 0. Vertical
    // lines keep their sign, as the 90 and -90 below show.
    EXPECT_DOUBLE_EQ(d.GetFontAngle(), 0); // turned so the text never stands upside down
    d.SetPoint(0, _POINT{10, 20});
    d.SetPoint(1, _POINT{10, 5});
    EXPECT_DOUBLE_EQ(d.GetFontAngle(), 90);
    d.SetPoint(1, _POINT{10, 40});
    EXPECT_DOUBLE_EQ(d.GetFontAngle(), -90);

    CAnnotation a(_MANNOTATION::ANGLE);
    // Point 0 is the vertex. The text is refreshed as points are set, so it is read only after the
    // third.
    a.SetPoint(0, _POINT{10, 10});
    a.SetPoint(1, _POINT{20, 10});
    a.SetPoint(2, _POINT{10, 0});
    EXPECT_STREQ(a.GetText(), "90.0");
    const CSize extent = GetTextExtent(a, "ISO_IR 100");
    EXPECT_EQ(a.GetBoundaryRect(), CRect(0, 0, extent.cx, extent.cy));
}

TEST(Annotation, OffsetStaysInsideTheParent)
{
    CAnnotations list;
    list.SetImageSizes(64, 48);
    CAnnotation* arrow = list.CreateArrowAnnotation({10, 10}, {20, 10});
    EXPECT_FALSE(arrow->OffsetAnnotation(0, 0));
    // The right end is at x = 20, and 20 + 44 = 64 lies just outside a width of 64.
    EXPECT_FALSE(arrow->OffsetAnnotation(44, 0)); // an end would reach x = 64
    EXPECT_TRUE(arrow->OffsetAnnotation(43, 0));  // x = 63 is the last column
    // The offset is 43, so the refused move before it left nothing behind.
    EXPECT_EQ(arrow->GetOffsetX(), 43);
    EXPECT_FALSE(arrow->OffsetAnnotation(0, -11));

    CAnnotation* text = list.CreateTextAnnotation("t");
    text->SetBoundaryRect(CRect(0, 0, 10, 8));
    // The far corner (10,8) moves to (63,47), the last column and row. From there one step right
    // is refused, and so is 54 to the left, which would put the left edge at -1.
    EXPECT_TRUE(text->OffsetAnnotation(53, 39));
    EXPECT_FALSE(text->OffsetAnnotation(1, 0));
    EXPECT_FALSE(text->OffsetAnnotation(-54, 0));
}

TEST(Annotations, ListOperations)
{
    CAnnotations frame, other;
    frame.SetImageSizes(512, 512);
    other.SetImageSizes(512, 512);
    CAnnotation* d = frame.CreateDistanceAnnotation({0, 0}, {9, 0});
    EXPECT_STREQ(d->GetText(), "10.00");
    EXPECT_EQ(d->GetParentRect(), CRect(0, 0, 512, 512));

    // A copy inserted elsewhere is independent of its template and shares its id.
    CAnnotation* copy = other.InsertAnnotation(d);
    EXPECT_EQ(copy->GetID(), d->GetID());
    EXPECT_TRUE(copy->IsSelected());
    frame.DeleteAnnotation(d->GetID());
    EXPECT_EQ(frame.GetAnnotationCount(), 0u);
    ASSERT_EQ(other.GetAnnotationCount(), 1u);
    // The UL suffix selects the lookup by index; a plain 0 could also convert to a null tag
    // pointer and would be ambiguous.
    EXPECT_STREQ(other.GetAnnotation(0UL)->GetText(), "10.00");

    // Two with one id are both deleted; an unknown id still selects the last one.
    CAnnotation* t = frame.CreateTextAnnotation("a");
    frame.InsertAnnotation(t);
    frame.CreateTextAnnotation("b");
    // Clears the selection, so that what is selected later results from the calls below.
    frame.SelectAnnotation(nullptr);
    frame.DeleteAnnotation(t->GetID());
    ASSERT_EQ(frame.GetAnnotationCount(), 1u);
    EXPECT_STREQ(frame.GetAnnotation(0UL)->GetText(), "b");
    frame.CreateTextAnnotation("c");
    frame.DeleteAnnotation(0xFFFFFFFF);
    EXPECT_TRUE(frame.GetAnnotation(1UL)->IsSelected());
    EXPECT_FALSE(frame.GetAnnotation(0UL)->IsSelected());

    // Changes reach the selected annotation only.
    frame.ChangeAnnotationColor(_MRGBQUAD{1, 2, 3, 0});
    // The first number is the font size, and the other two become the width and height of the text
    // box.
    frame.ChangeAnnotationFontSize(20, 40, 22);
    EXPECT_EQ(frame.GetAnnotation(1UL)->GetColor(), (_MRGBQUAD{1, 2, 3, 0}));
    EXPECT_EQ(frame.GetAnnotation(1UL)->GetFontSize(), 20);
    EXPECT_EQ(frame.GetAnnotation(1UL)->GetBoundaryRect(), CRect(0, 0, 40, 22));
    EXPECT_EQ(frame.GetAnnotation(0UL)->GetFontSize(), 12);
    frame.OffsetAnnotation(7, 9);
    EXPECT_EQ(frame.GetAnnotation(1UL)->GetOffsetY(), 9);

    // Lookup by element.
    CDicomTag name(0x0010, 0x0010);
    frame.GetAnnotation(0UL)->SetTag(&name);
    EXPECT_EQ(frame.GetAnnotation(&name), frame.GetAnnotation(0UL));
    // The casts give the arguments the exact types of the group and element lookup.
    EXPECT_EQ(frame.GetAnnotation(static_cast<unsigned short>(0x0010), static_cast<unsigned short>(0x0010)),
              frame.GetAnnotation(0UL));
    EXPECT_EQ(frame.GetAnnotation(static_cast<const CDicomTag*>(nullptr)), nullptr);

    // Template insertion keeps the template's id and geometry.
    CAnnotation* arrow = other.CreateArrowAnnotation({5, 5}, {50, 5});
    CAnnotation* inserted = frame.InsertArrowAnnotation(*arrow);
    EXPECT_EQ(inserted->GetID(), arrow->GetID());
    // The box reaches 10 pixels to each side of the line, so its top edge at y = -5 may lie
    // outside the image.
    EXPECT_EQ(Quad(*inserted), (std::vector<CPoint>{{5, -5}, {50, -5}, {50, 15}, {5, 15}}));
    EXPECT_TRUE(inserted->IsSelected());

    // Growing keeps the annotations and widens their parent; shrinking either way deletes them.
    frame.SetImageSizes(512, 512);
    EXPECT_EQ(frame.GetAnnotationCount(), 3u);
    frame.SetImageSizes(1024, 1024);
    EXPECT_EQ(frame.GetAnnotation(0UL)->GetParentRect(), CRect(0, 0, 1024, 1024));
    // One column less is enough to count as shrinking, even though the height is unchanged.
    frame.SetImageSizes(1023, 1024);
    EXPECT_EQ(frame.GetAnnotationCount(), 0u);
}

TEST(Annotation, ThreadsGetDistinctIds)
{
    constexpr int kThreads = 8, kEach = 500;
    // Sized before the threads start, so each thread appends only to its own inner vector and
    // needs no lock. The lists are local to each thread too, which leaves the id counter as the
    // shared state under test.
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                CAnnotations list;
                list.SetImageSizes(100, 100);
                for (int k = 0; k < kEach; ++k)
                    ids[size_t(t)].push_back(list.CreateDistanceAnnotation({1, 1}, {k % 90, 5})->GetID());
            });
    for (auto& th : threads)
        th.join();
    std::set<uint32_t> all;
    for (auto& v : ids)
        all.insert(v.begin(), v.end());
    // A set drops duplicates, so any id handed out twice would leave fewer than 8 * 500 = 4000.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}

TEST(FrontEndServices, DefaultsAndReplacement)
{
    EXPECT_FALSE(GetApplyProcessingToRange());
    EXPECT_FALSE(GetApplySelectionToRange());
    EXPECT_FALSE(GetApplyAnnotationsToRange());
    EXPECT_TRUE(GetViewOverlays());
    EXPECT_STREQ(GetAnnotationFont().lfFaceName, "Geneva");
    EXPECT_STREQ(GetMeasurementFont().lfFaceName, "Geneva");

    // Platform images are owned 24-bit copies.
    std::vector<uint8_t> grey = {0, 64, 128, 255};
    MCImage image(grey.data(), 2, 2, 8, false, 0, 255, 128, 256);
    void* ui = FillUIImage(nullptr, &image, 0, false, 0, true, false, 0);
    ASSERT_NE(ui, nullptr);
    auto* copy = static_cast<MCImage*>(ui);
    EXPECT_EQ(copy->GetImageBitCount(), 24);
    // The first grey value is 0 and comes out as 255.
    EXPECT_EQ(copy->GetImageBits()[0], 255); // MONOCHROME1 inverted
    DiscardUIImage(ui);
    EXPECT_EQ(ui, nullptr);
    // The first call set the pointer to null, and discarding null again must do no harm.
    DiscardUIImage(ui);
    void* empty = CreateEmptyUIImage(nullptr, &image, 0, true, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(static_cast<MCImage*>(empty)->GetWidth(), 2u);
    DiscardUIImage(empty);

    // A front end replaces the table at start-up.
    FrontEndServices services = FrontEndServices::Defaults();
    services.getApplyAnnotationsToRange = [] { return true; };
    // A fixed text size makes the box below independent of the fonts on the machine.
    services.getTextExtent = [](CAnnotation&, CStringA) { return CSize(5, 10); };
    SetFrontEndServices(services);
    EXPECT_TRUE(GetApplyAnnotationsToRange());
    CAnnotations list;
    list.SetImageSizes(100, 100);
    CAnnotation* d = list.CreateDistanceAnnotation({10, 50}, {60, 50});
    // The text height of 10 leads to a box 12 high, 6 to each side of y = 50, hence 44 and 56.
    EXPECT_EQ(Quad(*d), (std::vector<CPoint>{{10, 44}, {60, 44}, {60, 56}, {10, 56}})); // margin 12
    // The table is shared by the whole process, so it is restored for tests that run later. The
    // checks since the replacement are EXPECT, not ASSERT, so a failing one does not skip this
    // line.
    SetFrontEndServices(FrontEndServices::Defaults());
    EXPECT_FALSE(GetApplyAnnotationsToRange());
}
