// Decodes the frames a series is about to show on a few worker threads, into their files' image slots,
// so that paging finds them decoded. The series' frames adopt those images on the thread that shows them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CDicomFile;

class CFrameDecodeAhead
{
  public:
    // One frame to decode: its file and its number there.
    using Job = std::pair<CDicomFile*, unsigned int>;

    explicit CFrameDecodeAhead(unsigned int workers = 2);
    // Waits for the decodes under way; the files must outlive it.
    ~CFrameDecodeAhead();
    CFrameDecodeAhead(const CFrameDecodeAhead&) = delete;
    CFrameDecodeAhead& operator=(const CFrameDecodeAhead&) = delete;

    // The jobs not started yet give way to these, nearest first; workers start as needed and end when
    // nothing is left, so an idle series holds no thread.
    void Replace(std::vector<Job> jobs);
    // Drops the jobs not started and waits for those under way: afterwards no worker touches any file,
    // so the series may change or delete them.
    void Stop();
    // Frames the workers decoded so far (a frame already decoded when its turn came is not counted).
    uint64_t DecodedCount() const;
    // True while a job waits or runs.
    bool Busy() const;

  private:
    struct State
    {
        mutable std::mutex mutex;
        std::condition_variable idle;
        std::deque<Job> queue;
        unsigned int running = 0;  // workers alive
        unsigned int decoding = 0; // workers inside a file
        std::atomic<uint64_t> decoded{0};
    };
    static void Work(const std::shared_ptr<State>& state);

    // Shared with the workers, which may outlive this object by their last few instructions.
    std::shared_ptr<State> m_pState;
    unsigned int m_nWorkers;
};
