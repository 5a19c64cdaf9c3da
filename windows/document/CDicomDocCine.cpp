// The document's cine: the Play commands step the active series on the user interface thread, turning
// the message pump between frames so the views paint and a press or a tool command can end the run.
#include "CDicomDoc.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CMessagePump.h"
#include "MouseTools.h"

#include <algorithm>
#include <chrono>
#include <thread>

double CDicomDoc::GetCineInterval() const
{
    CDicomSeries* pSeries = GetActiveSeries();
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    const double dFrameTime = pFile ? pFile->m_dFrameTime : 0.0;
    // A missing or senseless Frame Time plays at 15 frames per second.
    return dFrameTime > 0 && dFrameTime < 60000 ? dFrameTime : 66.7;
}

void CDicomDoc::PlayCine(CineMode mode)
{
    CDicomSeries* pSeries = GetActiveSeries();
    if (!pSeries || pSeries->GetFrameCount() < 2) return;
    const int nPrevious = g_nMouseTool == TOOL_CINE ? TOOL_PAN_HAND : g_nMouseTool;
    g_nMouseTool = TOOL_CINE;
    OnMouseToolChanged();

    // A run that would end at once starts over from the other end.
    const long nLast = static_cast<long>(pSeries->GetFrameCount()) - 1;
    if ((mode == CineMode::Play || mode == CineMode::FastForward) && pSeries->GetActiveFrame() >= nLast)
        SetActiveFrame(0);
    else if (mode == CineMode::Reverse && pSeries->GetActiveFrame() <= 0)
        SetActiveFrame(static_cast<int>(nLast));

    using Clock = std::chrono::steady_clock;
    const bool bFast = mode == CineMode::FastForward;
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(bFast ? 0.0 : GetCineInterval()));
    int nDirection = mode == CineMode::Reverse ? -1 : 1;
    auto due = Clock::now() + interval;
    bool bEnded = false; // the run reached its end
    while (g_nMouseTool == TOOL_CINE)
    {
        // The pump paints the last frame and delivers the press or command that ends the run.
        if (CMessagePump::PumpUntilQuit() || g_nMouseTool != TOOL_CINE) break;
        if (!bFast)
        {
            const auto now = Clock::now();
            if (now < due)
            {
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(due - now, std::chrono::milliseconds(2)));
                continue;
            }
            // A slow paint delays the next frame rather than making frames pile up.
            due = std::max(due + interval, now);
        }
        // The series may have been closed or changed while the pump ran.
        pSeries = GetActiveSeries();
        if (!pSeries || pSeries->GetFrameCount() < 2)
        {
            bEnded = true;
            break;
        }
        const long n = static_cast<long>(pSeries->GetFrameCount());
        const long a = std::clamp<long>(pSeries->GetActiveFrame(), 0, n - 1);
        long b = a + nDirection;
        switch (mode)
        {
        case CineMode::Play:
        case CineMode::FastForward:
        case CineMode::Reverse:
            if (b < 0 || b >= n) bEnded = true;
            break;
        case CineMode::Loop:
            b = (a + 1) % n;
            break;
        case CineMode::Sweep:
            if (b < 0 || b >= n)
            {
                nDirection = -nDirection;
                b = a + nDirection;
            }
            break;
        }
        if (bEnded) break;
        SetActiveFrame(static_cast<int>(b));
        if (m_fnCineFrameShown) m_fnCineFrameShown();
    }
    if (g_nMouseTool == TOOL_CINE)
    {
        g_nMouseTool = nPrevious;
        OnMouseToolChanged();
    }
}
