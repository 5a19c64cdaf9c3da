// Menus over Qt's: an NSMenu shows as a QMenu (and, for the application's main menu, as the items of a
// menu bar), an NSMenuItem as a QAction. Items carry a title, a tag, a check state, a key equivalent
// with its modifier mask, a submenu, and an action name sent to the item's target or, when the item
// names none, to the application's delegate. Before a menu shows, each item with an action asks its
// target's validateMenuItem: whether it is enabled (autoenabling); a key equivalent asks the same
// before it fires.
#pragma once

#include "MacTypes.h"
#include "NSEvent.h"
#include "NSObject.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class NSActionTarget;
class NSMenu;
class QJsonObject;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

using NSControlStateValue = long;
constexpr NSControlStateValue NSControlStateValueMixed = -1;
constexpr NSControlStateValue NSControlStateValueOff = 0;
constexpr NSControlStateValue NSControlStateValueOn = 1;


// Characters of the function keys as key equivalents.
constexpr char16_t NSUpArrowFunctionKey = 0xF700;
constexpr char16_t NSDownArrowFunctionKey = 0xF701;
constexpr char16_t NSLeftArrowFunctionKey = 0xF702;
constexpr char16_t NSRightArrowFunctionKey = 0xF703;
constexpr char16_t NSHomeFunctionKey = 0xF729;
constexpr char16_t NSEndFunctionKey = 0xF72B;
constexpr char16_t NSPageUpFunctionKey = 0xF72C;
constexpr char16_t NSPageDownFunctionKey = 0xF72D;
// F1 to F35 follow each other from here.
constexpr char16_t NSF1FunctionKey = 0xF704;
constexpr char16_t NSF11FunctionKey = 0xF70E;

class NSMenuItem : public NSObject
{
  public:
    explicit NSMenuItem(const NSString& title = {}, const NSString& action = {}, const NSString& keyEquivalent = {});
    ~NSMenuItem() override;
    NSMenuItem(const NSMenuItem&) = delete;
    NSMenuItem& operator=(const NSMenuItem&) = delete;

    // A new separator line (owned by whoever adds it to a menu).
    static NSMenuItem* separatorItem();
    bool isSeparatorItem() const { return m_separator; }

    NSString title() const { return m_title; }
    void setTitle(const NSString& title) { Set(m_title, title); }
    // What the menu shows in place of the title, a translation whose '&' marks its mnemonic ("&&" a
    // literal ampersand); empty shows the title as it stands. The title stays the item's name in code.
    NSString displayTitle() const { return m_displayTitle; }
    void setDisplayTitle(const NSString& text) { Set(m_displayTitle, text); }
    NSInteger tag() const { return m_tag; }
    void setTag(NSInteger tag) { m_tag = tag; }
    // On shows a check mark; Off (the default) none; Mixed shows a dash.
    NSControlStateValue state() const { return m_state; }
    void setState(NSControlStateValue state) { Set(m_state, state); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { Set(m_enabled, enabled); }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { Set(m_hidden, hidden); }

    // The key that fires the item with the modifiers of the mask (Command when never set); an upper
    // case letter also needs Shift. Command is Qt's Ctrl and Control is Qt's Meta, as Qt maps them on
    // macOS, so that Command+1 and Control+1 stay two keys.
    NSString keyEquivalent() const { return m_key; }
    void setKeyEquivalent(const NSString& key) { Set(m_key, key); }
    NSEventModifierFlags keyEquivalentModifierMask() const { return m_modifiers; }
    void setKeyEquivalentModifierMask(NSEventModifierFlags mask) { Set(m_modifiers, mask); }

    // The item owns its submenu; setting another one deletes the previous one.
    NSMenu* submenu() const { return m_submenu.get(); }
    void setSubmenu(NSMenu* submenu);
    bool hasSubmenu() const { return m_submenu != nullptr; }

    NSString action() const { return m_action; }
    void setAction(const NSString& action) { m_action = action; }
    // Null sends to the application's delegate.
    NSActionTarget* target() const { return m_target; }
    void setTarget(NSActionTarget* target) { m_target = target; }
    // The item's own target, else the delegate; null when neither exists.
    NSActionTarget* resolvedTarget() const;

    // The menu holding the item, null while it is in none.
    NSMenu* menu() const { return m_menu; }

    // What the item shows as in Qt: its own action, or its submenu's menu action.
    QAction* qAction() const;

    // Asks the target whether the item is enabled (false without a target carrying the action) and
    // keeps the answer; items without action keep their state (submenus are enabled).
    bool validate();
    // What a click does: validates, then sends the action when enabled. False when nothing was sent.
    bool sendAction();

  private:
    friend class NSMenu;
    void Apply();
    // Changes one of the item's properties and shows the item anew.
    template <class T> void Set(T& property, const T& value)
    {
        property = value;
        Apply();
    }
    std::unique_ptr<QAction> m_qaction;
    std::unique_ptr<NSMenu> m_submenu;
    NSMenu* m_menu = nullptr;
    NSString m_title;
    NSString m_displayTitle;
    NSString m_action;
    NSString m_key;
    NSEventModifierFlags m_modifiers = NSEventModifierFlagCommand;
    NSActionTarget* m_target = nullptr;
    NSInteger m_tag = 0;
    NSControlStateValue m_state = NSControlStateValueOff;
    bool m_enabled = true;
    bool m_hidden = false;
    bool m_separator = false;
};

class NSMenu
{
  public:
    explicit NSMenu(const NSString& title = {});
    ~NSMenu();
    NSMenu(const NSMenu&) = delete;
    NSMenu& operator=(const NSMenu&) = delete;

    NSString title() const { return m_title; }
    void setTitle(const NSString& title);

    NSInteger numberOfItems() const { return NSInteger(m_items.size()); }
    std::vector<NSMenuItem*> itemArray() const;
    // Null outside the range.
    NSMenuItem* itemAtIndex(NSInteger index) const;
    // The first item of this menu (not its submenus) with the title or tag; null when none.
    NSMenuItem* itemWithTitle(const NSString& title) const;
    NSMenuItem* itemWithTag(NSInteger tag) const;
    // -1 when the menu lacks it.
    NSInteger indexOfItem(const NSMenuItem* item) const;
    NSInteger indexOfItemWithTitle(const NSString& title) const;
    NSInteger indexOfItemWithTag(NSInteger tag) const;

    // The menu takes the item (an item sits in one menu only: it leaves its previous one).
    void addItem(NSMenuItem* item);
    NSMenuItem* addItemWithTitle(const NSString& title, const NSString& action, const NSString& keyEquivalent);
    // An index past the end appends.
    void insertItem(NSMenuItem* item, NSInteger index);
    NSMenuItem* insertItemWithTitle(const NSString& title, const NSString& action, const NSString& keyEquivalent,
                                    NSInteger index);
    // Deletes the item.
    void removeItem(NSMenuItem* item);
    void removeItemAtIndex(NSInteger index);
    void removeAllItems();

    // The item whose submenu this menu is, and the menu holding it.
    NSMenuItem* parentItem() const { return m_parent; }
    NSMenu* supermenu() const;

    // On (the default), update() sets each item's enabled state from its target's validation.
    bool autoenablesItems() const { return m_autoenables; }
    void setAutoenablesItems(bool on) { m_autoenables = on; }
    // Validates the items, as happens each time the menu is about to show.
    void update();
    // Sends the item's action as a click does (after validating it).
    bool performActionForItemAtIndex(NSInteger index);

    // A menu from its definition: {"title": "...", "items": [...]}. An item is "-" (a separator), an
    // array [title, tag, action, key equivalent, modifiers] whose trailing parts may be left out, or an
    // object with the keys "title", "tag", "action", "key", "modifiers" and "items" (a submenu, whose
    // item then carries no action). Modifiers are names joined by "+": "command", "control", "option",
    // "shift"; an empty string clears the mask; left out, Command.
    static NSMenu* menuFromDefinition(const QJsonObject& definition);
    // Null when the file is missing or holds no JSON object.
    static NSMenu* menuFromDefinitionFile(const NSString& path);

    // Shows the menu at the event's location in the view and, when an item is chosen, sends its action;
    // returns after the menu closed. The menu stays the caller's. While a hook is set (the test driver's)
    // the hook is called in place of showing the menu.
    static void popUpContextMenu_withEvent_forView(NSMenu* menu, const NSEvent& event, QWidget* view);
    using ContextMenuHook = std::function<void(NSMenu*, const NSEvent&, QWidget*)>;
    static void setContextMenuHook(ContextMenuHook hook);

    QMenu* qMenu() const { return m_qmenu.get(); }
    // Shows the items (the menus of the top-level items) in the bar, which then follows the menu's
    // changes; for the application's main menu.
    void attachToMenuBar(QMenuBar* bar);

  private:
    friend class NSMenuItem;
    void Attach(NSMenuItem* item, NSInteger index);
    void ReplaceAction(QAction* previous, QAction* now);
    std::vector<std::unique_ptr<NSMenuItem>> m_items;
    std::unique_ptr<QMenu> m_qmenu;
    std::vector<QPointer<QWidget>> m_hosts; // the QMenu and any bars showing the items
    NSMenuItem* m_parent = nullptr;
    NSString m_title;
    bool m_autoenables = true;
};
