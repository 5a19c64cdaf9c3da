// The multiplanar view: the active series with its scout and its coronal and sagittal reconstructions.
// For now it keeps its line-drawing switches.
#pragma once

#include "NSViewFrames.h"

class NSViewMPR : public NSViewFrames
{
  public:
    explicit NSViewMPR(QWidget* parent = nullptr) : NSViewFrames(parent) {}

    bool getShowAllLocalizerLines() const { return m_bShowAllLocalizerLines; }
    void setShowAllLocalizerLines(bool on) { m_bShowAllLocalizerLines = on; }
    bool getDrawCrossReferenceLines() const { return m_bDrawCrossReferenceLines; }
    void setDrawCrossReferenceLines(bool on) { m_bDrawCrossReferenceLines = on; }

  private:
    bool m_bShowAllLocalizerLines = false;
    bool m_bDrawCrossReferenceLines = false;
};
