// The filters against scipy.ndimage on random data, with and without a smaller rectangle and a selection.
#include "ProcTestUtil.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace proctest;

namespace
{
// A kind outside these five gives an empty string and so a blank type field in the manifest, so
// the case tables must keep to the listed kinds.
const char* NumpyType(Kind k)
{
    switch (k)
    {
    case Kind::Grey8:
        return "uint8";
    case Kind::Signed16:
        return "int16";
    case Kind::Unsigned16:
        return "uint16";
    case Kind::Signed32:
        return "int32";
    case Kind::Unsigned32:
        return "uint32";
    default:
        return "";
    }
}

struct Case
{
    Kind kind;
    bool smallRect;
    bool selection;
};

std::string Describe(const std::string& op, const Case& c)
{
    return op + " " + Name(c.kind) + (c.smallRect ? " rect" : "") + (c.selection ? " selection" : "");
}

// Cases run through the processor as they are added; the oracle then computes all of them in one run of
// the interpreter, and every result must equal its expected image.
class Oracle
{
  public:
    // Runs the filter before returning, so a lambda may capture loop variables and local tables by
    // reference. The param text goes only to the script and the label; the caller must use the
    // same radius or kernel inside the lambda.
    void Add(const std::string& op, const std::string& param, const Case& c,
             const std::function<MCImage*(CImageProc&)>& filter)
    {
        // Width and height differ, so swapped axes or a wrong row length show up as mismatches.
        const int w = 37, h = 29;
        const std::string id = std::to_string(m_entries.size());
        Entry e;
        e.what = Describe(op, c) + " " + param;
        e.kind = c.kind;
        e.interiorOnly = op == "correlate";
        // The seed follows the entry's index, 17 for the first and 7936 for the second, so cases
        // differ but a rerun uses the same seeds.
        const std::vector<uint8_t> bytes = RandomBytes(c.kind, w, h, uint32_t(m_entries.size() * 7919 + 17));
        auto image = FromBytes(c.kind, bytes, w, h);
        // Declared outside the branch because proc is given the bare pointer, so the region must
        // outlive the filter call.
        std::unique_ptr<MCRegion> region;
        std::string maskFile = "-";
        if (c.selection)
        {
            // Alternately a disc and a rectangle that the smaller processing rectangle cuts.
            region = m_entries.size() % 2 ? Disc(w, h, 11) : Rectangle(w, h, CRect(2, 5, 25, 27));
            const std::vector<uint8_t> mask = MaskOf(*region, w, h);
            maskFile = m_dir.File("mask" + id);
            testsupport::WriteWholeFile(maskFile, std::string(mask.begin(), mask.end()));
        }
        CImageProc proc(image.get(), region.get());
        e.rect = CRect(0, 0, w - 1, h - 1);
        if (c.smallRect)
        {
            // Leaves a margin on all four sides. The rectangular selection above sticks out of it
            // on the left (2 against 4) and at the bottom (27 against 24).
            e.rect = CRect(4, 3, 30, 24);
            proc.SetRect(e.rect);
        }
        e.result.reset(filter(proc));
        const std::string src = m_dir.File("src" + id);
        e.out = m_dir.File("out" + id);
        testsupport::WriteWholeFile(src, std::string(bytes.begin(), bytes.end()));
        // One line per entry in a fixed field order, with height before width as in a numpy shape.
        // Spaces separate the fields, so param must contain none; kernels are joined with commas.
        m_manifest += op + " " + NumpyType(c.kind) + " " + std::to_string(h) + " " + std::to_string(w) + " " +
                      param + " " + std::to_string(e.rect.left) + " " + std::to_string(e.rect.top) + " " +
                      std::to_string(e.rect.right) + " " + std::to_string(e.rect.bottom) + " " +
                      std::to_string(image->GetMinValue()) + " " + std::to_string(image->GetMaxValue()) +
                      " " + src + " " + maskFile + " " + e.out + "\n";
        // Pushed last, because the size of m_entries up to here supplies the file id, the seed and
        // the selection's shape. An entry owns its result, so it can only be moved.
        m_entries.push_back(std::move(e));
    }

    // Call once, after the last Add. A failed assertion in Compare ends that entry only, so the
    // loop goes on and each mismatching entry reports its first wrong pixel.
    void Check()
    {
        const std::string manifest = m_dir.File("manifest");
        ASSERT_TRUE(testsupport::WriteWholeFile(manifest, m_manifest));
        const auto run = testsupport::Run(
            {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/core/processing/ndimage_oracle.py",
             manifest});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const Entry& e : m_entries)
            Compare(e);
    }

  private:
    struct Entry
    {
        std::string what, out;
        Kind kind;
        bool interiorOnly;
        CRect rect;
        std::unique_ptr<MCImage> result;
    };

    static void Compare(const Entry& e)
    {
        ASSERT_NE(e.result, nullptr) << e.what;
        const int w = int(e.result->GetWidth()), h = int(e.result->GetHeight());
        const std::string expected = testsupport::ReadWholeFile(e.out);
        const std::vector<uint8_t> actual = Pixels(*e.result);
        ASSERT_EQ(expected.size(), actual.size()) << e.what;
        auto want = FromBytes(e.kind, std::vector<uint8_t>(expected.begin(), expected.end()), w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Custom masks renormalise on the rectangle's border ring, where a plain correlation does
                // not.
                const bool ring =
                    (x == e.rect.left || x == e.rect.right || y == e.rect.top || y == e.rect.bottom) &&
                    e.rect.PtInRect(CPoint(x, y));
                // Only correlate entries skip the ring. Pixels outside the rectangle are not part
                // of it and are compared for every filter.
                if (e.interiorOnly && ring) continue;
                ASSERT_EQ(Value(*e.result, e.kind, x, y), Value(*want, e.kind, x, y))
                    << e.what << " at (" << x << ", " << y << ")";
            }
    }

    testsupport::TempDir m_dir;
    std::string m_manifest;
    std::vector<Entry> m_entries;
};

// The selection's shape depends on the entry's index and not on the case, so adding or reordering
// entries changes which cases get the disc.
const Case kCases[] = {
    {Kind::Grey8, false, false},   {Kind::Unsigned16, false, false}, {Kind::Signed16, false, false},
    {Kind::Signed16, true, false}, {Kind::Grey8, true, true},        {Kind::Unsigned16, false, true},
};

// Rank filters also on full-range 32-bit values, whose span no table covers.
const Case kRankCases[] = {
    {Kind::Signed32, false, false},
    {Kind::Unsigned32, true, true},
};
} // namespace

// Six cases with two radii and three filters give 36 entries, and the 32-bit cases add four, all
// computed by a single run of the script.
TEST(CImageProcOracle, MinMaxMedianEqualScipyRankFilters)
{
    Oracle oracle;
    for (const Case& c : kCases)
        for (int r : {1, 3})
        {
            oracle.Add("min", std::to_string(r), c, [&](CImageProc& p) { return p.Min(r); });
            oracle.Add("max", std::to_string(r), c, [&](CImageProc& p) { return p.Max(r); });
            oracle.Add("median", std::to_string(r), c, [&](CImageProc& p) { return p.Median(r); });
        }
    for (const Case& c : kRankCases)
    {
        oracle.Add("min", "2", c, [&](CImageProc& p) { return p.Min(2); });
        oracle.Add("median", "2", c, [&](CImageProc& p) { return p.Median(2); });
    }
    oracle.Check();
}

TEST(CImageProcOracle, BlurEqualsTheRoundedMeanOfTheClippedWindow)
{
    Oracle oracle;
    for (const Case& c : kCases)
        for (int r : {1, 2})
            oracle.Add("blur", std::to_string(r), c, [&](CImageProc& p) { return p.Blur(r); });
    oracle.Add("blur", "1", {Kind::Signed32, true, true}, [&](CImageProc& p) { return p.Blur(1); });
    oracle.Check();
}

TEST(CImageProcOracle, SobelAndPrewittMagnitudesEqualScipyComponents)
{
    Oracle oracle;
    for (const Case& c : kCases)
    {
        // These filters take no parameter; the 0 only fills the manifest field.
        oracle.Add("sobel", "0", c, [](CImageProc& p) { return p.Sobel(); });
        oracle.Add("prewitt", "0", c, [](CImageProc& p) { return p.Prewitt(); });
    }
    oracle.Check();
}

TEST(CImageProcOracle, CustomKernelRowsAreImageRows)
{
    Oracle oracle;
    // Grid rows 2 to 4 and columns 2 to 4 hold the 3 x 3 kernel; its weights sum to 0 or 1, so the
    // interior is the plain correlation.
    const std::vector<std::vector<int>> kernels = {{0, 0, 0, -1, 0, 1, 0, 0, 0},
                                                   {1, 2, 0, -3, 0, 4, 0, -1, -2}};
    for (const auto& k : kernels)
    {
        // Cells outside the kernel stay zero and add nothing. The mask list below points at grid,
        // divider and offset, so they must live until Add has run the filter.
        int grid[1][7][7] = {};
        // Element 5 of the first kernel, the 1, lands in grid[0][3][4], right of the centre.
        // Swapping i and j would turn this horizontal difference into a vertical one.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                grid[0][2 + i][2 + j] = k[size_t(i * 3 + j)];
        int divider = 1, offset = 0;
        tagMASKLIST list{1, 1, 0, grid, &divider, &offset, 0, 0};
        std::string param;
        for (int v : k)
            param += (param.empty() ? "" : ",") + std::to_string(v);
        for (const Case& c : kCases)
            oracle.Add("correlate", param, c, [&](CImageProc& p) { return p.CustomMask(list); });
    }
    oracle.Check();
}
