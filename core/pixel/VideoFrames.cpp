#include "VideoFrames.h"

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
    while (!uid.empty() && (uid.back() == ' ' || uid.back() == '\0'))
        uid.pop_back();
    static constexpr std::array<const char*, 9> kVideo = {
        "1.2.840.10008.1.2.4.100", "1.2.840.10008.1.2.4.101", "1.2.840.10008.1.2.4.102",
        "1.2.840.10008.1.2.4.103", "1.2.840.10008.1.2.4.104", "1.2.840.10008.1.2.4.105",
        "1.2.840.10008.1.2.4.106", "1.2.840.10008.1.2.4.107", "1.2.840.10008.1.2.4.108"};
    for (const char* v : kVideo)
        if (uid == v) return true;
    return false;
}
