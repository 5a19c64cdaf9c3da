/*
 * Keeps one shared colour panel and routes each colour picked in its chooser to the active well,
 * or to the panel's action when there is no well. The chooser is made on first need, and colours
 * set by the program go into it without being reported as picks. A pick runs from the chooser's
 * signal through pickColor(), which updates the shown colour before telling the receiver.
 */
#include "NSColorPanel.h"

#include "NSBundle.h"
#include "NSColorWell.h"

#include <QColorDialog>
#include <memory>

namespace
{
std::unique_ptr<NSColorPanel>& Shared()
{
    static std::unique_ptr<NSColorPanel> panel;
    return panel;
}
} // namespace

NSColorPanel& NSColorPanel::sharedColorPanel()
{
    std::unique_ptr<NSColorPanel>& panel = Shared();
    if (!panel) panel.reset(new NSColorPanel);
    return *panel;
}

bool NSColorPanel::sharedColorPanelExists()
{
    // Only looks, so asking does not create the panel; a well being destroyed relies on this.
    return Shared() != nullptr;
}

QWidget* NSColorPanel::window()
{
    // The pointer is a QPointer, so if the dialog is deleted elsewhere it turns null and a new one
    // is made here.
    if (!m_dialog)
    {
        // A floating chooser without OK and Cancel: every change is a pick, as in a colour panel.
        auto* dialog = new QColorDialog;
        dialog->setObjectName(QStringLiteral("NSColorPanel"));
        dialog->setWindowTitle(NSBundle::localizedStringForKey(QStringLiteral("Colors")));
        dialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog |
                           QColorDialog::ShowAlphaChannel);
        dialog->setModal(false);
        QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog,
                         [this](const QColor& c)
                         {
                             // The chooser echoes colours the program showed (at its own precision,
                             // sometimes later); only a different colour is the user's pick.
                             if (m_showing || c.rgba64() == m_color.toQColor().rgba64()) return;
                             float r = 0, g = 0, b = 0, a = 1;
                             c.getRgbF(&r, &g, &b, &a);
                             pickColor(NSColor::colorWithCalibratedRed_green_blue_alpha(r, g, b, a));
                         });
        m_dialog = dialog;
        // Must follow the assignment to m_dialog, since ShowColor() returns at once without a
        // dialog.
        ShowColor();
    }
    return m_dialog;
}

void NSColorPanel::ShowColor()
{
    if (!m_dialog) return;
    // setCurrentColor() emits its change signal before it returns; the flag makes the handler
    // ignore that echo.
    m_showing = true;
    m_dialog->setCurrentColor(m_color.toQColor());
    m_showing = false;
}

void NSColorPanel::setColor(const NSColor& color)
{
    m_color = color;
    ShowColor();
}

void NSColorPanel::makeKeyAndOrderFront()
{
    QWidget* w = window();
    w->show();
    w->raise();
}

void NSColorPanel::orderOut()
{
    if (m_dialog) m_dialog->hide();
}

bool NSColorPanel::isVisible() const
{
    return m_dialog && m_dialog->isVisible();
}

void NSColorPanel::pickColor(const NSColor& color)
{
    // The panel's colour is stored first, so a receiver that calls color() already sees the pick.
    setColor(color);
    if (m_well)
        m_well->TakeColor(color);
    else if (m_action)
        m_action(color);
}

void NSColorPanel::SetActiveWell(NSColorWell* well)
{
    m_well = well;
    // Clearing the well leaves the action alone; activating one removes it for good, and it does
    // not return when the well lets go.
    if (well) m_action = nullptr;
}
