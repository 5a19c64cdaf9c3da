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
    // The same over a coded video stream without a movie container around it (as a DICOM file holds one).
    enum class CodedStream
    {
        Mpeg2,
        H264,
        Hevc
    };
    int OpenCodedStream(const uint8_t* data, size_t size, CodedStream kind);
    bool IsOpen() const;
    void Close();

    // The track's size as declared.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // What ReadFrame gives from now on: frames scaled (bilinear) to width x height, or to the track's
    // size when either is 0 or above the limits, and grey (one byte a pixel) or RGB. Every frame has
    // that size, also one the stream itself gives in another size.
    void SetOutput(int width, int height, bool grey);
    int GetOutputWidth() const { return m_nOutWidth > 0 ? m_nOutWidth : m_nWidth; }
    int GetOutputHeight() const { return m_nOutHeight > 0 ? m_nOutHeight : m_nHeight; }
    bool IsGreyOutput() const { return m_bGrey; }
    // Frames per second on average over the track, as the file declares it; 0 when it declares none.
    double GetFrameRate() const { return m_dFrameRate; }

    // The next frame: GetOutputWidth() x GetOutputHeight() pixels of red, green and blue bytes (or of
    // one grey byte), top row first, rows packed. False at the end of the track, or on an error (then Failed() and GetLastError()).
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
    int m_nOutWidth = 0;
    int m_nOutHeight = 0;
    bool m_bGrey = false;
    double m_dFrameRate = 0;
    int64_t m_nFrames = 0;
    std::string m_strError;
};
