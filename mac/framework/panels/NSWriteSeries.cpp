/*
 * Relays the progress of a two-level job, series and the files in them, to a pair of bars and
 * labels, and holds the cancel flag. The setters only change the controls and handle no events
 * here, so a click on Cancel is noticed only when the caller lets events run. A control absent
 * from the window is skipped.
 */
#include "NSWriteSeries.h"

#include "NSProgressIndicator.h"

#include <QLabel>
#include <QPushButton>

NSWriteSeries::NSWriteSeries(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSWriteSeries::windowDidLoad()
{
    // Clears a cancel left from before, so a request raised ahead of loading is lost.
    bCancel = 0;
    if (auto* cancel = outlet<QPushButton>("buttonCancel"))
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { onButtonCancel(); });
}

void NSWriteSeries::onButtonCancel()
{
    bCancel = 1;
}

void NSWriteSeries::setSeriesMaxValue(unsigned long value)
{
    if (auto* bar = outlet<NSProgressIndicator>("progressSeries")) bar->setMaxValue(double(value));
}

void NSWriteSeries::setSeriesPosition(unsigned long value)
{
    if (auto* bar = outlet<NSProgressIndicator>("progressSeries")) bar->setDoubleValue(double(value));
}

void NSWriteSeries::setSeriesText(const NSString& text)
{
    // Shown as given: unlike the wait windows, this one doesn't translate its texts, so the caller
    // passes the final wording.
    if (auto* label = outlet<QLabel>("textFieldSeries")) label->setText(text);
}

void NSWriteSeries::setFileMaxValue(unsigned long value)
{
    if (auto* bar = outlet<NSProgressIndicator>("progressFile")) bar->setMaxValue(double(value));
}

void NSWriteSeries::setFilePosition(unsigned long value)
{
    if (auto* bar = outlet<NSProgressIndicator>("progressFile")) bar->setDoubleValue(double(value));
}

void NSWriteSeries::setFileText(const NSString& text)
{
    if (auto* label = outlet<QLabel>("textFieldFile")) label->setText(text);
}
