// The series view: its per-tile records across grid changes, drops and closes, the lock during cine, the
// context-menu commands with their dialogs, the tiles-layout dialog and the 3D model extents.
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "Recording3DView.h"
#include "CDicomSeriesView.h"
#include "CDlgImportSeries.h"
#include "CDlgSelectTile.h"
#include "CDlgTilesLayout.h"
#include "CListCtrl.h"
#include "CSpinButtonCtrl.h"
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "FolderSeries.h"
#include "GuiTestSupport.h"
#include "ITextMeasurer.h"
#include "MCImage.h"
#include "MouseTools.h"
#include "RecordingCanvas.h"
#include "ViewTestFiles.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records which frame each tile's picture comes from.
class RecordingSeriesView : public CDicomSeriesView
{
  public:
    using CDicomSeriesView::CDicomSeriesView;
    // The (tile, frame) pairs in paint order. They pile up over paints, so a test clears the list
    // before the paint it wants to look at.
    std::vector<std::pair<int, int>> drawn;

  protected:
    // Notes the pair first and then lets the base class paint, so the canvas still receives the
    // real drawing calls.
    void DrawFrameImage(ICanvas& canvas, int nTile, int nFrame, const CRect& rcDest, const CRect& rcSource) override
    {
        drawn.emplace_back(nTile, nFrame);
        CDicomSeriesView::DrawFrameImage(canvas, nTile, nFrame, rcDest, rcSource);
    }
};

// A series view of rows x columns tiles in an 808 x 630 window (wider than tall) and n open series of the
// 3-frame CT.
struct SeriesViewer
{
    // Takes the address of doc, which works because doc is declared before view and is therefore
    // built first.
    explicit SeriesViewer(unsigned rows, unsigned columns, int nSeries = 4) : view(&doc)
    {
        view.OnCreate(rows, columns);
        view.OnSize(808, 630);
        // Each pass opens the file anew, so the series are separate objects with their own ids
        // although their pictures are the same.
        for (int i = 0; i < nSeries; ++i)
            doc.AddSeries(OpenViewTestSeries("ct3.dcm"));
    }
    // The mouse tool is a global, so it goes back to the pan hand here to keep one test's choice
    // out of the next.
    ~SeriesViewer() { g_nMouseTool = TOOL_PAN_HAND; }
    // Looks the series up by its position in the document, so the result for a given number can
    // change once a series has been closed.
    uint64_t ID(int nSeries) { return doc.GetSeries(nSeries)->GetSeriesID(); }
    // The ids shown by the tiles, 0 for an empty tile.
    std::vector<uint64_t> Tiles()
    {
        std::vector<uint64_t> ids;
        for (const CTileContents& r : view.GetTileContents())
            ids.push_back(r.m_bHasSeries ? r.m_nSeriesID : 0);
        return ids;
    }
    // Drops one series on each tile in index order, starting over when there are more tiles than
    // series: with 2 series on 4 tiles the order is 0, 1, 0, 1. At least one series must be open,
    // as the count is the divisor. The last tile filled ends up active.
    void FillGrid()
    {
        for (int i = 0; i < view.GetTileCount(); ++i)
            view.DropOnPoint(view.GetMode().GetTile(static_cast<uint32_t>(i))->m_rcInner.CenterPoint(),
                             doc.GetSeries(i % doc.GetSeriesCount()));
    }
    CPoint Centre(int nTile) { return view.GetMode().GetTile(static_cast<uint32_t>(nTile))->m_rcInner.CenterPoint(); }

    // Must stay above view: members are destroyed in reverse order, so the document outlives the
    // view that was given its address.
    CDicomDoc doc;
    RecordingSeriesView view;
};

} // namespace

TEST(SeriesView, GridChangesKeepTheTilesContentsByIndex)
{
    SeriesViewer v(2, 2);
    v.FillGrid();
    const std::vector<uint64_t> four{v.ID(0), v.ID(1), v.ID(2), v.ID(3)};
    EXPECT_EQ(v.Tiles(), four);
    EXPECT_EQ(v.view.GetActiveTile(), 3);
    EXPECT_EQ(v.doc.GetActiveSeries(), v.doc.GetSeries(3));

    // Only tile 0 is left on screen. The records of tiles 1 to 3 are kept out of sight, which is
    // why going back to 2 x 2 below shows all four series again.
    v.view.SetTilesLayout(1, 1, 1);
    EXPECT_EQ(v.Tiles(), std::vector<uint64_t>{v.ID(0)});
    // The active tile was 3, an index that a grid of one tile doesn't have, so the choice falls
    // back to tile 0.
    EXPECT_EQ(v.view.GetActiveTile(), 0);
    v.view.SetTilesLayout(2, 2, 1);
    EXPECT_EQ(v.Tiles(), four);
}

TEST(SeriesView, DropSeriesGrowsAFullGridAlongTheWiderSide)
{
    // Five series for four tiles: FillGrid uses series 0 to 3 and leaves series 4 without a tile.
    SeriesViewer v(2, 2, 5);
    v.FillGrid();
    // No tile is empty and none shows series 4, so the grid has to grow. The 808 x 630 window is
    // wider than tall, so it gains a column: 2 x 2 becomes 2 x 3.
    v.view.DropSeries(v.doc.GetSeries(4), false);
    unsigned rows = 0, columns = 0;
    v.view.GetTilesLayout(rows, columns);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(columns, 3u);
    ASSERT_EQ(v.Tiles().size(), 6u);
    // The four old records keep their indexes, so the new series gets the first new one, 4, and
    // tile 5 stays empty.
    EXPECT_EQ(v.Tiles()[4], v.ID(4));
    EXPECT_EQ(v.Tiles()[5], 0u);
    EXPECT_EQ(v.view.GetActiveTile(), 4);

    // "Empty All Tiles" returns to the stored grid (none stored: 1 x 1) with every record emptied.
    ProfileScope profile;
    v.view.OnEmptyAllTiles();
    EXPECT_EQ(v.view.GetTileCount(), 1);
    EXPECT_EQ(v.view.GetActiveTile(), -1);
    EXPECT_EQ(v.doc.GetActiveSeries(), nullptr);
    // The saved records are checked as well as the one visible tile, since a record left behind
    // there would reappear when the grid grows again.
    for (const CTileContents& r : v.view.GetSavedContents())
        EXPECT_FALSE(r.m_bHasSeries);
}

TEST(SeriesView, DropSeriesTakesTheFirstTileThatIsEmptyOrShowsTheSeries)
{
    SeriesViewer v(2, 2);
    // Puts the series in tile 2 first, so that tiles 0 and 1 are empty and come before the tile
    // that already shows it.
    v.view.DropOnPoint(v.Centre(2), v.doc.GetSeries(1));
    // The search goes by index, and an empty tile counts as much as one showing the series: tile 0
    // wins over tile 2, and the series is then shown twice.
    v.view.DropSeries(v.doc.GetSeries(1), false);
    EXPECT_EQ(v.Tiles(), (std::vector<uint64_t>{v.ID(1), 0, v.ID(1), 0}));
    // A new tile is asked for: the first empty one.
    v.view.DropSeries(v.doc.GetSeries(1), true);
    // Tile 0 shows the series already and is passed over this time, so the drop lands in tile 1.
    EXPECT_EQ(v.Tiles(), (std::vector<uint64_t>{v.ID(1), v.ID(1), v.ID(1), 0}));
    // Null, and a point outside every tile, change nothing.
    v.view.DropSeries(nullptr, false);
    v.view.DropOnPoint(CPoint(1, 1), v.doc.GetSeries(2));
    EXPECT_EQ(v.Tiles(), (std::vector<uint64_t>{v.ID(1), v.ID(1), v.ID(1), 0}));
}

TEST(SeriesView, ClosingASeriesEmptiesEveryTileThatShowsIt)
{
    SeriesViewer v(2, 2);
    v.view.DropOnPoint(v.Centre(0), v.doc.GetSeries(0));
    v.view.DropOnPoint(v.Centre(1), v.doc.GetSeries(2));
    v.view.DropOnPoint(v.Centre(2), v.doc.GetSeries(1));
    // Series 2 is now in tiles 1 and 3, and this last drop makes tile 3 active, so the close below
    // hits both an ordinary tile and the active one.
    v.view.DropOnPoint(v.Centre(3), v.doc.GetSeries(2));
    ASSERT_EQ(v.view.GetActiveTile(), 3);
    // The ids are read before the close, because ID() goes by position and series 2 is gone
    // afterwards.
    const uint64_t closed = v.ID(2), first = v.ID(0), second = v.ID(1);
    v.doc.CloseSeries(2);
    EXPECT_EQ(v.Tiles(), (std::vector<uint64_t>{first, 0, second, 0}));
    for (const CTileContents& r : v.view.GetSavedContents())
        EXPECT_NE(r.m_nSeriesID, closed);
    // Tile 3 lost its series, so the active tile moves to tile 0, which still has one, and the
    // document's active series follows it.
    EXPECT_EQ(v.view.GetActiveTile(), 0);
    EXPECT_EQ(v.doc.GetActiveSeries()->GetSeriesID(), first);
}

TEST(SeriesView, ALockedTileKeepsItsFrameDuringCine)
{
    SeriesViewer v(1, 2, 2);
    // Tile 1 is filled before tile 0 so that tile 0 is the active one when the lock command
    // arrives.
    v.view.DropOnPoint(v.Centre(1), v.doc.GetSeries(1));
    v.view.DropOnPoint(v.Centre(0), v.doc.GetSeries(0));
    ASSERT_EQ(v.view.GetActiveTile(), 0);
    // The command is a toggle: sending it a second time further down unlocks the tile.
    v.view.SendMessage(WM_COMMAND, CDicomSeriesView::ID_LOCK_SERIES, 0);
    ASSERT_TRUE(v.view.GetTileContents()[0].m_bLocked);

    std::vector<int> shown, active;
    // Called for each frame the cine shows. It paints the view at that moment and notes two things
    // about tile 0: the frame really painted and the frame the view holds as its current one.
    v.doc.m_fnCineFrameShown = [&] {
        FixedTextMeasurer measurer(7, 14);
        RecordingCanvas canvas(measurer);
        v.view.drawn.clear();
        v.view.OnDraw(canvas);
        // Tile 1 is painted too, so its entries are filtered out.
        for (auto [tile, frame] : v.view.drawn)
            if (tile == 0)
                shown.push_back(frame);
        active.push_back(v.view.GetTileFrame(0));
    };
    // Returns only when the run is over, so both lists are complete on the next line. From frame 0
    // of 3 the cine steps to frames 1 and 2, which makes two entries in each list.
    v.doc.PlayCine(CDicomDoc::CineMode::FastForward);
    EXPECT_EQ(active, (std::vector<int>{1, 2}));
    // The lock holds back the picture only: the tile's current frame went on to 1 and 2 while
    // frame 0 was painted both times.
    EXPECT_EQ(shown, (std::vector<int>{0, 0}));

    // The padlock sits 19 pixels left of the tile's right edge and 5 below its top.
    FixedTextMeasurer measurer(7, 14);
    RecordingCanvas canvas(measurer);
    v.view.OnDraw(canvas);
    const CRect rcTile = v.view.GetMode().GetTile(0)->m_rcTile;
    bool bPadlock = false;
    // Looks for a rectangle one pixel wide whose corner lies in the 16 x 16 box of the padlock:
    // from 19 to 3 pixels left of the right edge, and from 5 to 21 below the top.
    for (const auto& op : canvas.Ops())
        if (op.kind == RecordingCanvas::Op::Rectangle && op.rect.Width() == 1 &&
            op.rect.left >= rcTile.right - 19 && op.rect.left < rcTile.right - 3 && op.rect.top >= rcTile.top + 5 &&
            op.rect.top < rcTile.top + 21)
            bPadlock = true;
    EXPECT_TRUE(bPadlock);

    // Unlocked, the tile shows the active frame again.
    v.view.SendMessage(WM_COMMAND, CDicomSeriesView::ID_LOCK_SERIES, 0);
    v.view.drawn.clear();
    v.view.OnDraw(canvas);
    ASSERT_FALSE(v.view.drawn.empty());
    // Tile 0 is painted first and has caught up with the last cine frame, number 2.
    EXPECT_EQ(v.view.drawn.front(), std::make_pair(0, 2));
}

TEST(SeriesView, ClickingAnEmptyTileWhileSeriesAreOpenKeepsTheActiveTile)
{
    SeriesViewer v(1, 2, 2);
    v.view.DropOnPoint(v.Centre(0), v.doc.GetSeries(0));
    v.view.OnLButtonDown(0, v.Centre(1));
    v.view.OnLButtonUp(0, v.Centre(1));
    EXPECT_EQ(v.view.GetActiveTile(), 0);
    // A right click there opens the menu without making the tile active.
    CWinTestDriver driver;
    v.view.OnRButtonDown(0, v.Centre(1));
    EXPECT_EQ(v.view.GetActiveTile(), 0);
    // The driver records the menu instead of showing it. The count proves that the click on the
    // empty tile did open one.
    ASSERT_EQ(driver.menus.size(), 1u);
    EXPECT_EQ(driver.menus[0].items.size(), 8u);
}

TEST(SeriesView, SendSeriesToTileListsTheTilesAndMarksTheChoice)
{
    SeriesViewer v(2, 3);
    v.view.DropOnPoint(v.Centre(0), v.doc.GetSeries(0));
    CWinTestDriver driver;
    std::vector<QString> items;
    int marked = -2;
    // The answer has to be registered before the command is sent, because the modal dialog runs
    // inside SendMessage.
    driver.AnswerModal([&](CDialog& d) {
        auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(5004)->GetWidget());
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i));
        combo->setCurrentIndex(3);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make the dialog react.
        Q_EMIT combo->activated(3);
        // Has to be read while the dialog is open, as the mark is back to -1 once it has closed.
        marked = v.view.GetTargetTile();
        d.EndDialog(IDOK);
    });
    // The menu was opened over tile 0.
    v.view.m_ptDragOver = v.Centre(0);
    v.view.SendMessage(WM_COMMAND, CDicomSeriesView::ID_SEND_SERIES_TO_TILE, 0);
    // The labels count from 1 and the indexes from 0, so the chosen index 3 is the entry "   4".
    EXPECT_EQ(items, (std::vector<QString>{"   1", "   2", "   3", "   4", "   5", "   6"}));
    EXPECT_EQ(marked, 3);
    EXPECT_EQ(v.view.GetTargetTile(), -1);
    // The series is moved, not copied: tile 0 is empty afterwards. The saved records below have to
    // agree, or a change of grid would undo the move.
    EXPECT_EQ(v.Tiles(), (std::vector<uint64_t>{0, 0, 0, v.ID(0), 0, 0}));
    EXPECT_EQ(v.view.GetActiveTile(), 3);
    EXPECT_EQ(v.view.GetSavedContents()[3].m_nSeriesID, v.ID(0));
    EXPECT_FALSE(v.view.GetSavedContents()[0].m_bHasSeries);

    // From a tile without a series nothing moves, not even an empty record over a full one.
    driver.AnswerModal([&](CDialog& d) {
        auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(5004)->GetWidget());
        combo->setCurrentIndex(3);
        Q_EMIT combo->activated(3);
        d.EndDialog(IDOK);
    });
    // Tile 1 is empty and the chosen target, tile 3, holds the series, so a blind move would wipe
    // it out.
    v.view.m_ptDragOver = v.Centre(1);
    v.view.SendMessage(WM_COMMAND, CDicomSeriesView::ID_SEND_SERIES_TO_TILE, 0);
    EXPECT_EQ(v.Tiles(), (std::vector<uint64_t>{0, 0, 0, v.ID(0), 0, 0}));
}

TEST(SeriesView, LoadSeriesListsTheOpenSeriesAndRefusesAPicture)
{
    SeriesViewer v(1, 2, 2);
    // A series made from a JPEG picture: frames without a DICOM file.
    auto* pPicture = new CDicomSeries;
    // 8 x 8 pixels of one byte each make the 64 bytes.
    std::vector<unsigned char> pixels(64, 128);
    ASSERT_TRUE(pPicture->CreateFile(new MCImage(pixels.data(), 8, 8, 8, false, 0, 255, 128, 256)));
    v.doc.AddSeries(pPicture);
    CWinTestDriver driver;
    std::vector<QString> names;
    // Each flag starts as the opposite of what is expected, so the test also fails if the dialog
    // never opens.
    bool openAfterPicture = true, previewAfterPicture = true, openAfterCT = false;
    driver.AnswerModal([&](CDialog& d) {
        auto* list = qobject_cast<QTreeWidget*>(d.GetDlgItem(CDlgImportSeries::kList)->GetWidget());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i)
            names.push_back(list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1));
        // Nothing is selected yet, so there is nothing to open.
        EXPECT_FALSE(d.GetDlgItem(IDOK)->GetWidget()->isEnabled());
        list->setCurrentItem(list->topLevelItem(2));
        openAfterPicture = d.GetDlgItem(IDOK)->GetWidget()->isEnabled();
        previewAfterPicture = d.GetDlgItem(CDlgImportSeries::kPreview)->GetWidget()->isEnabled();
        // Going from the picture back to a CT row shows that the button is enabled again and not
        // just switched off for good.
        list->setCurrentItem(list->topLevelItem(1));
        openAfterCT = d.GetDlgItem(IDOK)->GetWidget()->isEnabled();
        d.EndDialog(IDOK);
    });
    v.view.m_ptDragOver = v.Centre(1);
    v.view.SendMessage(WM_COMMAND, CDicomSeriesView::ID_LOAD_SERIES, 0);
    EXPECT_EQ(names, (std::vector<QString>{"1|DOE^JOHN", "2|DOE^JOHN", "3|(is not a dicom file)"}));
    EXPECT_FALSE(openAfterPicture);
    EXPECT_FALSE(previewAfterPicture);
    EXPECT_TRUE(openAfterCT);
    // Row 1 of the list was selected at the close, so series 1 goes to tile 1, the tile under
    // m_ptDragOver.
    EXPECT_EQ(v.Tiles(), (std::vector<uint64_t>{0, v.ID(1)}));
}

TEST(SeriesView, ActiveSeriesTo3DPassesThePhysicalBox)
{
    SeriesViewer v(1, 1, 0);
    v.doc.AddSeries(OpenViewTestSeries("spacing4.dcm"));
    v.view.DropSeries(v.doc.GetSeries(0), false);
    CDicomSeries* pSeries = v.doc.GetSeries(0);
    // A 3D view that only records what it is asked to model.
    Recording3DView view3D;
    // The series view is never told about view3D directly; it finds it through the document they
    // share.
    v.doc.AddView(&view3D);
    // References into the recording view, so they show what the command writes later on.
    std::vector<float>& passed = view3D.box;
    CDicomSeries*& pModel = view3D.pModel;
    ASSERT_TRUE(v.view.IsCommandEnabled(CDicomSeriesView::ID_ACTIVE_SERIES_TO_3D));
    // No ROI on the current frame: the ROIs command waits for one.
    EXPECT_FALSE(v.view.IsCommandEnabled(CDicomSeriesView::ID_ROIS_TO_3D));
    v.view.SendMessage(WM_COMMAND, CDicomSeriesView::ID_ACTIVE_SERIES_TO_3D, 0);
    EXPECT_EQ(pModel, pSeries);
    // 60 columns 0.5 mm apart by 40 rows 1 mm apart.
    EXPECT_EQ(passed, (std::vector<float>{30.0f, 40.0f, static_cast<float>(pSeries->GetVolumeDepth())}));
    // The depth above is compared with the series' own value, so a depth of zero on both sides
    // would pass without this check.
    EXPECT_GT(passed[2], 0.0f);
    // view3D is declared after v and is destroyed before it, so it has to leave the document first
    // or the document would keep a pointer to a dead view.
    v.doc.RemoveView(&view3D);
}

// ---- tiles layout dialog ----

namespace
{
// The ids of the grid buttons follow each other from kFirstButton. In the tests below index 0 is 1
// x 1, index 1 is 1 x 2 and index 7 is 3 x 2, rows first.
QAbstractButton* GridButton(CDialog& d, int nIndex)
{
    return qobject_cast<QAbstractButton*>(d.GetDlgItem(CDlgTilesLayout::kFirstButton + nIndex)->GetWidget());
}

QString Box(CDialog& d, int nID)
{
    return qobject_cast<QLineEdit*>(d.GetDlgItem(nID)->GetWidget())->text();
}
} // namespace

TEST(TilesLayoutDialog, AGridShowsAtOnceAndOkStoresIt)
{
    // Set up before the dialog exists, so that the grid it reads and stores belongs to this test
    // alone.
    ProfileScope profile;
    SeriesViewer v(1, 2, 0);
    CWinTestDriver driver;
    unsigned previewRows = 0, previewColumns = 0;
    driver.AnswerModal([&](CDialog& d) {
        // First use: the 1 x 2 grid the view shows is the stored default.
        EXPECT_TRUE(GridButton(d, 1)->isChecked());
        EXPECT_EQ(Box(d, CDlgTilesLayout::kRowsBox), "1");
        EXPECT_EQ(Box(d, CDlgTilesLayout::kColumnsBox), "2");
        EXPECT_EQ(GridButton(d, 7)->toolTip(), "3x2");
        // The grids are push buttons that stay down while chosen, one at a time.
        EXPECT_NE(qobject_cast<QPushButton*>(GridButton(d, 7)), nullptr);
        GridButton(d, 7)->click();
        EXPECT_TRUE(GridButton(d, 7)->isChecked());
        EXPECT_FALSE(GridButton(d, 1)->isChecked());
        // Read before OK is pressed, which proves that the view already follows the click on the
        // grid.
        v.view.GetTilesLayout(previewRows, previewColumns);
        // Presses the real button instead of ending the dialog directly, so that the dialog's own
        // OK handling runs and stores the grid.
        qobject_cast<QAbstractButton*>(d.GetDlgItem(IDOK)->GetWidget())->click();
    });
    CDlgTilesLayout dlg(&v.view);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(previewRows, 3u);
    EXPECT_EQ(previewColumns, 2u);
    EXPECT_EQ(v.view.GetTileCount(), 6);
    const std::string ini = ReadIniWithPython(profile.IniPath());
    EXPECT_NE(ini.find("\"SeriesView Tiles Layout\": {"), std::string::npos) << ini;
    // The numbers are stored as text. "Layout" is the index of the chosen grid button, and "User
    // Defined" stays 0 because a ready-made grid was picked.
    for (const char* value : {"\"Layout\": \"7\"", "\"Rows\": \"3\"", "\"Columns\": \"2\"", "\"User Defined\": \"0\""})
        EXPECT_NE(ini.find(value), std::string::npos) << value << " in " << ini;
}

TEST(TilesLayoutDialog, SpinsStopAt16And1AndCheckUserDefined)
{
    ProfileScope profile;
    SeriesViewer v(1, 2, 0);
    CWinTestDriver driver;
    driver.AnswerModal([&](CDialog& d) {
        QWidget* rows = d.GetDlgItem(CDlgTilesLayout::kRowsSpin)->GetWidget();
        // Twenty steps up from 1 would give 21, so the box can only read 16 if the spin stops
        // there.
        for (int i = 0; i < 20; ++i)
            CSpinButtonCtrl::Step(rows, true);
        EXPECT_EQ(Box(d, CDlgTilesLayout::kRowsBox), "16");
        // Stepping a spin leaves the ready-made grids, so the choice moves to "User Defined" by
        // itself.
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(d.GetDlgItem(CDlgTilesLayout::kUserDefined)->GetWidget())->isChecked());
        unsigned r = 0, c = 0;
        v.view.GetTilesLayout(r, c);
        EXPECT_EQ(r, 16u);
        // Twenty steps down from 16 would go below zero, so this checks the lower stop in the same
        // way.
        for (int i = 0; i < 20; ++i)
            CSpinButtonCtrl::Step(rows, false);
        EXPECT_EQ(Box(d, CDlgTilesLayout::kRowsBox), "1");
        d.EndDialog(IDCANCEL);
    });
    CDlgTilesLayout dlg(&v.view);
    dlg.DoModal();
}

TEST(TilesLayoutDialog, CancelPutsBackTheGridOfTheOpeningMoment)
{
    ProfileScope profile;
    // The view shows 2 x 2, which is not what is stored: the dialog opens on "User Defined".
    SeriesViewer v(2, 2);
    // The tiles are filled so that the end of the test can check the contents as well as the grid.
    v.FillGrid();
    CWinTestDriver driver;
    driver.AnswerModal([&](CDialog& d) {
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(d.GetDlgItem(CDlgTilesLayout::kUserDefined)->GetWidget())->isChecked());
        GridButton(d, 0)->click();
        // The preview really shrinks the view to one tile, so Cancel has something to put back.
        EXPECT_EQ(v.view.GetTileCount(), 1);
        qobject_cast<QAbstractButton*>(d.GetDlgItem(IDCANCEL)->GetWidget())->click();
    });
    CDlgTilesLayout dlg(&v.view);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    unsigned r = 0, c = 0;
    v.view.GetTilesLayout(r, c);
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(c, 2u);
    // The series return with the grid because the records of tiles 1 to 3 were kept while only
    // tile 0 was on screen.
    EXPECT_EQ(v.Tiles(), (std::vector<uint64_t>{v.ID(0), v.ID(1), v.ID(2), v.ID(3)}));
}

// ---- localizer lines on the series view ----

namespace
{
// The recorded lines of one colour that belong to one tile. A line counts for the tile that holds
// its centre, so one that reaches past the tile's edge is still found.
std::vector<RecordingCanvas::Op> LinesOn(const RecordingCanvas& canvas, const CRect& rcTile, GfxColor color)
{
    std::vector<RecordingCanvas::Op> lines;
    for (const auto& op : canvas.Ops())
        if (op.kind == RecordingCanvas::Op::LineF && op.color == color && rcTile.PtInRect(CPoint(int(op.centre.x), int(op.centre.y))))
            lines.push_back(op);
    return lines;
}
} // namespace

TEST(SeriesView, TilesOfOtherSeriesOfTheStudyShowTheActiveSeriesLines)
{
    const QString dir = ScriptFiles("tests/windows/views/make_localizer_files.py");
    SeriesViewer v(1, 3, 0);
    CDicomSeries* ct = OpenFolderSeries(dir + "/ct", {"*.dcm"});
    CDicomSeries* sag = OpenFolderSeries(dir + "/sag", {"*.dcm"});
    v.doc.AddSeries(ct);
    v.doc.AddSeries(sag);
    v.view.DropOnPoint(v.Centre(1), sag);
    v.view.DropOnPoint(v.Centre(2), ct);
    // The CT is dropped last to make it the active series. It is also in tile 2, which shows that
    // a tile is left without lines because of its series, not because it is the active tile.
    v.view.DropOnPoint(v.Centre(0), ct);
    ASSERT_EQ(v.doc.GetActiveSeries(), ct);
    FixedTextMeasurer measurer(7, 14);
    const auto tileRect = [&](int n) { return v.view.GetMode().GetTile(static_cast<uint32_t>(n))->m_rcTile; };

    // Each paint gets a canvas of its own, since the checks count the lines of a single paint.
    RecordingCanvas canvas(measurer);
    v.view.OnDraw(canvas);
    // One yellow line on the sagittal tile; none on the tiles of the active series itself.
    EXPECT_EQ(LinesOn(canvas, tileRect(1), CDicomImageView::kLocalizerYellow).size(), 1u);
    EXPECT_TRUE(LinesOn(canvas, tileRect(0), CDicomImageView::kLocalizerYellow).empty());
    EXPECT_TRUE(LinesOn(canvas, tileRect(2), CDicomImageView::kLocalizerYellow).empty());
    EXPECT_TRUE(LinesOn(canvas, tileRect(1), CDicomImageView::kLocalizerGreen).empty());

    // "All Localizer Lines" adds one green line per slice of the CT's volume.
    v.view.SendMessage(WM_COMMAND, CDicomSeriesView::ID_ALL_LOCALIZER_LINES, 0);
    RecordingCanvas all(measurer);
    v.view.OnDraw(all);
    // With a single slice, one green line would prove little about "one per slice".
    ASSERT_GT(ct->GetVolumeFrameCount(), 1u);
    EXPECT_EQ(LinesOn(all, tileRect(1), CDicomImageView::kLocalizerGreen).size(), ct->GetVolumeFrameCount());
    // "Cross Reference Lines" off takes the yellow one away.
    v.view.SendMessage(WM_COMMAND, CDicomSeriesView::ID_CROSS_REFERENCE_LINES, 0);
    RecordingCanvas none(measurer);
    v.view.OnDraw(none);
    EXPECT_TRUE(LinesOn(none, tileRect(1), CDicomImageView::kLocalizerYellow).empty());
}
