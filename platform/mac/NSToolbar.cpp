/*
 * Keeps toolbars and their items in step with Qt's QToolBar and QAction. Setters store an item's
 * state and Apply writes all of it to the action in use, while a click goes through sendAction,
 * which validates the item before its target performs the action. A process-wide table maps
 * windows to toolbars. While a toolbar belongs to a window, a watcher on the application's input
 * queues a new validation of its visible items. Toolbars can also be built from JSON definitions.
 */
#include "NSToolbar.h"

#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSImage.h"
#include "NSPopUpButton.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>
#include <algorithm>

namespace
{
const QString kSeparator = QStringLiteral("NSToolbarSeparatorItem");

QHash<const QWidget*, NSToolbar*>& WindowToolbars()
{
    // Created at first use, so it does not depend on the order of static initialisation. It owns
    // neither windows nor toolbars; a toolbar's destructor takes out its own entries.
    static QHash<const QWidget*, NSToolbar*> toolbars;
    return toolbars;
}
} // namespace

// ---- NSToolbarItem

NSToolbarItem::NSToolbarItem(const NSString& itemIdentifier)
    : m_qaction(std::make_unique<QAction>()), m_identifier(itemIdentifier), m_label(itemIdentifier)
{
    if (itemIdentifier == kSeparator) m_qaction->setSeparator(true);
    // The item owns this action, so the captured pointer stays good as long as the action can
    // trigger. An action made by setView has no such connection; the view handles its own clicks.
    QObject::connect(m_qaction.get(), &QAction::triggered, [this] { sendAction(); });
    Apply();
}

NSToolbarItem::~NSToolbarItem() = default;

void NSToolbarItem::setLabel(const NSString& label)
{
    m_label = label;
    Apply();
}

void NSToolbarItem::setToolTip(const NSString& toolTip)
{
    m_toolTip = toolTip;
    Apply();
}

void NSToolbarItem::setImage(NSImage* image)
{
    m_image = image;
    Apply();
}

void NSToolbarItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    Apply();
}

NSActionTarget* NSToolbarItem::resolvedTarget() const
{
    // Without a target of its own the item falls back on the application's delegate, and the
    // result is null if that is not an NSActionTarget. Callers have to check.
    return m_target ? m_target : dynamic_cast<NSActionTarget*>(NSApp->delegate());
}

void NSToolbarItem::setView(QWidget* view)
{
    QAction* previous = qAction();
    m_view = view;
    m_viewAction.reset();
    if (view)
    {
        auto* action = new QWidgetAction(nullptr);
        // QWidgetAction takes ownership of its default widget, so the view is deleted together
        // with the action.
        action->setDefaultWidget(view);
        m_viewAction.reset(action);
    }
    Apply();
    if (m_toolbar && previous != qAction())
    {
        if (QToolBar* bar = m_toolbar->qToolBar())
        {
            bar->insertAction(previous, qAction());
            bar->removeAction(previous);
        }
    }
}

QAction* NSToolbarItem::qAction() const
{
    return m_viewAction ? m_viewAction.get() : m_qaction.get();
}

// Rewrites everything at once, so it can be called after any change. setChecked does not emit
// triggered, so calling this from sendAction does not start another action.
void NSToolbarItem::Apply()
{
    QAction* action = qAction();
    // The label and tip stay the program's keys; the button shows them in the interface language.
    const NSString label = NSBundle::localizedStringForKey(m_label);
    action->setText(label);
    action->setToolTip(NSBundle::localizedLabelForKey(m_toolTip.isEmpty() ? m_label : m_toolTip));
    action->setIcon(m_image && m_image->isValid() ? QIcon(QPixmap::fromImage(m_image->CGImage())) : QIcon());
    action->setEnabled(m_enabled);
    if (m_view) m_view->setEnabled(m_enabled);
    // Whether an item is selectable depends on its toolbar, so an item outside one cannot be
    // checked; insertItem therefore applies again after setting m_toolbar.
    const bool selectable = m_toolbar && m_toolbar->selectableItemIdentifiers().contains(m_identifier);
    action->setCheckable(selectable);
    action->setChecked(selectable && m_toolbar->selectedItemIdentifier() == m_identifier);
}

bool NSToolbarItem::validate()
{
    if (m_identifier == kSeparator) return false;
    NSActionTarget* target = resolvedTarget();
    // With an action, the item needs a target that both responds to it and approves. Without one,
    // a target alone decides, and an item with neither stays enabled.
    bool enabled = true;
    if (!m_action.isEmpty())
        enabled = target && target->respondsToAction(m_action) && target->validateToolbarItem(this);
    else if (target)
        enabled = target->validateToolbarItem(this);
    setEnabled(enabled);
    return enabled;
}

bool NSToolbarItem::sendAction()
{
    Apply(); // undoes Qt's own toggle of a selectable button
    // Validates again at the click, because the state may have changed since the last refresh; a
    // refusal also leaves the button disabled.
    if (m_action.isEmpty() || !validate()) return false;
    // The selection moves before the action runs, so the target already finds this item selected.
    if (m_toolbar && m_toolbar->selectableItemIdentifiers().contains(m_identifier))
        m_toolbar->setSelectedItemIdentifier(m_identifier);
    NSActionTarget* target = resolvedTarget();
    return target && target->performAction(m_action, this);
}

// ---- NSToolbar

// Watches the application's input: what a click or a key press changed shows in the items once the
// event has been handled.
class NSToolbar::InputWatcher : public QObject
{
  public:
    explicit InputWatcher(NSToolbar& toolbar) : m_toolbar(toolbar)
    {
        if (qApp) qApp->installEventFilter(this);
    }
    ~InputWatcher() override
    {
        if (qApp) qApp->removeEventFilter(this);
        // A refresh queued on this watcher dies with it; the next watcher must be able to queue one.
        m_toolbar.m_refreshPending = false;
    }
    InputWatcher(const InputWatcher&) = delete;
    InputWatcher& operator=(const InputWatcher&) = delete;

    // Installed on the application object, the filter sees input for all widgets before they
    // handle it. It only queues a refresh and returns false, so each event goes on to its
    // receiver.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type())
        {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // One refresh for the many receivers an input passes through.
            if (object && object->isWidgetType()) m_toolbar.scheduleRefresh();
            break;
        default: break;
        }
        return false;
    }

  private:
    NSToolbar& m_toolbar;
};

void NSToolbar::scheduleRefresh()
{
    // Further requests are dropped while one is waiting, and a toolbar without a watcher is not
    // refreshed at all.
    if (m_refreshPending || !m_watcher) return;
    m_refreshPending = true;
    // The zero timer runs once control is back in the event loop, after the input has taken
    // effect. The flag is cleared before validating, so that a change made during validation can
    // queue another refresh.
    QTimer::singleShot(0, m_watcher.get(), [this] {
        m_refreshPending = false;
        validateVisibleItems();
    });
}

bool NSToolbar::refreshesAfterInput() const
{
    return m_watcher != nullptr;
}

// The bar starts without a parent and belongs to this object until a window takes it. The window
// may then delete it, which is why m_bar is tested before use elsewhere.
NSToolbar::NSToolbar(const NSString& identifier) : m_bar(new QToolBar), m_identifier(identifier)
{
    m_bar->setObjectName(identifier);
    m_bar->setMovable(false);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

NSToolbar::~NSToolbar()
{
    // Checks the whole table, since one toolbar may be entered under several windows.
    for (auto it = WindowToolbars().begin(); it != WindowToolbars().end();)
        it = it.value() == this ? WindowToolbars().erase(it) : std::next(it);
    // The watcher goes while the toolbar is still whole: its destructor writes to
    // m_refreshPending, and a queued refresh must not find the items half removed.
    m_watcher.reset();
    // The items' actions (and the views they delete) go while the bar still knows them.
    while (!m_items.empty())
        removeItemAtIndex(NSInteger(m_items.size()) - 1);
    // A bar shown in a window belongs to it.
    if (m_bar && !m_bar->parent()) delete m_bar.data();
}

// Takes ownership of the item. An index outside the range is moved to the nearer end.
void NSToolbar::insertItem(NSToolbarItem* item, NSInteger index)
{
    if (!item) return;
    index = std::clamp<NSInteger>(index, 0, NSInteger(m_items.size()));
    // Read before the vector changes, since afterwards this index holds the new item. Null makes
    // the bar append.
    QAction* before = index < NSInteger(m_items.size()) ? m_items[size_t(index)]->qAction() : nullptr;
    m_items.insert(m_items.begin() + index, std::unique_ptr<NSToolbarItem>(item));
    item->m_toolbar = this;
    if (m_bar) m_bar->insertAction(before, item->qAction());
    item->Apply();
}

void NSToolbar::removeItemAtIndex(NSInteger index)
{
    if (index < 0 || index >= NSInteger(m_items.size())) return;
    NSToolbarItem* item = m_items[size_t(index)].get();
    // The action leaves the bar before erase deletes the item that owns it.
    if (m_bar) m_bar->removeAction(item->qAction());
    item->m_toolbar = nullptr;
    m_items.erase(m_items.begin() + index);
}

std::vector<NSToolbarItem*> NSToolbar::items() const
{
    std::vector<NSToolbarItem*> items;
    for (const auto& item : m_items)
        items.push_back(item.get());
    return items;
}

std::vector<NSToolbarItem*> NSToolbar::visibleItems() const
{
    // A hidden toolbar reports no items, so validateVisibleItems asks no target while it is
    // hidden.
    return isVisible() ? items() : std::vector<NSToolbarItem*>();
}

NSToolbarItem* NSToolbar::itemWithIdentifier(const NSString& identifier) const
{
    for (const auto& item : m_items)
        if (item->itemIdentifier() == identifier) return item.get();
    return nullptr;
}

NSToolbarItem* NSToolbar::itemWithTag(NSInteger tag) const
{
    for (const auto& item : m_items)
        if (item->itemIdentifier() != kSeparator && item->tag() == tag) return item.get();
    return nullptr;
}

void NSToolbar::validateVisibleItems()
{
    for (NSToolbarItem* item : visibleItems())
        if (item->autovalidates()) item->validate();
}

void NSToolbar::setSelectableItemIdentifiers(const QStringList& identifiers)
{
    // The selected identifier is kept even if it is missing from the new list; its item merely
    // shows unchecked until the identifier is selectable again.
    m_selectable = identifiers;
    for (const auto& item : m_items)
        item->Apply();
}

void NSToolbar::setSelectedItemIdentifier(const NSString& identifier)
{
    // An identifier that is not selectable leaves the earlier selection in place.
    if (!m_selectable.contains(identifier)) return;
    m_selected = identifier;
    for (const auto& item : m_items)
        item->Apply();
}

bool NSToolbar::isVisible() const
{
    return m_visible;
}

void NSToolbar::setVisible(bool visible)
{
    m_visible = visible;
    if (m_bar) m_bar->setHidden(!visible);
}

// Reads "identifier", "selectable" (a list of identifiers) and "items", where an entry is "-" for
// a separator or an object. An item's "menu" holds arrays of title, tag and action, such as
// ["Large", 2, "setLarge:"]. The caller owns the result.
NSToolbar* NSToolbar::toolbarFromDefinition(const QJsonObject& definition)
{
    auto* toolbar = new NSToolbar(definition.value(QLatin1String("identifier")).toString());
    QStringList selectable;
    for (const QJsonValue& value : definition.value(QLatin1String("selectable")).toArray())
        selectable << value.toString();
    toolbar->setSelectableItemIdentifiers(selectable);
    for (const QJsonValue& value : definition.value(QLatin1String("items")).toArray())
    {
        if (value.toString() == QLatin1String("-"))
        {
            toolbar->addItem(new NSToolbarItem(kSeparator));
            continue;
        }
        const QJsonObject object = value.toObject();
        auto* item = new NSToolbarItem(object.value(QLatin1String("identifier")).toString());
        // The constructor used the identifier as label, so a missing label must not overwrite it
        // with empty text.
        if (object.contains(QLatin1String("label"))) item->setLabel(object.value(QLatin1String("label")).toString());
        item->setToolTip(object.value(QLatin1String("toolTip")).toString());
        item->setTag(object.value(QLatin1String("tag")).toInteger());
        item->setAction(object.value(QLatin1String("action")).toString());
        if (object.contains(QLatin1String("autovalidates")))
            item->setAutovalidates(object.value(QLatin1String("autovalidates")).toBool());
        if (object.contains(QLatin1String("menu")))
        {
            auto* popUp = new NSPopUpButton;
            std::vector<std::pair<long, QString>> actions;
            for (const QJsonValue& entry : object.value(QLatin1String("menu")).toArray())
            {
                const QJsonArray parts = entry.toArray();
                const long tag = long(parts.at(1).toInteger());
                popUp->addItemWithTitle_tag(NSBundle::localizedLabelForKey(parts.at(0).toString()), tag);
                // Kept in the order of the menu's entries, because localize matches keys to
                // entries by position.
                item->m_menuKeys << parts.at(0).toString();
                actions.emplace_back(tag, parts.at(2).toString());
            }
            popUp->setAction([item, popUp, actions] {
                // The choice goes straight to the target without a new validation, so the state
                // from the last one decides. Entries are found by tag, so each needs its own.
                if (!item->isEnabled()) return;
                for (const auto& [tag, action] : actions)
                    if (tag == popUp->selectedTag())
                        if (NSActionTarget* target = item->resolvedTarget()) target->performAction(action, item);
            });
            // The item is in no toolbar yet, so this only prepares the view's action; addItem
            // below puts it in the bar.
            item->setView(popUp);
        }
        const QString image = object.value(QLatin1String("image")).toString();
        if (!image.isEmpty()) item->setImage(NSImage::imageNamed(image));
        toolbar->addItem(item);
    }
    return toolbar;
}

NSToolbar* NSToolbar::toolbarFromDefinitionFile(const NSString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // A file that is not valid JSON, or whose top level is not an object, gives null, like one
    // that cannot be opened.
    return document.isObject() ? toolbarFromDefinition(document.object()) : nullptr;
}

void NSToolbar::setToolbarOfWindow(QWidget* window, NSToolbar* toolbar)
{
    if (!window) return;
    NSToolbar* previous = WindowToolbars().value(window);
    if (previous)
    {
        if (previous->m_bar)
        {
            previous->m_bar->hide();
            // Without a parent the bar belongs to its toolbar again, whose destructor deletes only
            // bars that have none.
            previous->m_bar->setParent(nullptr);
        }
    }
    // Removed before the search below, so that a remaining entry means another window still uses
    // the previous toolbar.
    WindowToolbars().remove(window);
    // A toolbar no window shows any more stops watching the input.
    if (previous && !WindowToolbars().key(previous)) previous->m_watcher.reset();
    if (!toolbar) return;
    WindowToolbars().insert(window, toolbar);
    // The watcher must exist before scheduleRefresh, which does nothing without one.
    if (!toolbar->m_watcher) toolbar->m_watcher = std::make_unique<InputWatcher>(*toolbar);
    // Its items show their state as soon as the window can show them.
    toolbar->scheduleRefresh();
    if (!toolbar->m_bar) return;
    // A main window docks the bar at the top, and a box layout takes it as its first widget; any
    // other window just becomes its parent, with no layout to place it.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->addToolBar(Qt::TopToolBarArea, toolbar->m_bar.data());
    else if (auto* box = qobject_cast<QBoxLayout*>(window->layout()))
        box->insertWidget(0, toolbar->m_bar.data());
    else
        toolbar->m_bar->setParent(window);
}

NSToolbar* NSToolbar::toolbarOfWindow(const QWidget* window)
{
    return WindowToolbars().value(window);
}

void NSToolbar::localize()
{
    for (NSToolbarItem* item : items())
    {
        item->Apply();
        auto* popUp = dynamic_cast<NSPopUpButton*>(item->view());
        if (!popUp) continue;
        // Stops at the shorter of the two lists, so entries added to or removed from the menu
        // later cannot lead past either end.
        for (int i = 0; i < int(item->m_menuKeys.size()) && i < popUp->count(); ++i)
            popUp->setItemText(i, NSBundle::localizedLabelForKey(item->m_menuKeys[i]));
    }
}
