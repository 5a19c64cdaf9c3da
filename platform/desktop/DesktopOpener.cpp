#include "DesktopOpener.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace
{
// How long the opener is given to say it failed. Openers that hand the file to a program end at once;
// one that runs the program itself is still running then, and is left to run.
constexpr int kAnswerMs = 3000;
} // namespace

int DesktopOpener::run(const QString& argument)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return kNoOpener;
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({argument});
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
        return kNoOpener;
    }
    if (process->state() != QProcess::NotRunning)
    {
        // Still running: it runs the program itself, which must outlive this program's end; it goes when
        // it ends.
        process->setParent(nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return kOpened;
    }
    // A crashed opener is taken as one whose chosen program failed.
    const int result = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 4;
    process->deleteLater();
    return result;
}
