// The progress window shown, without a modal run, while series are made ready for sending to a node: a
// bar and a line for the series, a bar and a line for the current series' files. No buttons.
#pragma once

#include "MacTypes.h"
#include "NSWindowController.h"

#include <cstdint>

class NSLevelIndicator;
class NSTextField;

class NSTransferSeries : public NSWindowController
{
  public:
    NSTransferSeries() : NSWindowController(QStringLiteral("NSTransferSeries")) {}

    // The values go to the controls as they are; a position past the maximum is not corrected.
    void setSeriesMaxValue(uint64_t value);
    void setSeriesPosition(uint64_t value);
    void setSeriesText(const NSString& text);
    void setFileMaxValue(uint64_t value);
    void setFilePosition(uint64_t value);
    void setFileText(const NSString& text);

    NSTextField* textFieldSeries() const;
    NSTextField* textFieldFile() const;
    NSLevelIndicator* levelSeries() const;
    NSLevelIndicator* levelFile() const;
};
