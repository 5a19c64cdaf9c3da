// The decoder of video pixel data (MPEG-2, H.264, HEVC) that a front end installs at start-up: the core
// links no video codec, so without one such files keep no images and say why.
#pragma once

#include <memory>
#include <string>
#include <vector>

class IVideoFrames
{
  public:
    virtual ~IVideoFrames() = default;
    // Frame `index` (0 first, in playing order) as width x height red, green and blue bytes, top row
    // first; false when the stream holds no such frame or it cannot be decoded. Called from any thread.
    virtual bool Frame(unsigned int index, std::vector<unsigned char>& rgb) = 0;
};

// Opens a decoder over the whole coded stream of a file (the fragments joined, which the decoder keeps)
// coded under the transfer syntax, for frames of width x height; null when it cannot.
using VideoFramesFactory = std::unique_ptr<IVideoFrames> (*)(std::vector<unsigned char> stream,
                                                             const std::string& transferSyntax, int width,
                                                             int height);

// Null (the default) leaves video undecoded.
void SetVideoFramesFactory(VideoFramesFactory factory);
VideoFramesFactory GetVideoFramesFactory();

// MPEG-2, H.264 (all its profiles) and HEVC transfer syntaxes.
bool IsVideoTransferSyntaxUid(std::string uid);
