// A button that shows a colour over its whole face.
#pragma once

#include "NSColor.h"

#include <QPushButton>

class NSButtonColor : public QPushButton
{
  public:
    explicit NSButtonColor(QWidget* parent = nullptr);

    // White, as a freshly loaded button shows.
    void awakeFromNib();
    // Keeps the colour's red, green, blue and alpha and redraws.
    void setColor(const NSColor& color);
    const NSColor& getColor() const { return theColor; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    NSColor theColor = NSColor::whiteColor();
};
