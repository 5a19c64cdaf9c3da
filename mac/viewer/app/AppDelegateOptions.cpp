// The Options menu's option windows: mouse buttons, other options, UID roots, default annotations
// and the kept font and colour window.
#include "AppDelegate.h"

#include "NSAnnotationFontSetup.h"
#include "NSDefaultAnnotations.h"
#include "NSDefineUIDRoots.h"
#include "NSMouseOptions.h"
#include "NSOtherOptions.h"

void AppDelegate::onMenuOptionsMouseOptions(NSObject*)
{
    NSMouseOptions options;
    options.runModal();
}

void AppDelegate::onMenuOptionsOtherOptions(NSObject*)
{
    NSOtherOptions options;
    options.runModal();
}

void AppDelegate::onMenuOptionsDefineUIDRoots(NSObject*)
{
    NSDefineUIDRoots roots;
    roots.runModal();
}

void AppDelegate::onMenuOptionsAnnotationFontSetup(NSObject*)
{
    if (!panelAnnotationFontSetup) panelAnnotationFontSetup = new NSAnnotationFontSetup();
    panelAnnotationFontSetup->showSetup();
}

void AppDelegate::onMenuOptionsModalityDefaultAnnotations(NSObject*)
{
    NSDefaultAnnotations annotations;
    annotations.runModal();
    redrawViews();
}
