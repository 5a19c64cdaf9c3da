// The thumbnail pane inside the shell: a drag from an item dropped on a series-view tile shows the
// series there and the item's tile box follows; the tiles come back after 2 x 2 -> 1 x 1 -> 2 x 2; a
// click on a tile box unloads the series; the tile chooser lists the tiles.
#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "CDicomSeries.h"
#include "CTile.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSSelectTile.h"
#include "NSTilesLayout.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QTemporaryDir>

namespace
{
using Launched = apptest::LaunchedShell;

NSPoint CentreOfTile(NSViewSeries& view, uint32_t tile)
{
    const CRect r = view.getTile(tile)->GetInnerRect();
    return NSPoint((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
}

// Drags the pane's item onto the series view at the point, as the platform's drag would deliver it.
bool DragItemOnto(NSViewPane& pane, int item, NSViewSeries& view, const NSPoint& at)
{
    std::unique_ptr<NSDraggingPasteboard> data(pane.dragDataOfItem(item));
    if (!data) return false;
    NSDraggingInfo info(data.get(), NSDragOperationCopy, at);
    return view.performDragOperation(info);
}

QString NoTile()
{
    const char32_t none = U'\U00010323';
    return QString::fromUcs4(&none, 1);
}

// The series view 800 x 600 with its four tiles laid out.
void LayOutTwoByTwo(NSViewSeries& view)
{
    view.resize(800, 600);
    view.setTilesLayoutWithRows_andColumns_andFirstSize(2, 2, 1);
    view.calculateTileSizesAndScales(false);
}
} // namespace

TEST(AppPaneTest, APaneToTileDropShowsTheSeriesAndTheTilesComeBackAfterOneByOne)
{
    TextIconBundle bundle;
    QTemporaryDir dir;
    Launched shell;
    AppDelegate& app = shell.delegate;
    NSViewSeries* view = app.getSeriesView();
    NSViewPane* pane = app.viewPane;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(pane, nullptr);
    LayOutTwoByTwo(*view);
    std::vector<DICOMSeries*> series;
    for (int i = 0; i < 4; ++i)
    {
        const QString path = dir.filePath(QStringLiteral("s%1.dcm").arg(i));
        Fixture({QStringLiteral("image"), path, QStringLiteral("series=1.2.3.%1").arg(i + 1),
                 QStringLiteral("rows=16"), QStringLiteral("cols=16")});
        series.push_back(app.openFile(path));
        ASSERT_NE(series.back(), nullptr);
    }
    pane->updateContents(app.getThumbnailView());
    ASSERT_EQ(pane->getTileCount(), 4u);

    for (uint32_t t = 0; t < 4; ++t)
    {
        ASSERT_TRUE(DragItemOnto(*pane, int(t), *view, CentreOfTile(*view, t))) << t;
        EXPECT_EQ(view->getDicomSeriesOfTile(t), series[t]->getDICOMSeries()) << t;
        EXPECT_EQ(pane->tileTextOfItem(t), QString::number(t + 1)) << t;
    }

    // Through the tiles layout window, as the user chooses 1 x 1 and then 2 x 2 again.
    NSTilesLayout layout(view);
    layout.initWithView(false);
    ASSERT_NE(layout.window(), nullptr);
    NSMacTestDriver::click(layout.outlet<QAbstractButton>("bn1x1"));
    EXPECT_EQ(view->getTilesCount(), 1);
    EXPECT_EQ(pane->tileTextOfItem(0), QStringLiteral("1"));
    EXPECT_EQ(pane->tileTextOfItem(3), NoTile());
    NSMacTestDriver::click(layout.outlet<QAbstractButton>("bn2x2"));
    ASSERT_EQ(view->getTilesCount(), 4);
    for (uint32_t t = 0; t < 4; ++t)
    {
        EXPECT_EQ(view->getDicomSeriesOfTile(t), series[t]->getDICOMSeries()) << t;
        EXPECT_EQ(pane->tileTextOfItem(t), QString::number(t + 1)) << t;
    }

    // A click on an item's tile box takes its series out of the view.
    const NSRect box = pane->getLoadBoxRect(2);
    NSEvent click = NSEvent::mouseEvent(NSEventTypeLeftMouseDown,
                                        pane->convertPointToWindow(NSPoint(box.left() + 1, box.top() + 1)), 0, 1);
    pane->dispatchEvent(click);
    EXPECT_EQ(view->getDicomSeriesOfTile(uint32_t(2)), nullptr);
    EXPECT_EQ(pane->tileTextOfItem(2), NoTile());
}

TEST(AppPaneTest, TheTileChooserListsTheTilesWithTheActiveOneChosen)
{
    TextIconBundle bundle;
    QTemporaryDir dir;
    Launched shell;
    AppDelegate& app = shell.delegate;
    NSViewSeries* view = app.getSeriesView();
    LayOutTwoByTwo(*view);
    const QString path = WriteImage(dir, QStringLiteral("a.dcm"));
    ASSERT_NE(app.openFile(path), nullptr);
    const long active = view->getActiveTile();
    ASSERT_GE(active, 0);
    QStringList items;
    long marked = -2;
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            auto* combo = window->findChild<NSComboBox*>(QStringLiteral("comboTile"));
            for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
            EXPECT_EQ(combo->indexOfSelectedItem(), active);
            combo->clickItemAtIndex(3);
            marked = view->getTemporaryActiveTile();
            NSMacTestDriver::click(window->findChild<QAbstractButton*>(QStringLiteral("buttonCancel")));
        });
    EXPECT_EQ(NSSelectTile::chooseTile(*view), -1);
    EXPECT_EQ(items, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(marked, 3);
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            window->findChild<NSComboBox*>(QStringLiteral("comboTile"))->clickItemAtIndex(2);
            NSMacTestDriver::click(window->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
        });
    EXPECT_EQ(NSSelectTile::chooseTile(*view), 2);
}
