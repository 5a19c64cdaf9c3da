/*
 * Passes progress values and texts straight to the window's controls, looking each one up on every
 * call and doing nothing when it is absent, with no state kept here.
 */
#include "NSTransferSeries.h"

#include "NSLevelIndicator.h"
#include "NSTextField.h"

NSTextField* NSTransferSeries::textFieldSeries() const
{
    return outlet<NSTextField>("textFieldSeries");
}

NSTextField* NSTransferSeries::textFieldFile() const
{
    return outlet<NSTextField>("textFieldFile");
}

NSLevelIndicator* NSTransferSeries::levelSeries() const
{
    return outlet<NSLevelIndicator>("levelSeries");
}

NSLevelIndicator* NSTransferSeries::levelFile() const
{
    return outlet<NSLevelIndicator>("levelFile");
}

// A double holds whole numbers exactly up to 2^53, so ordinary counts reach the bar unrounded.
void NSTransferSeries::setSeriesMaxValue(uint64_t value)
{
    if (NSLevelIndicator* level = levelSeries()) level->setMaxValue(double(value));
}

void NSTransferSeries::setSeriesPosition(uint64_t value)
{
    if (NSLevelIndicator* level = levelSeries()) level->setDoubleValue(double(value));
}

void NSTransferSeries::setSeriesText(const NSString& text)
{
    if (NSTextField* field = textFieldSeries()) field->setStringValue(text);
}

// The two bars are independent: moving on to the next series does not reset this one, so the
// caller sets the file maximum and position again for each series.
void NSTransferSeries::setFileMaxValue(uint64_t value)
{
    if (NSLevelIndicator* level = levelFile()) level->setMaxValue(double(value));
}

void NSTransferSeries::setFilePosition(uint64_t value)
{
    if (NSLevelIndicator* level = levelFile()) level->setDoubleValue(double(value));
}

void NSTransferSeries::setFileText(const NSString& text)
{
    if (NSTextField* field = textFieldFile()) field->setStringValue(text);
}
