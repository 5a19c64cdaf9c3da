/*
 * Finds the application shell by casting NSApp's delegate to OpeningDelegate.
 */
#include "OpeningDelegate.h"

#include "NSApplication.h"
#include "NSObject.h"

OpeningDelegate* OpeningDelegate::current()
{
    return dynamic_cast<OpeningDelegate*>(NSApp->delegate());
}
