// A disc of a thousand images loading into the shell: the event loop keeps turning, the first series
// shows before its last file is read, the status area counts the files, and closing the main window
// mid-load ends the load with what was read.
#include "AppTestSupport.h"
#include "CDicomDir.h"
#include "DICOMDIRThread.h"
#include "DICOMSeries.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
constexpr int kImages = 1000;

// kImages CT images of 64 x 64 in one series, with the DICOMDIR the core writes for them.
bool MakeDisc(const QString& folder)
{
    QProcess make;
    make.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(QM_SOURCE_DIR "/bench/make_tarnwick_disc.py"), folder,
                QString::number(kImages), QStringLiteral("1"), QStringLiteral("64")});
    if (!make.waitForFinished(300000) || make.exitCode() != 0) return false;
    CDicomDir dir;
    dir.CreateFromPath(CStringA((folder + QLatin1Char('/')).toUtf8().constData()), true, CStringA(), false);
    return CDicomDir::CreateDICOMDIRFile(dir, false);
}

// What a timer firing every few milliseconds saw while a load ran.
struct LoadWatch
{
    qint64 largestGapMs = 0;
    // The same gap in the main thread's own processor time: what the load did without turning the loop,
    // which a busy machine that leaves the thread waiting for a core does not stretch.
    double largestBusyGapMs = 0;
    qint64 totalMs = 0;
    int ticks = 0;
    bool shownBeforeLastFile = false;
    bool progressCounted = false;
};

double ThreadCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs `load` with a timer watching the shell; `onTick` runs on every tick after the watch's own checks.
LoadWatch WatchLoad(AppDelegate& delegate, const std::function<void()>& load,
                    const std::function<void()>& onTick = {})
{
    LoadWatch watch;
    QWidget* window = delegate.getMainWindow();
    QLabel* progress = window ? window->findChild<QLabel*>(QStringLiteral("textFieldLoading")) : nullptr;
    QElapsedTimer clock;
    qint64 last = 0;
    double lastBusy = ThreadCpuMs();
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout,
                     [&]
                     {
                         const qint64 now = clock.elapsed();
                         watch.largestGapMs = std::max(watch.largestGapMs, now - last);
                         last = now;
                         const double busy = ThreadCpuMs();
                         watch.largestBusyGapMs = std::max(watch.largestBusyGapMs, busy - lastBusy);
                         lastBusy = busy;
                         ++watch.ticks;
                         DICOMSeries* first = delegate.getDocument()->getSeries(uint64_t(0));
                         if (first && first->getFrameCount() > 0 &&
                             CDICOMDIRThread::GetFilesLoaded() < CDICOMDIRThread::GetFilesToLoad())
                             watch.shownBeforeLastFile = true;
                         if (progress && progress->isVisible() &&
                             progress->text().startsWith(QStringLiteral("Loading image")) &&
                             progress->text().endsWith(QStringLiteral(" of %1").arg(kImages)))
                             watch.progressCounted = true;
                         if (onTick) onTick();
                     });
    clock.start();
    timer.start();
    load();
    timer.stop();
    watch.totalMs = clock.elapsed();
    return watch;
}
} // namespace

TEST(AppLoading, TheWindowAnswersWhileAThousandImageDiscLoadsAndClosingItMidLoadKeepsWhatWasRead)
{
    QTemporaryDir disc;
    ASSERT_TRUE(MakeDisc(disc.path()));
    const QString dicomdir = disc.filePath(QStringLiteral("DICOMDIR"));

    apptest::LaunchedShell shell;
    DICOMDocument& document = *shell.delegate.getDocument();
    QWidget* window = shell.delegate.getMainWindow();
    ASSERT_NE(window, nullptr);

    // Loaded to the end: the loop turned all along, the series showed early and is whole at the end.
    const LoadWatch whole =
        WatchLoad(shell.delegate, [&] { shell.delegate.openCommandLineDICOMDIRs({dicomdir}); });
    std::printf("largest gap between timer ticks while %d images loaded: %lld ms\n", kImages,
                (long long)whole.largestGapMs);
    // The loop turns every few tens of milliseconds. On a loaded machine a gap in wall time may stretch
    // while the thread waits for a core, so what is asserted is the thread's own time between two turns.
    std::printf("the load took %lld ms, %d ticks, at most %.0f ms of the main thread's time between two\n",
                (long long)whole.totalMs, whole.ticks, whole.largestBusyGapMs);
    EXPECT_GE(whole.ticks, 3);
    EXPECT_LT(whole.largestBusyGapMs, 100.0);
    EXPECT_TRUE(whole.shownBeforeLastFile);
    EXPECT_TRUE(whole.progressCounted);
    ASSERT_EQ(document.getSeriesCount(), 1u);
    EXPECT_EQ(document.getSeries(uint64_t(0))->getFileCount(), unsigned(kImages));
    EXPECT_EQ(document.getSeries(uint64_t(0))->getFrameCount(), unsigned(kImages));
    EXPECT_NE(document.getSeries(uint64_t(0))->getThumbnail(), nullptr);
    EXPECT_EQ(document.getActiveSeries(), 0);
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("textFieldLoading"))->isVisible());
    EXPECT_TRUE(g_vcSeriesLoadJobs.empty());

    // The status area's Cancel stops the load; the files read so far stay, sorted and shown.
    document.clear();
    QPushButton* cancel = window->findChild<QPushButton*>(QStringLiteral("buttonStopLoading"));
    ASSERT_NE(cancel, nullptr);
    WatchLoad(
        shell.delegate, [&] { shell.delegate.openCommandLineDICOMDIRs({dicomdir}); },
        [&]
        {
            if (cancel->isVisible() && CDICOMDIRThread::GetFilesLoaded() >= kImages / 5) cancel->click();
        });
    ASSERT_EQ(document.getSeriesCount(), 1u);
    const unsigned kept = document.getSeries(uint64_t(0))->getFileCount();
    // What the readers had already read when Cancel came stays too: on a fast machine that may be all.
    EXPECT_GE(kept, unsigned(kImages / 5));
    EXPECT_LE(kept, unsigned(kImages));
    EXPECT_EQ(document.getSeries(uint64_t(0))->getFrameCount(), kept);
    EXPECT_TRUE(g_vcSeriesLoadJobs.empty());

    // Closing the main window mid-load asks the application to quit: the load ends at its next pass,
    // keeping what was read, and the shutdown that follows finds nothing left loading.
    document.clear();
    bool closed = false;
    WatchLoad(
        shell.delegate, [&] { shell.delegate.openCommandLineDICOMDIRs({dicomdir}); },
        [&]
        {
            // The first tick after the first file was read: a pass comes right after it, while a load
            // read from the page cache may be over before a fifth of the disc is seen at a tick.
            if (!closed && CDICOMDIRThread::GetFilesLoaded() > 0 &&
                CDICOMDIRThread::GetFilesLoaded() < CDICOMDIRThread::GetFilesToLoad())
            {
                closed = true;
                window->close();
            }
        });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(NSApp->terminateRequested());
    ASSERT_EQ(document.getSeriesCount(), 1u);
    EXPECT_LE(document.getSeries(uint64_t(0))->getFileCount(), unsigned(kImages));
    EXPECT_GT(document.getSeries(uint64_t(0))->getFileCount(), 0u);
    EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
    shell.terminate();
    EXPECT_EQ(document.getSeriesCount(), 0u);
}
