/*
 * Draws the message panel: a grey rounded shape with white text centred on it. The text is one
 * global string, so setting it changes what all views of this type draw at their next paint, and
 * setting it does not itself ask for a repaint.
 */
#include "NSPopUpView.h"

#include "NSColor.h"
#include "NSFont.h"
#include "NSNib.h"
#include "NSStringDrawing.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

NSString thePopUpMessage;

namespace
{
// The comma expression runs the registration during static initialisation and yields true; the nib
// loader can then create the view by its class name.
const bool g_registered = (NSNib::registerClass(QStringLiteral("NSPopUpView"),
                                                [](QWidget* parent) { return new NSPopUpView(parent); }),
                           true);
}

NSPopUpView::NSPopUpView(QWidget* parent) : QWidget(parent) {}

void NSPopUpView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(event->rect()), 9, 9);
    painter.fillPath(shape, NSColor::grayColor().toQColor());

    const NSFont font = NSFont::fontWithName_size(QStringLiteral("Lucida Grande"), 16);
    const NSSize size = NSStringDrawing::sizeWithFont(thePopUpMessage, font);
    const QRectF bounds = rect();
    // The box has the measured text size and is centred in the view: a text 120 wide in a view 200
    // wide starts at 40.
    const QRectF box(bounds.x() + (bounds.width() - size.width()) / 2,
                     bounds.y() + (bounds.height() - size.height()) / 2, size.width(), size.height());
    painter.setFont(font.toQFont());
    painter.setPen(NSColor::whiteColor().toQColor());
    painter.drawText(box, Qt::AlignCenter, thePopUpMessage);
}
