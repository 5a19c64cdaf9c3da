// Writes a movie, synchronously: 32-bit frames turned to YUV 4:2:0 by swscale, coded as WMV2 in an ASF
// file or as H.264 in an MPEG-4 file. The file is complete when Finalize returns.
#pragma once

#include "IMovieFrameSink.h"

#include <cstdint>
#include <memory>
#include <string>

enum class MovieFormat
{
    Wmv2InAsf, // time stamps count frames at m_nFrameRate
    H264InMp4, // time stamps in milliseconds, each frame lasting what it is given; any size (odd ones padded)
};

// The byte order of the frames handed in.
enum class MoviePixels
{
    Bgr0, // blue, green, red, a byte not shown (IMovieFrameSink's order)
    Argb, // a byte not shown, red, green, blue (the viewer's pixel buffers)
};

class MCVideoWriter : public IMovieFrameSink
{
  public:
    MCVideoWriter();
    // A writer left open removes its unfinished file.
    ~MCVideoWriter() override;
    MCVideoWriter(const MCVideoWriter&) = delete;
    MCVideoWriter& operator=(const MCVideoWriter&) = delete;

    // Creates the file, the stream and the encoder. 0 on success, else a negative error code; nothing is
    // left behind on failure. Without m_bReplaceExisting the file m_strFileName is made here (it must not
    // exist yet; mode 0600, never through a link). With it the movie is written to a new file beside that
    // name under the umask, which Finalize renames over the name: an older movie there stays until a
    // complete new one replaces it.
    int Open();
    bool IsOpen() const;

    // One frame of m_nWidth x m_nHeight pixels, rows packed.
    bool AddFrame(const uint8_t* top);
    // A frame of any size: scaled to the movie's size on the way to the encoder. An H.264 frame lasts
    // the movie's frame period (1000 / m_nFrameRate ms, rounded).
    bool AddFrame(const uint8_t* top, int width, int height, int stride) override;
    // The same for an H.264 frame that lasts durationMs (at least 1): its time stamp is the sum of the
    // durations of the frames before it. A WMV2 frame ignores the duration.
    bool AddFrame(const uint8_t* top, int width, int height, int stride, int64_t durationMs);

    // Drains the encoder, writes the file's index and closes it (and renames it over the name when it
    // replaces). 0 when every frame and the file's end were written; otherwise the new file is removed,
    // an older one left as it was, and the first error is returned.
    int Finalize();
    // Gives up: closes and removes the file when it is still open.
    void Close();

    // The first failure in words (for the report), empty while none.
    const std::string& GetLastError() const { return m_strError; }
    // Frames handed to the encoder so far.
    int64_t GetFrameCount() const { return m_nFrames; }
    // The average bit rate the encoder was asked for (0 before Open).
    int64_t GetRequestedBitRate() const;

    std::string m_strFileName;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nFrameRate = 30;
    uint32_t m_nBitRate = 800000; // WMV2 only: H.264 keeps the encoder's quality-based default
    uint32_t m_nBytesPerPixel = 4;
    MovieFormat m_eFormat = MovieFormat::Wmv2InAsf;
    MoviePixels m_ePixels = MoviePixels::Bgr0;
    bool m_bReplaceExisting = false;

  private:
    struct State;
    int Fail(int code, const char* what);
    int Drain(bool flushing);
    void PadToCodedSize();
    void Release(bool removeFile);

    std::unique_ptr<State> m_pState;
    int64_t m_nNextPts = 0;
    int64_t m_nFrames = 0;
    std::string m_strError;
};
