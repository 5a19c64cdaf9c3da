/*
 * Runs one of two filters that share a radius and a threshold. filterType chooses the title, the
 * threshold set-up and the filter, so it has to be set before the window loads.
 */
#include "NSSelectRadiusThreshold.h"

#include "CImageProc.h"
#include "NSUserOptions.h"

void NSSelectRadiusThreshold::windowDidLoad()
{
    NSFilterDialog::windowDidLoad();
    if (filterType == 0) window()->setWindowTitle(LoadLocaleText(QStringLiteral("Local Averaging")));
    if (filterType == 1) window()->setWindowTitle(LoadLocaleText(QStringLiteral("Dust And Scratches")));
    bindTriple("Radius");
    bindTriple("Threshold");
    setUpThreshold(filterType == 0);
}

MCImage* NSSelectRadiusThreshold::filterImage(CImageProc& proc)
{
    if (filterType == 0) return proc.LocalAveraging(getRadius(), getThreshold());
    if (filterType == 1) return proc.DustAndScratches(getRadius(), getThreshold());
    // Any other type gives no image.
    return nullptr;
}
