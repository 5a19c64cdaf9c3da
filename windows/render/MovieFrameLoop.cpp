/*
 * Renders frames in parallel, feeds them to a sink in frame order, and builds a movie file around
 * that loop. CreateMovieFile composes frame 0 to learn the size, opens the writer, runs the loop
 * on a worker thread while the caller's thread waits, and then finalizes or closes the file. In
 * the loop only the last pipeline stage touches the sink, the previous frame and the result; that
 * stage is serial, so they need no lock. The stop flag and the progress count are shared with the
 * parallel stage and are therefore atomic.
 */
#include "MovieFrameLoop.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "FrameComposition.h"
#include "MCVideoWriter.h"

#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace
{
// A rendering on its way from the pool to the writer; the writer's stage takes the bitmap over.
struct Rendered
{
    unsigned long index;
    // Owned, though a raw pointer: the rendering stage releases it and the writing stage must take
    // it over, or the frame leaks.
    GfxBitmap* bitmap;
};

bool Feed(IMovieFrameSink& sink, const GfxBitmap& b)
{
    // A bitmap in another format counts as a refused frame and ends the movie, just as a failed
    // AddFrame does.
    if (b.IsNull() || b.GetFormat() != GfxBitmap::Format::Bgrx32) return false;
    return sink.AddFrame(b.Bits(), b.GetWidth(), b.GetHeight(), b.GetStride());
}
} // namespace

MovieFrameLoopResult RunMovieFrameLoop(unsigned long nFrames, const MovieFrameRenderer& render,
                                       IMovieFrameSink& sink, std::atomic<int>* pStep)
{
    MovieFrameLoopResult result;
    if (nFrames == 0) return result;
    std::atomic<bool> stop{false};
    // Touched only by the first stage, which is serial, so it need not be atomic.
    unsigned long next = 0;
    std::unique_ptr<GfxBitmap> previous; // the last frame written, the stand-in for a failed one
    unsigned long missingAtStart = 0;    // failures before any frame could be written

    // Two frames per pool thread in flight: enough to keep every thread busy while the writer waits
    // for the slowest, and a bound on the frames held in memory.
    const size_t tokens = size_t(std::max(2, 2 * tbb::this_task_arena::max_concurrency()));
    tbb::parallel_pipeline(
        tokens, tbb::make_filter<void, unsigned long>(tbb::filter_mode::serial_in_order,
                                                      [&](tbb::flow_control& fc) -> unsigned long
                                                      {
                                                          // After fc.stop() the pipeline discards the value
                                                          // returned below, so no frame nFrames is rendered.
                                                          if (next >= nFrames || stop) fc.stop();
                                                          return next++;
                                                      }) &
                    tbb::make_filter<unsigned long, Rendered>(tbb::filter_mode::parallel,
                                                              [&](unsigned long i) -> Rendered
                                                              {
                                                                  std::unique_ptr<GfxBitmap> b;
                                                                  try
                                                                  {
                                                                      // Once writing has stopped, frames pass through
                                                                      // empty. The writing stage drops them before it
                                                                      // looks at them, so they are not listed as frames
                                                                      // that could not be rendered.
                                                                      if (!stop) b = render(i);
                                                                  }
                                                                  catch (const std::bad_alloc&)
                                                                  {
                                                                      // Counted as a frame that could not be
                                                                      // rendered.
                                                                  }
                                                                  // Counts failed and skipped frames too, so progress
                                                                  // does not stall on them.
                                                                  if (pStep) ++*pStep;
                                                                  return {i, b.release()};
                                                              }) &
                    tbb::make_filter<Rendered, void>(tbb::filter_mode::serial_in_order,
                                                     [&](Rendered r)
                                                     {
                                                         // Takes ownership before the stop check, so that
                                                         // frames dropped after a refusal are freed as well.
                                                         std::unique_ptr<GfxBitmap> b(r.bitmap);
                                                         if (stop) return;
                                                         if (!b || b->IsNull())
                                                         {
                                                             result.vNotRendered.push_back(r.index);
                                                             if (!previous)
                                                             {
                                                                 // There is nothing to stand in yet, so the frame is
                                                                 // owed. If frames 0 and 1 fail and frame 2 is good,
                                                                 // frame 2 is fed twice in the loop below and once as
                                                                 // itself: nWritten is 3 and vNotRendered holds 0 and
                                                                 // 1.
                                                                 ++missingAtStart;
                                                                 return;
                                                             }
                                                             b.reset();
                                                         }
                                                         else
                                                         {
                                                             previous = std::move(b);
                                                             // Failures at the start take the first good
                                                             // frame in their place.
                                                             for (; missingAtStart > 0; --missingAtStart)
                                                             {
                                                                 if (!Feed(sink, *previous)) break;
                                                                 ++result.nWritten;
                                                             }
                                                             if (missingAtStart > 0)
                                                             {
                                                                 result.bWriteFailed = true;
                                                                 stop = true;
                                                                 return;
                                                             }
                                                         }
                                                         // previous is either this frame, just moved in, or
                                                         // the last good one standing in for it; it is set on
                                                         // every path that gets here.
                                                         if (!Feed(sink, *previous))
                                                         {
                                                             result.bWriteFailed = true;
                                                             stop = true;
                                                             return;
                                                         }
                                                         ++result.nWritten;
                                                     }));
    return result;
}

uint32_t MovieFrameRate(double frameTimeMs)
{
    const double t = std::isfinite(frameTimeMs) && frameTimeMs > 0 ? frameTimeMs : 33.0;
    // Adding a half and cutting rounds to nearest: 40 ms gives 25, and the default of 33 ms gives
    // 30 from 30.3. A time of 5000 ms gives 0, which the clamp below raises to 1.
    const double fps = std::trunc(1000.0 / t + 0.5);
    // Frame times of hours or of a microsecond are not movies: kept within what the encoder takes.
    return uint32_t(std::clamp(fps, 1.0, 1000.0));
}

MovieFileResult CreateMovieFile(const MovieChoices& choices, CDicomSeries* series, const std::string& path,
                                std::atomic<int>* pStep, const std::function<void()>& wait)
{
    MovieFileResult result;
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    // Leaves the status at its default, NothingToWrite; so does a frame 0 that cannot be rendered.
    if (!file || series->GetFrameCount() < 2) return result;
    result.nFrames = series->GetFrameCount();
    result.nFrameRate = MovieFrameRate(file->m_dFrameTime);
    result.nBitRate = choices.nBitRate;
    const int* L = choices.layers;
    // Called from several pool threads at once during the loop. It captures by reference, so
    // choices and series must stay alive until the loop has ended.
    const auto compose = [&](unsigned long i)
    { return CreateAnnotatedMovieFrame(series, i, L[0], L[1], L[2], L[3], L[4], ReadableTextPixels()); };

    // Frame 0 fixes the movie's size; it is written as rendered here, not rendered twice.
    std::unique_ptr<GfxBitmap> first = compose(0);
    if (!first || first->IsNull()) return result;
    result.nWidth = uint32_t(first->GetWidth());
    result.nHeight = uint32_t(first->GetHeight());

    MCVideoWriter writer;
    writer.m_strFileName = path;
    writer.m_nWidth = result.nWidth;
    writer.m_nHeight = result.nHeight;
    writer.m_nFrameRate = result.nFrameRate;
    writer.m_nBitRate = result.nBitRate;
    if (writer.Open() != 0)
    {
        result.status = MovieFileResult::Status::SetupFailed;
        result.strError = writer.GetLastError();
        return result;
    }

    std::mutex firstLock;
    const MovieFrameRenderer render = [&](unsigned long i) -> std::unique_ptr<GfxBitmap>
    {
        if (i == 0)
        {
            std::lock_guard lock(firstLock);
            // Moving empties first, so the ready picture is handed out once and any further
            // request for frame 0 would compose it anew. The lock keeps the test and the move
            // together.
            if (first) return std::move(first);
        }
        return compose(i);
    };
    MovieFrameLoopResult loop;
    std::atomic<bool> done{false};
    try
    {
        std::thread worker(
            [&]
            {
                loop = RunMovieFrameLoop(result.nFrames, render, writer, pStep);
                // Set after loop is assigned, so the result is complete when the waiting thread
                // sees the flag.
                done = true;
            });
        // wait() is called again and again on the calling thread, so each call should return soon;
        // the end of the work is noticed only between calls.
        while (!done)
            if (wait)
                wait();
            else
                std::this_thread::yield();
        worker.join();
    }
    catch (const std::system_error&)
    {
        // No worker thread to be had: the frames are written here, without a turning wait.
        loop = RunMovieFrameLoop(result.nFrames, render, writer, pStep);
    }
    result.vNotRendered = loop.vNotRendered;
    // The count catches what bWriteFailed does not: if no frame at all could be rendered, the sink
    // refused nothing, yet nWritten is 0.
    if (loop.bWriteFailed || loop.nWritten != result.nFrames)
    {
        result.status = MovieFileResult::Status::WriteFailed;
        // The error text is fetched before Close, so that closing cannot replace it.
        result.strError = writer.GetLastError();
        writer.Close();
        return result;
    }
    // Reached only when every frame was taken; the status becomes Written only once the file's end
    // has been written too.
    if (writer.Finalize() != 0)
    {
        result.status = MovieFileResult::Status::WriteFailed;
        result.strError = writer.GetLastError();
        return result;
    }
    result.status = MovieFileResult::Status::Written;
    return result;
}
