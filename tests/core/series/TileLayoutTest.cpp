/*
 * Checks how CMode divides a rectangle into tiles and how CTile places an image inside its own.
 * Layout, image sizes and ruler size are set first and take effect in the next SetRect, which
 * computes the tile rectangles. Its second argument decides whether the scales are fitted anew or
 * kept. Each tile then derives from its scale and inner area which part of the image is shown and
 * where. The last test follows the frame numbers instead of the geometry.
 */
#include "CMode.h"

#include <gtest/gtest.h>

namespace
{

// Compares the raw edges. Tile and destination rectangles end one past the last pixel, but source
// rectangles name the last column and row: 256 columns are 0 to 255.
void ExpectRect(const CRect& rc, int l, int t, int r, int b)
{
    EXPECT_EQ(rc.left, l);
    EXPECT_EQ(rc.top, t);
    EXPECT_EQ(rc.right, r);
    EXPECT_EQ(rc.bottom, b);
}

} // namespace

TEST(TileLayout, GridRectanglesLeaveFourPixelGapsAndGiveRemainderToLastCell)
{
    CMode mode;
    mode.SetLayout(1, 1, 1);
    mode.SetRect(CRect(0, 22, 800, 622), true);
    ExpectRect(mode.GetTile(0)->GetTileRect(), 4, 26, 796, 618);

    mode.SetLayout(2, 2, 1);
    mode.SetRect(CRect(0, 0, 803, 603), true);
    ASSERT_EQ(mode.GetTileCount(), 4);
    // The area is 2 to 801, 799 wide, so a cell is 399 and the last one takes 400. Two more pixels
    // are taken off each side of a cell: 2..401 becomes 4..399, and 401..801 becomes 403..799.
    ExpectRect(mode.GetTile(0)->GetTileRect(), 4, 4, 399, 299);
    ExpectRect(mode.GetTile(1)->GetTileRect(), 403, 4, 799, 299);
    ExpectRect(mode.GetTile(3)->GetTileRect(), 403, 303, 799, 599);
}

TEST(TileLayout, FirstTileSizeSpansCellsAndThreeTileGridsSplitInHalves)
{
    CMode mode;
    mode.SetLayout(3, 3, 2);
    // The first tile replaces 2 x 2 of the 9 cells, leaving 9 - 4 + 1 = 6 tiles.
    EXPECT_EQ(mode.GetTileCount(), 6);
    mode.SetRect(CRect(0, 0, 604, 604), true);
    // R is 2..602 (600 wide, cells of 200): the first tile covers two cells each way.
    ExpectRect(mode.GetTile(0)->GetTileRect(), 4, 4, 400, 400);
    ExpectRect(mode.GetTile(1)->GetTileRect(), 404, 4, 600, 200);
    ExpectRect(mode.GetTile(5)->GetTileRect(), 404, 404, 600, 600);

    mode.SetLayout(2, 3, 5);
    uint32_t r, c, f;
    mode.GetLayout(r, c, f);
    // A first tile of 5 cells doesn't fit two rows, so the size is cut to 2.
    EXPECT_EQ(f, 2u);
    ASSERT_EQ(mode.GetTileCount(), 3);
    mode.SetRect(CRect(0, 0, 604, 404), true);
    // The dividing lines lie at 300 and 200, half of the 600 x 400 area, and not at the cell width
    // of 200. Two pixels on either side give 298 and 302, 198 and 202.
    ExpectRect(mode.GetTile(0)->GetTileRect(), 4, 4, 298, 400);
    ExpectRect(mode.GetTile(1)->GetTileRect(), 302, 4, 600, 198);
    ExpectRect(mode.GetTile(2)->GetTileRect(), 302, 202, 600, 400);

    mode.SetLayout(3, 2, 2);
    mode.SetRect(CRect(0, 0, 604, 404), true);
    ExpectRect(mode.GetTile(0)->GetTileRect(), 4, 4, 600, 198);
    ExpectRect(mode.GetTile(1)->GetTileRect(), 4, 202, 298, 400);
}

TEST(TileLayout, RefitNeverEnlargesWhileFillScaleDoes)
{
    CMode mode;
    mode.SetLayout(1, 1, 1);
    mode.SetTileImageSize(0, 512, 512);
    mode.SetRect(CRect(0, 0, 408, 308), true); // tile 400 x 300
    // The height is the tighter side: 300 for 512 rows against 400 for 512 columns.
    EXPECT_DOUBLE_EQ(mode.GetTile(0)->GetScale(), 0.587);

    mode.SetTileImageSize(0, 256, 256);
    mode.SetRect(CRect(0, 0, 1008, 808), true); // tile 1000 x 800
    CTile* pTile = mode.GetTile(0);
    EXPECT_DOUBLE_EQ(pTile->GetScale(), 1.0);
    EXPECT_DOUBLE_EQ(pTile->GetFillScale(), 3.109);
    // At 1.0 the whole image is centred in the tile.
    ExpectRect(pTile->GetSourceRect(), 0, 0, 255, 255);
    // The margins are (1000 - 256) / 2 = 372 and (800 - 256) / 2 = 272.
    ExpectRect(pTile->GetDestRect(), 4 + 372, 4 + 272, 4 + 372 + 256, 4 + 272 + 256);

    CTile empty;
    EXPECT_DOUBLE_EQ(empty.GetFillScale(), 1.0); // 512 x 512 in an empty area is not positive
}

TEST(TileLayout, ZoomedTileShowsCentredColumnsAndEmptyTileShowsItsArea)
{
    CTile tile;
    tile.SetInnerRect(CRect(10, 20, 310, 420));
    tile.SetImageSize(512, 200);
    tile.SetScale(2.0);
    // 150 columns visible, centred; the 200 rows at scale 2 fill the 400 high area exactly.
    ExpectRect(tile.GetSourceRect(), 181, 0, 330, 199);
    ExpectRect(tile.GetDestRect(), 10, 20, 310, 420);
    // The origin is where column 0 would lie: (512 - 150) / 2 = 181 hidden columns at scale 2 put
    // it 362 pixels left of the area.
    EXPECT_EQ(tile.GetImageOriginX(), 10 - 362);
    EXPECT_EQ(tile.GetImageOriginY(), 20);

    CTile none;
    none.SetInnerRect(CRect(1, 2, 30, 40));
    none.SetScale(1.0);
    ExpectRect(none.GetDestRect(), 1, 2, 30, 40);
    ExpectRect(none.GetSourceRect(), 1, 2, 30, 40);
    // A zero scale lays out like a tile without an image instead of dividing by zero.
    tile.SetScale(0.0);
    ExpectRect(tile.GetDestRect(), 10, 20, 310, 420);
}

TEST(TileLayout, ArrangeWithoutRefitKeepsScalesAndRecentresOnlyWhereChosen)
{
    for (const bool bRecentre : {false, true})
    {
        CMode mode;
        mode.m_bRecentreGrid = bRecentre;
        mode.SetLayout(1, 1, 1);
        mode.SetTileImageSize(0, 100, 100);
        mode.SetRect(CRect(0, 0, 208, 208), true);
        CTile* pTile = mode.GetTile(0);
        pTile->SetScale(1.5);
        const CRect rcDest = pTile->GetDestRect();
        mode.SetRect(CRect(0, 0, 408, 308), false);
        EXPECT_DOUBLE_EQ(pTile->GetScale(), 1.5);
        ExpectRect(pTile->GetTileRect(), 4, 4, 404, 304);
        // The image is 150 pixels wide at scale 1.5, so centring leaves (400 - 150) / 2 = 125 and
        // (300 - 150) / 2 = 75. Otherwise it stays put while the tile grows around it.
        if (bRecentre)
            ExpectRect(pTile->GetDestRect(), 4 + 125, 4 + 75, 4 + 125 + 150, 4 + 75 + 150);
        else
            EXPECT_EQ(pTile->GetDestRect(), rcDest);
    }

    CMode three;
    three.SetLayout(2, 3, 2);
    three.SetTileImageSize(0, 100, 100);
    three.SetRect(CRect(0, 0, 604, 404), true);
    three.GetTile(0)->SetScale(2.0);
    three.SetRect(CRect(0, 0, 804, 404), false);
    EXPECT_DOUBLE_EQ(three.GetTile(0)->GetScale(), 2.0);
    // The three-tile layout recentres without the flag being set here. The first tile is now 394 x
    // 396, so the 200 pixel image gets margins of 97 and 98.
    ExpectRect(three.GetTile(0)->GetDestRect(), 4 + 97, 4 + 98, 4 + 97 + 200, 4 + 98 + 200);
}

TEST(TileLayout, TooSmallRectangleKeepsTilesAndRulersShiftTheImageArea)
{
    CMode mode;
    mode.SetLayout(1, 3, 1);
    mode.SetRect(CRect(0, 0, 400, 300), true);
    const CRect rcOld = mode.GetTile(2)->GetTileRect();
    mode.SetRect(CRect(0, 0, 6, 300), false); // 2 pixels for 3 columns
    EXPECT_EQ(mode.GetTile(2)->GetTileRect(), rcOld);

    mode.SetRulerSize(20, 18);
    mode.SetRect(CRect(0, 0, 400, 300), false);
    const CRect rcTile = mode.GetTile(0)->GetTileRect();
    ExpectRect(mode.GetTile(0)->GetInnerRect(), rcTile.left + 20, rcTile.top + 18, rcTile.right, rcTile.bottom);
}

TEST(TileLayout, ActiveFrameMovesFirstVisibleBySameStep)
{
    CMode mode;
    mode.SetLayout(2, 2, 1);
    mode.SetFrameCount(10);
    mode.SetActiveFrame(2);
    EXPECT_EQ(mode.GetFirstVisible(), 2u);
    // Going from 2 to 5 moves the first visible frame by the same 3, although frame 5 was already
    // on show in the four tiles.
    mode.SetActiveFrame(5);
    EXPECT_EQ(mode.GetFirstVisible(), 5u);
    mode.SetActiveFrame(1);
    EXPECT_EQ(mode.GetFirstVisible(), 1u);
    mode.SetActiveFrame(10); // past the end: nothing
    EXPECT_EQ(mode.GetActiveFrame(), 1u);

    mode.SetFrameCount(3); // fewer frames than tiles
    mode.SetActiveFrame(2);
    // All three frames fit the four tiles, so there is nothing to scroll and the first visible
    // frame stays 0.
    EXPECT_EQ(mode.GetFirstVisible(), 0u);
}
