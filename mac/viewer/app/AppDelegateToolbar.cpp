// The main window's toolbar: its items, the pop-ups of the grouped tools and of the palettes, and the
// window it shows in. Which items are enabled, and what they show, is the validation's work.
#include "AppDelegate.h"

#include "NSPopUpButton.h"
#include "NSToolbar.h"

namespace
{
NSPopUpButton* PopUpOf(NSToolbar& toolbar, const char* identifier)
{
    NSToolbarItem* item = toolbar.itemWithIdentifier(QString::fromLatin1(identifier));
    return item ? dynamic_cast<NSPopUpButton*>(item->view()) : nullptr;
}
} // namespace

void AppDelegate::buildToolbar(const NSString& definitionPath)
{
    mainToolbar.reset(NSToolbar::toolbarFromDefinitionFile(definitionPath));
    toolbar = mainToolbar.get();
    menuPalettes = menuSelection = menuAngle = nullptr;
    if (!toolbar) return;
    menuPalettes = PopUpOf(*toolbar, "Palette");
    menuSelection = PopUpOf(*toolbar, "Selection");
    menuAngle = PopUpOf(*toolbar, "Angle");
    if (QWidget* window = getMainWindow()) NSToolbar::setToolbarOfWindow(window, toolbar);
}
