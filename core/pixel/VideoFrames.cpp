/*
 * Keeps the process-wide video decoder factory in an atomic, so threads can fetch it while another
 * installs it, and recognises video transfer syntaxes.
 */
#include "VideoFrames.h"
#include "TransferSyntaxUIDs.h"

#include <array>
#include <atomic>

namespace
{
std::atomic<VideoFramesFactory> g_factory{nullptr};
}

void SetVideoFramesFactory(VideoFramesFactory factory)
{
    g_factory = factory;
}

VideoFramesFactory GetVideoFramesFactory()
{
    return g_factory;
}

bool IsVideoTransferSyntaxUid(std::string uid)
{
    // UIDs may carry a trailing pad character, which would defeat the exact comparison.
    while (!uid.empty() && (uid.back() == ' ' || uid.back() == '\0'))
        uid.pop_back();
    for (const char* v : TransferSyntaxUID::kVideo)
        if (uid == v) return true;
    return false;
}
