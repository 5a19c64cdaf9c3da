/*
 * Builds menus out of QAction and QMenu objects and sends their choices to action targets by
 * action name. A menu owns its items and an item owns its submenu, while the menu's hosts, its own
 * QMenu and any attached menu bar, show the items' actions and are updated with each insertion and
 * removal. A click or a shortcut triggers the item's QAction, which leads to sendAction, where the
 * item is validated if its menu enables automatically, and then to the target. Apply copies an
 * item's state to its action, so changes to the fields it reads must be followed by a call to it.
 */
#include "NSMenu.h"

#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSToolbar.h"
#include "NSView.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <set>

namespace
{
// Returns 0 for an empty string, which Apply takes as "no shortcut". Only the first character
// counts.
int QtKey(const NSString& key)
{
    if (key.isEmpty()) return 0;
    const char16_t c = key.at(0).unicode();
    switch (c)
    {
    case NSUpArrowFunctionKey: return Qt::Key_Up;
    case NSDownArrowFunctionKey: return Qt::Key_Down;
    case NSLeftArrowFunctionKey: return Qt::Key_Left;
    case NSRightArrowFunctionKey: return Qt::Key_Right;
    case NSHomeFunctionKey: return Qt::Key_Home;
    case NSEndFunctionKey: return Qt::Key_End;
    case NSPageUpFunctionKey: return Qt::Key_PageUp;
    case NSPageDownFunctionKey: return Qt::Key_PageDown;
    case u'\b': case 0x7f: return Qt::Key_Backspace;
    case u'\r': return Qt::Key_Return;
    case 0x1b: return Qt::Key_Escape;
    case u'\t': return Qt::Key_Tab;
    default: break;
    }
    // Covers 35 consecutive codes, F1 to F35: NSF1FunctionKey + 4 gives Qt::Key_F5. This must come
    // before the upper-case fallback, which would return the raw code.
    if (c >= NSF1FunctionKey && c < NSF1FunctionKey + 35) return Qt::Key_F1 + (c - NSF1FunctionKey);
    // Letters and other characters name their key by the upper case.
    return int(QChar(c).toUpper().unicode());
}
// Names are joined by plus signs; case and surrounding spaces don't matter, and unknown names add
// nothing. "Command + shift" gives the command and shift flags.
NSEventModifierFlags ModifiersOfNames(const QString& names)
{
    NSEventModifierFlags mask = 0;
    for (const QString& name : names.split(QLatin1Char('+'), Qt::SkipEmptyParts))
    {
        const QString n = name.trimmed().toLower();
        if (n == QLatin1String("command")) mask |= NSEventModifierFlagCommand;
        else if (n == QLatin1String("control")) mask |= NSEventModifierFlagControl;
        else if (n == QLatin1String("option")) mask |= NSEventModifierFlagOption;
        else if (n == QLatin1String("shift")) mask |= NSEventModifierFlagShift;
    }
    return mask;
}

// Accepts "-" for a separator, an array with the fields in fixed order, or an object with named
// fields; other values give null. The caller must hand the new item to a menu, which then owns it.
NSMenuItem* ItemOfDefinition(const QJsonValue& value)
{
    if (value.isString() && value.toString() == QLatin1String("-")) return NSMenuItem::separatorItem();
    QJsonObject object;
    if (value.isArray())
    {
        static const char* keys[] = {"title", "tag", "action", "key", "modifiers"};
        // Positions map to names, so ["Open", 5, "open", "o"] becomes title, tag, action and key.
        // Entries after the fifth are ignored, and an array can't describe a submenu because
        // "items" isn't among the names.
        const QJsonArray parts = value.toArray();
        for (qsizetype i = 0; i < parts.size() && i < 5; ++i)
            object.insert(QLatin1String(keys[i]), parts[i]);
    }
    else if (value.isObject())
        object = value.toObject();
    else
        return nullptr;
    auto* item = new NSMenuItem(object.value(QLatin1String("title")).toString(),
                                object.value(QLatin1String("action")).toString(),
                                object.value(QLatin1String("key")).toString());
    item->setTag(object.value(QLatin1String("tag")).toInteger());
    // Without this field the item keeps its default modifiers; an empty string is different and
    // clears them all.
    if (object.contains(QLatin1String("modifiers")))
        item->setKeyEquivalentModifierMask(ModifiersOfNames(object.value(QLatin1String("modifiers")).toString()));
    // The object serves as the submenu's definition too, so item and submenu share the title, and
    // nested "items" are built recursively.
    if (object.contains(QLatin1String("items"))) item->setSubmenu(NSMenu::menuFromDefinition(object));
    return item;
}

// Qt fires no shortcut of a disabled action, and an item is only asked again when its menu opens: an
// item disabled at one moment (Next Image on the last frame) would keep its key dead after the state
// changed. So each typed key first asks the items that carry it, before Qt looks for its shortcut.
class KeyEquivalents : public QObject
{
  public:
    static KeyEquivalents& shared()
    {
        // Never deleted, so items destroyed late, even during static destruction, can still call
        // remove.
        static auto* keys = new KeyEquivalents;
        return *keys;
    }
    void add(NSMenuItem* item)
    {
        m_items.insert(item);
        // Installed once per application object (tests may make more than one in turn).
        if (QCoreApplication* app = QCoreApplication::instance(); app && m_app != app)
        {
            m_app = app;
            app->installEventFilter(this);
        }
    }
    void remove(NSMenuItem* item) { m_items.erase(item); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || m_items.empty()) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The keypad flag is dropped because the shortcuts set by Apply don't carry it; otherwise
        // an arrow key that reports it would not match.
        const QKeySequence typed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        // Validation may run code that changes menus: the items are taken first and looked up again.
        const std::vector<NSMenuItem*> items(m_items.begin(), m_items.end());
        for (NSMenuItem* item : items)
        {
            // The membership test must come first: an earlier validate() may have deleted this
            // item, and the copied pointer must not be followed then.
            if (!m_items.count(item) || item->qAction()->shortcut() != typed) continue;
            if (NSMenu* menu = item->menu(); menu && menu->autoenablesItems()) item->validate();
        }
        // The event isn't consumed here; Qt goes on to look for the shortcut, now with the enabled
        // state up to date.
        return QObject::eventFilter(watched, event);
    }

  private:
    // Raw pointers, not owned. Apply adds an item when it has a key, and the item's destructor
    // takes it out.
    std::set<NSMenuItem*> m_items;
    // Turns null when the application object dies, so a new one gets the filter even if it is
    // created at the same address.
    QPointer<QCoreApplication> m_app;
};
} // namespace

bool NSActionTarget::validateMenuItem(NSMenuItem*)
{
    // Targets that don't override this leave their items enabled whenever they respond to the
    // action.
    return true;
}

bool NSActionTarget::validateToolbarItem(NSToolbarItem*)
{
    return true;
}

// ---- NSMenuItem

NSMenuItem::NSMenuItem(const NSString& title, const NSString& action, const NSString& keyEquivalent)
    : m_qaction(std::make_unique<QAction>()), m_title(title), m_action(action)
{
    QObject::connect(m_qaction.get(), &QAction::triggered, [this] { sendAction(); });
    // The key has to be set before Apply, which turns it into the shortcut and registers the item.
    m_key = keyEquivalent;
    Apply();
}

NSMenuItem::~NSMenuItem()
{
    KeyEquivalents::shared().remove(this);
}

NSMenuItem* NSMenuItem::separatorItem()
{
    auto* item = new NSMenuItem;
    item->m_separator = true;
    item->m_enabled = false;
    item->m_qaction->setSeparator(true);
    return item;
}

void NSMenuItem::setSubmenu(NSMenu* submenu)
{
    QAction* previous = qAction();
    if (m_submenu) m_submenu->m_parent = nullptr;
    m_submenu.reset(submenu);
    if (m_submenu) m_submenu->m_parent = this;
    Apply();
    if (m_menu && previous != qAction()) m_menu->ReplaceAction(previous, qAction());
}

NSActionTarget* NSMenuItem::resolvedTarget() const
{
    // Without a target of its own the item uses the application's delegate; null if that is no
    // NSActionTarget, which disables the item in validate.
    return m_target ? m_target : dynamic_cast<NSActionTarget*>(NSApp->delegate());
}

QAction* NSMenuItem::qAction() const
{
    // An item with a submenu is shown by the submenu's own menu action, so setting a submenu
    // changes which action the hosts must hold.
    return m_submenu ? m_submenu->qMenu()->menuAction() : m_qaction.get();
}

void NSMenuItem::Apply()
{
    QAction* action = qAction();
    // Qt's menus show an ampersand as a mnemonic marker; titles show it as it stands, display titles
    // carry their mnemonics.
    QString text = m_displayTitle;
    if (text.isEmpty())
    {
        text = m_title;
        // A doubled ampersand is drawn as one: "Save & Close" is passed as "Save && Close".
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
    }
    action->setText(text);
    if (m_submenu) m_submenu->qMenu()->setTitle(text);
    action->setEnabled(m_enabled);
    action->setVisible(!m_hidden);
    // A check mark needs a checkable action; Qt toggles it on a click, so each click puts it back.
    action->setCheckable(m_state != NSControlStateValueOff);
    action->setChecked(m_state != NSControlStateValueOff);
    if (!m_separator && !m_submenu)
    {
        const int key = QtKey(m_key);
        if (key == 0)
        {
            action->setShortcut(QKeySequence());
            KeyEquivalents::shared().remove(this);
        }
        else
        {
            // Command becomes Qt's CTRL and control becomes META. An upper-case letter implies
            // shift, so key "S" with command alone gives Ctrl+Shift+S, while "s" gives Ctrl+S.
            int modifiers = 0;
            if (m_modifiers & NSEventModifierFlagCommand) modifiers |= Qt::CTRL;
            if (m_modifiers & NSEventModifierFlagControl) modifiers |= Qt::META;
            if (m_modifiers & NSEventModifierFlagOption) modifiers |= Qt::ALT;
            const QChar c = m_key.at(0);
            if ((m_modifiers & NSEventModifierFlagShift) || (c.isLetter() && c.isUpper())) modifiers |= Qt::SHIFT;
            action->setShortcut(QKeySequence(modifiers | key));
            KeyEquivalents::shared().add(this);
        }
    }
}

bool NSMenuItem::validate()
{
    // Items without an action have no target to ask, so they keep the state they were given.
    if (m_separator || m_action.isEmpty()) return m_enabled;
    NSActionTarget* target = resolvedTarget();
    const bool enabled = target && target->respondsToAction(m_action) && target->validateMenuItem(this);
    setEnabled(enabled);
    return enabled;
}

bool NSMenuItem::sendAction()
{
    Apply(); // undoes Qt's own toggle of a check mark
    if (m_separator || m_action.isEmpty()) return false;
    // With automatic enabling off, the stored flag decides. Otherwise the target is asked again at
    // this moment, as the state may have changed since the menu was opened.
    const bool enabled = m_menu && !m_menu->autoenablesItems() ? m_enabled : validate();
    if (!enabled) return false;
    NSActionTarget* target = resolvedTarget();
    return target && target->performAction(m_action, this);
}

// ---- NSMenu

NSMenu::NSMenu(const NSString& title) : m_qmenu(std::make_unique<QMenu>()), m_title(title)
{
    m_qmenu->setTitle(title);
    m_qmenu->setToolTipsVisible(true);
    // The menu's own QMenu is the first host, so the host loops need no special case for it.
    m_hosts.emplace_back(m_qmenu.get());
    // Items are validated each time the menu is about to open.
    QObject::connect(m_qmenu.get(), &QMenu::aboutToShow, [this] { update(); });
}

NSMenu::~NSMenu()
{
    // The items' actions go before the QMenu whose menu actions the submenus' items show as.
    removeAllItems();
}

void NSMenu::setTitle(const NSString& title)
{
    m_title = title;
    m_qmenu->setTitle(title);
}

std::vector<NSMenuItem*> NSMenu::itemArray() const
{
    std::vector<NSMenuItem*> items;
    for (const auto& item : m_items)
        items.push_back(item.get());
    return items;
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const
{
    return index >= 0 && index < numberOfItems() ? m_items[size_t(index)].get() : nullptr;
}

NSMenuItem* NSMenu::itemWithTitle(const NSString& title) const
{
    const NSInteger index = indexOfItemWithTitle(title);
    return index < 0 ? nullptr : m_items[size_t(index)].get();
}

NSMenuItem* NSMenu::itemWithTag(NSInteger tag) const
{
    const NSInteger index = indexOfItemWithTag(tag);
    return index < 0 ? nullptr : m_items[size_t(index)].get();
}

NSInteger NSMenu::indexOfItem(const NSMenuItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item) return NSInteger(i);
    return -1;
}

NSInteger NSMenu::indexOfItemWithTitle(const NSString& title) const
{
    // Separators are passed over, so an empty title or a tag of 0 can't find one. With duplicates
    // the first item wins.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i]->isSeparatorItem() && m_items[i]->title() == title) return NSInteger(i);
    return -1;
}

NSInteger NSMenu::indexOfItemWithTag(NSInteger tag) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i]->isSeparatorItem() && m_items[i]->tag() == tag) return NSInteger(i);
    return -1;
}

void NSMenu::addItem(NSMenuItem* item)
{
    insertItem(item, numberOfItems());
}

NSMenuItem* NSMenu::addItemWithTitle(const NSString& title, const NSString& action, const NSString& keyEquivalent)
{
    return insertItemWithTitle(title, action, keyEquivalent, numberOfItems());
}

NSMenuItem* NSMenu::insertItemWithTitle(const NSString& title, const NSString& action,
                                        const NSString& keyEquivalent, NSInteger index)
{
    auto* item = new NSMenuItem(title, action, keyEquivalent);
    insertItem(item, index);
    return item;
}

void NSMenu::insertItem(NSMenuItem* item, NSInteger index)
{
    if (!item) return;
    if (item->m_menu)
    {
        // Moving the item: take it out of its menu without deleting it.
        NSMenu* previous = item->m_menu;
        const NSInteger at = previous->indexOfItem(item);
        for (const auto& host : previous->m_hosts)
            if (host) host->removeAction(item->qAction());
        // Ownership is released before the erase, which would otherwise delete the item being
        // moved.
        previous->m_items[size_t(at)].release();
        previous->m_items.erase(previous->m_items.begin() + at);
        item->m_menu = nullptr;
    }
    // Clamped after the removal, since a move within one menu has shortened the list: moving A in
    // A, B, C to index 3 clamps to 2 and gives B, C, A.
    index = std::clamp<NSInteger>(index, 0, numberOfItems());
    Attach(item, index);
}

void NSMenu::Attach(NSMenuItem* item, NSInteger index)
{
    // Looked up before the insertion, while the index still names the item that will follow. Null
    // makes Qt append the action at the end.
    QAction* before = index < numberOfItems() ? m_items[size_t(index)]->qAction() : nullptr;
    m_items.insert(m_items.begin() + index, std::unique_ptr<NSMenuItem>(item));
    item->m_menu = this;
    for (const auto& host : m_hosts)
        if (host) host->insertAction(before, item->qAction());
}

void NSMenu::ReplaceAction(QAction* previous, QAction* now)
{
    for (const auto& host : m_hosts)
    {
        if (!host) continue;
        // The new action goes in before the old one comes out, because the old one marks the
        // position.
        host->insertAction(previous, now);
        host->removeAction(previous);
    }
}

void NSMenu::removeItem(NSMenuItem* item)
{
    removeItemAtIndex(indexOfItem(item));
}

void NSMenu::removeItemAtIndex(NSInteger index)
{
    // Also catches the -1 that removeItem passes on for an item not in this menu.
    if (index < 0 || index >= numberOfItems()) return;
    NSMenuItem* item = m_items[size_t(index)].get();
    for (const auto& host : m_hosts)
        if (host) host->removeAction(item->qAction());
    item->m_menu = nullptr;
    // Deletes the item, so the caller's pointers to it are invalid from here on.
    m_items.erase(m_items.begin() + index);
}

void NSMenu::removeAllItems()
{
    while (!m_items.empty())
        removeItemAtIndex(numberOfItems() - 1);
}

NSMenu* NSMenu::supermenu() const
{
    return m_parent ? m_parent->menu() : nullptr;
}

void NSMenu::update()
{
    if (!m_autoenables) return;
    for (const auto& item : m_items)
    {
        // Submenu items are enabled without asking a target, so that the submenu can be opened;
        // its own items are validated when it opens.
        if (item->hasSubmenu())
            item->setEnabled(true);
        else
            item->validate();
    }
}

bool NSMenu::performActionForItemAtIndex(NSInteger index)
{
    NSMenuItem* item = itemAtIndex(index);
    return item && item->sendAction();
}

namespace
{
NSMenu::ContextMenuHook& ContextHook()
{
    static NSMenu::ContextMenuHook hook;
    return hook;
}
} // namespace

void NSMenu::setContextMenuHook(ContextMenuHook hook)
{
    ContextHook() = std::move(hook);
}

namespace
{
// A menu the program builds for a click shows its items in the interface language; their titles stay
// the keys the code knows them by.
void LocalizeItems(NSMenu* menu)
{
    for (NSMenuItem* item : menu->itemArray())
    {
        if (item->isSeparatorItem()) continue;
        if (item->displayTitle().isEmpty())
        {
            const NSString text = NSBundle::localizedStringForKey(item->title());
            // An untranslated title is left without a display title, so Apply still doubles its
            // ampersands.
            if (text != item->title()) item->setDisplayTitle(text);
        }
        if (item->submenu()) LocalizeItems(item->submenu());
    }
}
} // namespace

void NSMenu::popUpContextMenu_withEvent_forView(NSMenu* menu, const NSEvent& event, QWidget* view)
{
    if (!menu) return;
    LocalizeItems(menu);
    if (ContextHook())
    {
        // A hook replaces the display altogether and gets the menu before update() has run;
        // performActionForItemAtIndex still validates the chosen item if the menu enables
        // automatically.
        ContextHook()(menu, event, view);
        return;
    }
    menu->update();
    QPoint local;
    if (auto* nsview = dynamic_cast<NSView*>(view))
    {
        const NSPoint p = nsview->convertPoint_fromView(event.locationInWindow(), nullptr);
        // Qt measures y from the top, an unflipped view from the bottom: in a view 200 high, y 30
        // becomes 170.
        local = QPoint(int(p.x()), int(nsview->isFlipped() ? p.y() : nsview->height() - p.y()));
    }
    // A view that is no NSView gets the menu at its top left corner; with no view it opens at the
    // mouse pointer.
    const QPoint global = view ? view->mapToGlobal(local) : QCursor::pos();
    // The chosen item's action travels through its QAction, as a click in any menu does.
    menu->qMenu()->exec(global);
}

NSMenu* NSMenu::menuFromDefinition(const QJsonObject& definition)
{
    auto* menu = new NSMenu(definition.value(QLatin1String("title")).toString());
    // Entries that describe no item are skipped and the rest keep their order. The caller owns the
    // returned menu.
    for (const QJsonValue& value : definition.value(QLatin1String("items")).toArray())
        if (NSMenuItem* item = ItemOfDefinition(value)) menu->addItem(item);
    return menu;
}

NSMenu* NSMenu::menuFromDefinitionFile(const NSString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Malformed JSON yields a document that is no object, so it gives null just as an unreadable
    // file does.
    return document.isObject() ? menuFromDefinition(document.object()) : nullptr;
}

void NSMenu::attachToMenuBar(QMenuBar* bar)
{
    if (!bar) return;
    // Recording the bar as a host makes later insertions and removals reach it; the loop below
    // adds the items already present.
    m_hosts.emplace_back(bar);
    for (const auto& item : m_items)
        bar->addAction(item->qAction());
}

NSInteger NSTagOfSender(const NSObject* sender)
{
    if (const auto* item = dynamic_cast<const NSMenuItem*>(sender)) return item->tag();
    if (const auto* item = dynamic_cast<const NSToolbarItem*>(sender)) return item->tag();
    // Null and other kinds of sender give 0, which can't be told apart from an item whose tag is
    // 0.
    return 0;
}
