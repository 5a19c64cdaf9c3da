// The one colour panel of the application: a colour chooser window that serves the active colour
// well, which takes every colour the user picks in it.
#pragma once

#include "NSColor.h"
#include "NSColorWell.h"

#include <QPointer>
#include <functional>

class QColorDialog;
class QWidget;

class NSColorPanel
{
  public:
    // Made on first use and kept until the application quits.
    static NSColorPanel& sharedColorPanel();
    static bool sharedColorPanelExists();

    // The colour shown; setting it by program tells no well.
    void setColor(const NSColor& color);
    const NSColor& color() const { return m_color; }

    void makeKeyAndOrderFront();
    void orderOut();
    bool isVisible() const;
    // The chooser window (made on first use).
    QWidget* window();

    // The colour the user picks: the panel shows it and the active well takes it and sends its
    // action. Components keep their full precision (the chooser's own picks come in 16-bit steps).
    void pickColor(const NSColor& color);

    // Without an active well, the colours picked go to the action (a view's colour command); setting a
    // well, or an empty action, ends that.
    void setAction(std::function<void(const NSColor&)> action) { m_action = std::move(action); }

    // The well the panel serves; null when none is active.
    NSColorWell* activeWell() const { return m_well; }

  private:
    friend class NSColorWell;
    NSColorPanel() = default;
    void SetActiveWell(NSColorWell* well);
    void ShowColor();

    NSColor m_color = NSColor::whiteColor();
    QPointer<NSColorWell> m_well;
    QPointer<QColorDialog> m_dialog;
    std::function<void(const NSColor&)> m_action;
    bool m_showing = false;
};
