// The main window's toolbar: its items reach the delegate's actions, its pictures exist, the pop-ups of
// the grouped tools and of the palettes act and follow, and the toolbar refreshes after the user's input.
#include "AppTestSupport.h"
#include "ImageCommandsTestSupport.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "NSImage.h"
#include "NSPopUpButton.h"
#include "NSTool.h"
#include "NSToolbar.h"
#include "NSViewFrames.h"
#include "ViewerTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QToolBar>

namespace
{
std::vector<long> TagsOf(const NSPopUpButton& popUp)
{
    std::vector<long> tags;
    for (int i = 0; i < popUp.count(); ++i)
        tags.push_back(long(popUp.itemData(i).toLongLong()));
    return tags;
}

// The user picks the entry with the tag.
void Choose(NSPopUpButton& popUp, long tag)
{
    const int index = int(popUp.indexOfItemWithTag(tag));
    ASSERT_GE(index, 0) << tag;
    popUp.setCurrentIndex(index);
    emit popUp.activated(index);
}

using Launched = apptest::LaunchedShell;
} // namespace

TEST(AppToolbarTest, EveryItemHasItsPictureAndAnActionTheDelegateCarries)
{
    Launched shell;
    AppDelegate& d = shell.delegate;
    ASSERT_NE(d.toolbar, nullptr);
    EXPECT_EQ(NSToolbar::toolbarOfWindow(d.getMainWindow()), d.toolbar);
    EXPECT_EQ(d.toolbar->qToolBar()->parentWidget(), d.getMainWindow());

    QFile file(QStringLiteral(":/mac/viewer/MainToolbar.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray items = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("items")).toArray();
    int pictures = 0;
    for (const QJsonValue& value : items)
    {
        const QJsonObject object = value.toObject();
        const QString image = object.value(QLatin1String("image")).toString();
        if (!image.isEmpty())
        {
            ++pictures;
            const NSImage* picture = NSImage::imageNamed(image);
            ASSERT_NE(picture, nullptr) << image.toStdString();
            EXPECT_EQ(picture->pixelsWide(), 32) << image.toStdString();
        }
        for (const QJsonValue& entry : object.value(QLatin1String("menu")).toArray())
            EXPECT_TRUE(d.respondsToAction(entry.toArray().at(2).toString())) << entry.toArray().at(0).toString().toStdString();
        const QString action = object.value(QLatin1String("action")).toString();
        if (!action.isEmpty())
        {
            EXPECT_TRUE(d.respondsToAction(action)) << action.toStdString();
        }
    }
    EXPECT_GT(pictures, 20);
    // The switches' second pictures.
    for (const char* name : {"frames-sync-on", "level-window-sync-on", "localizer-on", "scout-lines-on"})
        EXPECT_NE(NSImage::imageNamed(QString::fromLatin1(name)), nullptr) << name;

    // The pop-ups are the delegate's outlets; the palette one waits for a series.
    ASSERT_NE(d.menuSelection, nullptr);
    ASSERT_NE(d.menuAngle, nullptr);
    ASSERT_NE(d.menuPalettes, nullptr);
    EXPECT_EQ(TagsOf(*d.menuSelection), (std::vector<long>{9071, 9072, 9073, 9074, 9075, 9076, 9077}));
    EXPECT_EQ(TagsOf(*d.menuAngle), (std::vector<long>{9131, 9132, 9133}));
    EXPECT_EQ(d.menuPalettes->count(), 12);
    EXPECT_EQ(d.menuPalettes->selectedTag(), 5150);
    EXPECT_FALSE(d.menuPalettes->isEnabled());

    // A tool item makes its tool current and shows as selected; a command without series is refused.
    d.toolbar->itemWithIdentifier(QStringLiteral("Distance Tool"))->sendAction();
    EXPECT_EQ(NSTool::getTool(), 13);
    EXPECT_EQ(d.toolbar->selectedItemIdentifier(), QStringLiteral("Distance Tool"));
    EXPECT_FALSE(d.toolbar->itemWithIdentifier(QStringLiteral("Close"))->sendAction());
    NSTool::setTool(NSTool::kPan);
}

TEST(AppToolbarTest, ThePopUpsChooseToolsAndPalettesAndFollowTheMenus)
{
    QTemporaryDir folder;
    const QString path = WriteImage(folder, QStringLiteral("one.dcm"), {});
    Launched shell;
    AppDelegate& d = shell.delegate;
    ASSERT_NE(d.toolbar, nullptr);

    Choose(*d.menuSelection, 9076);
    EXPECT_EQ(NSTool::getTool(), 9) << "the magic wand";
    EXPECT_EQ(d.toolbar->selectedItemIdentifier(), QStringLiteral("Selection"));
    // The Tools menu shows its choice in the toolbar's pop-up.
    d.onMenuToolsMeasureCobbAngle(nullptr);
    EXPECT_EQ(NSTool::getTool(), 16);
    EXPECT_EQ(d.toolbar->selectedItemIdentifier(), QStringLiteral("Angle"));
    EXPECT_EQ(d.menuAngle->selectedTag(), 9133);
    Choose(*d.menuAngle, 9131);
    EXPECT_EQ(NSTool::getTool(), 14);
    // During a movie the tool pop-ups are refused like every item.
    NSTool::setTool(NSTool::kCine);
    d.toolbar->validateVisibleItems();
    EXPECT_FALSE(d.menuSelection->isEnabled());
    Choose(*d.menuSelection, 9071);
    EXPECT_EQ(NSTool::getTool(), NSTool::kCine);
    NSTool::restoreTool();
    NSTool::setTool(NSTool::kPan);
    d.toolbar->validateVisibleItems();
    EXPECT_TRUE(d.menuSelection->isEnabled());

    // With a series the palette pop-up is enabled and gives the series its palette; a palette chosen in
    // the menu shows in the pop-up at the next refresh.
    ASSERT_NE(d.openFile(path), nullptr);
    CDicomSeries* series = d.getDocument()->getSeries()->getDICOMSeries();
    EXPECT_TRUE(d.menuPalettes->isEnabled());
    Choose(*d.menuPalettes, 5158);
    EXPECT_EQ(series->GetPalette(), 8) << "hot iron";
    d.onMenuImagePaletteSpectrum(nullptr);
    EXPECT_EQ(series->GetPalette(), 10);
    EXPECT_EQ(d.menuPalettes->selectedTag(), 5158);
    d.toolbar->validateVisibleItems();
    EXPECT_EQ(d.menuPalettes->selectedTag(), 5160);
    // Closing the series gives the pop-up back its grayscale, disabled.
    d.onMenuFileClose(nullptr);
    EXPECT_FALSE(d.menuPalettes->isEnabled());
    EXPECT_EQ(d.menuPalettes->selectedTag(), 5150);
}

TEST(AppToolbarTest, TheToolbarRefreshesAfterTheUsersInput)
{
    QTemporaryDir folder;
    const QString path = WriteImage(folder, QStringLiteral("three.dcm"), {QStringLiteral("frames=3")});
    Launched shell;
    AppDelegate& d = shell.delegate;
    ASSERT_NE(d.toolbar, nullptr);
    EXPECT_TRUE(d.toolbar->refreshesAfterInput());
    NSToolbarItem* play = d.toolbar->itemWithTag(7010);
    NSToolbarItem* sync = d.toolbar->itemWithTag(3080);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(sync, nullptr);
    // The toolbar shows its state once the loop turns after launching.
    NSApp->sendPendingEvents();
    EXPECT_FALSE(play->isEnabled());
    EXPECT_EQ(sync->image()->name(), QStringLiteral("frames-sync"));

    ASSERT_NE(d.openFile(path), nullptr);
    d.onMenuViewSyncronizedSeriesFrames(nullptr);
    EXPECT_FALSE(play->isEnabled()) << "nothing asked the toolbar yet";
    // A click anywhere in the window is followed by one refresh on the next turn of the loop.
    NSMacTestDriver::click(d.getFramesView());
    NSApp->sendPendingEvents();
    EXPECT_TRUE(play->isEnabled());
    EXPECT_EQ(sync->image()->name(), QStringLiteral("frames-sync-on"));
}

// A file chosen in File > Open File's panel comes with no click on the window: the toolbar's Close
// follows the series shown on the next turn of the loop, and goes off again once it is closed.
TEST(AppToolbarTest, CloseFollowsASeriesOpenedFromThePanel)
{
    QTemporaryDir folder;
    const QString path = WriteImage(folder, QStringLiteral("one.dcm"), {});
    Launched shell;
    AppDelegate& d = shell.delegate;
    ASSERT_NE(d.toolbar, nullptr);
    NSApp->sendPendingEvents();
    NSToolbarItem* close = d.toolbar->itemWithIdentifier(QStringLiteral("Close"));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isEnabled());
    shell.driver.panelAnswers.push_back(QStringList{path});
    d.onMenuFileOpenFile(nullptr);
    ASSERT_EQ(d.getDocument()->getSeriesCount(), 1u);
    NSApp->sendPendingEvents();
    EXPECT_TRUE(close->isEnabled());
    d.onMenuFileClose(nullptr);
    NSApp->sendPendingEvents();
    EXPECT_FALSE(close->isEnabled());
}
