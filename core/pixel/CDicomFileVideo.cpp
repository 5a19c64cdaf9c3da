// Frames of video pixel data, decoded through the decoder the front end installs.
#include "CDicomFile.h"

#include "CDicomTag7FE0.h"
#include "VideoFrames.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// Opening a decoder is done once a file, whichever thread asks first.
std::mutex g_openVideo;
} // namespace

// Needs three things: a decoder factory installed, a pixel data element that is not native, and a
// video transfer syntax. A non-empty m_strPixelSyntax takes precedence over the syntax
// GetTransferSyntax gives.
bool CDicomFile::IsDecodableVideo() const
{
    if (!GetVideoFramesFactory()) return false;
    CDicomTag* element = GetTag(0x7FE0, 0x0010);
    if (!element || IsNativePixelData(element)) return false;
    const CStringA syntax = m_strPixelSyntax.IsEmpty() ? GetTransferSyntax() : m_strPixelSyntax;
    return IsVideoTransferSyntaxUid((const char*)syntax);
}

void CDicomFile::CreateVideoImage(unsigned int frame, unsigned int width, unsigned int height)
{
    // An index past m_vImages or a zero dimension is turned away before any decoder is opened.
    if (frame >= m_vImages.size() || width == 0 || height == 0) return;
    std::shared_ptr<IVideoFrames> video;
    {
        // The lock spans both the test and the creation, so two threads cannot each build a
        // decoder. Frame runs after it is released, on a shared_ptr copy.
        std::lock_guard<std::mutex> lock(g_openVideo);
        if (!m_pVideoFrames)
        {
            const CDicomTag* element = GetTag(0x7FE0, 0x0010);
            const VideoFramesFactory factory = GetVideoFramesFactory();
            if (!element || !factory) return;
            // The stream runs on over every fragment after the offset table, whatever the frames.
            std::vector<unsigned char> stream;
            const auto& items = element->GetSQSubTag();
            // Item 0 is the offset table, so the fragments start at 1.
            for (size_t i = 1; i < items.size(); ++i)
            {
                const CDicomTag* item = items[i];
                if (!item || !item->GetData() || item->IsUndefinedLength()) continue;
                stream.insert(stream.end(), item->GetData(), item->GetData() + item->GetDataSize());
            }
            if (stream.empty()) return;
            CStringA syntax = m_strPixelSyntax.IsEmpty() ? GetTransferSyntax() : m_strPixelSyntax;
            m_pVideoFrames =
                factory(std::move(stream), std::string((const char*)syntax.Trim()), (int)width, (int)height);
            // After a failed opening the member stays null, so the next call tries again.
            if (!m_pVideoFrames) return;
        }
        video = m_pVideoFrames;
    }
    std::vector<unsigned char> rgb;
    // The decoder must give exactly three bytes a pixel: 640 by 480 needs 921600.
    if (!video->Frame(frame, rgb) || rgb.size() != size_t(width) * height * 3) return;
    auto* samples = static_cast<unsigned char*>(malloc(rgb.size()));
    if (!samples) return;
    memcpy(samples, rgb.data(), rgb.size());
    Create8BitBody(frame, samples, (unsigned int)rgb.size(), width, height, 24);
}
