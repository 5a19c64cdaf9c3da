// A two-level progress window for loading studies and their series: level indicators and texts.
#pragma once

#include "NSWindowController.h"

class NSLoadStudy : public NSWindowController
{
  public:
    explicit NSLoadStudy(NSString nibName = QStringLiteral("NSLoadStudy"));

    void setStudyMaxValue(unsigned long value);
    void setStudyPosition(unsigned long value);
    void setStudyText(const NSString& text);
    void setSeriesMaxValue(unsigned long value);
    void setSeriesPosition(unsigned long value);
    void setSeriesText(const NSString& text);
};
