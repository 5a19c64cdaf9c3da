// The pellucor program itself, offscreen: it listens under its stored port, and a termination request
// ends it through the delegate's shutdown.
#include "AppTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

TEST(AppProgram, ListensAndShutsDownOnTermination)
{
    QTemporaryDir home;
    const int port = apptest::FreePort();
    QDir().mkpath(home.filePath(QStringLiteral("Pellucor")));
    QFile defaults(home.filePath(QStringLiteral("Pellucor/Defaults.json")));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(QJsonDocument(QJsonObject{{QStringLiteral("Client Port"), port}}).toJson());
    defaults.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MENDREL_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QM_PELLUCOR_BUNDLE "/pellucor"), {});
    ASSERT_TRUE(program.waitForStarted());

    int echo = -1;
    QElapsedTimer clock;
    clock.start();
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

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(defaults.readAll()).object();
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
