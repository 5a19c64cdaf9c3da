// What the memory benchmarks of both viewers share when they page through a series: the process's own
// memory figures, and the pause after each step that lets decoding ahead finish, as it does while a user
// reads each frame, so that what the viewer keeps of frames decoded ahead is counted.
#pragma once

#include "CDicomSeries.h"
#include "CFrameDecodeAhead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

// A line of /proc/<pid>/status in MiB ("VmHWM:" the peak resident memory, "VmRSS:" the present), or -1.
inline double StatusMiB(const std::string& pid, const char* key)
{
    std::ifstream in("/proc/" + pid + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return -1;
}

// Events handled until the series decodes nothing ahead any more (at most ten seconds: a loaded machine
// is slow, never stuck).
inline void SettleDecodeAhead(CDicomSeries* series)
{
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    while (series && series->GetDecodeAhead() && series->GetDecodeAhead()->Busy() && timer.elapsed() < 10000)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
    }
}

// The pages of a PDF file as pdfinfo counts them; 0 when it cannot tell. The print rows compare two
// viewers' jobs only when they printed the same number of pages.
inline int PdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(120000)) return 0;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}
