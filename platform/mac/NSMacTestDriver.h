// Drives the mac kit in tests: answers modal windows, alerts and modal sessions without a display,
// takes over blocking waits, and sends synthetic input.
#pragma once

#include "MacTypes.h"
#include "NSAlert.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSSavePanel.h"

#include <QUrl>
#include <optional>

#include <QPoint>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

class NSMacTestDriver
{
  public:
    // Installs the hooks; the destructor runs what is left on the main queue, then removes them.
    NSMacTestDriver();
    ~NSMacTestDriver();
    NSMacTestDriver(const NSMacTestDriver&) = delete;
    NSMacTestDriver& operator=(const NSMacTestDriver&) = delete;

    // Handlers for the next modal runs of windows other than alerts, in order, each called inside the
    // run. A run with no handler left is aborted and counted in unansweredModals.
    void answerModal(std::function<void(QWidget*)> handler);
    int unansweredModals = 0;

    // Alerts are recorded; each modal one is answered by pressing its button for the next answer (1000 for
    // the first button), the first button when no answer is queued.
    struct ShownAlert
    {
        NSString title;
        NSString messageText;
        NSString informativeText;
        NSAlertStyle style;
        QStringList buttons;
        NSString iconPath;
        // The window the alert ran as a sheet over; null for an application-modal alert.
        QWidget* sheetParent = nullptr;
        // False for an alert shown without waiting for an answer (left up, not answered).
        bool modal = true;
        // What the window showed: its title, then its labels' and buttons' texts (in the interface
        // language, where the fields above are the texts the program asked for).
        QStringList shownTexts;
    };
    std::vector<ShownAlert> alerts;
    std::deque<NSModalResponse> alertAnswers;

    // Open and save panels are recorded; each takes the next answer: the chosen paths, or nullopt for
    // Cancel. A panel with no answer left is cancelled and counted in unansweredPanels.
    struct ShownPanel
    {
        bool open;
        NSString title;
        NSString prompt;
        bool canChooseFiles, canChooseDirectories, allowsMultipleSelection, canCreateDirectories;
        QStringList allowedFileTypes;
        NSString nameField; // the proposed name of a save panel
    };
    std::vector<ShownPanel> panels;
    std::deque<std::optional<QStringList>> panelAnswers;
    int unansweredPanels = 0;

    // Context menus popped up, recorded with their items (a separator's title is "-") and answered by
    // choosing the item at the next queued index (as a click does, validation first); none, or -1,
    // closes the menu without a choice.
    struct ShownContextMenu
    {
        NSString title;
        QStringList items;
        QStringList actions;
        QWidget* view = nullptr;
    };
    std::vector<ShownContextMenu> contextMenus;
    std::deque<int> contextMenuAnswers;

    // Help pages opened, in order, in place of the desktop's browser.
    std::vector<QUrl> helpPages;
    // Addresses and files handed to the workspace, in order, in place of the desktop.
    std::vector<QUrl> openedURLs;
    // Whether the desktop opens them; false stands for a desktop without an opener (no xdg-open).
    bool desktopOpens = true;

    // Called with the window of each modal session as it begins (progress windows); empty: nothing.
    std::function<void(QWidget*)> onSession;

    // Blocking waits are recorded and not slept; onWait runs in their place.
    std::vector<double> waits;
    std::function<void(double)> onWait;

    // Input sent at once, or queued for the next pump.
    // Modifier flags go with the press and the release (Shift-click).
    static void click(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void postClick(QWidget* widget, QPoint at = QPoint(-1, -1));
    static void pressKey(QWidget* widget, int qtKey, const QString& text = QString(),
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key as the user types it: the window's shortcuts (the menus' key equivalents) take it first,
    // as the window system hands it over; otherwise it goes to the widget. The widget's window is made
    // the active one first, since a shortcut acts in the active window only.
    static void typeKey(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                        const QString& text = QString());
    // One wheel notch is 120 units; positive turns away from the user.
    static void wheel(QWidget* widget, int delta, QPoint at = QPoint(-1, -1),
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Holds exactly these modifier keys (NSEventModifierFlagControl, ...) from now on, as pressing or
    // releasing them would: the modal or key window's controller hears flagsChanged. The destructor
    // releases them all.
    static void setModifierFlags(NSEventModifierFlags flags);
    // Picks the colour in the shared colour panel as the user would; the active well takes it.
    static void pickColor(const NSColor& color);

  private:
    void Answer(QWidget* window);
    std::deque<std::function<void(QWidget*)>> m_handlers;
};
