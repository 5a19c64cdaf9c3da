// The toolbar: items validated through their target, selectable items, pictures by name, the window's
// toolbar, and items showing a view of their own.
#include "MacTestSupport.h"
#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSImage.h"
#include "NSMacTestDriver.h"
#include "NSMenu.h"
#include "NSPopUpButton.h"
#include "NSToolbar.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>

namespace
{
// Toolbars are built from JSON or by hand, their items are pointed at a recording target, and the
// target's logs are compared with what the Qt bar shows. ToolTarget logs each validation by item
// identifier and each action by the sender's tag, so a test can tell an item that was never asked
// about from one that was refused. Both logs only grow, so a test that wants a fresh count clears
// them itself. The registration ties the name "onPan:" to its method; "onNothing:" is registered
// nowhere here and so serves as an action the target lacks.
class ToolTarget : public NSRegisteredActionTarget<ToolTarget>
{
  public:
    void onPan(NSObject* sender) { sent.push_back(NSTagOfSender(sender)); }
    bool validateToolbarItem(NSToolbarItem* item) override
    {
        asked.push_back(item->itemIdentifier());
        // Only tag 30 is refused. The question is logged before the answer, so a refused item
        // still appears in `asked`.
        return item->tag() != 30;
    }
    std::vector<NSInteger> sent;
    QStringList asked;
};
// Built during static initialisation, so the name can be looked up before any test body runs.
const NSActionRegistration<ToolTarget> s_toolActions{{"onPan:", &ToolTarget::onPan}};
} // namespace

TEST(NSToolbarTest, VisibleItemsAreValidatedAndSelectableItemsShowTheSelection)
{
    // Declared before the toolbar so that it is destroyed after it: the items point at this
    // object.
    ToolTarget target;
    const QByteArray json = R"({"identifier": "Main", "selectable": ["Pan Hand", "Zoom"], "items": [
        {"identifier": "Pan Hand", "label": "Pan", "tag": 10, "action": "onPan:"},
        "-",
        {"identifier": "Zoom", "tag": 20, "action": "onPan:"},
        {"identifier": "Refused", "tag": 30, "action": "onPan:"},
        {"identifier": "Unknown", "tag": 40, "action": "onNothing:"},
        {"identifier": "Palette", "tag": 50}
    ]})";
    std::unique_ptr<NSToolbar> toolbar(NSToolbar::toolbarFromDefinition(QJsonDocument::fromJson(json).object()));
    for (NSToolbarItem* item : toolbar->items())
        item->setTarget(&target);
    // The "-" entry counts as an item: five named ones and one separator, which takes index 1
    // between "Pan Hand" and "Zoom".
    ASSERT_EQ(toolbar->items().size(), 6u);
    EXPECT_EQ(toolbar->itemWithTag(20)->itemIdentifier(), QStringLiteral("Zoom"));
    EXPECT_EQ(toolbar->itemWithIdentifier(QStringLiteral("Pan Hand"))->label(), QStringLiteral("Pan"));
    // "Zoom" has no label in the JSON, so its identifier stands in for one.
    EXPECT_EQ(toolbar->itemWithIdentifier(QStringLiteral("Zoom"))->label(), QStringLiteral("Zoom"));
    EXPECT_EQ(toolbar->qToolBar()->actions().size(), 6);
    EXPECT_TRUE(toolbar->qToolBar()->actions()[1]->isSeparator());

    toolbar->validateVisibleItems();
    // Items whose action the target lacks are disabled without asking; items without action ask.
    EXPECT_EQ(target.asked, (QStringList{QStringLiteral("Pan Hand"), QStringLiteral("Zoom"), QStringLiteral("Refused"),
                                         QStringLiteral("Palette")}));
    EXPECT_TRUE(toolbar->itemWithTag(10)->isEnabled());
    EXPECT_FALSE(toolbar->itemWithTag(30)->isEnabled());
    // The refusal has to reach the QAction too, since that is what the Qt bar draws and lets the
    // user click.
    EXPECT_FALSE(toolbar->itemWithTag(30)->qAction()->isEnabled());
    EXPECT_FALSE(toolbar->itemWithTag(40)->isEnabled());
    EXPECT_TRUE(toolbar->itemWithTag(50)->isEnabled());

    // A hidden toolbar has no visible items to validate.
    toolbar->setVisible(false);
    EXPECT_TRUE(toolbar->visibleItems().empty());
    // Without this the four names from the first validation would still be here and hide whether
    // the hidden toolbar asked.
    target.asked.clear();
    toolbar->validateVisibleItems();
    EXPECT_TRUE(target.asked.isEmpty());
    toolbar->setVisible(true);

    toolbar->setSelectedItemIdentifier(QStringLiteral("Zoom"));
    EXPECT_EQ(toolbar->selectedItemIdentifier(), QStringLiteral("Zoom"));
    EXPECT_TRUE(toolbar->itemWithTag(20)->qAction()->isChecked());
    toolbar->setSelectedItemIdentifier(QStringLiteral("Refused")); // not selectable: nothing changes
    EXPECT_EQ(toolbar->selectedItemIdentifier(), QStringLiteral("Zoom"));
    // A click on a selectable item selects it, then sends its action with the item.
    toolbar->itemWithTag(10)->qAction()->trigger();
    EXPECT_EQ(toolbar->selectedItemIdentifier(), QStringLiteral("Pan Hand"));
    EXPECT_TRUE(toolbar->itemWithTag(10)->qAction()->isChecked());
    // The selection is exclusive: choosing "Pan Hand" unchecks "Zoom".
    EXPECT_FALSE(toolbar->itemWithTag(20)->qAction()->isChecked());
    // Just the trigger's 10 is logged, so setting the selection to "Zoom" from the program moved
    // the check mark without sending its action.
    EXPECT_EQ(target.sent, (std::vector<NSInteger>{10}));
    // The validation above left item 30 disabled; sendAction reports false and the log keeps its
    // single entry.
    EXPECT_FALSE(toolbar->itemWithTag(30)->sendAction());
    EXPECT_EQ(target.sent.size(), 1u);
}

TEST(NSToolbarTest, PicturesComeByNameFromTheBundleAndTheWindowShowsItsToolbar)
{
    QTemporaryDir bundle;
    ASSERT_TRUE(QDir().mkpath(bundle.path() + QStringLiteral("/Contents/Resources")));
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(bundle.path() + QStringLiteral("/Contents/Resources/test-red-square.png")));
    NSBundle::setMainBundlePath(bundle.path());
    NSImage* image = NSImage::imageNamed(QStringLiteral("test-red-square"));
    // The bundle path is a process-wide setting, so it is reset before the first assertion that
    // could leave the test early.
    NSBundle::setMainBundlePath({});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name(), QStringLiteral("test-red-square"));
    EXPECT_EQ(image->pixelsWide(), 8);
    // The bundle path no longer points at the temporary folder, so the same pointer can only come
    // from the pictures already loaded.
    EXPECT_EQ(NSImage::imageNamed(QStringLiteral("test-red-square")), image); // kept once loaded
    EXPECT_EQ(NSImage::imageNamed(QStringLiteral("no-such-picture")), nullptr);

    QMainWindow window;
    auto* toolbar = new NSToolbar(QStringLiteral("Main"));
    auto* item = new NSToolbarItem(QStringLiteral("Red"));
    item->setImage(image);
    toolbar->addItem(item);
    EXPECT_FALSE(item->qAction()->icon().isNull());
    NSToolbar::setToolbarOfWindow(&window, toolbar);
    EXPECT_EQ(NSToolbar::toolbarOfWindow(&window), toolbar);
    // With the window as its Qt parent, the bar lives as long as the window does, whatever becomes
    // of the NSToolbar.
    EXPECT_EQ(toolbar->qToolBar()->parent(), &window);
    delete toolbar; // the window keeps its bar; the record goes
    EXPECT_EQ(NSToolbar::toolbarOfWindow(&window), nullptr);
}

TEST(NSToolbarTest, AnItemWithAViewShowsItAndEnablesItWithTheItem)
{
    NSToolbar toolbar(QStringLiteral("Main"));
    auto* item = new NSToolbarItem(QStringLiteral("Selection"));
    item->setTag(9070);
    auto* popUp = new NSPopUpButton;
    popUp->addItemWithTitle_tag(QStringLiteral("Rectangle"), 9071);
    item->setView(popUp);
    toolbar.addItem(item);
    EXPECT_EQ(item->view(), popUp);
    // The pop-up itself sits in the bar for the item's action, not a tool button made by Qt.
    EXPECT_EQ(toolbar.qToolBar()->widgetForAction(item->qAction()), popUp);
    item->setEnabled(false);
    EXPECT_FALSE(popUp->isEnabled());
    // Both directions are checked, because a widget starts enabled and would pass this half by
    // itself.
    item->setEnabled(true);
    EXPECT_TRUE(popUp->isEnabled());
    // The item answers with its own tag, 9070, not with the 9071 of the entry its pop-up shows.
    EXPECT_EQ(NSTagOfSender(item), 9070);
}

TEST(NSToolbarTest, APopUpItemSendsTheChosenEntrysActionAndSkippedItemsKeepTheirState)
{
    ToolTarget target;
    // Each "menu" entry gives a title, a tag and an action, and an item with a menu gets an
    // NSPopUpButton as its view.
    const QByteArray json = R"({"identifier": "Main", "items": [
        {"identifier": "Tools", "tag": 60, "menu": [["First", 61, "onPan:"], ["Second", 62, "onNothing:"]]},
        {"identifier": "Palette", "tag": 70, "autovalidates": false, "menu": [["Grey", 71, "onPan:"]]}
    ]})";
    std::unique_ptr<NSToolbar> toolbar(NSToolbar::toolbarFromDefinition(QJsonDocument::fromJson(json).object()));
    for (NSToolbarItem* item : toolbar->items())
        item->setTarget(&target);
    auto* tools = dynamic_cast<NSPopUpButton*>(toolbar->itemWithTag(60)->view());
    auto* palette = dynamic_cast<NSPopUpButton*>(toolbar->itemWithTag(70)->view());
    // The cast yields null if the view is of another type, and the assertion ends the test before
    // the pointer is used.
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(tools->count(), 2);
    EXPECT_EQ(tools->indexOfItemWithTag(62), 1);

    // The user's choice sends its entry's action with the item; an entry the target lacks sends nothing.
    emit tools->activated(0);
    // The log holds 60, the toolbar item's tag, not the entry's 61: the entry supplies the action,
    // the item is the sender.
    EXPECT_EQ(target.sent, (std::vector<NSInteger>{60}));
    // The index moves before the signal is emitted, so both name entry 1, whose "onNothing:" the
    // target lacks.
    tools->setCurrentIndex(1);
    emit tools->activated(1);
    EXPECT_EQ(target.sent.size(), 1u);

    // The pop-up that keeps its own state is not asked about and stays as the program left it.
    palette->setEnabled(false);
    toolbar->validateVisibleItems();
    // "Tools" has no action of its own, its entries have, so it is asked about like any item
    // without action.
    EXPECT_EQ(target.asked, QStringList{QStringLiteral("Tools")});
    // The target would have answered true for tag 70, so a pop-up still disabled shows that
    // validation passed it by.
    EXPECT_FALSE(palette->isEnabled());
    // A disabled item's pop-up sends nothing.
    toolbar->itemWithTag(60)->setEnabled(false);
    emit tools->activated(0);
    EXPECT_EQ(target.sent.size(), 1u);
}

TEST(NSToolbarTest, AToolbarInAWindowRefreshesOnceAfterTheUsersInput)
{
    ToolTarget target;
    QMainWindow window;
    auto* button = new QLabel(QStringLiteral("x"), &window);
    window.setCentralWidget(button);
    auto toolbar = std::make_unique<NSToolbar>(QStringLiteral("Main"));
    auto* item = new NSToolbarItem(QStringLiteral("Pan Hand"));
    item->setTarget(&target);
    toolbar->addItem(item);
    EXPECT_FALSE(toolbar->refreshesAfterInput());
    // The window gets a plain pointer while the unique_ptr stays the owner, which lets the test
    // take the toolbar out and put it back.
    NSToolbar::setToolbarOfWindow(&window, toolbar.get());
    EXPECT_TRUE(toolbar->refreshesAfterInput());
    // Shown, it refreshes once the loop turns.
    NSApp->sendPendingEvents();
    EXPECT_EQ(target.asked, QStringList{QStringLiteral("Pan Hand")});
    target.asked.clear();

    NSMacTestDriver::click(button);
    // The click only queues a refresh; it runs when the pending events are sent.
    EXPECT_TRUE(target.asked.isEmpty()) << "not while the input is being handled";
    NSApp->sendPendingEvents();
    EXPECT_EQ(target.asked, QStringList{QStringLiteral("Pan Hand")});
    NSMacTestDriver::pressKey(button, Qt::Key_A, QStringLiteral("a"));
    NSMacTestDriver::click(button);
    NSApp->sendPendingEvents();
    // One entry is left from the first click and one comes from the key and second click together;
    // a refresh for each input would make three.
    EXPECT_EQ(target.asked.size(), 2) << "one refresh for inputs handled together";

    // Out of its window it no longer listens.
    NSToolbar::setToolbarOfWindow(&window, nullptr);
    EXPECT_FALSE(toolbar->refreshesAfterInput());
    NSMacTestDriver::click(button);
    NSApp->sendPendingEvents();
    EXPECT_EQ(target.asked.size(), 2);

    // Taken out of its window with a refresh still queued, it refreshes again once it is shown again.
    NSToolbar::setToolbarOfWindow(&window, toolbar.get());
    // Runs the refresh queued by putting the toolbar back, so the one pending below comes from the
    // click alone.
    NSApp->sendPendingEvents();
    NSMacTestDriver::click(button);
    // The toolbar leaves while the click's refresh is still queued. If that refresh were dropped
    // but still counted as pending, no later input could queue another and `asked` would stay
    // empty.
    NSToolbar::setToolbarOfWindow(&window, nullptr);
    NSToolbar::setToolbarOfWindow(&window, toolbar.get());
    target.asked.clear();
    NSApp->sendPendingEvents();
    NSMacTestDriver::click(button);
    NSApp->sendPendingEvents();
    // Showing the toolbar and the click may each add a refresh, so the check asks for at least
    // one, not for a number.
    EXPECT_FALSE(target.asked.isEmpty());
}
