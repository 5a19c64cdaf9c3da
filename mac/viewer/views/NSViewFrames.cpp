#include "NSViewFrames.h"

#include "NSNib.h"
#include "NSViewMPR.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"

NSViewFrames::NSViewFrames(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(200, 200);
}

void NSViewFrames::onSeriesChanged(bool reset)
{
    if (reset) m_nFirstVisibleFrame = 0;
    update();
}

void NSViewFrames::calculateTileSizesAndScales(bool)
{
    ++m_nLayoutCount;
    update();
}

void NSViewFrames::registerViewClasses()
{
    static const bool registered = [] {
        NSNib::registerClass(QStringLiteral("NSViewFrames"), [](QWidget* p) { return new NSViewFrames(p); });
        NSNib::registerClass(QStringLiteral("NSViewSeries"), [](QWidget* p) { return new NSViewSeries(p); });
        NSNib::registerClass(QStringLiteral("NSViewMPR"), [](QWidget* p) { return new NSViewMPR(p); });
        NSNib::registerClass(QStringLiteral("NSViewPane"), [](QWidget* p) { return new NSViewPane(p); });
        return true;
    }();
    (void)registered;
}
