/*
 * Finds the viewer's shell by casting the application's delegate.
 */
#include "ViewerDelegate.h"

#include "NSApplication.h"
#include "NSObject.h"

ViewerDelegate* ViewerDelegate::current()
{
    return dynamic_cast<ViewerDelegate*>(NSApp->delegate());
}
