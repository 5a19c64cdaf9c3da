/*
 * Draws a push button as one flat area of its colour and registers the class under its name, so
 * that a nib can create it.
 */
#include "NSButtonColor.h"

#include "NSNib.h"

#include <QPainter>

namespace
{
// Runs during static initialisation. The comma expression drops the call's result and yields true,
// which gives the constant a value to hold.
const bool g_registered = (NSNib::registerClass(QStringLiteral("NSButtonColor"),
                                                [](QWidget* parent) -> QWidget*
                                                {
                                                    auto* button = new NSButtonColor(parent);
                                                    button->awakeFromNib();
                                                    return button;
                                                }),
                           true);
} // namespace

NSButtonColor::NSButtonColor(QWidget* parent) : QPushButton(parent) {}

void NSButtonColor::awakeFromNib()
{
    setColor(NSColor::whiteColor());
}

void NSButtonColor::setColor(const NSColor& color)
{
    theColor = NSColor::colorWithCalibratedRed_green_blue_alpha(
        color.redComponent(), color.greenComponent(), color.blueComponent(), color.alphaComponent());
    update();
}

void NSButtonColor::paintEvent(QPaintEvent*)
{
    // The base class's painting is not called, so no frame, title or pressed look appears, and a
    // colour with alpha below 1 blends with what lies behind.
    QPainter painter(this);
    painter.fillRect(rect(), theColor.toQColor());
}
