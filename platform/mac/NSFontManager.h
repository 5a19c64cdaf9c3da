// The installed font families, as fontconfig lists them; and the link between the font panel and the
// window that takes its choices (target and action in one callback).
#pragma once

#include "MacTypes.h"
#include "NSFont.h"

#include <QStringList>
#include <functional>

class NSFontPanel;

// Font traits the kit knows.
enum NSFontTraitMask : unsigned
{
    NSUnboldFontMask = 0,
    NSBoldFontMask = 0x2,
};

class NSFontManager
{
  public:
    static NSFontManager& sharedFontManager();
    // Each family once, under its first (usually English) name, in code-point order; callers that
    // show the list sort it as they need.
    QStringList availableFontFamilies() const;

    // The shared panel; null when it does not exist yet and create is false.
    NSFontPanel* fontPanel(bool create) const;
    // Sent for each font the user picks in the panel; empty clears the target.
    void setAction(std::function<void(NSFontManager&)> action) { m_action = std::move(action); }
    bool hasAction() const { return bool(m_action); }
    void sendAction();
    // Shows the font in the panel (made when needed).
    void setSelectedFont_isMultiple(const NSFont& font, bool isMultiple);
    // The font with the panel's choice applied: the panel's family and size. A family the panel shows
    // only because the font's name resolves to it (an alias such as Geneva) keeps the font's name.
    NSFont convertFont(const NSFont& font) const;
    // The face of the family with the traits (bold only) at the size; the weight is AppKit's 0-15 scale,
    // which the bold trait overrides.
    NSFont fontWithFamily_traits_weight_size(const NSString& family, unsigned traits, int weight,
                                             double size) const;

  private:
    std::function<void(NSFontManager&)> m_action;
};
