#include "ViewerProgram.h"

#include "AppDelegate.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSUserDefaults.h"
#include "NSWindow.h"
#ifndef OSTRANE
#include "SingleInstance.h"
#endif

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// An interrupt or a termination request ends the event loop like a quit, so the delegate still runs
// its shutdown (listener stopped, temporary folders removed). The handler only writes to a socket pair.
int g_signalSockets[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
}

void QuitOnSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSockets) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app,
                     []
                     {
                         char byte = 0;
                         [[maybe_unused]] const ssize_t got = ::read(g_signalSockets[1], &byte, 1);
                         NSApp->terminate();
                     });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Replaced whole, so a reader polling for the file never sees half of it.
void WriteOpenedSeries(AppDelegate& delegate, const QString& path)
{
    QJsonArray series;
    DICOMDocument* document = delegate.getDocument();
    for (uint64_t i = 0; document && i < document->getSeriesCount(); ++i)
        if (DICOMSeries* one = document->getSeries(i))
            series.append(QJsonArray{qint64(one->getFileCount()), qint64(one->getFrameCount())});
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(series).toJson(QJsonDocument::Compact));
    file.commit();
}
} // namespace

int RunViewerProgram(int argc, char** argv, const QString& name)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(name);
    NSApplication::sharedApplication();
    QuitOnSignals(app);
    // Qt took its own options out of the arguments.
    const QStringList paths = AppDelegate::commandLinePaths(QApplication::arguments().mid(1));
#ifndef OSTRANE
    // A copy already running with the same settings opens the files itself; this start ends there. (The
    // disc viewer keeps to listening on nothing at all, so each of its starts runs on its own.)
    const QString instanceName = SingleInstance::socketName(name, NSUserDefaults::standardPath());
    if (SingleInstance::handOver(instanceName, paths)) return 0;
    SingleInstance instance;
#endif

    AppDelegate delegate;
    NSApp->setDelegate(&delegate);
    delegate.awakeFromNib();
    // The application ends when its last window closed (the delegate asks for it).
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    delegate.openCommandLineFiles(paths);
    const QString report = qEnvironmentVariable("MENDREL_OPENED_SERIES");
    bool launched = false;
    QTimer::singleShot(0, &app,
                       [&delegate, &launched, paths, report]
                       {
                           delegate.applicationDidFinishLaunching();
                           delegate.openCommandLineDICOMDIRs(paths);
                           launched = true;
                           if (!report.isEmpty()) WriteOpenedSeries(delegate, report);
                       });
#ifndef OSTRANE
    // Files of later starts open in the windows of this one, which comes to the front.
    std::function<void(const QStringList&)> openHandedOver = [&](const QStringList& handed)
    {
        if (!launched)
        {
            QTimer::singleShot(10, &app, [&openHandedOver, handed] { openHandedOver(handed); });
            return;
        }
        delegate.openCommandLineFiles(handed);
        delegate.openCommandLineDICOMDIRs(handed);
        NSWindow::makeKeyAndOrderFront(delegate.getMainWindow());
        if (!report.isEmpty()) WriteOpenedSeries(delegate, report);
    };
    instance.listen(instanceName, [&openHandedOver](const QStringList& handed) { openHandedOver(handed); });
#endif
    const int result = QApplication::exec();
    delegate.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
    return result;
}
