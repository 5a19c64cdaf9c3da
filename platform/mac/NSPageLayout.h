// The page setup panel: paper size, orientation and margins of the shared print settings.
#pragma once

#include "MacTypes.h"

#include <QPageLayout>
#include <functional>
#include <optional>

class NSPrintInfo;

class NSPageLayout
{
  public:
    static NSPageLayout pageLayout() { return NSPageLayout(); }
    // Runs the panel application-modal over the settings; OK stores the choice in them. 1 after OK.
    NSModalResponse runModalWithPrintInfo(NSPrintInfo& info);
    // Over the shared settings.
    NSModalResponse runModal();

    // Tests answer the panel in its place: the layout chosen from the one shown, nothing for Cancel.
    using Hook = std::function<std::optional<QPageLayout>(const QPageLayout&)>;
    static void setPanelHook(Hook hook);
};
