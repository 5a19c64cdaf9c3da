/*
 * Wraps libburn's process-wide state: a single start, one mutex for the drives and the draining of
 * its message queue.
 */
#include "BurnLibrary.h"

#include <libburn/libburn.h>

using namespace burn;

namespace
{
std::once_flag g_once;
bool g_started = false;
std::mutex g_drives;
} // namespace

bool BurnLibrary::Start(std::string& error)
{
    // The outcome is kept in g_started, so a failed start is not tried again and later calls
    // report it too.
    std::call_once(g_once,
                   []
                   {
                       g_started = burn_initialize() != 0;
                       if (g_started)
                       {
                           // Failures are queued for the caller to report; nothing is printed on the
                           // terminal.
                           burn_msgs_set_severities((char*)"FAILURE", (char*)"NEVER", (char*)"libburn : ");
                       }
                   });
    if (!g_started) error = "The disc burning library could not start.";
    return g_started;
}

std::mutex& BurnLibrary::DriveMutex()
{
    return g_drives;
}

std::string BurnLibrary::TakeError()
{
    std::string first;
    int code = 0, osErrno = 0;
    char text[BURN_MSGS_MESSAGE_LEN] = {};
    char severity[80] = {};
    // Each call removes one message. The loop runs until none is left, so old failures do not turn
    // up under a later error.
    while (burn_msgs_obtain((char*)"FAILURE", &code, text, &osErrno, severity) > 0)
        if (first.empty()) first = text;
    return first;
}
