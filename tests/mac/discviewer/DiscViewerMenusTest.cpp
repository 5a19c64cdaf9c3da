// The disc viewer's menu bar and toolbar: every item sends a command the disc viewer carries, its
// toolbar has no selection tools and no database window, and its delegate enables items by its own rules.
#include "DiscViewerTestSupport.h"
#include "MenuKeysTestSupport.h"

#include "CLocale.h"

#include "NSImage.h"
#include "NSMenu.h"
#include "NSTool.h"
#include "NSToolbar.h"

#include <QAction>
#include <QJsonArray>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Walks the menu depth first and appends to items without clearing it. An item with a submenu is
// descended into and not collected itself, even if it has an action. A leaf without an action,
// such as a separator, is left out, so each pointer collected names a command to check. The
// pointers belong to the menu and hold only while it lives.
void CollectItems(const NSMenu& menu, std::vector<NSMenuItem*>& items)
{
    for (NSInteger i = 0; i < menu.numberOfItems(); ++i)
    {
        NSMenuItem* item = menu.itemAtIndex(i);
        if (!item) continue;
        if (item->submenu())
            CollectItems(*item->submenu(), items);
        else if (!item->action().isEmpty())
            items.push_back(item);
    }
}
} // namespace

TEST(DiscViewerMenusTest, EveryItemSendsACommandTheDiscViewerCarries)
{
    // The folder is declared before the shell so that it is destroyed after it: the shell's
    // destructor removes its bundle link while the folder still exists. launch() is not called in
    // this test, so the menu bar and the toolbar must exist once the shell is constructed.
    QTemporaryDir folder;
    disctest::Shell disc(folder.path());
    AppDelegate& d = disc.shell.delegate;
    ASSERT_NE(NSApp->mainMenu(), nullptr);
    std::vector<NSMenuItem*> items;
    CollectItems(*NSApp->mainMenu(), items);
    // A floor, not an exact count: without it the loop below would pass on an empty or barely
    // filled menu bar.
    EXPECT_GT(items.size(), 150u);
    for (NSMenuItem* item : items)
        EXPECT_TRUE(d.respondsToAction(item->action())) << item->title().toStdString();
    // The absent menus.
    for (const char* title : {"Selection", "Database", "Network", "Utilities", "Batch", "MPR"})
        EXPECT_EQ(NSApp->mainMenu()->itemWithTitle(QString::fromLatin1(title)), nullptr) << title;
    // The frame is saved as a picture only: no DICOM, zip or 16-bit TIFF copies.
    NSMenuItem* image = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Image"));
    // A missing menu at either level ends as a null pointer here, so the assertion below fails
    // with a message instead of the test crashing.
    NSMenuItem* saveAs =
        image && image->submenu() ? image->submenu()->itemWithTitle(QStringLiteral("Save As")) : nullptr;
    ASSERT_TRUE(saveAs && saveAs->submenu());
    ASSERT_EQ(saveAs->submenu()->numberOfItems(), 1);
    EXPECT_EQ(saveAs->submenu()->itemAtIndex(0)->tag(), 5290);
    for (const char* absent :
         {"onMenuImageSaveAsDICOM:", "onMenuImageSaveAsZipFile:", "onMenuImageSaveAsTIFF16:"})
        EXPECT_FALSE(d.respondsToAction(QString::fromLatin1(absent))) << absent;

    ASSERT_NE(d.toolbar, nullptr);
    EXPECT_EQ(d.toolbar->itemWithIdentifier(QStringLiteral("Selection")), nullptr);
    EXPECT_EQ(d.toolbar->itemWithIdentifier(QStringLiteral("Database")), nullptr);
    EXPECT_EQ(d.menuSelection, nullptr);
    ASSERT_NE(d.menuAngle, nullptr);
    ASSERT_NE(d.menuPalettes, nullptr);
    for (NSToolbarItem* item : d.toolbar->items())
    {
        if (!item->action().isEmpty())
        {
            EXPECT_TRUE(d.respondsToAction(item->action())) << item->action().toStdString();
        }
        // Separators and items with a view of their own need no picture; any other item would show
        // up blank without one.
        if (!item->view() && item->itemIdentifier() != QStringLiteral("NSToolbarSeparatorItem"))
        {
            EXPECT_NE(item->image(), nullptr) << item->itemIdentifier().toStdString();
        }
    }
}

TEST(DiscViewerMenusTest, TheDelegateEnablesItemsByTheDiscViewersRules)
{
    QTemporaryDir folder;
    disctest::Shell disc(folder.path());
    disc.shell.launch();
    AppDelegate& d = disc.shell.delegate;
    // Asks the delegate about a fresh item that carries only a tag. The state is preset to 99,
    // which is none of on, off or mixed, so a 99 in the result shows that validation left the
    // check mark alone.
    const auto validate = [&d](NSInteger tag)
    {
        NSMenuItem item(QStringLiteral("Item"));
        item.setTag(tag);
        item.setState(99);
        const bool enabled = d.validateMenuItem(&item);
        return std::make_pair(enabled, item.state());
    };
    // Nothing open: closing is off; tags of commands the disc viewer lacks have no rule; the full
    // viewer's frame-range switches are not checked here.
    EXPECT_EQ(validate(1020), std::make_pair(false, 99L));
    EXPECT_EQ(validate(5290), std::make_pair(false, 99L));
    EXPECT_EQ(validate(1010), std::make_pair(true, 99L));
    EXPECT_EQ(validate(1055), std::make_pair(true, 99L));
    EXPECT_EQ(validate(2041), std::make_pair(true, 99L));
    EXPECT_EQ(validate(10010), std::make_pair(true, 99L));

    // The toolbar shows the current tool's item as selected whichever item is asked.
    NSTool::setTool(13);
    // Validation brings the toolbar up to date with the tool set above, so it has to run before
    // the selection is read. Tag 1020 comes out disabled here as it did through the delegate.
    d.toolbar->validateVisibleItems();
    EXPECT_EQ(d.toolbar->selectedItemIdentifier(), QStringLiteral("Distance Tool"));
    EXPECT_FALSE(d.toolbar->itemWithTag(1020)->isEnabled());
    // The current tool is shared by the whole process; later tests would otherwise start with the
    // distance tool.
    NSTool::setTool(NSTool::kPan);
}

TEST(DiscViewerMenusTest, GreekMenusComeFromMendrelsGreekTable)
{
    QTemporaryDir folder;
    disctest::Shell disc(folder.path());
    // The language is stored before launch() so that the start-up finds it.
    disc.shell.defaults().setObject_forKey(QJsonArray{QStringLiteral("el-GR")},
                                           QStringLiteral("AppleLanguages"));
    disc.shell.launch();
    NSMenu* bar = NSApp->mainMenu();
    ASSERT_NE(bar, nullptr);
    for (NSInteger i = 0; i < bar->numberOfItems(); ++i)
    {
        NSMenuItem* item = bar->itemAtIndex(i);
        const QString shown = item->qAction()->text();
        // The item's title stays the English key, while its QAction carries the translated text.
        EXPECT_EQ(shown, QString::fromUtf8(
                             CLocale::FindText(CStringA(item->title().toUtf8().constData())).GetString()));
        // If a lookup gave back its key unchanged, the comparison above would still hold; this one
        // catches the missing translation.
        EXPECT_NE(shown, item->title());
        // Greek letters, a mnemonic among them.
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [](QChar c) { return c.unicode() >= 0x370 && c.unicode() < 0x400; }) ||
                    item->title() == QLatin1String("MPR"))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1Char('&'))) << shown.toStdString();
    }
    // The locale is process-wide too, so it goes back to English for the tests that follow.
    CLocale::SetMendrelLocale(CLocale::MendrelEnglish);
}

TEST(DiscViewerMenusTest, DesktopPlacesAndKeysOfTheCommandsItKeeps)
{
    QTemporaryDir folder;
    disctest::Shell disc(folder.path());
    menukeys::ExpectDesktopMenus(NSApp->mainMenu(), QStringLiteral("About Ostrane"), false);
    // The check above looks at the menu bar; this asks the delegate itself whether it answers the
    // commands.
    for (const char* action : {"onMenuFileQuit:", "onMenuWindowMinimize:", "onMenuWindowFullScreen:"})
        EXPECT_TRUE(disc.shell.delegate.respondsToAction(QString::fromLatin1(action))) << action;
}
