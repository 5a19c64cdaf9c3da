/*
 * Holds the chosen font in m_font and mirrors it in a chooser window made on demand. A font set by
 * the program goes to the chooser through ShowFont; a font picked by the user comes back through
 * pickFont and on to the font manager. The m_showing flag keeps the first path from setting off
 * the second.
 */
#include "NSFontPanel.h"

#include "NSBundle.h"
#include "NSFontManager.h"

#include <QFontDialog>
#include <memory>

namespace
{
std::unique_ptr<NSFontPanel>& Shared()
{
    static std::unique_ptr<NSFontPanel> panel;
    return panel;
}
} // namespace

NSFontPanel& NSFontPanel::sharedFontPanel()
{
    std::unique_ptr<NSFontPanel>& panel = Shared();
    if (!panel) panel.reset(new NSFontPanel);
    return *panel;
}

bool NSFontPanel::sharedFontPanelExists()
{
    return Shared() != nullptr;
}

QWidget* NSFontPanel::window()
{
    // The guarded pointer turns null if the dialog is deleted, so a new one is then built and
    // given the kept font.
    if (!m_dialog)
    {
        auto* dialog = new QFontDialog;
        dialog->setObjectName(QStringLiteral("NSFontPanel"));
        dialog->setWindowTitle(NSBundle::localizedStringForKey(QStringLiteral("Fonts")));
        dialog->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        dialog->setModal(false);
        QObject::connect(dialog, &QFontDialog::currentFontChanged, dialog,
                         [this](const QFont& font)
                         {
                             // The chooser echoes what the program shows; only another font is a pick.
                             if (m_showing || font == m_font) return;
                             pickFont(font);
                         });
        m_dialog = dialog;
        ShowFont();
    }
    return m_dialog;
}

void NSFontPanel::ShowFont()
{
    if (!m_dialog) return;
    // setCurrentFont can emit currentFontChanged before it returns, so the flag must be up during
    // the call.
    m_showing = true;
    m_dialog->setCurrentFont(m_font);
    m_showing = false;
}

void NSFontPanel::setPanelFont_isMultiple(const NSFont& font, bool)
{
    // A multiple selection shows the first font; the chooser has no mixed state.
    m_font = font.toQFont();
    ShowFont();
}

void NSFontPanel::makeKeyAndOrderFront()
{
    QWidget* w = window();
    w->show();
    w->raise();
}

void NSFontPanel::orderOut()
{
    if (m_dialog) m_dialog->hide();
}

bool NSFontPanel::isVisible() const
{
    return m_dialog && m_dialog->isVisible();
}

void NSFontPanel::pickFont(const QFont& font)
{
    // Stored before the action is sent, because convertFont reads panelFont while the action runs.
    m_font = font;
    NSFontManager::sharedFontManager().sendAction();
}
