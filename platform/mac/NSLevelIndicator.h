// A level indicator: a bar between a minimum and a maximum, with optional tick marks, shown read-only.
#pragma once

#include "NSProgressIndicator.h"

class NSLevelIndicator : public NSProgressIndicator
{
  public:
    explicit NSLevelIndicator(QWidget* parent = nullptr) : NSProgressIndicator(parent) {}

    void setNumberOfTickMarks(long count) { m_tickMarks = count < 0 ? 0 : count; }
    long numberOfTickMarks() const { return m_tickMarks; }

  private:
    long m_tickMarks = 0;
};
