/*
 * Turns an alert's texts, icon and button titles into a dialog and reports the button pressed.
 * Build lays out the dialog for both uses and leaves the effect of a press to its callback: Run
 * stops the modal loop with a code, while show just closes the window. The plain modal run and the
 * sheet share Run and differ only in the parent window.
 */
#include "NSAlert.h"

#include "NSApplication.h"
#include "NSBundle.h"
#include "NSWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

NSModalResponse NSAlert::runModal()
{
    return Run(nullptr);
}

void NSAlert::beginSheetModalForWindow_completionHandler(QWidget* window,
                                                         const std::function<void(NSModalResponse)>& handler)
{
    // This blocks in a nested event loop until the sheet is answered, so the handler has run by
    // the time this method returns.
    const NSModalResponse answer = Run(window);
    if (handler) handler(answer);
}

namespace
{
std::function<void(QWidget*)> g_showHook;
} // namespace

void NSAlert::setShowHook(std::function<void(QWidget*)> hook)
{
    g_showHook = std::move(hook);
}

void NSAlert::show(QWidget* owner)
{
    // A dialog of its owner's: the window manager keeps it transient for the owner, so it stays in
    // front even when the owner is mapped, maximised or activated after it (as at start-up).
    QWidget* parent = owner ? owner->window() : nullptr;
    auto* window = new QDialog(parent, Qt::Dialog);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The window keeps its own copy: the caller's alert may be gone long before a button is pressed.
    auto* kept = new NSAlert(*this);
    // The copy lives as long as the window, whether a button closes it or its owner takes it
    // along. Building from the copy also makes the window property point at it and not at the
    // caller's alert.
    QObject::connect(window, &QObject::destroyed, [kept] { delete kept; });
    kept->Build(*window, [window](int) { window->close(); });
    window->setModal(false);
    window->show();
    window->raise();
    window->activateWindow();
    if (g_showHook) g_showHook(window);
}

NSModalResponse NSAlert::Run(QWidget* sheetParent)
{
    QDialog window;
    Build(window, [](int i) { NSApp->stopModalWithCode(NSAlertFirstButtonReturn + i); });
    // Closing the window otherwise ends the run as an abort.
    QObject::connect(&window, &QDialog::rejected, &window,
                     [&window]()
                     {
                         // The check keeps a rejected dialog from aborting some other modal run
                         // that has become the innermost.
                         if (NSApp->modalWindow() == &window) NSApp->abortModal();
                     });
    // The sheet is attached before the run because runModalForWindow looks for a window-modal
    // sheet when it starts, and makes anything else application-modal.
    if (sheetParent) NSWindow::beginSheet(sheetParent, &window);
    const NSModalResponse answer = NSApp->runModalForWindow(&window);
    if (sheetParent) NSWindow::endSheet(sheetParent, &window);
    window.hide();
    return answer;
}

void NSAlert::Build(QDialog& window, const std::function<void(int)>& pressed)
{
    // The default title is stored in the alert itself, so a second run finds it and adds no other.
    if (m_buttons.isEmpty()) m_buttons << QStringLiteral("OK");
    window.setObjectName(QStringLiteral("NSAlertWindow"));
    window.setWindowTitle(NSBundle::localizedLabelForKey(m_title));
    window.setProperty(kWindowProperty, QVariant::fromValue(static_cast<void*>(this)));
    auto* outer = new QHBoxLayout(&window);
    const QPixmap icon(m_iconPath);
    if (!icon.isNull())
    {
        auto* iconLabel = new QLabel;
        iconLabel->setObjectName(QStringLiteral("icon"));
        iconLabel->setPixmap(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        outer->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    outer->addLayout(column);
    auto* message = new QLabel(NSBundle::localizedLabelForKey(m_message));
    message->setObjectName(QStringLiteral("messageText"));
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setWordWrap(true);
    column->addWidget(message);
    if (!m_informative.isEmpty())
    {
        auto* informative = new QLabel(NSBundle::localizedLabelForKey(m_informative));
        informative->setObjectName(QStringLiteral("informativeText"));
        informative->setWordWrap(true);
        column->addWidget(informative);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    column->addLayout(row);
    for (int i = 0; i < m_buttons.size(); ++i)
    {
        auto* button = new QPushButton(NSBundle::localizedStringForKey(m_buttons[i]));
        button->setObjectName(QStringLiteral("button%1").arg(i));
        if (i == 0) button->setDefault(true);
        // The callback is captured by value, since clicks arrive after Build has returned.
        QObject::connect(button, &QPushButton::clicked, &window, [pressed, i]() { pressed(i); });
        row->addWidget(button);
    }
}
