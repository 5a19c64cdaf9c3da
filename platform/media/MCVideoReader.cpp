/*
 * Decodes the first real video track of a movie, from a file or from memory, into tightly packed
 * RGB or grey frames. The Open methods fill a Source and hand over to OpenStream, which sets up
 * FFmpeg on top of ReadSource and SeekSource, so the bytes come through these two callbacks.
 * ReadFrame then delivers one frame per call, scaled by Convert. Everything FFmpeg needs lives in
 * State; Fail keeps the message but destroys State, so no reference into it may be used after a
 * failure.
 */
#include "MCVideoReader.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kIoBufferSize = 1 << 16;
// Only the containers a movie of ours comes in are probed; the others (playlists, concatenation
// lists, image sequences) could name further files or addresses.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,asf,avi";

// Where the container's bytes come from: a file descriptor or a block in memory.
struct Source
{
    // A descriptor of 0 or more selects the file; otherwise data, size and at describe the block
    // in memory.
    int fd = -1;
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t at = 0;
    int readError = 0; // the errno of a failed read: the file could not be read, it did not end
};

// Gives FFmpeg the number of bytes read, AVERROR_EOF at the end in place of read's 0, or a
// negative error. A short count is fine; the library asks again.
int ReadSource(void* opaque, uint8_t* buf, int size)
{
    auto* s = static_cast<Source*>(opaque);
    if (s->fd >= 0)
    {
        for (;;)
        {
            const ssize_t n = ::read(s->fd, buf, size_t(size));
            // A signal arrived before any byte did; the read is simply repeated.
            if (n < 0 && errno == EINTR) continue;
            // The errno is kept for ReadFrame, which tells a failed read from the end of the file
            // by it.
            if (n < 0) return s->readError = errno, AVERROR(errno);
            return n == 0 ? AVERROR_EOF : int(n);
        }
    }
    const int64_t left = s->size - s->at;
    if (left <= 0) return AVERROR_EOF;
    // With 100 bytes left and 65536 asked for, 100 are copied and the next call reports the end.
    const int n = int(std::min<int64_t>(left, size));
    std::memcpy(buf, s->data + s->at, size_t(n));
    s->at += n;
    return n;
}

int64_t SeekSource(void* opaque, int64_t offset, int whence)
{
    auto* s = static_cast<Source*>(opaque);
    // FFmpeg may add this flag to any whence; without removing it neither the comparisons below
    // nor lseek would recognise the value.
    whence &= ~AVSEEK_FORCE;
    if (s->fd >= 0)
    {
        // A question for the total size, not a move: the read position stays as it is.
        if (whence == AVSEEK_SIZE)
        {
            struct stat st
            {
            };
            return ::fstat(s->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
        }
        const off_t to = ::lseek(s->fd, off_t(offset), whence);
        return to < 0 ? AVERROR(errno) : int64_t(to);
    }
    if (whence == AVSEEK_SIZE) return s->size;
    int64_t to = offset;
    if (whence == SEEK_CUR)
        to = s->at + offset;
    else if (whence == SEEK_END)
        to = s->size + offset;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    // In a block of 1000 bytes, SEEK_END with -200 lands on 800. The position 1000 itself is
    // allowed, and the next read there reports the end.
    if (to < 0 || to > s->size) return AVERROR(EINVAL);
    s->at = to;
    return to;
}

// A container that asks for a second file (a reference, a playlist entry) gets none.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

std::string AvText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
} // namespace

struct MCVideoReader::State
{
    Source source;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    const char* formats = kFormats; // the containers probed
    bool drained = false; // the end of the file was handed to the decoder
    bool ended = false;

    // The order matters: the decoder and the container go before the I/O context they read
    // through, and the descriptor goes last. Closing the container leaves a custom I/O context
    // alone, so it is freed here. Its buffer is taken from io, as FFmpeg may have replaced the one
    // first allocated. A State only partly set up is fine, since the members not reached are still
    // null.
    ~State()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
        if (source.fd >= 0) ::close(source.fd);
    }
};

MCVideoReader::MCVideoReader() = default;
MCVideoReader::~MCVideoReader() = default;

bool MCVideoReader::IsOpen() const
{
    return m_pState != nullptr;
}

void MCVideoReader::Close()
{
    m_pState.reset();
}

// Returns a negative code in every case: 0 or a positive one becomes AVERROR_UNKNOWN, so callers
// can test for < 0.
int MCVideoReader::Fail(int code, const std::string& what)
{
    m_strError = what;
    m_pState.reset();
    return code < 0 ? code : AVERROR_UNKNOWN;
}

int MCVideoReader::Open(const std::string& path)
{
    Close();
    m_strError.clear();
    m_pState = std::make_unique<State>();
    m_pState->source.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_pState->source.fd < 0) return Fail(AVERROR(errno), "the movie could not be opened: " + AvText(AVERROR(errno)));
    struct stat st
    {
    };
    // Asking the open descriptor, not the path, judges the very file that will be read; a folder
    // or a device is turned away.
    if (::fstat(m_pState->source.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(AVERROR(EINVAL), "the movie is not a file");
    return OpenStream();
}

int MCVideoReader::OpenBytes(const uint8_t* data, size_t size)
{
    Close();
    m_strError.clear();
    m_pState = std::make_unique<State>();
    // The bytes are borrowed, not copied: the caller must keep them until Close, the next open or
    // the end of the reader.
    m_pState->source.data = data;
    m_pState->source.size = int64_t(size);
    return OpenStream();
}

int MCVideoReader::OpenCodedStream(const uint8_t* data, size_t size, CodedStream kind)
{
    Close();
    m_strError.clear();
    m_pState = std::make_unique<State>();
    m_pState->source.data = data;
    m_pState->source.size = int64_t(size);
    // A bare stream or one in an MPEG program or transport stream; none of these names other files.
    switch (kind)
    {
    case CodedStream::Mpeg2:
        // Replaces kFormats for this open only, as each open starts with a new State.
        m_pState->formats = "mpegvideo,mpeg,mpegts";
        break;
    case CodedStream::H264:
        m_pState->formats = "h264,mpegts";
        break;
    case CodedStream::Hevc:
        m_pState->formats = "hevc,mpegts";
        break;
    }
    return OpenStream();
}

int MCVideoReader::OpenStream()
{
    State& s = *m_pState;
    // Damaged movies are reported through GetLastError; the libraries' own lines would only repeat it.
    if (av_log_get_level() >= AV_LOG_ERROR) av_log_set_level(AV_LOG_FATAL);
    m_nWidth = m_nHeight = 0;
    m_dFrameRate = 0;
    m_nFrames = 0;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return Fail(AVERROR(ENOMEM), "out of memory");
    // The 0 makes the context read-only, hence the null write callback. It keeps the address of
    // s.source, which stays valid because State lives on the heap until it is reset. From here on
    // the buffer belongs to the context.
    s.io = avio_alloc_context(buffer, kIoBufferSize, 0, &s.source, ReadSource, nullptr, SeekSource);
    if (!s.io)
    {
        av_free(buffer);
        return Fail(AVERROR(ENOMEM), "out of memory");
    }
    s.format = avformat_alloc_context();
    if (!s.format) return Fail(AVERROR(ENOMEM), "out of memory");
    s.format->pb = s.io;
    // Tells FFmpeg that pb is ours, so closing the container does not close it.
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s.format->io_open = RefuseOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", s.formats, 0);
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    int rc = avformat_open_input(&s.format, nullptr, nullptr, &options);
    // The open takes out the options it used and leaves the others, so the dictionary is freed
    // whether it succeeded or not.
    av_dict_free(&options);
    if (rc < 0)
    {
        s.format = nullptr; // freed by the failed open
        return Fail(rc, "not a movie: " + AvText(rc));
    }
    // A bare coded stream has no container header with a frame size; this reads ahead to fill in
    // the size and rate used below.
    if ((rc = avformat_find_stream_info(s.format, nullptr)) < 0) return Fail(rc, "unreadable movie: " + AvText(rc));

    AVStream* video = nullptr;
    for (unsigned i = 0; i < s.format->nb_streams; ++i)
    {
        AVStream* st = s.format->streams[i];
        // Cover art is stored as a video stream too; skipping attached pictures keeps it from
        // being taken for the movie.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
        {
            video = st;
            break;
        }
    }
    if (!video) return Fail(AVERROR_STREAM_NOT_FOUND, "the movie has no video track");
    s.stream = video->index;
    const AVCodecParameters* par = video->codecpar;
    // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion, more than a 32-bit int holds.
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide ||
        int64_t(par->width) * par->height > kMaxPixels)
        return Fail(AVERROR_INVALIDDATA, "the video frames have no size or are too large");
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder) return Fail(AVERROR_DECODER_NOT_FOUND, "no decoder for the video track");
    s.codec = avcodec_alloc_context3(decoder);
    if (!s.codec) return Fail(AVERROR(ENOMEM), "out of memory");
    if ((rc = avcodec_parameters_to_context(s.codec, par)) < 0) return Fail(rc, AvText(rc));
    // The check above covers only the size announced at the start; this holds the decoder to the
    // same limit if the stream changes size later.
    s.codec->max_pixels = kMaxPixels;
    // hardware_concurrency may return 0 for unknown, which becomes 1 thread; 16 cores are held to
    // 4.
    s.codec->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    if ((rc = avcodec_open2(s.codec, decoder, nullptr)) < 0) return Fail(rc, "the video track cannot be decoded: " + AvText(rc));
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.frame || !s.packet) return Fail(AVERROR(ENOMEM), "out of memory");

    m_nWidth = par->width;
    m_nHeight = par->height;
    const AVRational rate = video->avg_frame_rate;
    // An unknown rate has a zero in it and leaves m_dFrameRate at 0; 30000/1001 gives about 29.97.
    if (rate.num > 0 && rate.den > 0) m_dFrameRate = av_q2d(rate);
    return 0;
}

void MCVideoReader::SetOutput(int width, int height, bool grey)
{
    // Both sides are taken or neither: 640 x 0 is stored as 0 x 0.
    const bool fits = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
                      int64_t(width) * height <= kMaxPixels;
    m_nOutWidth = fits ? width : 0;
    m_nOutHeight = fits ? height : 0;
    m_bGrey = grey;
}

// Scales the decoded frame into rgb, resizing it to fit. Each failure goes through Fail, which
// destroys State, so s and f are dangling from there on and the method returns at once.
bool MCVideoReader::Convert(std::vector<uint8_t>& rgb)
{
    State& s = *m_pState;
    const AVFrame* f = s.frame;
    // Measured on the frame itself, whose size may differ from the one found when opening.
    if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide ||
        int64_t(f->width) * f->height > kMaxPixels || f->format < 0)
    {
        Fail(AVERROR_INVALIDDATA, "a video frame has no size or is too large");
        return false;
    }
    const int width = GetOutputWidth(), height = GetOutputHeight();
    // Reuses the scaler while sizes and formats stay the same, and otherwise frees it and makes
    // another; the result must therefore replace s.scaler.
    s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                    m_bGrey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr);
    if (!s.scaler)
    {
        Fail(AVERROR(EINVAL), "a video frame cannot be converted");
        return false;
    }
    // Rows follow each other without padding: at a width of 640 a row takes 1920 bytes in RGB and
    // 640 in grey.
    const size_t stride = size_t(width) * (m_bGrey ? 1 : 3);
    rgb.resize(stride * size_t(height));
    uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {int(stride), 0, 0, 0};
    // sws_scale returns the rows it wrote, so any count but the full height is a failure.
    if (sws_scale(s.scaler, f->data, f->linesize, 0, f->height, planes, strides) != height)
    {
        Fail(AVERROR(EINVAL), "a video frame could not be converted");
        return false;
    }
    return true;
}

// Asks the decoder for a frame first and reads a packet only when it wants more input, because one
// packet may yield no frame or several. False means the end or a failure: after the end IsOpen is
// still true, after a failure it is not.
bool MCVideoReader::ReadFrame(std::vector<uint8_t>& rgb)
{
    if (!m_pState || m_pState->ended) return false;
    State& s = *m_pState;
    for (;;)
    {
        int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0)
        {
            const bool ok = Convert(rgb);
            // A failed Convert has already freed the frame along with State.
            if (m_pState) av_frame_unref(s.frame);
            if (!ok) return false;
            ++m_nFrames;
            return true;
        }
        if (rc == AVERROR_EOF)
        {
            s.ended = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN))
        {
            Fail(rc, "the video track could not be decoded: " + AvText(rc));
            return false;
        }
        if (s.drained)
        {
            s.ended = true; // a decoder that asks for more after the end has nothing left
            return false;
        }
        rc = av_read_frame(s.format, s.packet);
        // The stored errno decides, not rc, since a demuxer may report a failed read as a plain
        // end of file.
        if (rc < 0 && s.source.readError != 0)
        {
            Fail(AVERROR(s.source.readError), "the movie could not be read: " + AvText(AVERROR(s.source.readError)));
            return false;
        }
        if (rc < 0)
        {
            // The end of the file, or bytes cut short: what was read is all there is.
            s.drained = true;
            // A null packet starts draining: the frames the decoder held back for reordering come
            // out on the next rounds, until it answers AVERROR_EOF.
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        // Packets of other tracks, such as sound, are read and dropped.
        if (s.packet->stream_index == s.stream)
        {
            rc = avcodec_send_packet(s.codec, s.packet);
            // A damaged packet is passed over, as players do; the frames around it still come.
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA)
            {
                av_packet_unref(s.packet);
                Fail(rc, "the video track could not be decoded: " + AvText(rc));
                return false;
            }
        }
        // av_read_frame hands over a reference with each packet; it is released here for the
        // dropped ones too, before the packet is filled again.
        av_packet_unref(s.packet);
    }
}
