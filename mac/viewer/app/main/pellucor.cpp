// Pellucor: the application object, its delegate with the main window, the end of launching once the
// event loop runs, and the delegate's shutdown after it.
#include "AppDelegate.h"
#include "NSApplication.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellucor"));
    NSApplication::sharedApplication();

    AppDelegate delegate;
    NSApp->setDelegate(&delegate);
    delegate.awakeFromNib();
    // The application ends when its last window closed (the delegate asks for it).
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    QTimer::singleShot(0, &app, [&delegate] { delegate.applicationDidFinishLaunching(); });
    const int result = QApplication::exec();
    delegate.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
    return result;
}
