// A modal alert: a message, an informative text, an icon and buttons that answer 1000, 1001, ...
// in the order they were added.
#pragma once

#include "MacTypes.h"

#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

enum NSAlertStyle
{
    NSAlertStyleWarning = 0,
    NSAlertStyleInformational = 1,
    NSAlertStyleCritical = 2
};

class NSAlert
{
  public:
    void setMessageText(const NSString& text) { m_message = text; }
    void setInformativeText(const NSString& text) { m_informative = text; }
    void setAlertStyle(NSAlertStyle style) { m_style = style; }
    // A picture file; a missing one leaves the alert without icon.
    void setIconPath(const NSString& path) { m_iconPath = path; }
    void setWindowTitle(const NSString& title) { m_title = title; }
    void addButtonWithTitle(const NSString& title) { m_buttons << title; }

    const NSString& messageText() const { return m_message; }
    const NSString& informativeText() const { return m_informative; }
    NSAlertStyle alertStyle() const { return m_style; }
    const NSString& iconPath() const { return m_iconPath; }
    const NSString& windowTitle() const { return m_title; }
    const QStringList& buttons() const { return m_buttons; }

    // Runs the alert window modally (an alert without buttons gets "OK"); the answer is 1000 plus
    // the index of the pressed button, NSModalResponseAbort when the window closed otherwise.
    NSModalResponse runModal();
    // Runs the alert as a sheet over the window (modal to it alone) and hands the answer to the
    // handler once the sheet has ended.
    void beginSheetModalForWindow_completionHandler(QWidget* window,
                                                    const std::function<void(NSModalResponse)>& handler);

    // Shows the alert in a window of its own and returns at once: nothing waits for an answer, the run
    // loop goes on, and a button closes the window. The window is a dialog of `owner`'s window, raised
    // over it and kept in front of it, and it goes with it; null leaves it without one.
    void show(QWidget* owner);
    // Called with each window show() put up, once it is visible (the test driver records them).
    static void setShowHook(std::function<void(QWidget*)> hook);

    // The alert window carries its alert under this property while it runs.
    static constexpr const char* kWindowProperty = "NSAlert";

  private:
    NSModalResponse Run(QWidget* sheetParent);
    // Lays the alert out in the window; each button calls `pressed` with its index.
    void Build(QDialog& window, const std::function<void(int)>& pressed);
    NSString m_message;
    NSString m_informative;
    NSString m_iconPath;
    NSString m_title;
    QStringList m_buttons;
    NSAlertStyle m_style = NSAlertStyleWarning;
};
