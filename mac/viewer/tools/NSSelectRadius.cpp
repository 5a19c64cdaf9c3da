/*
 * Sets up a dialog with a single radius and runs one of four neighbourhood filters on request.
 * filterType picks both the window title and the filter, so it must be set before the window
 * loads.
 */
#include "NSSelectRadius.h"

#include "CImageProc.h"

void NSSelectRadius::windowDidLoad()
{
    NSFilterDialog::windowDidLoad();
    static const char* const titles[] = {"Smoothing", "Min Mask", "Max Mask", "Median Mask"};
    if (filterType >= 0 && filterType < 4) window()->setWindowTitle(QString::fromLatin1(titles[filterType]));
    bindTriple("Radius");
}

MCImage* NSSelectRadius::filterImage(CImageProc& proc)
{
    const int radius = getRadius();
    switch (filterType)
    {
    case 0:
        return proc.Blur(radius);
    case 1:
        return proc.Min(radius);
    case 2:
        return proc.Max(radius);
    case 3:
        return proc.Median(radius);
    default:
        return nullptr;
    }
}
