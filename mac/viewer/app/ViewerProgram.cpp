#include "ViewerProgram.h"

#include "AppDelegate.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSViewFrames.h"
#include "NSViewSeries.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <iterator>
#include <memory>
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
} // namespace

int RunViewerProgram(int argc, char** argv, const QString& name)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(name);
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
    const QString report = qEnvironmentVariable("MENDREL_OPENED_SERIES");
    std::unique_ptr<ShownReporter> shown;
    if (qEnvironmentVariableIsSet("MENDREL_SHOWN_REPORT"))
    {
        shown = std::make_unique<ShownReporter>(delegate, qEnvironmentVariable("MENDREL_SHOWN_REPORT"));
        app.installEventFilter(shown.get());
    }
    QTimer::singleShot(0, &app,
                       [&delegate, paths, report]
                       {
                           delegate.applicationDidFinishLaunching();
                           // The windows are on screen before a DICOMDIR of the command line is read.
                           NSApp->sendPendingEvents();
                           delegate.openCommandLineDICOMDIRs(paths);
                           if (!report.isEmpty()) WriteOpenedSeries(delegate, report);
                       });
    const int result = QApplication::exec();
    delegate.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
    return result;
}
