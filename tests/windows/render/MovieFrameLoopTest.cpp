#include "MovieFrameLoop.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>

namespace
{
// A flat 32-bit frame whose grey is its frame number, so the sink can tell which frame it got.
std::unique_ptr<GfxBitmap> Frame(unsigned long i, int size = 4)
{
    auto b = GfxBitmap::Create(size, size, GfxBitmap::Format::Bgrx32);
    std::fill(b->Bits(), b->Bits() + b->GetByteCount(), uint8_t(i));
    return b;
}

struct RecordingSink : IMovieFrameSink
{
    bool AddFrame(const uint8_t* top, int width, int height, int stride) override
    {
        if (refuseAt >= 0 && int(frames.size()) == refuseAt) return false;
        frames.push_back(top[0]);
        return true;
    }
    std::vector<int> frames;
    int refuseAt = -1;
};
} // namespace

// Frames that finish 2, 0, 1 reach the writer as 0, 1, 2: a finished frame waits for those before it.
TEST(MovieFrameLoop, WritesInFrameOrderWhateverOrderTheFramesFinish)
{
    std::mutex m;
    std::condition_variable cv;
    std::vector<unsigned long> finished;
    const auto finishedAlready = [&](unsigned long k)
    { return std::find(finished.begin(), finished.end(), k) != finished.end(); };
    // Frame 0 waits for frame 2, frame 1 for frame 0. The waits time out, so a pool with fewer threads
    // than frames still ends; with three threads the finishing order is 2, 0, 1.
    const MovieFrameRenderer render = [&](unsigned long i)
    {
        std::unique_lock lock(m);
        if (i == 0) cv.wait_for(lock, std::chrono::seconds(2), [&] { return finishedAlready(2); });
        if (i == 1) cv.wait_for(lock, std::chrono::seconds(2), [&] { return finishedAlready(0); });
        finished.push_back(i);
        cv.notify_all();
        return Frame(i);
    };
    RecordingSink sink;
    std::atomic<int> step{0};
    const MovieFrameLoopResult r = RunMovieFrameLoop(3, render, sink, &step);
    EXPECT_EQ(sink.frames, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.nWritten, 3u);
    EXPECT_TRUE(r.vNotRendered.empty());
    EXPECT_FALSE(r.bWriteFailed);
    EXPECT_EQ(step, 3);
    // With three pool threads at hand the renderings did finish out of order.
    if (tbb::this_task_arena::max_concurrency() >= 3)
        EXPECT_EQ(finished, (std::vector<unsigned long>{2, 0, 1}));
    else
        EXPECT_EQ(finished.size(), 3u);
}

// A long series on the whole pool: every frame once, in order.
TEST(MovieFrameLoop, KeepsOrderOverManyFramesOnThePool)
{
    const MovieFrameRenderer render = [](unsigned long i)
    {
        // Uneven work so that later frames often finish first.
        std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 500));
        return Frame(i);
    };
    RecordingSink sink;
    const MovieFrameLoopResult r = RunMovieFrameLoop(200, render, sink);
    ASSERT_EQ(sink.frames.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(sink.frames[size_t(i)], i % 256);
    EXPECT_EQ(r.nWritten, 200u);
}

// A frame that cannot be rendered does not end the movie: the frame before stands in for it (the first
// good frame for failures at the start), and the failures are listed for the report.
TEST(MovieFrameLoop, AFailedFrameRepeatsThePreviousOneAndIsListed)
{
    const struct
    {
        std::set<unsigned long> failing;
        std::vector<int> written;
    } cases[] = {
        {{3}, {0, 1, 2, 2, 4}},
        {{0, 1}, {2, 2, 2, 3, 4}},
        {{2, 3}, {0, 1, 1, 1, 4}},
        {{}, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        const MovieFrameRenderer render = [&](unsigned long i)
        { return c.failing.count(i) ? std::unique_ptr<GfxBitmap>() : Frame(i); };
        RecordingSink sink;
        const MovieFrameLoopResult r = RunMovieFrameLoop(5, render, sink);
        EXPECT_EQ(sink.frames, c.written);
        EXPECT_EQ(r.nWritten, 5u);
        EXPECT_EQ(std::set<unsigned long>(r.vNotRendered.begin(), r.vNotRendered.end()), c.failing);
    }
}

// A frame the writer refuses ends the writing and is reported; nothing after it is written.
TEST(MovieFrameLoop, AWriteFailureStopsAndIsReported)
{
    const MovieFrameRenderer render = [](unsigned long i) { return Frame(i); };
    RecordingSink sink;
    sink.refuseAt = 2;
    const MovieFrameLoopResult r = RunMovieFrameLoop(50, render, sink);
    EXPECT_TRUE(r.bWriteFailed);
    EXPECT_EQ(sink.frames, (std::vector<int>{0, 1}));
    EXPECT_EQ(r.nWritten, 2u);
}

TEST(MovieFrameLoop, FrameRateFromTheFrameTime)
{
    const std::pair<double, uint32_t> cases[] = {
        {66.7, 15}, {0.0, 30}, {40.0, 25}, {33.33, 30}, {-5.0, 30}, {std::nan(""), 30}, {1e9, 1}, {1e-9, 1000}};
    for (const auto& [t, fps] : cases)
        EXPECT_EQ(MovieFrameRate(t), fps) << t;
}

// No series, or a series of one frame: nothing is written and no file is made.
TEST(MovieFrameLoop, NoMovieWithoutTwoFrames)
{
    const MovieFileResult r = CreateMovieFile({}, nullptr, "/nonexistent/x.wmv", nullptr, {});
    EXPECT_EQ(r.status, MovieFileResult::Status::NothingToWrite);
}
