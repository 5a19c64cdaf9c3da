// The strip of a palette viewer: every entry of the palette as a vertical line of its colour, side by
// side across the strip.
#pragma once

#include "DisplayColourMaps.h"
#include "MacTypes.h"

#include <QWidget>

class ICanvas;

class NSPaletteView : public QWidget
{
  public:
    explicit NSPaletteView(QWidget* parent = nullptr);

    // The entries stay the caller's.
    void setPalette_ofSize(const tagINVRGBQUAD* palette, NSUInteger size);
    // White, then one line per entry as wide as the lines' spacing.
    void drawRect(ICanvas& canvas, const NSRect& bounds) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const tagINVRGBQUAD* pPalette = nullptr;
    NSUInteger nPaletteSize = 0;
};
