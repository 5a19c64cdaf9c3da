#include "NSMacTestDriver.h"

#include "NSApplication.h"
#include "NSColorPanel.h"
#include "NSHelpManager.h"
#include "NSMenu.h"
#include "NSWorkspace.h"
#include "NSOpenPanel.h"
#include "NSThread.h"
#include "NSWindow.h"
#include "NSWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

// Exported by Qt's GUI library for its test library's key clicks: offers the key to the shortcut map as
// a window system's key press would, true when a shortcut took it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace
{
QMouseEvent* Mouse(QEvent::Type type, QWidget* w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local = at.x() < 0 ? QPointF(w->width() / 2.0, w->height() / 2.0) : QPointF(at);
    const QPointF global = w->mapToGlobal(local);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    return new QMouseEvent(type, local, global, Qt::LeftButton, held, modifiers);
}
} // namespace

namespace
{
QStringList ShownTexts(QWidget* window)
{
    QStringList texts{window->windowTitle()};
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    for (QPushButton* button : window->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}
} // namespace

NSMacTestDriver::NSMacTestDriver()
{
    NSApplication::setModalHook([this](QWidget* window) { Answer(window); });
    NSApplication::setSessionHook(
        [this](QWidget* window)
        {
            if (onSession) onSession(window);
        });
    NSSavePanel::setPanelHook(
        [this](const NSSavePanel& panel) -> std::optional<QStringList>
        {
            const auto* open = panel.isOpenPanel() ? static_cast<const NSOpenPanel*>(&panel) : nullptr;
            panels.push_back({open != nullptr, panel.title(), panel.prompt(), open && open->canChooseFiles(),
                              open && open->canChooseDirectories(), open && open->allowsMultipleSelection(),
                              panel.canCreateDirectories(), panel.allowedFileTypes(),
                              panel.nameFieldStringValue()});
            if (panelAnswers.empty())
            {
                ++unansweredPanels;
                return std::nullopt;
            }
            // A queued nullopt answers Cancel.
            std::optional<QStringList> answer;
            if (panelAnswers.front()) answer.emplace(std::move(*panelAnswers.front()));
            panelAnswers.pop_front();
            return answer;
        });
    NSMenu::setContextMenuHook(
        [this](NSMenu* menu, const NSEvent&, QWidget* view)
        {
            ShownContextMenu shown{menu->title(), {}, {}, view};
            for (NSMenuItem* item : menu->itemArray())
            {
                shown.items << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
                shown.actions << item->action();
            }
            contextMenus.push_back(shown);
            if (contextMenuAnswers.empty()) return;
            const int index = contextMenuAnswers.front();
            contextMenuAnswers.pop_front();
            if (index >= 0) menu->performActionForItemAtIndex(index);
        });
    // Alerts that wait for no answer are recorded and stay up; their windows close with their owners.
    NSAlert::setShowHook(
        [this](QWidget* window)
        {
            if (auto* alert =
                    static_cast<NSAlert*>(window->property(NSAlert::kWindowProperty).value<void*>()))
                alerts.push_back({alert->windowTitle(), alert->messageText(), alert->informativeText(),
                                  alert->alertStyle(), alert->buttons(), alert->iconPath(), nullptr, false,
                                  ShownTexts(window)});
        });
    NSHelpManager::setOpenHook([this](const QUrl& page) { helpPages.push_back(page); });
    NSWorkspace::setOpenHook(
        [this](const QUrl& url)
        {
            openedURLs.push_back(url);
            return desktopOpens;
        });
    NSThread::setSleepHook(
        [this](double seconds)
        {
            waits.push_back(seconds);
            if (onWait) onWait(seconds);
        });
}

NSMacTestDriver::~NSMacTestDriver()
{
    // Work the test left on the main queue (the message window a save shows) would otherwise run in the
    // next test's first modal run, open its session on top of it and take the answer meant for that run,
    // which then never ends. It runs here, under these hooks, so it neither sleeps nor waits for input;
    // what the test queued for it may refer to what the test has destroyed, so that goes first.
    m_handlers.clear();
    alertAnswers.clear();
    panelAnswers.clear();
    contextMenuAnswers.clear();
    onSession = nullptr;
    onWait = nullptr;
    QCoreApplication::sendPostedEvents();

    NSApplication::setModalHook(nullptr);
    NSApplication::setSessionHook(nullptr);
    NSSavePanel::setPanelHook(nullptr);
    NSMenu::setContextMenuHook(nullptr);
    NSAlert::setShowHook(nullptr);
    NSHelpManager::setOpenHook(nullptr);
    NSWorkspace::setOpenHook(nullptr);
    NSThread::setSleepHook(nullptr);
    NSWindowController::sendFlagsChanged(0);
}

void NSMacTestDriver::answerModal(std::function<void(QWidget*)> handler)
{
    m_handlers.push_back(std::move(handler));
}

void NSMacTestDriver::Answer(QWidget* window)
{
    if (auto* alert = static_cast<NSAlert*>(window->property(NSAlert::kWindowProperty).value<void*>()))
    {
        alerts.push_back({alert->windowTitle(), alert->messageText(), alert->informativeText(),
                          alert->alertStyle(), alert->buttons(), alert->iconPath(),
                          NSWindow::sheetParent(window), true, ShownTexts(window)});
        NSModalResponse answer = NSAlertFirstButtonReturn;
        if (!alertAnswers.empty())
        {
            answer = alertAnswers.front();
            alertAnswers.pop_front();
        }
        auto* button = window->findChild<QPushButton*>(
            QStringLiteral("button%1").arg(answer - NSAlertFirstButtonReturn));
        if (button)
            click(button);
        else
            NSApp->abortModal();
        return;
    }
    if (m_handlers.empty())
    {
        ++unansweredModals;
        NSApp->abortModal();
        return;
    }
    auto handler = std::move(m_handlers.front());
    m_handlers.pop_front();
    handler(window);
}

void NSMacTestDriver::click(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
    {
        // Buttons take the click through their own path, which honours the disabled state.
        if (button->isEnabled()) button->click();
        return;
    }
    std::unique_ptr<QMouseEvent> press(Mouse(QEvent::MouseButtonPress, widget, at, modifiers));
    std::unique_ptr<QMouseEvent> release(Mouse(QEvent::MouseButtonRelease, widget, at, modifiers));
    QCoreApplication::sendEvent(widget, press.get());
    QCoreApplication::sendEvent(widget, release.get());
}

void NSMacTestDriver::postClick(QWidget* widget, QPoint at)
{
    // Queued events are owned by the event loop once posted.
    QCoreApplication::postEvent(widget, Mouse(QEvent::MouseButtonPress, widget, at));
    QCoreApplication::postEvent(widget, Mouse(QEvent::MouseButtonRelease, widget, at));
}

void NSMacTestDriver::pressKey(QWidget* widget, int qtKey, const QString& text,
                               Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

void NSMacTestDriver::typeKey(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers,
                              const QString& text)
{
    QWidget* window = widget->window();
    window->activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != window; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Qt's own step between the window system and the widget: the shortcut map sees the key first.
    if (qt_sendShortcutOverrideEvent(widget, 0, qtKey, modifiers, text)) return;
    pressKey(widget, qtKey, text, modifiers);
}

void NSMacTestDriver::wheel(QWidget* widget, int delta, QPoint at, Qt::KeyboardModifiers modifiers)
{
    const QPointF local = at.x() < 0 ? QPointF(widget->width() / 2.0, widget->height() / 2.0) : QPointF(at);
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

void NSMacTestDriver::pickColor(const NSColor& color)
{
    NSColorPanel::sharedColorPanel().pickColor(color);
}

void NSMacTestDriver::setModifierFlags(NSEventModifierFlags flags)
{
    NSWindowController::sendFlagsChanged(flags);
}
