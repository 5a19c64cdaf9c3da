/*
 * Shows a colour in a button and ties it to the shared colour panel: a click toggles whether this
 * well is the active one. Activation hands the panel this well and its colour; picks come back
 * through TakeColor(), which sends the action. The well's active flag and the panel's well pointer
 * must change together.
 */
#include "NSColorWell.h"

#include "NSColorPanel.h"

#include <QPainter>

NSColorWell::NSColorWell(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this,
            [this]
            {
                if (m_active)
                    deactivate();
                else
                    activate(true);
            });
}

NSColorWell::~NSColorWell()
{
    // Asking whether the panel exists first keeps a dying well from creating one.
    if (NSColorPanel::sharedColorPanelExists() && NSColorPanel::sharedColorPanel().activeWell() == this)
        NSColorPanel::sharedColorPanel().SetActiveWell(nullptr);
}

void NSColorWell::setColor(const NSColor& color)
{
    m_color = color;
    if (m_active) NSColorPanel::sharedColorPanel().setColor(color);
    update();
}

void NSColorWell::activate(bool)
{
    // The panel serves one well at a time whatever the flag says.
    NSColorPanel& panel = NSColorPanel::sharedColorPanel();
    // The other well lets go while it is still the panel's well, so its own deactivate() clears
    // the pointer before this one is set.
    if (NSColorWell* other = panel.activeWell(); other && other != this) other->deactivate();
    m_active = true;
    panel.SetActiveWell(this);
    panel.setColor(m_color);
    panel.makeKeyAndOrderFront();
    update();
}

void NSColorWell::deactivate()
{
    if (!m_active) return;
    m_active = false;
    NSColorPanel& panel = NSColorPanel::sharedColorPanel();
    if (panel.activeWell() == this) panel.SetActiveWell(nullptr);
    update();
}

// Does not go through setColor(), which would send the colour back to the panel. The colour is
// stored before the action runs, so the action can read it.
void NSColorWell::TakeColor(const NSColor& color)
{
    m_color = color;
    update();
    sendAction();
}

void NSColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.setPen(m_active ? palette().highlight().color() : palette().mid().color());
    painter.setBrush(palette().button());
    painter.drawRect(outer);
    // At the hinted size of 44 by 23 the frame rectangle is 43 by 22 and this fill 36 by 15, which
    // leaves 4 pixels on every side.
    painter.fillRect(outer.adjusted(4, 4, -3, -3), m_color.toQColor());
}
