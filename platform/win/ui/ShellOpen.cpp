#include "ShellOpen.h"

#include "QtConvert.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace
{
// How long the desktop's opener is given to say it failed. Openers that hand the file to a program
// end at once; one that runs the program itself is still running then, and is left to run.
constexpr int kAnswerMs = 3000;

// The shell's reasons for the opener's exit codes: 2 the file is missing, 3 no program takes it (or a
// tool the opener needs is missing), 4 the program it chose failed.
int ResultOfExit(int code)
{
    switch (code)
    {
    case 0:
        return SE_OPEN_DONE;
    case 2:
        return SE_ERR_FNF;
    default:
        return SE_ERR_NOASSOC;
    }
}

class DesktopOpener : public IShellOpener
{
  public:
    int Open(const CString& path) override
    {
        const QFileInfo info(ToQString(path));
        if (!info.dir().exists()) return SE_ERR_PNF;
        if (!info.exists()) return SE_ERR_FNF;
        if (!info.isReadable()) return SE_ERR_ACCESSDENIED;
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) return SE_ERR_NOASSOC;
        // The path as one argument, whatever characters it holds; no shell in between.
        auto* process = new QProcess(QCoreApplication::instance());
        process->setProgram(opener);
        process->setArguments({info.absoluteFilePath()});
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QEventLoop loop;
        bool failedToStart = false;
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(process, &QProcess::errorOccurred, &loop,
                         [&](QProcess::ProcessError e)
                         {
                             if (e == QProcess::FailedToStart) failedToStart = true;
                             loop.quit();
                         });
        QTimer::singleShot(kAnswerMs, &loop, &QEventLoop::quit);
        process->start();
        if (process->state() != QProcess::NotRunning || !failedToStart) loop.exec();
        if (failedToStart)
        {
            process->deleteLater();
            return SE_ERR_NOASSOC;
        }
        if (process->state() != QProcess::NotRunning)
        {
            // Still running: it runs the program itself, which must outlive this program's end; it goes
            // when it ends.
            process->setParent(nullptr);
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            return SE_OPEN_DONE;
        }
        const int result = process->exitStatus() == QProcess::NormalExit ? ResultOfExit(process->exitCode())
                                                                         : SE_ERR_NOASSOC;
        process->deleteLater();
        return result;
    }
};

IShellOpener* g_opener = nullptr;
} // namespace

IShellOpener& CShellOpen::Opener()
{
    static DesktopOpener desktop;
    return g_opener ? *g_opener : desktop;
}

void CShellOpen::SetOpener(IShellOpener* opener)
{
    g_opener = opener;
}
