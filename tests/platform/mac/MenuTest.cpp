// Menus: items and their lookups, key equivalents, the menu bar, and validation before a menu shows
// with the actions reaching the registered members of their target.
#include "MacTestSupport.h"
#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSMenu.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>

namespace
{
class Target : public NSObject, public NSRegisteredActionTarget<Target>
{
  public:
    void onOpen(NSObject* sender) { sent.push_back({QStringLiteral("open"), NSTagOfSender(sender)}); }
    void onClose(NSObject* sender) { sent.push_back({QStringLiteral("close"), NSTagOfSender(sender)}); }
    // Called for an item before its menu shows and again on a click. The answer decides whether
    // the item is enabled, and the item's state may be set here too: tag 20 gets its check mark,
    // tag 30 is refused.
    bool validateMenuItem(NSMenuItem* item) override
    {
        asked.push_back(item->tag());
        if (item->tag() == 20) item->setState(NSControlStateValueOn);
        return item->tag() != 30;
    }
    std::vector<std::pair<QString, NSInteger>> sent;
    std::vector<NSInteger> asked;
};

// Two sources of one class may each register their own actions.
const NSActionRegistration<Target> s_first{{"onOpen:", &Target::onOpen}};
// Adds to the same registry as the one above instead of replacing it; both names are looked for at
// the end of the validation test. Being at file scope, the two are in place before any test runs.
const NSActionRegistration<Target> s_second{{"onClose:", &Target::onClose}};

// Items whose commands differ only by a value share one member taking it.
class ScopedTarget : public NSObject, public NSRegisteredActionTarget<ScopedTarget>
{
  public:
    void copy(int scope, bool anonymize) { sent.push_back({scope, anonymize}); }
    std::vector<std::pair<int, bool>> sent;
};

// Each line ties an action name to the shared member with fixed values: "onCopySeries:" calls
// copy(1, false) and "onAnonymizeAndCopyStudy:" calls copy(2, true). The colon is not written here
// but is part of the registered name.
const NSActionRegistration<ScopedTarget> s_scoped{
    NS_ACTION_WITH(ScopedTarget, onCopySeries, copy, 1, false),
    NS_ACTION_WITH(ScopedTarget, onAnonymizeAndCopyStudy, copy, 2, true),
};

// Takes the delegate back even when an ASSERT leaves the test early; otherwise the application
// would keep a pointer to a target that is gone. Declare it after the target, so that it is
// destroyed first.
struct DelegateScope
{
    explicit DelegateScope(NSObject* target) { NSApp->setDelegate(target); }
    ~DelegateScope() { NSApp->setDelegate(nullptr); }
};
} // namespace

TEST(NSMenuTest, ItemsAreFoundByTitleAndTagAndShowInTheirOrder)
{
    NSMenu menu(QStringLiteral("File"));
    NSMenuItem* open = menu.addItemWithTitle(QStringLiteral("Open File..."), QStringLiteral("onOpen:"), QStringLiteral("o"));
    open->setTag(1012);
    menu.addItem(NSMenuItem::separatorItem());
    NSMenuItem* close = menu.addItemWithTitle(QStringLiteral("Close"), QStringLiteral("onClose:"), QStringLiteral("w"));
    close->setTag(1020);
    // Goes in at the front and moves the others down, so the order becomes Open Folder, Open File,
    // separator, Close. That is why tag 1012 is found at index 1 and the separator at 2.
    NSMenuItem* first = menu.insertItemWithTitle(QStringLiteral("Open Folder..."), QStringLiteral("onOpen:"), {}, 0);
    first->setTag(1011);
    auto* recent = new NSMenuItem(QStringLiteral("Recent & Old"));
    recent->setSubmenu(new NSMenu(QStringLiteral("Recent & Old")));
    recent->submenu()->addItemWithTitle(QStringLiteral("a.dcm"), {}, {})->setTag(7);
    menu.insertItem(recent, 99); // past the end appends

    ASSERT_EQ(menu.numberOfItems(), 5);
    EXPECT_EQ(menu.itemWithTag(1020), close);
    EXPECT_EQ(menu.itemWithTitle(QStringLiteral("Open File...")), open);
    EXPECT_EQ(menu.itemWithTag(7), nullptr); // submenus are not searched
    EXPECT_EQ(menu.itemWithTitle(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(menu.indexOfItemWithTag(1012), 1);
    EXPECT_TRUE(menu.itemAtIndex(2)->isSeparatorItem());
    // With five items the last index is 4, and one past it gives null.
    EXPECT_EQ(menu.itemAtIndex(5), nullptr);
    EXPECT_EQ(recent->submenu()->supermenu(), &menu);
    EXPECT_EQ(open->menu(), &menu);

    // The QMenu shows the same items in the same order, the submenu as its menu, "&" as it stands.
    const QList<QAction*> shown = menu.qMenu()->actions();
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("Open Folder..."));
    EXPECT_TRUE(shown[3]->isSeparator() == false && shown[2]->isSeparator());
    EXPECT_EQ(shown[4]->menu(), recent->submenu()->qMenu());
    // Qt takes a single "&" in an action's text as the mark of its shortcut letter, so the title's
    // "&" is doubled to be shown.
    EXPECT_EQ(shown[4]->text(), QStringLiteral("Recent && Old"));

    menu.removeItem(first);
    EXPECT_EQ(menu.numberOfItems(), 4);
    EXPECT_EQ(menu.qMenu()->actions().size(), 4);
    EXPECT_EQ(menu.indexOfItem(open), 0);

    // An item added to another menu leaves its first one.
    NSMenu other;
    // The item moves along with its QAction: the first menu drops from 4 to 3 items and the close
    // item now names the other menu as its own.
    other.addItem(close);
    EXPECT_EQ(menu.numberOfItems(), 3);
    EXPECT_EQ(close->menu(), &other);
    EXPECT_EQ(other.qMenu()->actions().size(), 1);
}

TEST(NSMenuTest, KeyEquivalentsMapCommandToCtrlAndControlToMeta)
{
    // The key's case counts: "O" with Command gives Ctrl+Shift+O although the mask names no shift.
    // An empty key gives no shortcut, whatever the mask.
    struct Case
    {
        const char* key;
        NSEventModifierFlags mask;
        QKeySequence expected;
    };
    const Case cases[] = {
        {"o", NSEventModifierFlagCommand, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"O", NSEventModifierFlagCommand, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {"1", NSEventModifierFlagControl, QKeySequence(Qt::META | Qt::Key_1)},
        {"1", NSEventModifierFlagCommand | NSEventModifierFlagOption, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1)},
        {"", NSEventModifierFlagCommand, QKeySequence()},
    };
    for (const Case& c : cases)
    {
        NSMenuItem item(QStringLiteral("x"), QStringLiteral("onOpen:"), QString::fromLatin1(c.key));
        item.setKeyEquivalentModifierMask(c.mask);
        EXPECT_EQ(item.qAction()->shortcut(), c.expected) << c.key << " " << c.mask;
        // The mask reads back as it was set, so the Shift taken from an upper-case key is not
        // added to it.
        EXPECT_EQ(item.keyEquivalentModifierMask(), c.mask);
    }
    // Arrow keys come as a special character in the key string and have to be turned into Qt's key
    // code. With the mask at 0 the shortcut is the bare key.
    NSMenuItem arrow(QStringLiteral("Next"), {}, QString(QChar(NSRightArrowFunctionKey)));
    arrow.setKeyEquivalentModifierMask(0);
    EXPECT_EQ(arrow.qAction()->shortcut(), QKeySequence(Qt::Key_Right));
}

TEST(NSMenuTest, ValidationBeforeShowingAsksTheTargetAndClicksReachRegisteredMembers)
{
    Target target;
    DelegateScope scope(&target);
    NSMenu menu;
    NSMenuItem* open = menu.addItemWithTitle(QStringLiteral("Open"), QStringLiteral("onOpen:"), {});
    open->setTag(10);
    NSMenuItem* check = menu.addItemWithTitle(QStringLiteral("Check"), QStringLiteral("onClose:"), {});
    check->setTag(20);
    NSMenuItem* refused = menu.addItemWithTitle(QStringLiteral("Refused"), QStringLiteral("onOpen:"), {});
    refused->setTag(30);
    NSMenuItem* unknown = menu.addItemWithTitle(QStringLiteral("Unknown"), QStringLiteral("onNothing:"), {});
    unknown->setTag(40);
    NSMenuItem* sub = menu.addItemWithTitle(QStringLiteral("Sub"), {}, {});
    sub->setSubmenu(new NSMenu);
    // Set by the program to show that validation overrides it: an item with a submenu is enabled
    // again without the target being asked.
    sub->setEnabled(false);

    // Sends the signal Qt gives just before a menu appears, so the validation runs without a menu
    // on screen.
    emit menu.qMenu()->aboutToShow();
    // Only the items whose action the target carries are asked; the submenu item is enabled.
    EXPECT_EQ(target.asked, (std::vector<NSInteger>{10, 20, 30}));
    EXPECT_TRUE(open->isEnabled());
    EXPECT_TRUE(open->qAction()->isEnabled());
    EXPECT_EQ(check->state(), NSControlStateValueOn);
    EXPECT_TRUE(check->qAction()->isChecked());
    EXPECT_FALSE(refused->isEnabled());
    EXPECT_FALSE(refused->qAction()->isEnabled());
    // The delegate has no member under "onNothing:", so the item is disabled for want of a target,
    // not by an answer of validateMenuItem.
    EXPECT_FALSE(unknown->isEnabled());
    EXPECT_TRUE(sub->isEnabled());

    // A click validates again and sends the action with the item; Qt's toggle of the check is undone.
    open->qAction()->trigger();
    check->qAction()->trigger();
    EXPECT_TRUE(check->qAction()->isChecked());
    // Sending directly does not get round the validation: the refused item and the one without a
    // target both return false, and the two entries counted below are those of the clicks.
    EXPECT_FALSE(refused->sendAction());
    EXPECT_FALSE(unknown->sendAction());
    ASSERT_EQ(target.sent.size(), 2u);
    EXPECT_EQ(target.sent[0], std::make_pair(QStringLiteral("open"), NSInteger(10)));
    EXPECT_EQ(target.sent[1], std::make_pair(QStringLiteral("close"), NSInteger(20)));

    // An item's own target wins over the delegate.
    Target own;
    open->setTarget(&own);
    EXPECT_TRUE(menu.performActionForItemAtIndex(0));
    EXPECT_EQ(own.sent.size(), 1u);
    EXPECT_EQ(target.sent.size(), 2u);

    // With autoenabling off the items keep the state the program gave them.
    menu.setAutoenablesItems(false);
    // Tag 30 would be refused if the target were asked, so its staying enabled shows that showing
    // the menu no longer validates.
    refused->setEnabled(true);
    emit menu.qMenu()->aboutToShow();
    EXPECT_TRUE(refused->isEnabled());
    EXPECT_EQ(NSActionRegistry<Target>::shared().names(), (QStringList{QStringLiteral("onClose:"), QStringLiteral("onOpen:")}));
}

TEST(NSMenuTest, ItemsSharingAMemberReachItWithTheirOwnValues)
{
    ScopedTarget target;
    NSMenu menu(QStringLiteral("File"));
    for (const char* action : {"onCopySeries:", "onAnonymizeAndCopyStudy:"})
        menu.addItemWithTitle(QString::fromLatin1(action), QString::fromLatin1(action), {})->setTarget(&target);
    // Run in reverse order on purpose: the values {2, true} must then come first, which shows that
    // they belong to the item and not to the order of the calls.
    EXPECT_TRUE(menu.performActionForItemAtIndex(1));
    EXPECT_TRUE(menu.performActionForItemAtIndex(0));
    EXPECT_EQ(target.sent, (std::vector<std::pair<int, bool>>{{2, true}, {1, false}}));
    // The names come back sorted, not in the order of registration, where onCopySeries stands
    // first.
    EXPECT_EQ(NSActionRegistry<ScopedTarget>::shared().names(),
              (QStringList{QStringLiteral("onAnonymizeAndCopyStudy:"), QStringLiteral("onCopySeries:")}));
}

TEST(NSMenuTest, TheMainMenuShowsInAMenuBarThatFollowsItsChanges)
{
    NSMenu mainMenu;
    auto addMenu = [&](const QString& title) {
        NSMenuItem* item = mainMenu.addItemWithTitle(title, {}, {});
        item->setSubmenu(new NSMenu(title));
        return item;
    };
    addMenu(QStringLiteral("File"));
    QMenuBar bar;
    // Attached while the menu holds File alone. The titles added afterwards have to reach the bar
    // through the menu's own changes.
    mainMenu.attachToMenuBar(&bar);
    addMenu(QStringLiteral("Help"));
    // Put in without a submenu, which is given a line later, so the bar has to follow a change to
    // an item it already shows as well as the insertion.
    mainMenu.insertItem(new NSMenuItem(QStringLiteral("View")), 1);
    mainMenu.itemAtIndex(1)->setSubmenu(new NSMenu(QStringLiteral("View")));
    QStringList titles;
    for (QAction* action : bar.actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Help")}));
    EXPECT_EQ(bar.actions()[1]->menu(), mainMenu.itemAtIndex(1)->submenu()->qMenu());
    mainMenu.removeItemAtIndex(0);
    EXPECT_EQ(bar.actions().size(), 2);
}

TEST(NSMenuTest, MenusAreBuiltFromDefinitions)
{
    // An array is a plain item: title, tag and action, then optionally the key and its modifiers.
    // "-" is a separator, and an object is an item with a submenu made from its "items".
    const QByteArray json = R"({"title": "Main", "items": [
        {"title": "Image", "items": [
            ["First Image", 5010, "onFirst:"],
            "-",
            ["Preset", 5091, "onPreset:", "1", "control"],
            ["Plain", 5, "onPlain:", "p", ""],
            {"title": "Level-Window", "tag": 5090, "items": []}
        ]}
    ]})";
    const QJsonDocument document = QJsonDocument::fromJson(json);
    std::unique_ptr<NSMenu> menu(NSMenu::menuFromDefinition(document.object()));
    // The outermost object is the menu itself, so "Main" is no item and Image is the only one.
    ASSERT_EQ(menu->numberOfItems(), 1);
    NSMenu* image = menu->itemWithTitle(QStringLiteral("Image"))->submenu();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->numberOfItems(), 5);
    EXPECT_EQ(image->itemWithTag(5010)->action(), QStringLiteral("onFirst:"));
    EXPECT_TRUE(image->itemAtIndex(1)->isSeparatorItem());
    EXPECT_EQ(image->itemWithTag(5091)->keyEquivalentModifierMask(), NSEventModifierFlagControl);
    EXPECT_EQ(image->itemWithTag(5091)->qAction()->shortcut(), QKeySequence(Qt::META | Qt::Key_1));
    // An empty modifier text means none at all, so "p" gives the bare P key and not Ctrl+P.
    EXPECT_EQ(image->itemWithTag(5)->qAction()->shortcut(), QKeySequence(Qt::Key_P));
    NSMenuItem* levels = image->itemWithTitle(QStringLiteral("Level-Window"));
    ASSERT_TRUE(levels->hasSubmenu());
    EXPECT_EQ(levels->tag(), 5090);
    // An empty "items" list still makes a submenu, which can be filled later; the item keeps its
    // tag as well.
    EXPECT_EQ(levels->submenu()->numberOfItems(), 0);
    // A definition file that is not there gives null, so callers must check the result before
    // using the menu.
    EXPECT_EQ(NSMenu::menuFromDefinitionFile(QStringLiteral("/nonexistent/menu.json")), nullptr);
}
