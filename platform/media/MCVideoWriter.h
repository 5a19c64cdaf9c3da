// Writes a Windows Media movie: 32-bit frames turned to YUV 4:2:0 by swscale, coded as WMV2 and stored
// in an ASF file that the writer creates itself and that no other process could have made first.
#pragma once

#include "IMovieFrameSink.h"

#include <cstdint>
#include <memory>
#include <string>

class MCVideoWriter : public IMovieFrameSink
{
  public:
    MCVideoWriter();
    // A writer left open removes its unfinished file.
    ~MCVideoWriter() override;
    MCVideoWriter(const MCVideoWriter&) = delete;
    MCVideoWriter& operator=(const MCVideoWriter&) = delete;

    // Creates m_strFileName (which must not exist yet; mode 0600, never through a link), the stream and
    // the encoder. 0 on success, else a negative error code; nothing is left behind on failure.
    int Open();
    bool IsOpen() const;

    // One frame of m_nWidth x m_nHeight pixels, rows packed.
    bool AddFrame(const uint8_t* top);
    // A frame of any size: scaled to the movie's size on the way to the encoder.
    bool AddFrame(const uint8_t* top, int width, int height, int stride) override;

    // Drains the encoder, writes the file's index and closes it. 0 when every frame and the file's end
    // were written; otherwise the file is removed and the first error is returned.
    int Finalize();
    // Gives up: closes and removes the file when it is still open.
    void Close();

    // The first failure in words (for the report), empty while none.
    const std::string& GetLastError() const { return m_strError; }
    // Frames handed to the encoder so far.
    int64_t GetFrameCount() const { return m_nNextPts; }
    // The average bit rate the encoder was asked for (0 before Open).
    int64_t GetRequestedBitRate() const;

    std::string m_strFileName;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nFrameRate = 30;
    uint32_t m_nBitRate = 800000;
    uint32_t m_nBytesPerPixel = 4;

  private:
    struct State;
    int Fail(int code, const char* what);
    int Drain(bool flushing);
    void Release(bool removeFile);

    std::unique_ptr<State> m_pState;
    int64_t m_nNextPts = 0;
    std::string m_strError;
};
