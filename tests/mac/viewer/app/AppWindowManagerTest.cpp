// The shell's windows as a window manager stacks them (openbox on Xvfb, ctest's pellucor_window_manager):
// the port-in-use alert of a start whose listener port is taken stands in front of the main window once
// the main window has been maximised and activated, and it belongs to the main window. Elsewhere (the
// offscreen platform) the test is skipped.
#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

namespace
{
// What xprop says of a property of the root window (no id) or of a window.
QString XProp(const QString& property, WId window = 0)
{
    QProcess p;
    QStringList args;
    if (window)
        args << QStringLiteral("-id") << QString::number(quint64(window));
    else
        args << QStringLiteral("-root");
    args << property;
    p.start(QStringLiteral("xprop"), args);
    if (!p.waitForFinished(20000)) return {};
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The window ids an xprop line lists, in its order.
std::vector<quint64> WindowIds(const QString& line)
{
    std::vector<quint64> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(line); it.hasNext();)
        ids.push_back(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

bool WindowManagerRuns()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb") &&
           XProp(QStringLiteral("_NET_SUPPORTING_WM_CHECK")).contains(QStringLiteral("window id"));
}

long IndexOf(const std::vector<quint64>& ids, WId id)
{
    const auto it = std::find(ids.begin(), ids.end(), quint64(id));
    return it == ids.end() ? -1 : long(it - ids.begin());
}
} // namespace

TEST(UnderWindowManager, ThePortInUseAlertStandsInFrontOfTheMainWindowAndBelongsToIt)
{
    if (!WindowManagerRuns()) GTEST_SKIP() << "needs an X server with a window manager";
    const int port = apptest::FreePort();
    apptest::PortHolder taken(port);
    apptest::Shell shell;
    shell.defaults().setInteger_forKey(port, QStringLiteral("Client Port"));
    shell.launch();
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_EQ(shell.driver.alerts[0].messageText,
              QStringLiteral("The listener's port %1 is in use by another program, so no DICOM node runs: "
                             "other nodes cannot send studies here. Choose another port in Network Setup, or "
                             "close the program that holds it, and start again.")
                  .arg(port));
    QWidget* main = shell.delegate.getMainWindow();
    ASSERT_NE(main, nullptr);
    QWidget* alert = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("NSAlertWindow") && w->isVisible()) alert = w;
    ASSERT_NE(alert, nullptr);
    const WId mainId = main->winId(), alertId = alert->winId();

    // The window manager has done with both windows once it stacks them both, has maximised the main
    // window and its stacking has stayed the same for a second.
    QString stacking, last;
    QElapsedTimer steady;
    const QDeadlineTimer limit(60000);
    bool settled = false;
    while (!limit.hasExpired() && !settled)
    {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        stacking = XProp(QStringLiteral("_NET_CLIENT_LIST_STACKING"));
        const std::vector<quint64> ids = WindowIds(stacking);
        const bool both = IndexOf(ids, mainId) >= 0 && IndexOf(ids, alertId) >= 0 &&
                          XProp(QStringLiteral("_NET_WM_STATE"), mainId).contains(QStringLiteral("MAXIMIZED"));
        if (!both || stacking != last)
        {
            last = stacking;
            steady.restart();
        }
        else if (steady.elapsed() > 1000)
            settled = true;
        QThread::msleep(50);
    }
    ASSERT_TRUE(settled) << stacking.toStdString();
    const std::vector<quint64> ids = WindowIds(stacking);
    EXPECT_GT(IndexOf(ids, alertId), IndexOf(ids, mainId)) << "the alert is behind the main window: "
                                                           << stacking.toStdString();
    // It is the main window's: the window manager keeps it over that window and moves it with it.
    EXPECT_EQ(WindowIds(XProp(QStringLiteral("WM_TRANSIENT_FOR"), alertId)), std::vector<quint64>{quint64(mainId)});

    // Raising the main window (a click on it) leaves the alert in front.
    main->raise();
    main->activateWindow();
    const QDeadlineTimer again(20000);
    bool stillInFront = true;
    QElapsedTimer watched;
    watched.start();
    while (!again.hasExpired() && watched.elapsed() < 1500)
    {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        const std::vector<quint64> now = WindowIds(XProp(QStringLiteral("_NET_CLIENT_LIST_STACKING")));
        if (IndexOf(now, alertId) < IndexOf(now, mainId)) stillInFront = false;
        QThread::msleep(50);
    }
    EXPECT_TRUE(stillInFront);
    NSMacTestDriver::click(alert->findChild<QAbstractButton*>());
    QApplication::processEvents();
}
