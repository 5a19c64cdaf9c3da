// A control that shows a colour; clicking it makes it the active well of the shared colour panel,
// whose picks it then takes, sending its action for each one.
#pragma once

#include "NSColor.h"
#include "NSControlAction.h"

#include <QAbstractButton>

class NSColorWell : public QAbstractButton, public NSControlAction
{
  public:
    explicit NSColorWell(QWidget* parent = nullptr);
    ~NSColorWell() override;

    // Setting the colour by program sends no action; an active well shows it in the panel too.
    void setColor(const NSColor& color);
    const NSColor& color() const { return m_color; }

    bool isActive() const { return m_active; }
    // Becomes the panel's well (the others let go, as only one well is active at a time) and shows
    // the panel with this colour.
    void activate(bool exclusive = true);
    void deactivate();

    QSize sizeHint() const override { return {44, 23}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class NSColorPanel;
    // A colour the user picked in the panel.
    void TakeColor(const NSColor& color);
    NSColor m_color = NSColor::whiteColor();
    bool m_active = false;
};
