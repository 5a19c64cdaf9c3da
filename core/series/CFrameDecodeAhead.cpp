#include "CFrameDecodeAhead.h"

#include "CDicomFile.h"

#include <algorithm>
#include <thread>

CFrameDecodeAhead::CFrameDecodeAhead(unsigned int workers)
    : m_pState(std::make_shared<State>()), m_nWorkers(std::max(1u, workers))
{
}

CFrameDecodeAhead::~CFrameDecodeAhead()
{
    Stop();
}

void CFrameDecodeAhead::Replace(std::vector<Job> jobs)
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->queue.assign(jobs.begin(), jobs.end());
    const unsigned int wanted = (unsigned int)std::min<size_t>(m_nWorkers, m_pState->queue.size());
    while (m_pState->running < wanted)
    {
        ++m_pState->running;
        std::thread([state = m_pState] { Work(state); }).detach();
    }
}

void CFrameDecodeAhead::Stop()
{
    std::unique_lock<std::mutex> lock(m_pState->mutex);
    m_pState->queue.clear();
    m_pState->idle.wait(lock, [this] { return m_pState->decoding == 0; });
}

uint64_t CFrameDecodeAhead::DecodedCount() const
{
    return m_pState->decoded.load();
}

bool CFrameDecodeAhead::Busy() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return !m_pState->queue.empty() || m_pState->decoding > 0;
}

void CFrameDecodeAhead::Work(const std::shared_ptr<State>& state)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->queue.empty())
    {
        const Job job = state->queue.front();
        state->queue.pop_front();
        // Counted under the queue's lock, so Stop cannot return between the pop and the decode.
        ++state->decoding;
        lock.unlock();
        // The file's own lock makes this and a frame shown meanwhile one decode: whichever comes second
        // finds the image made.
        if (job.first->DecodeImageAhead(job.second)) ++state->decoded;
        lock.lock();
        --state->decoding;
        if (state->decoding == 0) state->idle.notify_all();
    }
    --state->running;
}
