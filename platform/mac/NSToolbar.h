// A window's toolbar over QToolBar: items with an identifier, a label, a tag, a picture, an action
// sent like a menu item's, and optionally a view of their own (a pop-up button). The toolbar asks the
// items' target's validateToolbarItem: for each visible item when it refreshes (validateVisibleItems),
// and shows one selectable item as selected (selectedItemIdentifier).
#pragma once

#include "MacTypes.h"
#include "NSObject.h"

#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <memory>
#include <vector>

class NSActionTarget;
class NSImage;
class NSToolbar;
class QAction;
class QJsonObject;
class QWidget;

class NSToolbarItem : public NSObject
{
  public:
    explicit NSToolbarItem(const NSString& itemIdentifier);
    ~NSToolbarItem() override;
    NSToolbarItem(const NSToolbarItem&) = delete;
    NSToolbarItem& operator=(const NSToolbarItem&) = delete;

    NSString itemIdentifier() const { return m_identifier; }
    NSString label() const { return m_label; }
    void setLabel(const NSString& label);
    NSString toolTip() const { return m_toolTip; }
    void setToolTip(const NSString& toolTip);
    NSInteger tag() const { return m_tag; }
    void setTag(NSInteger tag) { m_tag = tag; }
    // The picture shown (not owned: pictures come from NSImage::imageNamed, which keeps them).
    NSImage* image() const { return m_image; }
    void setImage(NSImage* image);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Whether the toolbar's refresh asks the target about the item (on by default). An item whose view
    // keeps its own enabled state (a pop-up the program enables) turns it off.
    bool autovalidates() const { return m_autovalidates; }
    void setAutovalidates(bool autovalidates) { m_autovalidates = autovalidates; }

    NSString action() const { return m_action; }
    void setAction(const NSString& action) { m_action = action; }
    // Null sends to the application's delegate.
    NSActionTarget* target() const { return m_target; }
    void setTarget(NSActionTarget* target) { m_target = target; }
    NSActionTarget* resolvedTarget() const;

    // A control shown in place of the button (a pop-up button); the item takes it.
    QWidget* view() const { return m_view; }
    void setView(QWidget* view);

    NSToolbar* toolbar() const { return m_toolbar; }
    // The button's action in the toolbar (the view's widget action for an item with a view).
    QAction* qAction() const;

    // Asks the target whether the item is enabled and keeps the answer (enabled without a target; an
    // item with an action needs a target that carries it).
    bool validate();
    // A click: sends the action when the item is enabled. False when nothing was sent.
    bool sendAction();

  private:
    friend class NSToolbar;
    void Apply();
    // The titles of the pop-up's entries as the definition gives them.
    QStringList m_menuKeys;
    std::unique_ptr<QAction> m_qaction;
    std::unique_ptr<QAction> m_viewAction; // shows the view; deletes it
    QWidget* m_view = nullptr;
    NSToolbar* m_toolbar = nullptr;
    NSString m_identifier;
    NSString m_label;
    NSString m_toolTip;
    NSString m_action;
    NSActionTarget* m_target = nullptr;
    NSImage* m_image = nullptr;
    NSInteger m_tag = 0;
    bool m_enabled = true;
    bool m_autovalidates = true;
};

class NSToolbar
{
  public:
    explicit NSToolbar(const NSString& identifier = {});
    ~NSToolbar();
    NSToolbar(const NSToolbar&) = delete;
    NSToolbar& operator=(const NSToolbar&) = delete;

    NSString identifier() const { return m_identifier; }

    // The toolbar takes the item; an index past the end appends.
    void insertItem(NSToolbarItem* item, NSInteger index);
    void addItem(NSToolbarItem* item) { insertItem(item, NSInteger(m_items.size())); }
    void removeItemAtIndex(NSInteger index);
    std::vector<NSToolbarItem*> items() const;
    // Shows every item's label, tip and pop-up entries again through NSBundle's localizer (after the
    // program chose its language).
    void localize();
    // The items shown: all of them while the toolbar is visible, none while it is hidden.
    std::vector<NSToolbarItem*> visibleItems() const;
    NSToolbarItem* itemWithIdentifier(const NSString& identifier) const;
    NSToolbarItem* itemWithTag(NSInteger tag) const;

    // Validates every visible item that autovalidates, as the toolbar does when it refreshes.
    void validateVisibleItems();
    // Once shown in a window the toolbar refreshes itself on the next turn of the event loop, and then
    // once after each mouse or key input of the application, so its items follow what the input changed.
    bool refreshesAfterInput() const;
    // Asks for one refresh on the next turn of the loop, for a change the program made without input
    // (a file opened from a panel); nothing before the toolbar is shown in a window.
    void scheduleRefresh();

    // The items that can show as selected; selecting another identifier changes nothing.
    void setSelectableItemIdentifiers(const QStringList& identifiers);
    QStringList selectableItemIdentifiers() const { return m_selectable; }
    NSString selectedItemIdentifier() const { return m_selected; }
    void setSelectedItemIdentifier(const NSString& identifier);

    bool isVisible() const;
    void setVisible(bool visible);

    // A toolbar from its definition: {"identifier": "...", "selectable": [...], "items": [...]}, an item
    // an object with "identifier", "label", "tag", "action", "image", "toolTip", "autovalidates", or "-"
    // for a space. An item with "menu" ([[title, tag, action], ...]) shows a pop-up button of those
    // entries; choosing one sends its action, with the item as sender, to the item's target.
    static NSToolbar* toolbarFromDefinition(const QJsonObject& definition);
    // The same from a JSON file; null when it cannot be read.
    static NSToolbar* toolbarFromDefinitionFile(const NSString& path);

    QToolBar* qToolBar() const { return m_bar.data(); }

    // The window's toolbar (not owned by the window): shown at the top of a QMainWindow, else above
    // the window's layout.
    static void setToolbarOfWindow(QWidget* window, NSToolbar* toolbar);
    static NSToolbar* toolbarOfWindow(const QWidget* window);

  private:
    class InputWatcher;
    std::vector<std::unique_ptr<NSToolbarItem>> m_items;
    std::unique_ptr<InputWatcher> m_watcher; // while shown in a window
    bool m_refreshPending = false;
    QPointer<QToolBar> m_bar; // its window's once shown in one
    QStringList m_selectable;
    NSString m_identifier;
    NSString m_selected;
    bool m_visible = true;
};
