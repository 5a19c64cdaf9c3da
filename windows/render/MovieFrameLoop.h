// The frames of a movie rendered in parallel and handed to the writer strictly in frame order, with a
// bounded number of frames in flight so memory stays flat however long the series is.
#pragma once

#include "GfxBitmap.h"
#include "IMovieFrameSink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDicomSeries;

using MovieFrameRenderer = std::function<std::unique_ptr<GfxBitmap>(unsigned long)>;

struct MovieFrameLoopResult
{
    // Frames the sink took (a frame that could not be rendered still counts once, as its stand-in).
    unsigned long nWritten = 0;
    // Frames that could not be rendered; the frame before each stands in for it (the first good frame
    // for failures at the start).
    std::vector<unsigned long> vNotRendered;
    // The sink refused a frame: the movie is incomplete.
    bool bWriteFailed = false;
};

// Renders frames 0 .. nFrames - 1 on the pool and gives them to the sink in index order, whatever order
// the renderings finish in. pStep (when given) counts finished renderings for a progress window. A
// refused frame stops the writing; the renderings still in flight finish and are dropped.
MovieFrameLoopResult RunMovieFrameLoop(unsigned long nFrames, const MovieFrameRenderer& render,
                                       IMovieFrameSink& sink, std::atomic<int>* pStep = nullptr);

// Frames per second for a Frame Time in milliseconds: 1000 / T rounded, T = 33 when it is 0 (or not a
// usable number).
uint32_t MovieFrameRate(double frameTimeMs);

// What the movie of a series takes: the five layer switches ("Annotations", "Texts And Arrows",
// "Measurements", "Kept Selections", "Overlays") and the bit rate in bit/s.
struct MovieChoices
{
    int layers[5] = {1, 1, 1, 1, 1};
    uint32_t nBitRate = 4000000;
};

struct MovieFileResult
{
    enum class Status
    {
        Written,
        NothingToWrite, // no series, no data set, fewer than 2 frames, or frame 0 cannot be rendered
        SetupFailed,    // the file, the container or the encoder could not be made
        WriteFailed,    // a frame or the file's end could not be written; the file is gone
    };
    Status status = Status::NothingToWrite;
    std::string strError;
    std::vector<unsigned long> vNotRendered;
    unsigned long nFrames = 0;
    uint32_t nWidth = 0, nHeight = 0, nFrameRate = 0, nBitRate = 0;
};

// Writes the series as a WMV2 movie at path (which must not exist; it is made with mode 0600): every
// frame composed with the chosen layers, in parallel on a worker while the calling thread turns wait()
// until it ends. The movie takes frame 0's size; other sizes are scaled to it. pStep counts frames.
// Only a Written result leaves a file behind.
MovieFileResult CreateMovieFile(const MovieChoices& choices, CDicomSeries* series, const std::string& path,
                                std::atomic<int>* pStep, const std::function<void()>& wait);
