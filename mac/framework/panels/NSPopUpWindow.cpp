/*
 * Registers a frameless, see-through tool window with the nib loader, so that a nib can create it
 * by class name.
 */
#include "NSPopUpWindow.h"

#include "NSNib.h"

namespace
{
const bool g_registered = (NSNib::registerClass(QStringLiteral("NSPopUpWindow"),
                                                [](QWidget* parent) { return new NSPopUpWindow(parent); }),
                           true);
}

NSPopUpWindow::NSPopUpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
{
    // Lets the areas its content leaves unpainted stay transparent, such as the corners outside a
    // rounded shape.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setWindowOpacity(0.75);
}
