/*
 * Builds a row of tool buttons, with the buttons and their tags in two parallel vectors indexed by
 * segment. A click stores the selection before it sends the action, so the handler can read the
 * selected segment and its tag. In select-one tracking the checked button follows m_selected; in
 * momentary tracking no button stays checked and the selection is dropped once the action returns.
 */
#include "NSSegmentedControl.h"

#include <QHBoxLayout>
#include <QToolButton>

NSSegmentedControl::NSSegmentedControl(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void NSSegmentedControl::setSegmentCount(long count)
{
    if (count < 0) count = 0;
    // Segments come and go at the end of the row, so the remaining ones keep their label, their
    // tag and the index their click handler captured.
    while (long(m_segments.size()) > count)
    {
        delete m_segments.back();
        m_segments.pop_back();
        m_tags.pop_back();
    }
    while (long(m_segments.size()) < count)
    {
        const long segment = long(m_segments.size());
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("segment%1").arg(segment));
        button->setCheckable(m_mode == NSSegmentSwitchTrackingSelectOne);
        connect(button, &QToolButton::clicked, this, [this, segment] { Clicked(segment); });
        m_layout->addWidget(button);
        m_segments.push_back(button);
        m_tags.push_back(0);
    }
    // Going from 4 segments to 2 while segment 3 is selected leaves none selected.
    if (m_selected >= count) m_selected = -1;
}

void NSSegmentedControl::setLabel_forSegment(const QString& label, long segment)
{
    if (QToolButton* b = buttonForSegment(segment)) b->setText(label);
}

QString NSSegmentedControl::labelForSegment(long segment) const
{
    const QToolButton* b = buttonForSegment(segment);
    return b ? b->text() : QString();
}

void NSSegmentedControl::setTag_forSegment(long tag, long segment)
{
    if (segment >= 0 && segment < segmentCount()) m_tags[size_t(segment)] = tag;
}

long NSSegmentedControl::tagForSegment(long segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_tags[size_t(segment)] : 0;
}

void NSSegmentedControl::setEnabled_forSegment(bool enabled, long segment)
{
    if (QToolButton* b = buttonForSegment(segment)) b->setEnabled(enabled);
}

// Setting a mode clears the selection, even when the mode is the one already in use.
void NSSegmentedControl::setTrackingMode(NSSegmentSwitchTracking mode)
{
    m_mode = mode;
    for (QToolButton* b : m_segments)
    {
        b->setCheckable(mode == NSSegmentSwitchTrackingSelectOne);
        b->setChecked(false);
    }
    m_selected = -1;
}

void NSSegmentedControl::setSelectedSegment(long segment)
{
    // An index outside the row clears the selection.
    m_selected = segment >= 0 && segment < segmentCount() ? segment : -1;
    if (m_mode != NSSegmentSwitchTrackingSelectOne) return;
    // setChecked does not emit clicked, so a selection made in code sends no action.
    for (long i = 0; i < segmentCount(); ++i)
        m_segments[size_t(i)]->setChecked(i == m_selected);
}

QToolButton* NSSegmentedControl::buttonForSegment(long segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)] : nullptr;
}

void NSSegmentedControl::Clicked(long segment)
{
    // Clicking the checked button makes Qt uncheck it; setSelectedSegment checks it again, so one
    // segment stays selected.
    if (m_mode == NSSegmentSwitchTrackingSelectOne)
        setSelectedSegment(segment);
    else
        m_selected = segment;
    sendAction();
    // A momentary segment is selected only while its action runs.
    if (m_mode != NSSegmentSwitchTrackingSelectOne) m_selected = -1;
}
