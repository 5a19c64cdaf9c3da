// The pellucor program itself, offscreen: it listens under its stored port, a termination request ends
// it through the delegate's shutdown, and a second start hands its files to the running one.
#include "AppTestSupport.h"
#include "SingleInstance.h"
#include "ViewerTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <sys/un.h>

// Runs the built program as a child process with its home in a temporary folder, so the stored
// defaults are the only thing passed in and can be read back after it ends. The port is seeded
// before the start, the listener is probed from outside with echoscu, and the program is then
// asked to terminate. What it stored and whether the port is free are checked only after it has
// exited.
TEST(AppProgram, ListensAndShutsDownOnTermination)
{
    QTemporaryDir home;
    const int port = apptest::FreePort();
    // The folder has to be made first, because opening a QFile for writing does not create missing
    // folders.
    QDir().mkpath(home.filePath(QStringLiteral("Pellucor")));
    QFile defaults(home.filePath(QStringLiteral("Pellucor/Defaults.json")));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(QJsonDocument(QJsonObject{{QStringLiteral("Client Port"), port}}).toJson());
    // Closing flushes the text to disk; the program must find the complete file when it starts.
    defaults.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MENDREL_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QM_PELLUCOR_BUNDLE "/pellucor"), {});
    ASSERT_TRUE(program.waitForStarted());

    // Any value but 0 will do, so that the loop runs at least once.
    int echo = -1;
    QElapsedTimer clock;
    clock.start();
    // A started process is not yet a listening one, so the echo is repeated until it succeeds. The
    // loop gives up after 30 seconds, or at once when the program has ended and no answer can
    // come.
    while (echo != 0 && clock.elapsed() < 30000 && program.state() == QProcess::Running)
    {
        QProcess echoscu;
        echoscu.start(QStringLiteral("echoscu"),
                      {QStringLiteral("-aec"), QStringLiteral("KELMOMAC1"), QStringLiteral("127.0.0.1"),
                       QString::number(port)});
        echoscu.waitForFinished(30000);
        echo = echoscu.exitCode();
        if (echo != 0) QThread::msleep(200);
    }
    EXPECT_EQ(echo, 0);

    // On Unix this sends SIGTERM. A program that did not handle it would be killed by the signal
    // and reported as CrashExit, so the NormalExit below shows that it left on its own.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(defaults.readAll()).object();
    // Only the port was seeded, so this value and the next were stored by the program itself. A
    // missing key would read as 0.
    EXPECT_EQ(stored.value(QStringLiteral("One Series Per US File")).toInt(), 2);
    EXPECT_EQ(stored.value(QStringLiteral("One Series Per MG File")).toInt(), 2);
    // Written by the shutdown.
    EXPECT_TRUE(stored.contains(QStringLiteral("Last Path URL")));
    // The listener let its port go.
    QProcess late;
    late.start(QStringLiteral("echoscu"), {QStringLiteral("-aec"), QStringLiteral("KELMOMAC1"),
                                           QStringLiteral("127.0.0.1"), QString::number(port)});
    late.waitForFinished(30000);
    EXPECT_NE(late.exitCode(), 0);
}

namespace
{
// Leaves a socket file under the name with nothing listening on it, as a copy that crashed would.
void LeaveStaleSocket(const QString& name)
{
    const QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed, so that the path copied below stays terminated; the length check keeps at least one
    // byte free for that.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ::unlink(path.constData());
    // Binding is what creates the socket file, and closing the descriptor does not remove it. As
    // listen is never called, a connection to it is refused.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
}

// The report of the series a program opened once it is written; empty after the time-out.
QJsonArray WaitForReport(const QString& path, QProcess& program)
{
    QElapsedTimer clock;
    clock.start();
    // Polls until the report can be opened, and stops early if the program ends, since nobody
    // would write it then.
    while (clock.elapsed() < 30000 && program.state() == QProcess::Running)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) return QJsonDocument::fromJson(file.readAll()).array();
        QThread::msleep(100);
    }
    return {};
}
} // namespace

TEST(AppProgram, ASecondStartHandsItsFilesToTheRunningOneAndEnds)
{
    // Holds the sample disc's folder, which must outlive both programs because the files are read
    // from it.
    auto disc = MakeSampleDisc();
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("Pellucor")));
    QFile defaults(home.filePath(QStringLiteral("Pellucor/Defaults.json")));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(QJsonDocument(QJsonObject{{QStringLiteral("Client Port"), apptest::FreePort()}}).toJson());
    defaults.close();
    // A crashed copy's socket does not keep the first start from running.
    const QString name = SingleInstance::socketName(QStringLiteral("Pellucor"), defaults.fileName());
    LeaveStaleSocket(name);

    const QString report = home.filePath(QStringLiteral("opened.json"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MENDREL_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Names the file the program reports its opened series to. Both starts share this environment,
    // and with it the home from which the socket name follows.
    environment.insert(QStringLiteral("MENDREL_OPENED_SERIES"), report);
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(QM_PELLUCOR_BUNDLE "/pellucor"), {});
    ASSERT_TRUE(first.waitForStarted());
    // Started without files, the program reports an empty list. Waiting for it also keeps the
    // second start from racing the first.
    EXPECT_EQ(WaitForReport(report, first), QJsonArray());
    // An empty array also comes back when the program ended early, so its state is checked as
    // well.
    ASSERT_EQ(first.state(), QProcess::Running);
    // Otherwise the next wait would return at once with this old, empty report.
    QFile::remove(report);

    // The second start names the disc's DICOMDIR relative to its own working folder.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(disc->path());
    // The first program runs in another working folder, so the bare name reaches the disc only if
    // it is resolved against the second one's folder.
    second.start(QStringLiteral(QM_PELLUCOR_BUNDLE "/pellucor"), {QStringLiteral("DICOMDIR")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    const QJsonArray opened = WaitForReport(report, first);
    EXPECT_GT(opened.size(), 0);
    // Each entry is an array that starts with a number; a missing or non-numeric one reads as 0
    // and fails.
    for (const QJsonValue& series : opened)
        EXPECT_GT(series.toArray().at(0).toInt(), 0);
    // Taking over the files must not end the running program; it goes only when asked to below.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
}
