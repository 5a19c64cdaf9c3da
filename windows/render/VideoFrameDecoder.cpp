#include "VideoFrameDecoder.h"

#include "MCVideoReader.h"
#include "VideoFrames.h"

#include <deque>
#include <mutex>
#include <utility>

namespace
{
// Decodes in playing order and keeps the last few frames, so a cine loop or a step back by one costs
// no decode; a frame further back restarts the stream (a bare stream has no index to seek by).
class VideoStreamFrames final : public IVideoFrames
{
  public:
    static constexpr size_t kKept = 4;

    VideoStreamFrames(std::vector<unsigned char> stream, MCVideoReader::CodedStream kind, int width,
                      int height)
        : m_vStream(std::move(stream)), m_eKind(kind), m_nWidth(width), m_nHeight(height)
    {
    }

    bool Frame(unsigned int index, std::vector<unsigned char>& rgb) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& kept : m_kept)
            if (kept.first == index)
            {
                rgb = kept.second;
                return true;
            }
        if (!m_reader.IsOpen() || index < m_nNext)
        {
            m_nNext = 0;
            if (m_reader.OpenCodedStream(m_vStream.data(), m_vStream.size(), m_eKind) != 0) return false;
            // Frames are given at the size the header declares, whatever the stream says.
            m_reader.SetOutput(m_nWidth, m_nHeight, false);
        }
        std::vector<unsigned char> frame;
        while (m_nNext <= index)
        {
            if (!m_reader.ReadFrame(frame))
            {
                m_reader.Close();
                return false;
            }
            if (index - m_nNext < kKept)
            {
                m_kept.emplace_back(m_nNext, frame);
                if (m_kept.size() > kKept) m_kept.pop_front();
            }
            ++m_nNext;
        }
        rgb = std::move(frame);
        return true;
    }

  private:
    std::mutex m_mutex;
    const std::vector<unsigned char> m_vStream;
    const MCVideoReader::CodedStream m_eKind;
    const int m_nWidth, m_nHeight;
    MCVideoReader m_reader;
    unsigned int m_nNext = 0; // the frame the reader gives next
    std::deque<std::pair<unsigned int, std::vector<unsigned char>>> m_kept;
};

std::unique_ptr<IVideoFrames> OpenVideoFrames(std::vector<unsigned char> stream, const std::string& syntax,
                                              int width, int height)
{
    if (!IsVideoTransferSyntaxUid(syntax) || width <= 0 || height <= 0 ||
        int64_t(width) * height > MCVideoReader::kMaxPixels)
        return nullptr;
    MCVideoReader::CodedStream kind = MCVideoReader::CodedStream::H264;
    if (syntax == "1.2.840.10008.1.2.4.100" || syntax == "1.2.840.10008.1.2.4.101")
        kind = MCVideoReader::CodedStream::Mpeg2;
    else if (syntax == "1.2.840.10008.1.2.4.107" || syntax == "1.2.840.10008.1.2.4.108")
        kind = MCVideoReader::CodedStream::Hevc;
    return std::make_unique<VideoStreamFrames>(std::move(stream), kind, width, height);
}
} // namespace

void InstallVideoFrameDecoder()
{
    SetVideoFramesFactory(OpenVideoFrames);
}
