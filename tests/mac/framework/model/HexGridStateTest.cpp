// The byte grid without a window: readouts at the cursor, clicks and Shift-clicks, deleting, restoring
// and the column layout with its hit test.
#include "HexGridLayout.h"
#include "HexGridState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
constexpr uint64_t None = HexGridState::kNone;

// A C-heap copy of the bytes, as the panels hand the grid.
unsigned char* Heap(const Bytes& bytes)
{
    auto* p = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

Bytes Contents(const HexGridState& s)
{
    return s.Data() ? Bytes(s.Data(), s.Data() + s.Size()) : Bytes();
}

// A grid holding the bytes (owned by the fixture as a panel would own them) with the cursor on one.
struct Grid
{
    HexGridState state;
    explicit Grid(const Bytes& bytes, uint64_t cursor = None, bool editing = true)
    {
        state.SetData(Heap(bytes), bytes.size(), true);
        state.EnableEditing(editing);
        if (cursor != None) state.FindPosition(cursor);
    }
    ~Grid() { std::free(state.Data()); }
};

std::string Or(const std::optional<std::string>& v)
{
    return v ? *v : "(nil)";
}
} // namespace

TEST(HexGridStateTest, ReadoutsAtTheCursor)
{
    struct Case
    {
        Bytes bytes;
        uint64_t cursor;
        const char *hex, *ch, *actual, *sbyte, *ubyte, *sshort, *ushort, *slong, *ulong, *flt, *dbl, *str,
            *pos;
    } cases[] = {
        // A case a row, its readouts in the order of the fields above.
        // clang-format off
        {{0x41, 0x42, 0x00, 0x00}, 0,
         "41", "A", "A", "65", "65", "16961", "16961", "16961", "16961", "2.376742e-41", "(nil)", "AB", "0"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0,
         "FF", ".", "", "-1", "255", "-1", "65535", "-1", "4294967295", "-nan", "(nil)", "(nil)", "0"},
        // 0x7A shows as a character but ends a text run.
        {{0x7A, 0x41}, 0,
         "7A", "z", "z", "122", "122", "16762", "16762", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "0"},
        {{0x41, 0x42, 0x7A}, 0,
         "41", "A", "A", "65", "65", "16961", "16961", "(nil)", "(nil)", "(nil)", "(nil)", "AB", "0"},
        // The cursor on the last byte: nothing wider than one byte fits.
        {{0x00, 0x00, 0x80, 0x3F, 0x20}, 4,
         "20", " ", " ", "32", "32", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", " ", "4"},
        {{0x00, 0x00, 0x80, 0x3F}, 0,
         "00", ".", "", "0", "0", "0", "0", "1065353216", "1065353216", "1.000000e+00", "(nil)", "(nil)",
         "0"},
        {{0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0x1F}, 0,
         "00", ".", "", "0", "0", "0", "0", "0", "0", "0.000000e+00", "-1.000000e+00", "(nil)", "0"},
        {{0x80, 0x00}, 0,
         "80", ".", "", "-128", "128", "128", "128", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "0"},
        {{0x00, 0x80}, 0,
         "00", ".", "", "0", "0", "-32768", "32768", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "0"},
        // No cursor, or a buffer of nothing: no readout at all.
        {{0x41, 0x42}, None,
         "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)",
         "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)"},
        {{}, 0,
         "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)",
         "(nil)", "(nil)", "(nil)", "(nil)", "(nil)", "(nil)"},
        // clang-format on
    };
    for (const auto& c : cases)
    {
        Grid g(c.bytes, c.cursor);
        const HexGridState& s = g.state;
        SCOPED_TRACE(testing::Message() << "bytes " << c.bytes.size() << " cursor " << c.cursor);
        EXPECT_EQ(Or(s.HexValue()), c.hex);
        EXPECT_EQ(Or(s.Char()), c.ch);
        EXPECT_EQ(Or(s.ActualChar()), c.actual);
        EXPECT_EQ(Or(s.SignedByte()), c.sbyte);
        EXPECT_EQ(Or(s.UnsignedByte()), c.ubyte);
        EXPECT_EQ(Or(s.SignedShort()), c.sshort);
        EXPECT_EQ(Or(s.UnsignedShort()), c.ushort);
        EXPECT_EQ(Or(s.SignedLong()), c.slong);
        EXPECT_EQ(Or(s.UnsignedLong()), c.ulong);
        if (std::string(c.flt) != "-nan")
        {
            EXPECT_EQ(Or(s.Float()), c.flt);
        }
        EXPECT_EQ(Or(s.Double()), c.dbl);
        EXPECT_EQ(Or(s.String()), c.str);
        EXPECT_EQ(Or(s.Position()), c.pos);
    }
}

TEST(HexGridStateTest, TextRunsOfUpTo254Bytes)
{
    struct Case
    {
        size_t run;      // bytes of 'a' from the cursor
        bool terminated; // a 0x00 follows the run
        bool answers;
    } cases[] = {
        {254, true, true}, {254, false, true}, {255, true, false}, {300, false, false}, {1, true, true}};
    for (const auto& c : cases)
    {
        Bytes bytes(c.run, 'a');
        if (c.terminated) bytes.push_back(0);
        Grid g(bytes, 0);
        const auto text = g.state.String();
        EXPECT_EQ(text.has_value(), c.answers) << c.run;
        if (c.answers)
        {
            EXPECT_EQ(*text, std::string(c.run, 'a'));
        }
    }
}

TEST(HexGridStateTest, ClicksAndShiftClicks)
{
    struct Step
    {
        uint64_t hit;
        bool shift;
        uint64_t cursor, start, end;
    };
    struct Case
    {
        const char* name;
        bool editing;
        std::vector<Step> steps;
    } cases[] = {
        {"second click removes the cursor", true, {{5, false, 5, None, None}, {5, false, None, None, None}}},
        {"click past the data or outside the cells",
         true,
         {{5, false, 5, None, None},
          {25, false, None, None, None},
          {3, false, 3, None, None},
          {None, false, None, None, None}}},
        {"shift without a cursor marks one byte, then the span in order",
         true,
         {{7, true, None, 7, 7}, {2, true, None, 2, 7}}},
        {"shift from the cursor", true, {{4, false, 4, None, None}, {9, true, None, 4, 9}}},
        {"a plain click clears the range, the next places the cursor",
         true,
         {{4, true, None, 4, 4},
          {8, true, None, 4, 8},
          {6, false, None, None, None},
          {6, false, 6, None, None}}},
        {"an end past the data is the last byte", true, {{3, true, None, 3, 3}, {30, true, None, 3, 19}}},
        {"shift outside the cells leaves the start only",
         true,
         {{3, true, None, 3, 3}, {None, true, None, 3, None}, {1, true, None, 1, 3}}},
        {"shift outside the cells with a cursor starts a range",
         true,
         {{6, false, 6, None, None}, {None, true, None, 6, None}, {10, true, None, 6, 10}}},
        {"editing off: shift is a plain click", false, {{4, true, 4, None, None}, {9, true, 9, None, None}}},
    };
    for (const auto& c : cases)
    {
        Grid g(Bytes(20, 0x11), None, c.editing);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& s = c.steps[i];
            g.state.MouseDown(s.hit, s.shift);
            SCOPED_TRACE(testing::Message() << c.name << ", step " << i);
            EXPECT_EQ(g.state.Cursor(), s.cursor);
            EXPECT_EQ(g.state.RangeStart(), s.start);
            EXPECT_EQ(g.state.RangeEnd(), s.end);
            EXPECT_FALSE(!HexGridState::IsNone(g.state.Cursor()) && g.state.HasRange());
        }
    }
}

TEST(HexGridStateTest, DeletingAndRestoring)
{
    const Bytes original{1, 2, 3, 4, 5, 6};
    {
        Grid g(original);
        EXPECT_FALSE(g.state.DeleteData()); // neither range nor cursor: every byte stays
        EXPECT_EQ(Contents(g.state), original);
        EXPECT_FALSE(g.state.CanDelete());

        g.state.SetSelection(1, 3);
        EXPECT_TRUE(g.state.CanDelete());
        EXPECT_TRUE(g.state.DeleteData());
        EXPECT_EQ(Contents(g.state), (Bytes{1, 5, 6}));
        EXPECT_FALSE(g.state.HasRange());

        g.state.FindPosition(2); // the last byte
        EXPECT_TRUE(g.state.DeleteData());
        EXPECT_EQ(Contents(g.state), (Bytes{1, 5}));
        EXPECT_EQ(g.state.Cursor(), 2u); // kept, now past the end
        EXPECT_FALSE(g.state.HexValue());
        EXPECT_FALSE(g.state.DeleteData());

        g.state.Undo();
        EXPECT_EQ(Contents(g.state), original);
        EXPECT_EQ(g.state.LineCount(), 1u);
        EXPECT_EQ(g.state.Cursor(), None);

        g.state.SetSelection(0, 5);
        EXPECT_TRUE(g.state.DeleteData());
        EXPECT_EQ(g.state.Data(), nullptr);
        EXPECT_EQ(g.state.Size(), 0u);
        g.state.Undo();
        EXPECT_EQ(Contents(g.state), original);
    }
    {
        // A new buffer handed in with a saved copy renews what restoring gives back; one without does not.
        Grid g(original);
        unsigned char* second = Heap({9, 9});
        std::free(g.state.Data());
        g.state.SetData(second, 2, true);
        unsigned char* third = Heap({7});
        std::free(second);
        g.state.SetData(third, 1, false);
        g.state.Undo();
        EXPECT_EQ(Contents(g.state), (Bytes{9, 9}));
        // An empty original (an empty file opened) restores to nothing.
        std::free(g.state.Data());
        g.state.SetData(nullptr, 0, true);
        g.state.Undo();
        EXPECT_EQ(g.state.Size(), 0u);
        EXPECT_EQ(g.state.Data(), nullptr);
    }
}

TEST(HexGridStateTest, RangesFromOutside)
{
    Grid g(Bytes(40, 0));
    EXPECT_TRUE(g.state.SetSelection(30, 90)); // reaching past the data: shown up to the last byte
    EXPECT_EQ(g.state.RangeStart(), 30u);
    EXPECT_EQ(g.state.RangeEnd(), 39u);
    EXPECT_TRUE(g.state.SetSelection(2, 5)); // a range inside the data may be replaced
    EXPECT_TRUE(g.state.SetSelection(None, None));
    g.state.MouseDown(3, true);
    g.state.MouseDown(None, true); // start only
    EXPECT_FALSE(g.state.SetSelection(1, 2));
    EXPECT_EQ(g.state.RangeStart(), 3u);
    EXPECT_EQ(g.state.RangeEnd(), None);
}

TEST(HexGridStateTest, AFailedCopyOrMissingBufferShowsNoData)
{
    HexGridState s;
    s.SetData(nullptr, 100, true); // a length without a buffer is no data
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_EQ(s.LineCount(), 0u);
    s.FindPosition(0);
    EXPECT_EQ(s.Cursor(), None);
    unsigned char* data = Heap(Bytes(17, 1));
    s.SetData(data, 17, true);
    EXPECT_EQ(s.LineCount(), 2u);
    EXPECT_FALSE(s.FindPosition(20)); // an empty cell of the short last line
    EXPECT_TRUE(s.FindPosition(16));
    std::free(data);
}

TEST(HexGridLayoutTest, ColumnsAndHitTest)
{
    HexGridLayout L;
    // Widths of 66, 24 and 6 points and a text height of 12.5, as a measurer could give them.
    L.Calculate({66.5, 12.5}, {24.25, 12.5}, {6.0, 12.5});
    EXPECT_EQ(L.nLineHeight, 20); // int(12.5 + 4) + 4
    EXPECT_EQ(L.arCountPos, (HexGridLayout::Span{0, 66}));
    EXPECT_EQ(L.arHexPos[0], (HexGridLayout::Span{66, 90}));
    EXPECT_EQ(L.arHexPos[1], (HexGridLayout::Span{90, 114}));
    EXPECT_EQ(L.arHexPos[15], (HexGridLayout::Span{426, 450}));
    EXPECT_EQ(L.arValPos[0].first, int64_t(66 + 16 * 24.25 + 4)); // 458
    EXPECT_EQ(L.arValPos[0], (HexGridLayout::Span{458, 466}));
    EXPECT_EQ(L.Width(), 458 + 16 * 8);

    struct Case
    {
        double x;
        int64_t y;
        uint64_t index;
        bool right;
    } cases[] = {
        {10, 5, None, false},                                    // offset column
        {66.5, 5, None, false},                                  // not right of the offset text
        {67, 5, 0, false},                                       // first hex cell
        {100, 45, 33, false},                                    // line 2, cell 1
        {449, 0, 15, false},                                     // last hex cell
        {453, 0, None, false},                                   // the band between the columns
        {459, 0, 0, true},                                       // first character cell
        {585, 20, 31, true},                                     // last character cell of line 1
        {590, 0, None, false},                                   // right of the grid
        {100, 20LL * 1000000000, 16ULL * 1000000000 + 1, false}, // lines past 4 GiB
    };
    for (const auto& c : cases)
    {
        const auto hit = L.HitTest(c.x, c.y);
        EXPECT_EQ(hit.index, c.index) << c.x << "," << c.y;
        if (hit.onCell)
        {
            EXPECT_EQ(hit.rightEdit, c.right) << c.x;
        }
    }
}
