// A row of segments, one selected at a time (select-one tracking), or buttons that only send the
// action (momentary tracking); segments carry a label and a tag.
#pragma once

#include "NSControlAction.h"

#include <QWidget>
#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

enum NSSegmentSwitchTracking
{
    NSSegmentSwitchTrackingSelectOne = 0,
    NSSegmentSwitchTrackingMomentary = 2,
};

class NSSegmentedControl : public QWidget, public NSControlAction
{
  public:
    explicit NSSegmentedControl(QWidget* parent = nullptr);

    void setSegmentCount(long count);
    long segmentCount() const { return long(m_segments.size()); }
    void setLabel_forSegment(const QString& label, long segment);
    QString labelForSegment(long segment) const;
    void setTag_forSegment(long tag, long segment);
    long tagForSegment(long segment) const;
    void setEnabled_forSegment(bool enabled, long segment);
    void setTrackingMode(NSSegmentSwitchTracking mode);

    // -1 when none is selected (always after a momentary click ends).
    long selectedSegment() const { return m_selected; }
    void setSelectedSegment(long segment);
    long selectedTag() const { return m_selected < 0 ? -1 : tagForSegment(m_selected); }

    // The segment's button, for tests that click it.
    QToolButton* buttonForSegment(long segment) const;

  private:
    void Clicked(long segment);
    QHBoxLayout* m_layout;
    std::vector<QToolButton*> m_segments;
    std::vector<long> m_tags;
    NSSegmentSwitchTracking m_mode = NSSegmentSwitchTrackingSelectOne;
    long m_selected = -1;
};
