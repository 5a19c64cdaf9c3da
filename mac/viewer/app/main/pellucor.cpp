// Pellucor: the application object, its delegate with the main window, the end of launching once the
// event loop runs, and the delegate's shutdown after it. Paths on the command line are opened: files
// before launching finished (the launch shows them), DICOMDIRs once the windows are up.
#include "AppDelegate.h"
#include "NSApplication.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// An interrupt or a termination request ends the event loop like a quit, so the delegate still stops
// the listener and removes its temporary folders. The handler only writes to a socket pair.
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
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellucor"));
    NSApplication::sharedApplication();
    QuitOnSignals(app);

    AppDelegate delegate;
    NSApp->setDelegate(&delegate);
    delegate.awakeFromNib();
    // The application ends when its last window closed (the delegate asks for it).
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    // Qt took its own options out of the arguments.
    const QStringList paths = AppDelegate::commandLinePaths(QApplication::arguments().mid(1));
    delegate.openCommandLineFiles(paths);
    QTimer::singleShot(0, &app,
                       [&delegate, paths]
                       {
                           delegate.applicationDidFinishLaunching();
                           delegate.openCommandLineDICOMDIRs(paths);
                       });
    const int result = QApplication::exec();
    delegate.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
    return result;
}
