// The progress window of disc writing: series and file bars with their texts, and a Cancel button that
// only raises a flag the writer polls between files.
#pragma once

#include "NSWindowController.h"

class NSWriteSeries : public NSWindowController
{
  public:
    explicit NSWriteSeries(NSString nibName = QStringLiteral("NSWriteSeries"));

    void setSeriesMaxValue(unsigned long value);
    void setSeriesPosition(unsigned long value);
    void setSeriesText(const NSString& text);
    void setFileMaxValue(unsigned long value);
    void setFilePosition(unsigned long value);
    void setFileText(const NSString& text);

    // The Cancel action: the window stays; the writer reads the flag.
    void onButtonCancel();
    bool getCancel() const { return bCancel != 0; }

    char bCancel = 0;

  protected:
    void windowDidLoad() override;
};
