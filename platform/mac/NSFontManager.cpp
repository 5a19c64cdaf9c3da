/*
 * Lists the installed families and links the font panel to the one stored callback. A pick in the
 * panel arrives at sendAction, which runs the callback with this manager; the callback can then
 * pass its own font to convertFont to have the panel's choice applied.
 */
#include "NSFontManager.h"

#include "NSFontPanel.h"

#include <fontconfig/fontconfig.h>
#include <memory>

NSFontManager& NSFontManager::sharedFontManager()
{
    static NSFontManager manager;
    return manager;
}

QStringList NSFontManager::availableFontFamilies() const
{
    QStringList families;
    if (!FcInit()) return families;
    // The smart pointers free the fontconfig objects on each early return as well.
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                        &FcObjectSetDestroy);
    if (!pattern || !objects) return families;
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
    if (!fonts) return families;
    for (int i = 0; i < fonts->nfont; ++i)
    {
        FcChar8* name = nullptr;
        // Index 0 takes the first of a font's family names. The string belongs to the pattern, so
        // it is copied into a QString before the set is freed.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name) continue;
        const QString family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        if (!family.isEmpty() && !families.contains(family)) families << family;
    }
    families.sort(Qt::CaseSensitive);
    return families;
}

NSFontPanel* NSFontManager::fontPanel(bool create) const
{
    if (!create && !NSFontPanel::sharedFontPanelExists()) return nullptr;
    return &NSFontPanel::sharedFontPanel();
}

void NSFontManager::sendAction()
{
    // A copy: the action may set another one (or clear it) while it runs.
    if (auto action = m_action) action(*this);
}

void NSFontManager::setSelectedFont_isMultiple(const NSFont& font, bool isMultiple)
{
    NSFontPanel::sharedFontPanel().setPanelFont_isMultiple(font, isMultiple);
}

NSFont NSFontManager::convertFont(const NSFont& font) const
{
    // Without a panel there is no choice to apply, and asking for the shared panel here would
    // create it.
    if (!NSFontPanel::sharedFontPanelExists()) return font;
    const QFont chosen = NSFontPanel::sharedFontPanel().panelFont();
    // A QFont sized in pixels reports a point size of -1; the old size is kept then.
    const double size = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : font.pointSize();
    const NSString family = chosen.family() == font.toQFont().family() ? font.familyName() : chosen.family();
    return NSFont::fontWithName_size(family, size);
}

NSFont NSFontManager::fontWithFamily_traits_weight_size(const NSString& family, unsigned traits, int weight,
                                                        double size) const
{
    NSFont font = NSFont::fontWithName_size(family, size);
    // Either condition is enough: weight 9 without the trait is bold, and so is weight 5 with it.
    font.setBold((traits & NSBoldFontMask) != 0 || weight >= 9);
    return font;
}
