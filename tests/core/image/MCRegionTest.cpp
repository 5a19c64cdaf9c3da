#include "MCRegion.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
using Mask = std::vector<uint8_t>;

uint8_t At(const MCRegion& r, int x, int y)
{
    return r.m_lpImage ? r.m_lpImage[size_t(y) * r.m_nXDim + x] : 0;
}

std::vector<std::pair<int, int>> Points(const MCRegion& r)
{
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k < r.m_nPointsNum; ++k)
        out.emplace_back(r.m_lpPoint[k].x, r.m_lpPoint[k].y);
    return out;
}

// The selected pixels as 0/1.
Mask Selected(const MCRegion& r)
{
    Mask out(size_t(r.m_nXDim) * r.m_nYDim, 0);
    for (int y = 0; y < r.m_nYDim; ++y)
        for (int x = 0; x < r.m_nXDim; ++x)
            out[size_t(y) * r.m_nXDim + x] = r.m_lpImage && r.IsInsideRegion(x, y);
    return out;
}

// A finished mask: values 0/128/255, border exactly the selected pixels with an unselected 4-neighbour
// or on the image edge, outline points the border pixels, count and bounding rectangle in step.
void ExpectFinished(const MCRegion& r)
{
    if (!r.m_lpImage)
    {
        EXPECT_EQ(r.m_nPointsNum, 0);
        return;
    }
    const int w = r.m_nXDim, h = r.m_nYDim;
    int count = 0, l = w, t = h, rr = -1, b = -1;
    std::set<std::pair<int, int>> border;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint8_t v = At(r, x, y);
            ASSERT_TRUE(v == 0 || v == 128 || v == 255) << x << "," << y;
            if (!v) continue;
            ++count;
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool open =
                edge || !At(r, x - 1, y) || !At(r, x + 1, y) || !At(r, x, y - 1) || !At(r, x, y + 1);
            ASSERT_EQ(v, open ? 128 : 255) << x << "," << y;
            if (open)
            {
                border.insert({x, y});
                l = std::min(l, x), rr = std::max(rr, x), t = std::min(t, y), b = std::max(b, y);
            }
        }
    EXPECT_EQ(r.m_nPixels, count);
    EXPECT_EQ(r.m_rcOuter, CRect(l, t, rr, b));
    const auto pts = Points(r);
    const std::set<std::pair<int, int>> listed(pts.begin(), pts.end());
    EXPECT_EQ(listed, border);
}

MCRegion* Picked(int w, int h, const Mask& m)
{
    auto* r = new MCRegion(w, h);
    Mask bytes(m.size());
    for (size_t k = 0; k < m.size(); ++k)
        bytes[k] = m[k] ? 255 : 0;
    r->NewColorPicker(bytes.data());
    return r;
}

Mask Block(int w, int h, int l, int t, int r, int b)
{
    Mask m(size_t(w) * h, 0);
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            m[size_t(y) * w + x] = 255;
    return m;
}
} // namespace

TEST(MCRegion, NoSelectionCoversEverything)
{
    MCRegion r(8, 6);
    EXPECT_TRUE(r.IsAllSelected());
    EXPECT_TRUE(r.IsInsideRegion(3, 3));
    EXPECT_TRUE(r.IsInsideRegion(-5, 100)); // outside too
    EXPECT_FALSE(r.Exists());
    r.Create(8, 6);
    EXPECT_EQ(r.GetImage(), nullptr); // Create allocates no mask
    EXPECT_EQ(r.GetPixels(), 0);

    CRect rc(1, 1, 3, 3);
    r.NewRegion(rc);
    EXPECT_TRUE(r.Exists());
    EXPECT_FALSE(r.IsAllSelected());
    EXPECT_FALSE(r.IsInsideRegion(-1, 2));
    EXPECT_FALSE(r.IsInsideRegion(8, 2));
    EXPECT_TRUE(r.IsInsideRegion(1, 1)); // border
    EXPECT_TRUE(r.IsInsideRegion(2, 2)); // interior
    // Against a second mask only interior bytes count.
    const Mask all(48, 255);
    EXPECT_FALSE(r.IsInsideRegion(all.data(), 1, 1));
    EXPECT_TRUE(r.IsInsideRegion(all.data(), 2, 2));

    // Copies: the copying constructor keeps the colour, CopyRegion does not; neither keeps history.
    r.SetColor(0x123456);
    MCRegion copy(&r);
    std::unique_ptr<MCRegion> dup(r.CopyRegion());
    EXPECT_EQ(copy.GetColor(), 0x123456);
    EXPECT_EQ(dup->GetColor(), 0);
    EXPECT_EQ(Selected(copy), Selected(r));
    EXPECT_EQ(Selected(*dup), Selected(r));
    EXPECT_FALSE(copy.CanUndo());
    EXPECT_FALSE(dup->CanUndo());

    // Delete keeps rectangle, size and history.
    r.Delete();
    EXPECT_EQ(r.m_rcOuter, CRect(1, 1, 3, 3));
    EXPECT_TRUE(r.CanUndo());
    EXPECT_EQ(r.GetXDim(), 8);
}

TEST(MCRegion, History)
{
    MCRegion r;
    r.Create(20, 20);
    r.AddToUndoBuffer(); // nothing selected, empty history: not recorded
    EXPECT_FALSE(r.CanUndo());

    CRect a(0, 0, 3, 3), b(5, 5, 9, 9), c(10, 10, 15, 15), d(2, 2, 6, 6);
    r.NewRegion(a);
    r.NewRegion(b);
    r.NewRegion(c);
    ASSERT_EQ(r.m_nUndoLevels, 3);
    EXPECT_TRUE(r.Undo());
    EXPECT_TRUE(r.Undo());
    EXPECT_EQ(r.GetPixels(), 16);
    EXPECT_TRUE(r.CanRedo());
    r.SetColor(7);
    r.NewRegion(d); // drops the two redo steps
    EXPECT_EQ(r.m_nUndoLevels, 2);
    EXPECT_EQ(r.m_nUndoIndex, 1);
    EXPECT_FALSE(r.CanRedo());

    EXPECT_TRUE(r.Undo());
    EXPECT_EQ(r.GetColor(), 0); // colour and anchor are not part of a snapshot
    EXPECT_EQ(r.GetClickPoint(), CPoint(-1, -1));
    EXPECT_TRUE(r.Undo()); // from the first snapshot: empty
    EXPECT_EQ(r.GetImage(), nullptr);
    EXPECT_EQ(r.m_nUndoIndex, -1);
    EXPECT_FALSE(r.Undo());
    EXPECT_TRUE(r.Redo());
    EXPECT_EQ(r.GetPixels(), 16);
    ExpectFinished(r);

    MCRegion single(10, 10);
    CRect s(1, 1, 4, 4);
    single.NewRegion(s);
    single.RemovePreviousUndo();
    EXPECT_EQ(single.m_nUndoLevels, 1);

    // The history keeps its newest steps; the counters stay in range.
    MCRegion many(40, 40);
    for (int k = 0; k < MCRegion::kMaxUndoLevels + 40; ++k)
    {
        CRect rc(0, 0, 2 + k % 30, 2 + k % 30);
        many.NewRegion(rc);
    }
    EXPECT_EQ(many.m_nUndoLevels, MCRegion::kMaxUndoLevels);
    EXPECT_EQ(many.m_nUndoIndex, MCRegion::kMaxUndoLevels - 1);
    int undone = 0;
    while (many.Undo())
        ++undone;
    EXPECT_EQ(undone, MCRegion::kMaxUndoLevels);
}

TEST(MCRegion, Rectangles)
{
    MCRegion r(20, 20);
    CRect rc(14, 12, 10, 10);
    r.NewRegion(rc);
    EXPECT_EQ(rc, CRect(10, 10, 14, 12)); // normalised and written back
    EXPECT_EQ(r.GetPixels(), 15);
    EXPECT_EQ(r.m_nPointsNum, 16); // corners listed twice
    EXPECT_EQ(r.GetClickPoint(), CPoint(12, 11));
    EXPECT_EQ(At(r, 11, 11), 255);
    EXPECT_EQ(At(r, 10, 11), 128);
    ExpectFinished(r);

    // Wholly right of the image: New leaves nothing, Add acts on the last column.
    MCRegion s(20, 20);
    CRect beside(25, 2, 30, 6);
    s.NewRegion(beside);
    EXPECT_EQ(s.GetImage(), nullptr);
    CRect beside2(25, 2, 30, 6);
    s.AddRegion(beside2);
    EXPECT_EQ(s.GetPixels(), 5);
    EXPECT_TRUE(s.IsInsideRegion(19, 4));

    // A rectangle of no width adds nothing and keeps the selection.
    const int steps = r.m_nUndoLevels;
    CRect flat(3, 3, 3, 9);
    r.AddRegion(flat);
    EXPECT_EQ(r.GetPixels(), 15);
    EXPECT_EQ(r.m_nUndoLevels, steps);

    // Union, intersection and difference keep the border rule.
    CRect b(12, 11, 17, 15);
    r.AddRegion(b);
    EXPECT_EQ(r.GetPixels(), 15 + 30 - 6);
    ExpectFinished(r);
    CRect c(0, 0, 12, 19);
    EXPECT_TRUE(r.IntersectRegion(c));
    EXPECT_EQ(r.GetPixels(), 2 * 3 + 6);
    ExpectFinished(r);
    CRect d(11, 0, 19, 19);
    EXPECT_TRUE(r.SubRegion(d));
    EXPECT_EQ(r.GetPixels(), 3);
    ExpectFinished(r);
}

TEST(MCRegion, IntersectAndSubNeedASelectionButAcceptAFullOne)
{
    MCRegion r(10, 10);
    CRect rc(2, 2, 5, 5);
    EXPECT_FALSE(r.IntersectRegion(rc));
    EXPECT_FALSE(r.SubRegion(4, 4, 3));
    EXPECT_FALSE(r.IntersectMagicWand(Mask(100, 255).data(), 1, 1));
    EXPECT_FALSE(r.SubColorPicker(Mask(100, 255).data()));
    EXPECT_FALSE(r.CanUndo());

    // Every pixel selected: the operations still run.
    r.NewColorPicker(Mask(100, 255).data());
    EXPECT_EQ(r.GetPixels(), 100);
    EXPECT_TRUE(r.IsAllSelected());
    CRect inner(2, 2, 5, 5);
    EXPECT_TRUE(r.IntersectRegion(inner));
    EXPECT_EQ(r.GetPixels(), 16);
    r.NewColorPicker(Mask(100, 255).data());
    EXPECT_TRUE(r.SubRegion(inner));
    EXPECT_EQ(r.GetPixels(), 84);
    ExpectFinished(r);

    // A disc wholly outside: Intersect empties, Sub keeps but records.
    CRect keep(1, 1, 6, 6);
    r.NewRegion(keep);
    const int steps = r.m_nUndoLevels;
    EXPECT_TRUE(r.SubRegion(50, 50, 3));
    EXPECT_EQ(r.GetPixels(), 36);
    EXPECT_EQ(r.m_nUndoLevels, steps + 1);
    EXPECT_TRUE(r.IntersectRegion(50, 50, 3));
    EXPECT_EQ(r.GetImage(), nullptr);
}

TEST(MCRegion, Discs)
{
    MCRegion r(30, 30);
    r.NewRegion(10, 10, 3);
    EXPECT_EQ(r.GetPixels(), 21);
    EXPECT_EQ(r.m_nPointsNum, 24);
    EXPECT_EQ(r.GetClickPoint(), CPoint(10, 10));
    for (auto [x, y] : {std::pair{12, 10}, {10, 12}, {8, 10}, {10, 8}})
        EXPECT_EQ(At(r, x, y), 128);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(At(r, 10 + dx, 10 + dy), 255);
    EXPECT_EQ(At(r, 13, 10), 0);

    // Clipped by the image corner: a quarter disc whose edge pixels are border.
    MCRegion q(30, 30);
    q.NewRegion(0, 0, 5);
    EXPECT_EQ(At(q, 0, 0), 128);
    EXPECT_EQ(At(q, 3, 0), 128);
    EXPECT_EQ(At(q, 1, 1), 255);
    EXPECT_FALSE(q.IsInsideRegion(29, 29));

    // Radius 1: New leaves a blank mask (counted as no selection), Add the single centre pixel.
    MCRegion blank(30, 30);
    blank.NewRegion(5, 5, 1);
    ASSERT_NE(blank.GetImage(), nullptr);
    EXPECT_EQ(blank.GetPixels(), 0);
    EXPECT_TRUE(blank.IsAllSelected());
    MCRegion one(30, 30);
    one.AddRegion(5, 5, 1);
    EXPECT_EQ(one.GetPixels(), 1);
    EXPECT_EQ(At(one, 5, 5), 128);
}

TEST(MCRegion, Ellipses)
{
    MCRegion n(50, 50), a(50, 50);
    n.NewRegion(20, 20, 10, 5);
    EXPECT_TRUE(n.IsInsideRegion(30, 20));
    EXPECT_TRUE(n.IsInsideRegion(20, 25));
    EXPECT_FALSE(n.IsInsideRegion(31, 20));
    a.AddRegion(20, 20, 10, 5);
    EXPECT_TRUE(a.IsInsideRegion(29, 20));
    EXPECT_TRUE(a.IsInsideRegion(20, 24));
    EXPECT_FALSE(a.IsInsideRegion(30, 20));
    EXPECT_EQ(a.GetClickPoint(), CPoint(20, 20));

    // An axis of 1 is the one-pixel line of the other axis, for Add and Intersect alike.
    MCRegion line(50, 50);
    line.AddRegion(10, 10, 1, 4);
    EXPECT_EQ(line.GetPixels(), 7); // rows 7..13 of column 10
    EXPECT_TRUE(line.IsInsideRegion(10, 7));
    EXPECT_TRUE(line.IsInsideRegion(10, 13));
    EXPECT_FALSE(line.IsInsideRegion(11, 10));
    ExpectFinished(line);
    CRect box(0, 0, 30, 30);
    MCRegion cut(50, 50);
    cut.NewRegion(box);
    EXPECT_TRUE(cut.IntersectRegion(15, 15, 5, 1));
    EXPECT_EQ(cut.GetPixels(), 9); // columns 11..19 of row 15
    ExpectFinished(cut);
}

TEST(MCRegion, Polygons)
{
    // The 36 perimeter pixels of a 10 x 10 square: all 100 pixels, the perimeter as border.
    MCRegion poly;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (x == 0 || y == 0 || x == 9 || y == 9)
            {
                poly.m_lpPoint =
                    static_cast<CPoint*>(realloc(poly.m_lpPoint, sizeof(CPoint) * (poly.m_nPointsNum + 1)));
                poly.m_lpPoint[poly.m_nPointsNum++] = CPoint(x + 5, y + 5);
            }
    ASSERT_EQ(poly.m_nPointsNum, 36);
    poly.m_ptClick = CPoint(9, 9);
    MCRegion r(30, 30);
    r.NewRegion(&poly);
    EXPECT_EQ(r.GetPixels(), 100);
    EXPECT_EQ(r.m_nPointsNum, 36);
    EXPECT_EQ(At(r, 5, 5), 128);
    EXPECT_EQ(At(r, 6, 6), 255);
    EXPECT_EQ(r.GetClickPoint(), CPoint(9, 9));
    ExpectFinished(r);

    // Four points or fewer build nothing; points outside the image are clamped and written back.
    MCRegion four;
    for (CPoint p : {CPoint(1, 1), CPoint(40, 1), CPoint(40, -3), CPoint(1, 8)})
    {
        four.m_lpPoint =
            static_cast<CPoint*>(realloc(four.m_lpPoint, sizeof(CPoint) * (four.m_nPointsNum + 1)));
        four.m_lpPoint[four.m_nPointsNum++] = p;
    }
    r.NewRegion(&four);
    EXPECT_EQ(r.GetImage(), nullptr);
    EXPECT_EQ(four.m_lpPoint[1], CPoint(29, 1));
    EXPECT_EQ(four.m_lpPoint[2], CPoint(29, 0));

    // The freehand tool's closing: a square of four corners becomes a closed 8-connected chain.
    MCRegion sq;
    for (CPoint p : {CPoint(0, 0), CPoint(2, 0), CPoint(2, 2), CPoint(0, 2)})
    {
        sq.m_lpPoint = static_cast<CPoint*>(realloc(sq.m_lpPoint, sizeof(CPoint) * (sq.m_nPointsNum + 1)));
        sq.m_lpPoint[sq.m_nPointsNum++] = p;
    }
    sq.ConnectRegionPoints();
    const std::vector<std::pair<int, int>> closed = {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 2},
                                                     {2, 2}, {1, 2}, {0, 2}, {0, 2}, {0, 1}, {0, 0}};
    EXPECT_EQ(Points(sq), closed);

    // Polygon tool: connecting vertices fills the gaps in front of the last point.
    MCRegion pg;
    for (CPoint p : {CPoint(0, 0), CPoint(4, 1)})
    {
        pg.m_lpPoint = static_cast<CPoint*>(realloc(pg.m_lpPoint, sizeof(CPoint) * (pg.m_nPointsNum + 1)));
        pg.m_lpPoint[pg.m_nPointsNum++] = p;
    }
    pg.ConnectLastPoints();
    EXPECT_EQ(Points(pg), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}));
}

TEST(MCRegion, BorderSearchOrder)
{
    MCRegion r(5, 5);
    Mask m = Block(5, 5, 1, 1, 3, 3);
    MCRegion list;
    r.RefindBorder(m.data(), &list, CRect(0, 0, 4, 4));
    EXPECT_EQ(Points(list), (std::vector<std::pair<int, int>>{
                                {1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(m[12], 255);
    Mask none(25, 255);
    EXPECT_FALSE(r.FindOuterRect(none.data())); // 255 without border counts as empty
    EXPECT_EQ(r.m_rcOuter, CRect(0, 0, 4, 4));
}

TEST(MCRegion, WandAndPicker)
{
    const int w = 20, h = 12;
    Mask m = Block(w, h, 1, 1, 5, 5);
    const Mask other = Block(w, h, 10, 2, 14, 6);
    for (size_t k = 0; k < m.size(); ++k)
        m[k] |= other[k];
    m[6 * w + 6] = 255; // touches the first block only at its lower-right corner
    const Mask original = m;

    MCRegion r(w, h);
    r.NewMagicWand(m.data(), 2, 2);
    EXPECT_EQ(r.GetPixels(), 26);
    EXPECT_TRUE(r.IsInsideRegion(6, 6));
    EXPECT_FALSE(r.IsInsideRegion(10, 2));
    EXPECT_EQ(r.GetClickPoint(), CPoint(2, 2));
    EXPECT_EQ(m, original);
    ExpectFinished(r);

    r.NewColorPicker(m.data());
    EXPECT_EQ(r.GetPixels(), 51);
    EXPECT_EQ(r.GetClickPoint(), CPoint(-1, -1));
    ExpectFinished(r);

    // Seeds are clamped into the image at both ends.
    Mask edge = Block(w, h, w - 3, 0, w - 1, 4);
    r.NewMagicWand(edge.data(), w + 5, 3);
    EXPECT_EQ(r.GetClickPoint(), CPoint(w - 1, 3));
    EXPECT_EQ(r.GetPixels(), 15);
    Mask corner = Block(w, h, 0, 0, 2, 2);
    r.NewMagicWand(corner.data(), -4, -9);
    EXPECT_EQ(r.GetClickPoint(), CPoint(0, 0));
    EXPECT_EQ(r.GetPixels(), 9);

    // A seed on a non-candidate: New empties; Add keeps the pixels, takes the seed and records.
    r.NewMagicWand(m.data(), 8, 8);
    EXPECT_EQ(r.GetImage(), nullptr);
    EXPECT_EQ(r.GetClickPoint(), CPoint(-1, -1));
    r.NewMagicWand(m.data(), 2, 2);
    const int steps = r.m_nUndoLevels;
    r.AddMagicWand(m.data(), 8, 8);
    EXPECT_EQ(r.GetPixels(), 26);
    EXPECT_EQ(r.GetClickPoint(), CPoint(8, 8));
    EXPECT_EQ(r.m_nUndoLevels, steps + 1);

    // Add, Intersect and Sub of the second block.
    r.AddMagicWand(m.data(), 12, 4);
    EXPECT_EQ(r.GetPixels(), 51);
    EXPECT_TRUE(r.SubMagicWand(m.data(), 12, 4));
    EXPECT_EQ(r.GetPixels(), 26);
    EXPECT_TRUE(r.IntersectColorPicker(other.data()));
    EXPECT_EQ(r.GetImage(), nullptr);

    // Every pixel a candidate: the whole image.
    const Mask full(size_t(w) * h, 255);
    r.NewMagicWand(full.data(), 3, 3);
    EXPECT_EQ(r.GetPixels(), w * h);
    ExpectFinished(r);

    // 3 x 3 candidates picked: eight border pixels around one interior pixel.
    MCRegion p(7, 7);
    p.NewColorPicker(Block(7, 7, 2, 2, 4, 4).data());
    EXPECT_EQ(p.GetPixels(), 9);
    EXPECT_EQ(At(p, 3, 3), 255);
    EXPECT_EQ(p.m_nPointsNum, 8);
}

TEST(MCRegion, MorphologyEdgeCases)
{
    // Rebuilding from four outline points gives nothing.
    MCRegion r(12, 12);
    r.NewColorPicker(Block(12, 12, 4, 4, 5, 5).data());
    r.AddInterior();
    EXPECT_EQ(r.GetImage(), nullptr);
    r.NewColorPicker(Block(12, 12, 4, 4, 5, 5).data());
    r.Expand(1);
    EXPECT_EQ(Selected(r),
              []
              {
                  Mask m = Block(12, 12, 3, 3, 6, 6);
                  for (auto& v : m)
                      v = v ? 1 : 0;
                  return m;
              }());
    r.Contract(1);
    EXPECT_EQ(r.GetImage(), nullptr);
    EXPECT_TRUE(r.CanUndo());

    // Bands: Surround never touches the start; TraceContour(1) is the outer ring; each one step.
    MCRegion s(30, 30);
    CRect rc(10, 10, 19, 19);
    s.NewRegion(rc);
    const int steps = s.m_nUndoLevels;
    s.Surround(2);
    EXPECT_EQ(s.m_nUndoLevels, steps + 1);
    EXPECT_EQ(s.GetPixels(), 14 * 14 - 100);
    EXPECT_FALSE(s.IsInsideRegion(10, 10));
    EXPECT_TRUE(s.IsInsideRegion(8, 8));
    s.NewRegion(rc);
    s.TraceContour(1);
    EXPECT_EQ(s.GetPixels(), 100 - 64);
    ExpectFinished(s);

    // Feather rounds the corners; wider than the box clears and records.
    s.NewRegion(rc);
    s.Feather(3);
    EXPECT_FALSE(s.IsInsideRegion(10, 10));
    EXPECT_TRUE(s.IsInsideRegion(14, 10));
    EXPECT_TRUE(s.IsInsideRegion(10, 14));
    s.Feather(20);
    EXPECT_EQ(s.GetImage(), nullptr);

    // Inversion twice gives the selection back; inverting everything leaves nothing.
    s.NewRegion(rc);
    const Mask before = Selected(s);
    s.InvertSelection();
    EXPECT_EQ(s.GetPixels(), 900 - 100);
    ExpectFinished(s);
    s.InvertSelection();
    EXPECT_EQ(Selected(s), before);
    s.NewColorPicker(Mask(900, 255).data());
    ASSERT_TRUE(s.CanInvertSelection());
    s.InvertSelection();
    EXPECT_EQ(s.GetImage(), nullptr);

    // Scaling by 2 repeats source columns 0, 1, 1, 2, 2, 2; the same factor again does nothing.
    MCRegion z(3, 1);
    const uint8_t row[] = {255, 0, 255};
    z.NewColorPicker(row);
    z.ScaleRegion(2.0);
    ASSERT_EQ(z.GetXDim(), 6);
    ASSERT_EQ(z.GetYDim(), 2);
    EXPECT_EQ(Selected(z), (Mask{1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1}));
    z.ScaleRegion(2.0);
    EXPECT_EQ(z.GetXDim(), 6);
    MCRegion* zoomed = nullptr;
    EXPECT_TRUE(z.GetRegion(&zoomed, 0.5));
    ASSERT_NE(zoomed, nullptr);
    EXPECT_EQ(zoomed->GetXDim(), 3);
    MCRegion::DeleteRegion(&zoomed);
    EXPECT_EQ(zoomed, nullptr);
    MCRegion full(4, 4);
    full.NewColorPicker(Mask(16, 255).data());
    EXPECT_FALSE(full.GetRegion(&zoomed, 2.0));
    EXPECT_EQ(zoomed, nullptr);
}

TEST(MCRegion, SeedSearch)
{
    // A 20 x 20 block and a candidate mask covering its right half: the seed comes from the middle.
    MCRegion r(40, 40);
    CRect rc(5, 5, 24, 24);
    r.NewRegion(rc);
    const Mask candidates = Block(40, 40, 15, 0, 39, 39);
    CPoint pt;
    EXPECT_TRUE(r.GetRegionPoint(candidates.data(), pt));
    EXPECT_TRUE(r.IsInsideRegion(pt.x, pt.y));
    EXPECT_GE(pt.x, 16);
    EXPECT_EQ(r.GetClickPoint(), pt);
    const Mask none(1600, 0);
    EXPECT_FALSE(r.GetRegionPoint(none.data(), pt));
    EXPECT_EQ(r.GetClickPoint(), CPoint(-1, -1));
}

// scipy.ndimage as the oracle for the fills on random masks.
namespace
{
struct OracleCase
{
    int w, h, op, n, sx, sy;
    Mask mask;                               // 0/1 input for scipy
    std::function<Mask(const Mask&)> actual; // our result, 0/1
};

uint32_t Next(uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Blobs with holes and thin joins: noise smoothed once by a 3 x 3 majority.
Mask RandomBlobs(int w, int h, uint32_t& seed, int density)
{
    Mask noise(size_t(w) * h);
    for (auto& v : noise)
        v = Next(seed) % 100 < unsigned(density);
    Mask out(noise.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int sum = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    if (x + i >= 0 && y + j >= 0 && x + i < w && y + j < h)
                        sum += noise[size_t(y + j) * w + x + i];
            out[size_t(y) * w + x] = sum >= 5;
        }
    return out;
}

Mask ZeroOne(const Mask& m)
{
    Mask out(m.size());
    for (size_t k = 0; k < m.size(); ++k)
        out[k] = m[k] != 0;
    return out;
}

void RunOracle(std::vector<OracleCase>& cases)
{
    testsupport::TempDir dir;
    std::string in;
    for (const auto& c : cases)
    {
        const int32_t head[6] = {c.w, c.h, c.op, c.n, c.sx, c.sy};
        in.append(reinterpret_cast<const char*>(head), sizeof head);
        in.append(reinterpret_cast<const char*>(c.mask.data()), c.mask.size());
    }
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("in.bin"), in));
    const auto res =
        testsupport::Run({testsupport::kPython, QM_SOURCE_DIR "/tests/core/image/region_oracle.py",
                          dir.File("in.bin"), dir.File("out.bin")});
    ASSERT_EQ(res.exitCode, 0) << res.err;
    const std::string out = testsupport::ReadWholeFile(dir.File("out.bin"));
    size_t pos = 0;
    for (size_t k = 0; k < cases.size(); ++k)
    {
        auto& c = cases[k];
        const size_t n = size_t(c.w) * c.h;
        ASSERT_LE(pos + n, out.size());
        const Mask expected(out.begin() + long(pos), out.begin() + long(pos + n));
        pos += n;
        EXPECT_EQ(c.actual(c.mask), expected) << "case " << k << " op " << c.op << " n " << c.n;
    }
}
} // namespace

TEST(MCRegion, FillsMatchScipy)
{
    std::vector<OracleCase> cases;
    uint32_t seed = 12345;
    const int w = 48, h = 36;
    auto regionOf = [&](const Mask& m) { return std::unique_ptr<MCRegion>(Picked(w, h, m)); };
    for (int k = 0; k < 24; ++k)
    {
        const Mask m = RandomBlobs(w, h, seed, 35 + k % 4 * 8);
        // Wand: seed on a selected pixel (or anywhere when none is).
        int sx = int(Next(seed) % w), sy = int(Next(seed) % h);
        for (int t = 0; t < 200 && !m[size_t(sy) * w + sx]; ++t)
            sx = int(Next(seed) % w), sy = int(Next(seed) % h);
        cases.push_back({w, h, 0, 0, sx, sy, m,
                         [=](const Mask& mm)
                         {
                             Mask bytes(mm.size());
                             for (size_t i = 0; i < mm.size(); ++i)
                                 bytes[i] = mm[i] ? 255 : 0;
                             MCRegion r(w, h);
                             r.NewMagicWand(bytes.data(), sx, sy);
                             ExpectFinished(r);
                             return Selected(r);
                         }});
        const int n = int(k % 4);
        cases.push_back({w, h, 2, n, 0, 0, m,
                         [=](const Mask& mm)
                         {
                             auto r = regionOf(mm);
                             r->Expand(n);
                             ExpectFinished(*r);
                             return Selected(*r);
                         }});
        cases.push_back({w, h, 3, n, 0, 0, m,
                         [=](const Mask& mm)
                         {
                             auto r = regionOf(mm);
                             r->Contract(n);
                             ExpectFinished(*r);
                             return Selected(*r);
                         }});
        cases.push_back({w, h, 4, 0, 0, 0, m,
                         [=](const Mask& mm)
                         {
                             auto r = regionOf(mm);
                             r->AddInterior();
                             ExpectFinished(*r);
                             return Selected(*r);
                         }});
    }
    // Areas joined only by diagonal zigzags hugging the image's last row and last column.
    {
        Mask m(size_t(w) * h, 0);
        for (int y = 5; y < h - 1; ++y)
            m[size_t(y) * w + 10] = 1;
        for (int x = 10; x < w; ++x)
            m[size_t(h - 1 - (x % 2)) * w + x] = 1;
        for (int y = 0; y < h; ++y)
            m[size_t(y) * w + w - 1 - (y % 2)] = 1;
        for (int y = 0; y < 10; ++y)
            m[size_t(y) * w + 30] = 1; // reached only through the top row
        for (int x = 30; x < w - 1; ++x)
            m[size_t(x % 2) * w + x] = 1;
        m[size_t(15) * w + 25] = 1; // a lone pixel that stays out
        cases.push_back({w, h, 0, 0, 10, 8, m,
                         [=](const Mask& mm)
                         {
                             Mask bytes(mm.size());
                             for (size_t i = 0; i < mm.size(); ++i)
                                 bytes[i] = mm[i] ? 255 : 0;
                             MCRegion r(w, h);
                             r.NewMagicWand(bytes.data(), 10, 8);
                             ExpectFinished(r);
                             return Selected(r);
                         }});
    }
    // Random closed polygons from the freehand tool against holes filled in their outline.
    for (int k = 0; k < 16; ++k)
    {
        MCRegion poly;
        const int vertices = 3 + int(Next(seed) % 8);
        for (int v = 0; v < vertices; ++v)
        {
            poly.m_lpPoint =
                static_cast<CPoint*>(realloc(poly.m_lpPoint, sizeof(CPoint) * (poly.m_nPointsNum + 1)));
            poly.m_lpPoint[poly.m_nPointsNum++] = CPoint(int(Next(seed) % w), int(Next(seed) % h));
        }
        poly.ConnectRegionPoints();
        Mask outline(size_t(w) * h, 0);
        for (int i = 0; i < poly.m_nPointsNum; ++i)
            outline[size_t(poly.m_lpPoint[i].y) * w + poly.m_lpPoint[i].x] = 1;
        auto shared = std::make_shared<std::unique_ptr<MCRegion>>(poly.CopyRegion());
        (*shared)->m_nPointsNum = poly.m_nPointsNum;
        const bool enough = poly.m_nPointsNum > 4;
        cases.push_back({w, h, 1, 0, 0, 0, outline,
                         [=](const Mask& mm)
                         {
                             MCRegion r(w, h);
                             r.NewRegion(shared->get());
                             if (r.m_lpImage) ExpectFinished(r);
                             return enough ? Selected(r) : ZeroOne(mm); // too short: nothing to compare
                         }});
    }
    RunOracle(cases);
}

TEST(MCRegion, SeparateAreasYieldsEachComponent)
{
    const int w = 40, h = 30;
    uint32_t seed = 777;
    const Mask m = RandomBlobs(w, h, seed, 40);
    std::unique_ptr<MCRegion> src(Picked(w, h, m));
    std::unique_ptr<MCRegion> work(src->CopyRegion());
    work->StartRegionSeperation();
    Mask covered(m.size(), 0);
    int areas = 0;
    std::unique_ptr<MCRegion> prev;
    while (MCRegion* next = work->SeparateAreas(prev.get()))
    {
        prev.reset(next);
        ++areas;
        ASSERT_GT(prev->GetPixels(), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (prev->IsInsideRegion(x, y))
                {
                    EXPECT_EQ(covered[size_t(y) * w + x], 0); // areas never overlap
                    covered[size_t(y) * w + x] = 1;
                }
        ASSERT_LT(areas, 1000);
    }
    EXPECT_EQ(covered, ZeroOne(m));
    EXPECT_GT(areas, 1);
}
