// A button its dialog draws: each paint of it goes to the drawing function the dialog gives it.
#pragma once

#include "CButton.h"

#include <functional>
#include <utility>

class MCDrawnButton : public CButton
{
  public:
    explicit MCDrawnButton(std::function<void(LPDRAWITEMSTRUCT)> draw) : m_draw(std::move(draw)) {}
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override { m_draw(drawItem); }

  private:
    std::function<void(LPDRAWITEMSTRUCT)> m_draw;
};
