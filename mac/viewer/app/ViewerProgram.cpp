#include "ViewerProgram.h"

#include "AppDelegate.h"
#include "NSBundle.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSUtilities.h"
#include "OpenProblems.h"
#include "NSUserDefaults.h"
#include "NSWindow.h"
#include "ProgramCommandLine.h"
#include "ProgramIdentity.h"
#ifndef OSTRANE
#include "SingleInstance.h"
#endif
#include "NSViewFrames.h"
#include "NSViewSeries.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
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
// The version the About panel shows.
const char* const kViewerVersion = "3.3.1";

QString ProgramName(const QString& name)
{
    return name.toLower();
}

ProgramCommandLine DescribeOptions(const QString& name)
{
    ProgramCommandLine line(
        ProgramName(name), QString::fromLatin1(kViewerVersion),
        name == QStringLiteral("Ostrane")
            ? QStringLiteral(
                  "Ostrane, the viewer of patient discs: opens the DICOMDIR beside its bundle, or the "
                  "DICOM files, folders and DICOMDIRs named.")
            : QStringLiteral("Pellucor, the DICOM viewer with a study database and a DICOM node: opens the "
                             "DICOM files, folders and DICOMDIRs named."));
    line.addPositionalArgument(QStringLiteral("paths"),
                               QStringLiteral("DICOM files, folders or DICOMDIRs to open."),
                               QStringLiteral("[paths...]"));
    return line;
}

// Paths that name nothing are reported (on the terminal at once, in the window once it is up) and
// not opened.
QStringList ExistingPaths(const QStringList& paths, const QString& name, QStringList& missing)
{
    QStringList existing;
    for (const QString& path : paths)
    {
        if (QFileInfo::exists(path))
            existing << path;
        else
        {
            missing << path;
            std::fprintf(stderr, "%s: %s: not found\n", qPrintable(ProgramName(name)), qPrintable(path));
        }
    }
    return existing;
}

// Marks, as empty files beside `path`, the first paint of the main window ("path.window") and the first
// paint of an image view while a series with frames is active ("path.image"): how soon a user sees
// the window and the first image, for scripts and benchmarks.
class ShownReporter : public QObject
{
  public:
    ShownReporter(AppDelegate& delegate, QString path) : m_delegate(delegate), m_strPath(std::move(path)) {}

  protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !object->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(object);
        QWidget* main = m_delegate.getMainWindow();
        if (!m_bWindow && main && widget->window() == main->window())
            m_bWindow = Mark(QStringLiteral(".window"));
        if (!m_bImage && IsImageView(widget))
        {
            DICOMDocument* document = m_delegate.getDocument();
            DICOMSeries* active = document ? document->getSeries() : nullptr;
            if (active && active->getFrameCount() > 0) m_bImage = Mark(QStringLiteral(".image"));
        }
        if (m_bWindow && m_bImage) QCoreApplication::instance()->removeEventFilter(this);
        return false;
    }

  private:
    bool IsImageView(const QWidget* widget) const
    {
        const QWidget* views[] = {m_delegate.getSeriesView(), m_delegate.getFramesView()};
        return widget->isVisible() &&
               std::find(std::begin(views), std::end(views), widget) != std::end(views);
    }
    bool Mark(const QString& suffix) const
    {
        QFile file(m_strPath + suffix);
        // A mark that cannot be made is not asked for again either.
        file.open(QIODevice::WriteOnly);
        return true;
    }

    AppDelegate& m_delegate;
    const QString m_strPath;
    bool m_bWindow = false, m_bImage = false;
};
#ifdef OSTRANE
// The fonts the views ask for travel in the disc viewer's bundle: a disc opens on a desktop that lacks
// them.
void AddBundleFonts()
{
    const QDir fonts(NSBundle::mainBundle().bundlePath() + QStringLiteral("/Contents/Resources/Fonts"));
    for (const QString& font : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(font));
}
#endif
} // namespace

int RunViewerProgram(int argc, char** argv, const QString& name)
{
    QApplication::setApplicationName(name);
    QApplication::setApplicationVersion(QString::fromLatin1(kViewerVersion));
    // Read before the application object opens the display: help, version and refusals need none.
    ProgramCommandLine commandLine = DescribeOptions(name);
    if (const std::optional<int> done = commandLine.parse(argc, argv)) return *done;
    QApplication app(argc, argv);
    QApplication::setApplicationName(name);
#ifdef OSTRANE
    AddBundleFonts();
#endif
    // The disc viewer has no desktop entry of its own; it shows the full viewer's icon.
    SetProgramIdentity(name == QStringLiteral("Pellucor") ? QStringLiteral("quillmere-pellucor") : QString(),
                       QStringLiteral("quillmere-pellucor"));
    NSApplication::sharedApplication();
    QuitOnSignals(app);
    QStringList missing;
    const QStringList paths = ExistingPaths(commandLine.positionalArguments(), name, missing);
#ifndef OSTRANE
    // A copy already running with the same settings opens the files itself; this start ends there. (The
    // disc viewer keeps to listening on nothing at all, so each of its starts runs on its own.)
    const QString instanceName = SingleInstance::socketName(name, NSUserDefaults::standardPath());
    if (SingleInstance::handOver(instanceName, paths)) return 0;
    SingleInstance instance;
#endif

    AppDelegate delegate;
    NSApp->setDelegate(&delegate);
#ifdef OSTRANE
    delegate.setCommandLinePaths(paths);
#endif
    delegate.awakeFromNib();
    // The application ends when its last window closed (the delegate asks for it).
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    const QString report = qEnvironmentVariable("MENDREL_OPENED_SERIES");
    bool launched = false;
    std::unique_ptr<ShownReporter> shown;
    if (qEnvironmentVariableIsSet("MENDREL_SHOWN_REPORT"))
    {
        shown = std::make_unique<ShownReporter>(delegate, qEnvironmentVariable("MENDREL_SHOWN_REPORT"));
        app.installEventFilter(shown.get());
    }
    QTimer::singleShot(0, &app,
                       [&delegate, &launched, paths, report, missing]
                       {
                           delegate.applicationDidFinishLaunching();
                           // The windows are on screen before anything of the command line is read,
                           // so that what could not be read is told in front of them.
                           NSApp->sendPendingEvents();
                           {
                               // Paths that are not there are told in the one message of the open,
                               // after the files that were found are in.
                               OpenProblems::Scope problems;
                               for (const QString& path : missing)
                                   OpenProblems::add(path, OpenProblems::whyUnreadable(path));
                               delegate.openCommandLineFiles(paths);
                               delegate.openCommandLineDICOMDIRs(paths);
                               // What opened is reported before the scope's message waits for its OK.
                               if (!report.isEmpty()) WriteOpenedSeries(delegate, report);
                           }
                           launched = true;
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
    // A termination request that came while launching (an alert was open) ends the program here.
    const int result = NSApp->terminateRequested() ? 0 : QApplication::exec();
    delegate.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
    return result;
}
