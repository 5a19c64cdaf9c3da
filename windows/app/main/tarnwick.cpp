// The viewer program: starts the application object, runs the event loop and writes the options at exit.
#include "CDicomDoc.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CDicomSeriesView.h"
#include "CKelmoDicomApp.h"
#include "CKelmoDicomView.h"
#include "CMainFrame.h"
#include "ProgramCommandLine.h"
#include "ProgramIdentity.h"
#include "QtConvert.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// The program's own file version, which it writes under "Product Version"; --version gives it after
// the package's, which all the programs share.
const char* const kTarnwickVersion = "1.1.0.0";

ProgramCommandLine DescribeOptions()
{
    ProgramCommandLine line(
        QStringLiteral("tarnwick"),
        ProgramCommandLine::packageVersion() + QStringLiteral(" (file version ") +
            QString::fromLatin1(kTarnwickVersion) + QLatin1Char(')'),
        QStringLiteral("Tarnwick, the viewer of patient discs: opens the DICOM file, folder "
                       "or DICOMDIR named, else the DICOMDIR in the current folder."));
    // Switches of the program's own (their value is not a path); "/l" and "/m" are the same.
    line.addOption(QCommandLineOption(
        QStringLiteral("l"), QStringLiteral("Taken from the Windows command line; its value is not opened."),
        QStringLiteral("value")));
    line.addOption(QCommandLineOption(
        QStringLiteral("m"), QStringLiteral("Taken from the Windows command line; its value is not opened."),
        QStringLiteral("value")));
    line.addPositionalArgument(QStringLiteral("path"),
                               QStringLiteral("A DICOM file, folder or DICOMDIR to open."),
                               QStringLiteral("[path]"));
    // The Windows form "/l" of a switch is read as "-l".
    line.setArgumentRewrite(
        [](const QStringList& arguments)
        {
            QStringList out;
            for (const QString& argument : arguments)
            {
                const QString lower = argument.toLower();
                out << (lower == QStringLiteral("/l") || lower == QStringLiteral("/m")
                            ? QStringLiteral("-") + lower
                            : argument);
            }
            return out;
        });
    return line;
}

// With TARNWICK_SHOWN_REPORT set to a path, the empty file "<path>.image" marks the first paint of the
// frames or series view while the active series has a frame: how soon a user sees the first image, for
// scripts and benchmarks that run the program whole.
class ShownReporter : public QObject
{
  public:
    ShownReporter(const CKelmoDicomApp& app, QString path) : m_app(app), m_strPath(std::move(path)) {}

  protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            IsImageView(static_cast<QWidget*>(object)))
        {
            const CDicomDoc* doc = m_app.GetDocument();
            CDicomSeries* active = doc ? doc->GetActiveSeries() : nullptr;
            if (active && active->GetFrameCount() > 0)
            {
                // A mark that cannot be made is not tried again either.
                QFile(m_strPath + QStringLiteral(".image")).open(QIODevice::WriteOnly);
                QCoreApplication::instance()->removeEventFilter(this);
            }
        }
        return false;
    }

  private:
    bool IsImageView(const QWidget* widget) const
    {
        const CMainFrame* frame = m_app.GetMainFrame();
        const CKelmoDicomView* tabs = frame ? frame->GetTabView() : nullptr;
        if (!tabs || !widget->isVisible()) return false;
        return (tabs->GetImageView() && widget == tabs->GetImageView()->GetWidget()) ||
               (tabs->GetSeriesView() && widget == tabs->GetSeriesView()->GetWidget());
    }

    const CKelmoDicomApp& m_app;
    const QString m_strPath;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication::setApplicationName(QStringLiteral("tarnwick"));
    QApplication::setApplicationVersion(QString::fromLatin1(kTarnwickVersion));
    // Read before the application object opens the display: help, version and refusals need none.
    if (const std::optional<int> done = DescribeOptions().parse(argc, argv)) return *done;
    QApplication qapp(argc, argv);
    SetProgramIdentity(QStringLiteral("quillmere-tarnwick"), QStringLiteral("quillmere-tarnwick"));
    InitWinApplication();
    CKelmoDicomApp app;
    app.m_fnQuit = [] { QCoreApplication::exit(0); };
    // Installed before the start-up opens the disc: the first image may paint while it still loads.
    std::unique_ptr<ShownReporter> shown;
    if (qEnvironmentVariableIsSet("TARNWICK_SHOWN_REPORT"))
    {
        shown = std::make_unique<ShownReporter>(app, qEnvironmentVariable("TARNWICK_SHOWN_REPORT"));
        qapp.installEventFilter(shown.get());
    }
    std::vector<CString> vArgs;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        vArgs.push_back(FromQString(args[i]));
    if (!app.InitInstance(vArgs)) return 1;
    // A window closed while the disc was still loading has asked to end already.
    const int rc = app.IsQuitRequested() ? 0 : QApplication::exec();
    app.ExitInstance();
    return rc;
}
