/*
 * Turns 32-bit frames into a movie file through libswscale, libavcodec and libavformat. Open makes
 * the file, container and encoder; AddFrame scales a frame into one reused YUV picture, stamps it
 * and sends it to the encoder; Drain moves finished packets to the container, whose bytes reach
 * the descriptor through WriteAll and SeekFile. Finalize has to follow the last frame, since Close
 * and the destructor discard the file. All library objects live in State and are freed by Release,
 * while the first error text stays in the writer.
 */
#include "MCVideoWriter.h"

#include "FolderCopy.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kIoBufferSize = 1 << 16;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteBuffer = const uint8_t*;
#else
using WriteBuffer = uint8_t*;
#endif

// Loops because write may take only part of the buffer. An interrupted call is repeated, and a
// result of 0 becomes EIO so that the loop cannot spin without progress.
int WriteAll(void* opaque, WriteBuffer buf, int size)
{
    const int fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size)
    {
        const ssize_t n = ::write(fd, buf + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return AVERROR(n < 0 ? errno : EIO);
        done += int(n);
    }
    return size;
}

int64_t SeekFile(void* opaque, int64_t offset, int whence)
{
    const int fd = *static_cast<int*>(opaque);
    // A size query must leave the file position alone, so it is answered from fstat before any
    // lseek. AVSEEK_FORCE is masked out below because lseek does not know that flag.
    if (whence & AVSEEK_SIZE)
    {
        struct stat st
        {
        };
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}
} // namespace

struct MCVideoWriter::State
{
    // Its address is the opaque pointer of both I/O callbacks, so State must stay at one place in
    // memory for as long as io exists.
    int fd = -1;
    // Set only once this writer has made the file, so that Release unlinks nothing else.
    bool created = false;
    std::string path; // the file being written: the movie's own name, or the new file beside it
    // The duration of each frame still inside the encoder, by time stamp, for its packet.
    std::map<int64_t, int64_t> durations;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    bool headerWritten = false;
    // Sticky: one failure makes Finalize discard the movie, even if later frames were written.
    bool failed = false;
};

MCVideoWriter::MCVideoWriter() = default;

MCVideoWriter::~MCVideoWriter()
{
    Close();
}

bool MCVideoWriter::IsOpen() const
{
    return m_pState && m_pState->headerWritten;
}

int64_t MCVideoWriter::GetRequestedBitRate() const
{
    return m_pState && m_pState->codec ? m_pState->codec->bit_rate : 0;
}

// Keeps the first message, because later errors are often consequences of it. It also works
// without a State, as after a failed Open.
int MCVideoWriter::Fail(int code, const char* what)
{
    if (m_strError.empty())
    {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        m_strError = std::string(what) + ": " + text;
    }
    if (m_pState) m_pState->failed = true;
    return code;
}

int MCVideoWriter::Open()
{
    Close();
    m_strError.clear();
    m_nNextPts = 0;
    m_nFrames = 0;
    const bool h264 = m_eFormat == MovieFormat::H264InMp4;
    // H.264 codes 4:2:0 in whole pairs of pixels: an odd size is padded, WMV2 refuses it.
    if (m_strFileName.empty() || m_nWidth == 0 || m_nHeight == 0 || (!h264 && (m_nWidth | m_nHeight) & 1) ||
        m_nWidth > 8192 || m_nHeight > 8192 || m_nFrameRate == 0 || m_nFrameRate > 1000 ||
        m_nBytesPerPixel != 4)
        return Fail(AVERROR(EINVAL), "movie settings");

    // The encoders' statistics belong to no one's console; errors still reach it.
    if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_ERROR);

    m_pState = std::make_unique<State>();
    State& s = *m_pState;
    if (m_bReplaceExisting)
    {
        s.fd = CreateSiblingTemp(m_strFileName, s.path);
    }
    else
    {
        // Made here and only here: an existing name, a link in its place or another user's file all fail.
        s.path = m_strFileName;
        s.fd = ::open(m_strFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (s.fd < 0)
    {
        // A zero errno is replaced by EIO, since an error code of 0 would read as success. The
        // code is taken before the reset, which could change errno.
        const int code = AVERROR(errno ? errno : EIO);
        m_pState.reset();
        return Fail(code, "create file");
    }
    s.created = true;

    int rc = avformat_alloc_output_context2(&s.format, nullptr, h264 ? "mp4" : "asf", nullptr);
    if (rc < 0 || !s.format)
    {
        // Release comes before Fail here and below: the message is kept in the writer and outlives
        // the State.
        Release(true);
        return Fail(rc < 0 ? rc : AVERROR(ENOMEM), h264 ? "MPEG-4 container" : "ASF container");
    }
    const AVCodec* encoder = avcodec_find_encoder(h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_WMV2);
    if (!encoder)
    {
        Release(true);
        return Fail(AVERROR_ENCODER_NOT_FOUND, h264 ? "H.264 encoder" : "WMV2 encoder");
    }
    s.stream = avformat_new_stream(s.format, nullptr);
    s.codec = avcodec_alloc_context3(encoder);
    if (!s.stream || !s.codec)
    {
        Release(true);
        return Fail(AVERROR(ENOMEM), "encoder");
    }
    AVCodecContext& c = *s.codec;
    // Rounds up to even: 101 becomes 102, and 100 stays 100.
    c.width = int((m_nWidth + 1) & ~1u);
    c.height = int((m_nHeight + 1) & ~1u);
    // Milliseconds let every frame keep its own duration, however long; the rate only guides the encoder.
    c.time_base = h264 ? AVRational{1, 1000} : AVRational{1, int(m_nFrameRate)};
    c.framerate = AVRational{int(m_nFrameRate), 1};
    c.sample_aspect_ratio = AVRational{1, 1};
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    if (!h264)
    {
        c.bit_rate = int64_t(m_nBitRate);
        // A key frame every second keeps seeking in the player quick.
        c.gop_size = int(m_nFrameRate);
    }
    // Has to be set before avcodec_open2: such containers keep the codec headers once in the file
    // header, not in the packets.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(s.codec, encoder, nullptr)) < 0)
    {
        Release(true);
        return Fail(rc, h264 ? "open H.264 encoder" : "open WMV2 encoder");
    }
    // Copied only after the encoder is open, because opening it fills in the extra data the
    // container header needs.
    if ((rc = avcodec_parameters_from_context(s.stream->codecpar, s.codec)) < 0)
    {
        Release(true);
        return Fail(rc, "stream parameters");
    }
    // Only a request: avformat_write_header may choose another time base, which is why Drain
    // rescales each packet.
    s.stream->time_base = c.time_base;
    s.stream->avg_frame_rate = c.framerate;
    s.stream->r_frame_rate = c.framerate;

    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    s.io =
        buffer ? avio_alloc_context(buffer, kIoBufferSize, 1, &s.fd, nullptr, WriteAll, SeekFile) : nullptr;
    if (!s.io)
    {
        // Without an AVIOContext nothing else owns the buffer, so Release would not free it.
        av_free(buffer);
        Release(true);
        return Fail(AVERROR(ENOMEM), "file buffer");
    }
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if ((rc = avformat_write_header(s.format, nullptr)) < 0)
    {
        Release(true);
        return Fail(rc, "write header");
    }
    s.headerWritten = true;

    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.frame || !s.packet)
    {
        Release(true);
        return Fail(AVERROR(ENOMEM), "frame buffer");
    }
    s.frame->format = c.pix_fmt;
    s.frame->width = c.width;
    s.frame->height = c.height;
    if ((rc = av_frame_get_buffer(s.frame, 0)) < 0)
    {
        Release(true);
        return Fail(rc, "frame buffer");
    }
    return 0;
}

bool MCVideoWriter::AddFrame(const uint8_t* top)
{
    return AddFrame(top, int(m_nWidth), int(m_nHeight), int(m_nWidth * m_nBytesPerPixel));
}

bool MCVideoWriter::AddFrame(const uint8_t* top, int width, int height, int stride)
{
    // Rounds to the nearest millisecond: 30 frames a second give 1015 / 30 = 33, and 1000 give
    // 1500 / 1000 = 1, the shortest duration accepted. The rate is a public field and this runs
    // before the IsOpen test, so max keeps a zero from dividing.
    return AddFrame(top, width, height, stride, (1000 + m_nFrameRate / 2) / std::max(m_nFrameRate, 1u));
}

bool MCVideoWriter::AddFrame(const uint8_t* top, int width, int height, int stride, int64_t durationMs)
{
    if (!IsOpen() || !top || width <= 0 || height <= 0 || stride < width * 4) return false;
    State& s = *m_pState;
    const bool h264 = m_eFormat == MovieFormat::H264InMp4;
    if (h264 && durationMs < 1) return false;
    // One context serves every size: it is rebuilt only when a frame differs from the one before. It
    // fills the movie's own size; the codec's even size may add one black row or column to it.
    const AVPixelFormat from = m_ePixels == MoviePixels::Argb ? AV_PIX_FMT_0RGB : AV_PIX_FMT_BGR0;
    s.scaler = sws_getCachedContext(s.scaler, width, height, from, int(m_nWidth), int(m_nHeight),
                                    AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler) return Fail(AVERROR(EINVAL), "scale frame"), false;
    // The encoder may still hold a reference to the previous picture; this gives the frame a
    // buffer of its own before it is overwritten.
    int rc = av_frame_make_writable(s.frame);
    if (rc < 0) return Fail(rc, "frame buffer"), false;
    const uint8_t* const planes[4] = {top, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    if (sws_scale(s.scaler, planes, strides, 0, height, s.frame->data, s.frame->linesize) <= 0)
        return Fail(AVERROR(EINVAL), "scale frame"), false;
    PadToCodedSize();
    s.frame->pts = m_nNextPts;
    if (h264)
    {
        // Stored before sending, as Drain may receive this frame's packet at once. Durations of
        // 40, 100 and 20 ms give time stamps 0, 40 and 140.
        s.durations[m_nNextPts] = durationMs;
        m_nNextPts += durationMs;
    }
    else
        ++m_nNextPts;
    ++m_nFrames;
    if ((rc = avcodec_send_frame(s.codec, s.frame)) < 0) return Fail(rc, "encode frame"), false;
    return Drain(false) >= 0;
}

void MCVideoWriter::PadToCodedSize()
{
    // An odd size leaves one luma column and row of the coded picture outside the movie's: they are set
    // black after every scaling (the scaler may write past its width). Their colour samples are shared
    // with the picture's edge and stay as scaled.
    State& s = *m_pState;
    uint8_t* luma = s.frame->data[0];
    const int stride = s.frame->linesize[0];
    // For a movie 101 wide and coded 102 wide, this sets index 101 in each row. Rows are stepped
    // by stride, which can exceed the coded width.
    if (m_nWidth < uint32_t(s.codec->width))
        for (int y = 0; y < s.codec->height; ++y)
            luma[size_t(y) * size_t(stride) + m_nWidth] = 16;
    if (m_nHeight < uint32_t(s.codec->height))
        std::memset(luma + size_t(m_nHeight) * size_t(stride), 16, size_t(s.codec->width));
}

// One frame may yield no packet or several, so this reads until the encoder wants more input
// (EAGAIN) or, after a flush, has ended (EOF). Both are normal and return 0.
int MCVideoWriter::Drain(bool flushing)
{
    State& s = *m_pState;
    for (;;)
    {
        int rc = avcodec_receive_packet(s.codec, s.packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
        if (rc < 0) return Fail(rc, flushing ? "flush encoder" : "encode frame");
        // A packet lasts as long as its frame, so the last frame of the movie keeps its time too.
        if (const auto it = s.durations.find(s.packet->pts); it != s.durations.end())
        {
            s.packet->duration = it->second;
            s.durations.erase(it);
        }
        // For example, stamp 15 in units of 1/30 s becomes 500 in a stream that counts
        // milliseconds.
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        rc = av_interleaved_write_frame(s.format, s.packet);
        av_packet_unref(s.packet);
        if (rc < 0) return Fail(rc, "write frame");
    }
}

int MCVideoWriter::Finalize()
{
    if (!IsOpen()) return m_strError.empty() ? Fail(AVERROR(EINVAL), "movie not open") : AVERROR(EINVAL);
    State& s = *m_pState;
    // A null frame tells the encoder that no more will come, so that it gives up the packets it
    // still holds.
    int rc = avcodec_send_frame(s.codec, nullptr);
    if (rc < 0)
        Fail(rc, "flush encoder");
    else
        Drain(true);
    if ((rc = av_write_trailer(s.format)) < 0) Fail(rc, "write index");
    // Pushes the last buffered bytes through WriteAll. The error field also shows earlier write
    // failures that no call returned.
    avio_flush(s.io);
    if (s.io->error < 0) Fail(s.io->error, "write file");
    // EINVAL means that this kind of file cannot be synced, which does not count as a failure.
    if (::fsync(s.fd) != 0 && errno != EINVAL) Fail(AVERROR(errno), "write file");
    const int fd = s.fd;
    // Cleared before closing so that Release does not close the same number again.
    s.fd = -1;
    if (::close(fd) != 0) Fail(AVERROR(errno), "close file");
    // Runs only after a clean sync and close, so the old movie is never replaced by an incomplete
    // one. Without replacement both names are equal and nothing is renamed.
    if (!s.failed && s.path != m_strFileName && ::rename(s.path.c_str(), m_strFileName.c_str()) != 0)
        Fail(AVERROR(errno), "replace file");
    const bool ok = !s.failed;
    const std::string error = m_strError;
    Release(!ok);
    if (ok) return 0;
    m_strError = error;
    return AVERROR(EIO);
}

void MCVideoWriter::Close()
{
    if (m_pState) Release(true);
}

void MCVideoWriter::Release(bool removeFile)
{
    if (!m_pState) return;
    State& s = *m_pState;
    sws_freeContext(s.scaler);
    av_packet_free(&s.packet);
    av_frame_free(&s.frame);
    avcodec_free_context(&s.codec);
    if (s.io)
    {
        // Freed through the context, because libavformat may have swapped the buffer allocated in
        // Open for another.
        av_freep(&s.io->buffer);
        avio_context_free(&s.io);
    }
    if (s.format)
    {
        s.format->pb = nullptr;
        avformat_free_context(s.format);
    }
    if (s.fd >= 0) ::close(s.fd);
    if (removeFile && s.created) ::unlink(s.path.c_str());
    m_pState.reset();
}
