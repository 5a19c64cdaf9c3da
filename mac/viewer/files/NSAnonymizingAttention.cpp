/*
 * Opens a modal warning when at least one of six identifying attributes is switched off in
 * g_uAnonOptions. It leaves those switches alone: only switch 39, the warning itself, is cleared
 * and saved, when the box is checked at OK.
 */
#include "NSAnonymizingAttention.h"

#include "CDicomFile.h"
#include "NSApplication.h"
#include "NSUserOptions.h"

#include <QAbstractButton>
#include <QCheckBox>

namespace
{
constexpr int kAttention = 39;
// Patient's Name, Other Patient Names, Birth Name, Mother's Birth Name, Address, Telephone Numbers.
constexpr int kIdentifying[] = {22, 17, 3, 13, 21, 23};
} // namespace

NSAnonymizingAttention::NSAnonymizingAttention(NSString nibName) : NSWindowController(std::move(nibName))
{
}

bool NSAnonymizingAttention::isNeeded()
{
    // Switch 39 outranks the rest. With it on and only option 21 off, the loop reaches its fifth
    // entry and returns true.
    if (!g_uAnonOptions[kAttention]) return false;
    for (int option : kIdentifying)
        if (!g_uAnonOptions[option]) return true;
    return false;
}

void NSAnonymizingAttention::showIfNeeded()
{
    if (!isNeeded()) return;
    NSAnonymizingAttention attention;
    attention.runModal();
}

void NSAnonymizingAttention::windowDidLoad()
{
    if (auto* ok = outlet<QAbstractButton>("buttonOK"))
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { onButtonOK(); });
}

NSModalResponse NSAnonymizingAttention::runModal()
{
    QWidget* w = window();
    if (!w) return 1;
    return NSApp->runModalForWindow(w);
}

void NSAnonymizingAttention::onButtonOK()
{
    if (const auto* box = outlet<QCheckBox>("checkDontShowAgain"); box && box->isChecked())
    {
        g_uAnonOptions[kAttention] = 0;
        SaveAnonymizingOptions();
    }
    close();
}

void NSAnonymizingAttention::windowWillClose()
{
    // OK and the close box both end the loop with 1, and another window's modal loop is left
    // running.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}
