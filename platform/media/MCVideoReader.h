// Reads the first video track of a movie (MPEG-4/QuickTime, ASF or AVI) frame by frame, in playing
// order, as packed RGB pixels. Nothing in the file can make the reader open another file or a network
// address, and frames beyond a fixed size are refused before anything is allocated for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MCVideoReader
{
  public:
    // Widths and heights above this are refused (a JPEG frame holds at most 65500 a side).
    static constexpr int kMaxSide = 65500;
    // Frames of more pixels than this are refused: 8K video fits, a lying header does not.
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    MCVideoReader();
    ~MCVideoReader();
    MCVideoReader(const MCVideoReader&) = delete;
    MCVideoReader& operator=(const MCVideoReader&) = delete;

    // Opens the movie and a decoder for its first video track (a cover picture is no track). 0 on
    // success, else a negative error code with GetLastError saying why; nothing stays open then.
    int Open(const std::string& path);
    // The same over bytes in memory, which must outlive the reader.
    int OpenBytes(const uint8_t* data, size_t size);
    bool IsOpen() const;
    void Close();

    // The track's size as declared; every frame ReadFrame gives has this size, scaled when a frame
    // of the stream comes in another size.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Frames per second on average over the track, as the file declares it; 0 when it declares none.
    double GetFrameRate() const { return m_dFrameRate; }

    // The next frame: GetWidth() x GetHeight() pixels of red, green and blue bytes, top row first,
    // rows packed. False at the end of the track, or on an error (then Failed() and GetLastError()).
    bool ReadFrame(std::vector<uint8_t>& rgb);
    bool Failed() const { return !m_strError.empty(); }
    const std::string& GetLastError() const { return m_strError; }
    // Frames given so far.
    int64_t GetFrameCount() const { return m_nFrames; }

  private:
    struct State;
    int OpenStream();
    int Fail(int code, const std::string& what);
    bool Convert(std::vector<uint8_t>& rgb);

    std::unique_ptr<State> m_pState;
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_dFrameRate = 0;
    int64_t m_nFrames = 0;
    std::string m_strError;
};
