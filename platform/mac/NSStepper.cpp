#include "NSStepper.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

NSStepper::NSStepper(QWidget* parent) : NSIntegerRange(parent)
{
    // The arrows alone: a field squeezed beside them showed cut digits. The spin box keeps the keys
    // (Up, Down, Page Up, Page Down) and the wheel itself once its field no longer takes the focus.
    lineEdit()->setReadOnly(true);
    lineEdit()->hide();
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::WheelFocus);
    setRange(0, 0);
    KeepWidth();
    connect(this, &QSpinBox::valueChanged, this, [this](int) { sendAction(); });
}

int NSStepper::ArrowsWidth() const
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // Styles place the arrows against the right edge of whatever rectangle they get: measure them in
    // a wide one and keep the frame on both sides.
    const int height = QSpinBox::sizeHint().height();
    option.rect = QRect(0, 0, 200, height);
    const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    const QRect down = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, this);
    const QRect arrows = up.united(down);
    const int right = option.rect.right() - arrows.right();
    return arrows.width() + 2 * std::max(right, 2);
}

void NSStepper::KeepWidth()
{
    setFixedWidth(ArrowsWidth());
}

QSize NSStepper::sizeHint() const
{
    return {ArrowsWidth(), QSpinBox::sizeHint().height()};
}

QSize NSStepper::minimumSizeHint() const
{
    return sizeHint();
}

void NSStepper::changeEvent(QEvent* event)
{
    QSpinBox::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) KeepWidth();
}
