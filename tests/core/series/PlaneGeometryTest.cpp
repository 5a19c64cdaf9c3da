/*
 * Checks how CPlaneGeometry places one image on another: the pixel line where a reference plane
 * cuts a target plane, or the refusal when there is no such line. Planes are written as
 * backslash-separated texts with row and column counts, handed to SetPlanes and then queried
 * through Intersect or the GetLocalizer methods. The first test sends a shared table to a Python
 * script and compares its output with the class, row by row. The later tests hold result codes,
 * refused input, text reading and rounding against values written out here.
 */
#include "CPlaneGeometry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string kReference = QM_SOURCE_DIR "/tests/core/series/plane_reference.py";

// One plane as SetPlanes takes it. Plain pointers to literals let the fixed planes be constexpr
// and let later tables reuse single fields of them.
struct PlaneText
{
    const char* position;
    const char* orientation;
    // Distance between rows first, then between columns, so a step along a row uses the second
    // value.
    const char* spacing;
    int rows;
    int columns;
};

struct Case
{
    const char* name;
    PlaneText target;
    PlaneText reference;
};

// A 512 x 512 axial CT slice and a coronal scout through the same patient.
constexpr PlaneText kAxial{"-180\\-200\\-50", "1\\0\\0\\0\\1\\0", "0.703125\\0.703125", 512, 512};
constexpr PlaneText kScout{"-250\\0\\250", "1\\0\\0\\0\\0\\-1", "0.9765625\\0.9765625", 512, 512};

// Each pair must meet in a real line, because the test asserts RESULT_CROSSES for the whole table.
// Two are borderline: "edge in the plane" has its first row at z = -50, in the axial plane itself,
// and "cut through a corner" rises along its rows as fast as it sinks along its columns, so two
// opposite corners lie at z = -50.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases{
        {"sagittal on axial", kAxial, {"10\\-250\\120", "0\\1\\0\\0\\0\\-1", "1\\1", 256, 256}},
        {"coronal on axial", kAxial, {"-200\\-20.5\\100", "1\\0\\0\\0\\0\\-1", "0.8\\0.8", 300, 400}},
        {"axial on scout", kScout, {"-180\\-200\\-50", "1\\0\\0\\0\\1\\0", "0.703125\\0.703125", 512, 512}},
        {"oblique on scout", kScout, {"-120\\-140\\30", "0.866025\\0\\0.5\\0\\1\\0", "0.7\\0.7", 320, 320}},
        {"sagittal on oblique",
         {"-100\\-100\\0", "0.8\\0.6\\0\\-0.6\\0.8\\0", "0.5\\1.0", 200, 100},
         {"-20\\-300\\150", "0\\1\\0\\0\\0\\-1", "1.25\\0.5", 240, 480}},
        {"unequal spacings",
         {"0\\0\\0", "1\\0\\0\\0\\0\\-1", "2.5\\0.5", 60, 512},
         {"-10\\-50\\-40.2", "1\\0\\0\\0\\1\\0", "0.4\\0.8", 256, 128}},
        {"edge in the plane", kAxial, {"-100\\-200\\-50", "1\\0\\0\\0\\0\\-1", "1\\1", 100, 100}},
        {"cut through a corner",
         kAxial,
         {"0\\0\\-50", "0.707107\\0\\0.707107\\0.707107\\0\\-0.707107", "1\\1", 50, 50}},
    };
    return cases;
}

// Five fields split by '|', which none of the texts contain. The test joins two such lines, so the
// script gets ten fields per case.
std::string Line(const PlaneText& p)
{
    std::ostringstream s;
    s << p.position << '|' << p.orientation << '|' << p.spacing << '|' << p.rows << '|' << p.columns;
    return s.str();
}

// Sets both planes, target first, then intersects. The caller supplies g so that it can go on to
// ask the same geometry for the rounded forms.
CPlaneGeometry::Result Cut(const Case& c, double& x1, double& y1, double& x2, double& y2, CPlaneGeometry& g)
{
    g.SetPlanes(c.target.position, c.target.orientation, c.target.spacing, c.target.rows, c.target.columns,
                c.reference.position, c.reference.orientation, c.reference.spacing, c.reference.rows,
                c.reference.columns);
    return g.Intersect(x1, y1, x2, y2);
}
} // namespace

TEST(PlaneGeometry, SegmentsMatchNumpyPlaneIntersections)
{
    std::string input;
    for (const Case& c : Cases())
        input += Line(c.target) + "|" + Line(c.reference) + "\n";
    // One run of the script serves the whole table, so row n of its output belongs to case n, and
    // both loops must walk Cases() in the same order.
    const auto r = testsupport::Run({testsupport::kPython, kReference}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        std::string row;
        ASSERT_TRUE(std::getline(out, row));
        double e[4];
        ASSERT_EQ(std::sscanf(row.c_str(), "%lf %lf %lf %lf", &e[0], &e[1], &e[2], &e[3]), 4) << row;

        CPlaneGeometry g;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_EQ(Cut(c, x1, y1, x2, y2, g), CPlaneGeometry::RESULT_CROSSES);
        // The ends may come in either order.
        if (std::hypot(x1 - e[0], y1 - e[1]) > std::hypot(x1 - e[2], y1 - e[3]))
        {
            // The expected ends are swapped, not the computed ones, since x1 to y2 are compared
            // with the other getters below.
            std::swap(e[0], e[2]);
            std::swap(e[1], e[3]);
        }
        EXPECT_NEAR(x1, e[0], 1e-3);
        EXPECT_NEAR(y1, e[1], 1e-3);
        EXPECT_NEAR(x2, e[2], 1e-3);
        EXPECT_NEAR(y2, e[3], 1e-3);

        // The rounded forms come from the same computation: whole pixels within half a pixel, the
        // four-point form repeating the two ends.
        int ix1, iy1, ix2, iy2;
        ASSERT_TRUE(g.GetLocalizerLine(ix1, iy1, ix2, iy2));
        EXPECT_EQ(ix1, std::lround(x1));
        EXPECT_EQ(iy1, std::lround(y1));
        EXPECT_EQ(ix2, std::lround(x2));
        EXPECT_EQ(iy2, std::lround(y2));
        double u[4];
        ASSERT_TRUE(g.GetLocalizerEnds(u[0], u[1], u[2], u[3]));
        EXPECT_EQ(u[0], x1);
        EXPECT_EQ(u[3], y2);
        CPoint p1, p2, p3, p4;
        ASSERT_TRUE(g.GetLocalizerLine(p1, p2, p3, p4));
        EXPECT_EQ(p1, CPoint(ix1, iy1));
        EXPECT_EQ(p2, CPoint(ix2, iy2));
        EXPECT_EQ(p3, p1);
        EXPECT_EQ(p4, p2);
    }
}

TEST(PlaneGeometry, ResultCodesOfPlanesThatGiveNoLine)
{
    // Each reference is held against kAxial, the plane z = -50. The corner case rises from z = -50
    // along both its rows and its columns, so just its first corner meets the plane. The slice at
    // z = -45 and the plane that starts at z = 10 and rises do not reach it.
    const struct
    {
        const char* name;
        PlaneText reference;
        CPlaneGeometry::Result expected;
    } cases[] = {
        {"parallel slice of the same series",
         {"-180\\-200\\-45", "1\\0\\0\\0\\1\\0", "0.7\\0.7", 512, 512},
         CPlaneGeometry::RESULT_APART},
        {"same plane",
         {"-100\\-100\\-50", "0\\1\\0\\-1\\0\\0", "1\\1", 64, 64},
         CPlaneGeometry::RESULT_COPLANAR},
        {"one corner on the plane",
         {"0\\0\\-50", "0.707107\\0\\0.707107\\0\\0.707107\\0.707107", "1\\1", 10, 10},
         CPlaneGeometry::RESULT_TOUCHES},
        {"wholly above", {"0\\0\\10", "1\\0\\0\\0\\0\\1", "1\\1", 10, 10}, CPlaneGeometry::RESULT_APART},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPlaneGeometry g;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        EXPECT_EQ(Cut({c.name, kAxial, c.reference}, x1, y1, x2, y2, g), c.expected);
        int a = 7, b = 7, d = 7, e = 7;
        EXPECT_FALSE(g.GetLocalizerLine(a, b, d, e));
        EXPECT_EQ(a + b + d + e, 28) << "out-parameters are left alone";
    }
}

// Texts and sizes that cannot place an image, or ends that no int holds: no line, and no
// undefined conversion on the way (the sanitizer build checks the latter).
TEST(PlaneGeometry, UnusablePlanesAndEndsPastTheIntRangeGiveNoLine)
{
    // With kAxial this is the "sagittal on axial" pair that crosses in Cases(), so each entry
    // below is refused because of the one field it changes.
    constexpr PlaneText kSagittal{"10\\-250\\120", "0\\1\\0\\0\\0\\-1", "1\\1", 256, 256};
    // 1e39 is above the largest float, about 3.4e38. 1e30 fits in a float but gives a pixel
    // coordinate near 1.4e30, far beyond an int. A spacing of 1e-30 gets there by division: (10 +
    // 180) / 1e-30 is 1.9e32. "12O" ends in the letter O, not a zero.
    const Case cases[] = {
        {"zero target column spacing", {kAxial.position, kAxial.orientation, "0.7\\0", 512, 512}, kSagittal},
        {"zero target spacings", {kAxial.position, kAxial.orientation, "0\\0", 512, 512}, kSagittal},
        {"zero reference row spacing", kAxial, {kSagittal.position, kSagittal.orientation, "0\\1", 256, 256}},
        {"not-a-number spacing", kAxial, {kSagittal.position, kSagittal.orientation, "nan\\1", 256, 256}},
        {"infinite spacing", {kAxial.position, kAxial.orientation, "inf\\1", 512, 512}, kSagittal},
        {"negative spacing", {kAxial.position, kAxial.orientation, "-0.7\\0.7", 512, 512}, kSagittal},
        {"tiny target spacing", {kAxial.position, kAxial.orientation, "1e-30\\1e-30", 512, 512}, kSagittal},
        {"far away position", kAxial, {"1e30\\-250\\120", kSagittal.orientation, "1\\1", 256, 256}},
        {"overflowing position", kAxial, {"1e39\\-250\\120", kSagittal.orientation, "1\\1", 256, 256}},
        {"no rows", kAxial, {kSagittal.position, kSagittal.orientation, "1\\1", 0, 256}},
        {"no target columns", {kAxial.position, kAxial.orientation, kAxial.spacing, 512, 0}, kSagittal},
        {"empty orientation", kAxial, {kSagittal.position, "", "1\\1", 256, 256}},
        {"malformed position", kAxial, {"10\\-250\\12O", kSagittal.orientation, "1\\1", 256, 256}},
        {"five orientation values", {kAxial.position, "1\\0\\0\\0\\1", kAxial.spacing, 512, 512}, kSagittal},
        {"zero orientation", {kAxial.position, "0\\0\\0\\0\\0\\0", kAxial.spacing, 512, 512}, kSagittal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPlaneGeometry g;
        g.SetPlanes(c.target.position, c.target.orientation, c.target.spacing, c.target.rows,
                    c.target.columns, c.reference.position, c.reference.orientation, c.reference.spacing,
                    c.reference.rows, c.reference.columns);
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        // The getters work straight after SetPlanes and need no earlier call to Intersect.
        EXPECT_FALSE(g.GetLocalizerLine(x1, y1, x2, y2));
        CPoint p[4];
        EXPECT_FALSE(g.GetLocalizerLine(p[0], p[1], p[2], p[3]));
        double e[4];
        // The double form refuses as well, even where a double could hold the ends.
        EXPECT_FALSE(g.GetLocalizerEnds(e[0], e[1], e[2], e[3]));
    }
}

TEST(PlaneGeometry, ReadsTextsAsTheElementsHoldThem)
{
    CPlaneGeometry g;
    // Inner and outer spaces, a plus sign and an exponent are accepted: "+5E1 " reads as 50.
    g.SetPlanes(" -180.5 \\ -200\\+5E1 ", "1\\0\\0\\0\\1\\0", "0.5\\0.25", 40, 30, "1\\2\\3",
                "0\\1\\0\\0\\0\\-1", "0\\1", 10, 20);
    const auto& t = g.GetTarget();
    EXPECT_FLOAT_EQ(t.position[0], -180.5f);
    EXPECT_FLOAT_EQ(t.position[1], -200.f);
    EXPECT_FLOAT_EQ(t.position[2], 50.f);
    EXPECT_FLOAT_EQ(t.rowSpacing, 0.5f);
    EXPECT_FLOAT_EQ(t.columnSpacing, 0.25f);
    EXPECT_EQ(t.rows, 40);
    EXPECT_EQ(t.columns, 30);
    // A zero spacing keeps the size out; the directions are still read.
    const auto& r = g.GetReference();
    EXPECT_FLOAT_EQ(r.columnDirection[2], -1.f);
    // One zero among the two spacings clears both counts: 10 and 20 become 0.
    EXPECT_EQ(r.rows, 0);
    EXPECT_EQ(r.columns, 0);
}

TEST(PlaneGeometry, WorkedCaseAndRoundingOfEnds)
{
    CPlaneGeometry g;
    // The reference is the plane x = 0 with y from -100 to 99, as the last of 200 pixels lies 199
    // mm from the first. It reaches z = 0 after 50 of its rows. On the target, x = 0 is column 0 +
    // 100 = 100, and y runs over rows 0 to 199.
    g.SetPlanes("-100\\-100\\0", "1\\0\\0\\0\\1\\0", "1\\1", 200, 200, "0\\-100\\50", "0\\1\\0\\0\\0\\-1", "1\\1",
                100, 200);
    int x1, y1, x2, y2;
    ASSERT_TRUE(g.GetLocalizerLine(x1, y1, x2, y2));
    EXPECT_EQ(CPoint(x1, y1), CPoint(100, 199));
    EXPECT_EQ(CPoint(x2, y2), CPoint(100, 0));

    // Ends at x = 2.5 and -2.5 (a sagittal plane at those positions on a 1 mm axial image) round away
    // from zero.
    for (const auto& [position, expected] : {std::pair{"2.5\\-10\\10", 3}, std::pair{"-2.5\\-10\\10", -3}})
    {
        CPlaneGeometry h;
        // The reference covers y from -10 to 19, and x = -2.5 lies left of the image, yet a line
        // comes back: ends are not clipped to the 10 x 10 target.
        h.SetPlanes("0\\0\\0", "1\\0\\0\\0\\1\\0", "1\\1", 10, 10, position, "0\\1\\0\\0\\0\\-1", "1\\1", 30, 30);
        ASSERT_TRUE(h.GetLocalizerLine(x1, y1, x2, y2)) << position;
        EXPECT_EQ(x1, expected);
        EXPECT_EQ(x2, expected);
    }
}

TEST(PlaneGeometry, OrientationTextsWithALetterAreRefused)
{
    CPlaneGeometry g;
    g.SetPlanes("0\\0\\0", "1\\0\\0\\0\\1\\0a", "1\\1", 10, 10, "0\\0\\0", " 1 \\ 0\\0\\0\\1\\0 ", "1\\1", 10, 10);
    EXPECT_FLOAT_EQ(g.GetTarget().rowDirection[0], 0.f) << "one letter anywhere rejects the text";
    EXPECT_FLOAT_EQ(g.GetReference().rowDirection[0], 1.f) << "spaces around the numbers are accepted";
    EXPECT_FLOAT_EQ(g.GetReference().columnDirection[1], 1.f);
}
