/*
 * Holds one page layout and answers its measures in points; one shared instance supplies the
 * defaults, and replacing it copies the given settings in.
 */
#include "NSPrintInfo.h"

#include <QMarginsF>
#include <QPageSize>

// A4 is 595 by 842 points, so these margins leave 451 by 662 for content.
NSPrintInfo::NSPrintInfo()
    : m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(72, 90, 72, 90), QPageLayout::Point)
{
}

NSPrintInfo& NSPrintInfo::sharedPrintInfo()
{
    static NSPrintInfo shared;
    return shared;
}

void NSPrintInfo::setSharedPrintInfo(const NSPrintInfo& info)
{
    sharedPrintInfo() = info;
}

void NSPrintInfo::setPageLayout(const QPageLayout& layout)
{
    // An invalid layout is ignored and the previous one stays.
    if (!layout.isValid()) return;
    m_layout = layout;
    // Converts a layout given in millimetres, say, so that pageLayout() also reports points.
    m_layout.setUnits(QPageLayout::Point);
}

NSSize NSPrintInfo::paperSize() const
{
    return m_layout.fullRect(QPageLayout::Point).size();
}

double NSPrintInfo::leftMargin() const
{
    return m_layout.margins(QPageLayout::Point).left();
}

double NSPrintInfo::rightMargin() const
{
    return m_layout.margins(QPageLayout::Point).right();
}

double NSPrintInfo::topMargin() const
{
    return m_layout.margins(QPageLayout::Point).top();
}

double NSPrintInfo::bottomMargin() const
{
    return m_layout.margins(QPageLayout::Point).bottom();
}
