/*
 * Passes progress numbers and texts to an outer level for studies and an inner one for their
 * series, keeping no copy of its own. The two levels are independent: moving the study on does not
 * reset the series, so the caller sets the series maximum, position and text again for each study.
 */
#include "NSLoadStudy.h"

#include "NSLevelIndicator.h"

#include <QLabel>

NSLoadStudy::NSLoadStudy(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSLoadStudy::setStudyMaxValue(unsigned long value)
{
    if (auto* level = outlet<NSLevelIndicator>("levelStudy")) level->setMaxValue(double(value));
}

void NSLoadStudy::setStudyPosition(unsigned long value)
{
    if (auto* level = outlet<NSLevelIndicator>("levelStudy")) level->setDoubleValue(double(value));
}

void NSLoadStudy::setStudyText(const NSString& text)
{
    if (auto* label = outlet<QLabel>("textFieldStudy")) label->setText(text);
}

void NSLoadStudy::setSeriesMaxValue(unsigned long value)
{
    if (auto* level = outlet<NSLevelIndicator>("levelSeries")) level->setMaxValue(double(value));
}

void NSLoadStudy::setSeriesPosition(unsigned long value)
{
    if (auto* level = outlet<NSLevelIndicator>("levelSeries")) level->setDoubleValue(double(value));
}

void NSLoadStudy::setSeriesText(const NSString& text)
{
    if (auto* label = outlet<QLabel>("textFieldSeries")) label->setText(text);
}
