/*
 * Runs the histogram view in a modal window and passes its range on to the caller. The series can
 * arrive before or after the window loads: setDicomSeries stores it, and windowDidLoad gives the
 * stored one to the view. Counting, handles and preview all belong to the view; the panel adds the
 * closing code.
 */
#include "NSHistogramPanel.h"

#include "NSApplication.h"
#include "NSHistogramView.h"

#include <QAbstractButton>

NSHistogramPanel::NSHistogramPanel(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSHistogramView* NSHistogramPanel::view() const
{
    return outlet<NSHistogramView>("viewHistogram");
}

void NSHistogramPanel::setDicomSeries(CDicomSeries* series)
{
    pSeries = series;
    if (NSHistogramView* histogram = isWindowLoaded() ? view() : nullptr) histogram->setDicomSeries(series);
}

void NSHistogramPanel::windowDidLoad()
{
    closeCode = 0;
    if (auto* ok = outlet<QAbstractButton>("buttonOK"))
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { onButtonOK(); });
    if (auto* cancel = outlet<QAbstractButton>("buttonCancel"))
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { onButtonCancel(); });
    if (NSHistogramView* histogram = view())
    {
        histogram->setFocus();
        // This both counts the image and previews the start range, so the selection changes as
        // soon as the window loads.
        histogram->setDicomSeries(pSeries);
    }
}

int NSHistogramPanel::getMinValue() const
{
    const NSHistogramView* histogram = view();
    // 0 stands in for a missing view but is also a possible pixel value, so ask hasRange() first.
    return histogram ? histogram->getMinValue() : 0;
}

int NSHistogramPanel::getMaxValue() const
{
    const NSHistogramView* histogram = view();
    return histogram ? histogram->getMaxValue() : 0;
}

bool NSHistogramPanel::hasRange() const
{
    const NSHistogramView* histogram = view();
    return histogram && histogram->hasRange();
}

void NSHistogramPanel::onButtonOK()
{
    // Set before close(), because windowWillClose hands it to the modal loop.
    closeCode = 1;
    close();
}

void NSHistogramPanel::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSHistogramPanel::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSHistogramPanel::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
