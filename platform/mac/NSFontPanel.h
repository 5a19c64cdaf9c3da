// The one font panel of the application: a floating font chooser without OK and Cancel; every face or
// size the user picks in it goes to the shared font manager, which sends its action.
#pragma once

#include "NSFont.h"

#include <QFont>
#include <QPointer>

class QFontDialog;
class QWidget;

class NSFontPanel
{
  public:
    // Made on first use and kept until the application quits.
    static NSFontPanel& sharedFontPanel();
    static bool sharedFontPanelExists();

    // The font shown; setting it by program sends nothing.
    void setPanelFont_isMultiple(const NSFont& font, bool isMultiple);
    // The font chosen last (the one shown until the user picks another).
    const QFont& panelFont() const { return m_font; }

    void makeKeyAndOrderFront();
    void orderOut();
    bool isVisible() const;
    // The chooser window (made on first use).
    QWidget* window();

    // The font the user picks: the panel keeps it and the font manager sends its action.
    void pickFont(const QFont& font);

  private:
    NSFontPanel() = default;
    void ShowFont();

    QFont m_font;
    QPointer<QFontDialog> m_dialog;
    bool m_showing = false;
};
