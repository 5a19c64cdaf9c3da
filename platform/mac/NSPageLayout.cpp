/*
 * Lets the user change print settings through Qt's page setup dialog, or through a hook standing
 * in for it. Both ways yield an optional layout, and the settings are written only if one was
 * chosen.
 */
#include "NSPageLayout.h"

#include "NSApplication.h"
#include "NSPrintInfo.h"

#include <QPageSetupDialog>
#include <QPrinter>

namespace
{
NSPageLayout::Hook g_hook;
} // namespace

void NSPageLayout::setPanelHook(Hook hook)
{
    g_hook = std::move(hook);
}

NSModalResponse NSPageLayout::runModalWithPrintInfo(NSPrintInfo& info)
{
    std::optional<QPageLayout> chosen;
    if (g_hook)
        chosen = g_hook(info.pageLayout());
    else
    {
        // The panel writes its choice into the printer when its own run ends with OK.
        QPrinter printer(QPrinter::HighResolution);
        // The dialog edits a printer, so a temporary one carries the current layout in and the
        // chosen one out.
        printer.setPageLayout(info.pageLayout());
        QPageSetupDialog panel(&printer, NSApp->modalWindow());
        if (panel.exec() == QDialog::Accepted) chosen = printer.pageLayout();
    }
    // Cancel leaves the settings untouched.
    if (!chosen) return 0;
    info.setPageLayout(*chosen);
    return 1;
}

NSModalResponse NSPageLayout::runModal()
{
    return runModalWithPrintInfo(NSPrintInfo::sharedPrintInfo());
}
