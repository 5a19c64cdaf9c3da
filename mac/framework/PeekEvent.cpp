/*
 * Passes the call to the application object, which must already exist.
 */
#include "PeekEvent.h"

#include "NSApplication.h"

void PeekEvent()
{
    NSApp->sendPendingEvents();
}
