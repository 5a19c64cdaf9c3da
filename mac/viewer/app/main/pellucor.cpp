// Pellucor: the application object, its delegate with the main window, the end of launching once the
// event loop runs, and the delegate's shutdown after it. Paths on the command line are opened: files
// before launching finished (the launch shows them), DICOMDIRs once the windows are up.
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
    // Qt took its own options out of the arguments; "--" ends the program's options.
    QStringList paths;
    bool options = true;
    for (const QString& argument : QApplication::arguments().mid(1))
    {
        if (options && argument == QStringLiteral("--"))
            options = false;
        else if (!options || !argument.startsWith(QLatin1Char('-')))
            paths << argument;
    }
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
