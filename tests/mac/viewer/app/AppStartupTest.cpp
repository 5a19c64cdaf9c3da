// Start-up, the listener and shutdown of the shell, offscreen over an empty defaults store.
#include "AppTestSupport.h"
#include "CDicomDir.h"
#include "DICOMSeries.h"
#include "DicomNetLib.h"
#include "NSColorPanel.h"
#include "NetTestSupport.h"
#include "NSMainWindow.h"
#include "NSSecondWindow.h"
#include "NSViewMPR.h"
#include "NSSlider.h"
#include "NSViewSeries.h"
#include "NSUserNotification.h"
#include "ViewerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QGuiApplication>
#include <QTemporaryDir>

using apptest::Shell;

namespace
{
// echoscu's exit code against the local listener with the AE title.
int Echo(int port, const QString& aeTitle)
{
    // waitForFinished blocks this thread without running the application's event loop, so echoscu
    // gets its answer only if the listener works independently of that loop.
    QProcess p;
    p.start(QStringLiteral("echoscu"),
            {QStringLiteral("-aec"), aeTitle, QStringLiteral("127.0.0.1"), QString::number(port)});
    p.waitForFinished(30000);
    // A crashed echoscu gives -1, so it cannot pass for the exit code 0 that callers expect of a
    // successful echo.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

TEST(AppStartup, FirstStartSplitsSeriesMakesFoldersAndListens)
{
    Shell shell;
    // Kept in a variable because the echo below has to reach the same port that the launch was
    // given.
    const int port = apptest::FreePort();
    shell.defaults().setInteger_forKey(port, QStringLiteral("Client Port"));
    shell.launch();

    // The store was empty, so start-up itself wrote the 2. This is the value that switches
    // splitting on, as the two flags below show; a stored 1 leaves it off.
    EXPECT_EQ(shell.defaults().integerForKey(QStringLiteral("One Series Per US File")), 2);
    EXPECT_EQ(shell.defaults().integerForKey(QStringLiteral("One Series Per MG File")), 2);
    EXPECT_TRUE(CDicomDir::m_bOneSeriesPerUSFile);
    EXPECT_TRUE(CDicomDir::m_bOneSeriesPerMGFile);
    const QString data = shell.home.path() + QStringLiteral("/Documents/Kelmo Data");
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Dictionaries")).isDir());
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Templates")).isDir());
    // With no stored path the shell starts in Documents of its own home.
    EXPECT_EQ(shell.delegate.pathURL, QUrl::fromLocalFile(shell.home.path() + QStringLiteral("/Documents")));
    EXPECT_TRUE(shell.driver.alerts.empty());

    EXPECT_EQ(shell.delegate.strThisAETitle, QStringLiteral("KELMOMAC1"));
    // Nothing is stored for connections and timeout, so these are the fallback values, the same
    // that a stored 0 gives.
    EXPECT_EQ(g_nMaxJobs, 2);
    EXPECT_EQ(g_nTimeOut, 60);
    // Exit code 0 means that the listener accepted the association under this title and answered
    // the verification request.
    EXPECT_EQ(Echo(port, QStringLiteral("KELMOMAC1")), 0);

    // Both windows are up, the series tab shown, the slider off without a series.
    ASSERT_NE(shell.delegate.getMainWindow(), nullptr);
    ASSERT_NE(shell.delegate.getSecondWindow(), nullptr);
    EXPECT_TRUE(shell.delegate.getMainWindow()->isVisible());
    EXPECT_TRUE(shell.delegate.getSecondWindow()->isVisible());
    EXPECT_EQ(shell.delegate.selectedTab, 0);
    EXPECT_FALSE(shell.delegate.getSeriesView()->isHidden());
    EXPECT_TRUE(shell.delegate.getFramesView()->isHidden());
    EXPECT_TRUE(shell.delegate.getMPRView()->isHidden());
    EXPECT_TRUE(shell.delegate.getSeriesView()->getDrawCrossReferenceLines());
    EXPECT_TRUE(shell.delegate.getMPRView()->getDrawCrossReferenceLines());

    // The colour panel is shared and no part of either window, so it is shown here to prove that
    // terminate() hides it too.
    NSColorPanel::sharedColorPanel().makeKeyAndOrderFront();
    shell.terminate();
    EXPECT_FALSE(DNL_IsListening());
    // Shutdown stores the current folder, from which the next start takes its path if the folder
    // still exists.
    EXPECT_EQ(shell.defaults().URLForKey(QStringLiteral("Last Path URL")), shell.delegate.pathURL);
    EXPECT_FALSE(NSColorPanel::sharedColorPanel().isVisible());
}

TEST(AppStartup, SplittingKeepsStoredChoices)
{
    Shell shell;
    shell.defaults().setInteger_forKey(apptest::FreePort(), QStringLiteral("Client Port"));
    // The two settings get different values so that each is seen to be read by itself. A start
    // that wrote its first-run value over them would turn this 1 into 2.
    shell.defaults().setInteger_forKey(1, QStringLiteral("One Series Per US File"));
    shell.defaults().setInteger_forKey(2, QStringLiteral("One Series Per MG File"));
    shell.launch();
    EXPECT_FALSE(CDicomDir::m_bOneSeriesPerUSFile);
    EXPECT_TRUE(CDicomDir::m_bOneSeriesPerMGFile);
    EXPECT_EQ(shell.defaults().integerForKey(QStringLiteral("One Series Per US File")), 1);
}

TEST(AppStartup, PortInUseWarnsAndStartsNoListener)
{
    // Stored port 0 stands for 11112: hold it (or find it held by someone else already).
    Shell shell;
    // The port has to be taken before launch(), because the listener is started there.
    apptest::PortHolder holder(11112);
    shell.defaults().setInteger_forKey(0, QStringLiteral("Client Port"));
    shell.launch();
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    // It names the port and says what it means: no node runs.
    EXPECT_EQ(shell.driver.alerts[0].messageText,
              QStringLiteral("The listener's port %1 is in use by another program, so no DICOM node runs: "
                             "other nodes cannot send studies here. Choose another port in Network Setup, or "
                             "close the program that holds it, and start again.")
                  .arg(11112));
    // Left up without a modal run: the files the program was started with load meanwhile.
    EXPECT_FALSE(shell.driver.alerts[0].modal);
    EXPECT_FALSE(DNL_IsListening());

    // The node's own requests do not need its listener: the echo of Add DICOM Node and Network Setup
    // reaches a peer with the node's AE title, and a failed one says why.
    EXPECT_EQ(DNL_GetAETitle(), CStringA("KELMOMAC1"));
    const int peerPort = nettest::FreePort();
    const pid_t peer = nettest::Spawn({"storescp", "-aet", "PEER", std::to_string(peerPort)});
    // Connecting waits until storescp accepts connections; without it the echo could come before
    // the peer is listening. The connection itself is not needed and is closed at once.
    nettest::Close(nettest::Connect(peerPort, 8000));
    CStringA why;
    EXPECT_TRUE(DNL_RequestCEcho("PEER", "127.0.0.1", (unsigned)peerPort, false, &why)) << why.GetString();
    nettest::Stop(peer);
    // The same request goes to the same port, now with nobody listening, so the system refuses the
    // connection and that reason has to arrive in the text.
    EXPECT_FALSE(DNL_RequestCEcho("PEER", "127.0.0.1", (unsigned)peerPort, false, &why));
    EXPECT_NE(why.Find("refused"), -1) << why.GetString();
}

TEST(AppStartup, NotificationsAreShownWhileActiveAndInTheStatusLineWithoutADesktopService)
{
    // No session bus to reach: the desktop's notification service takes nothing.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // The centre is a single object that outlives the shell; the checks after the block depend on
    // this.
    NSUserNotificationCenter& centre = NSUserNotificationCenter::defaultUserNotificationCenter();
    NSUserNotification note;
    note.title = QStringLiteral("Retrieve finished");
    note.informativeText = QStringLiteral("C-MOVE from ARCHIVE: Success");
    {
        apptest::LaunchedShell shell;
        // Launching makes the shell the centre's delegate. When the block ends the shell is
        // destroyed, and it must have withdrawn itself by then, or the centre would keep a
        // dangling pointer.
        ASSERT_EQ(centre.delegate(), &shell.delegate);
        // The shell presents notifications while it is the active program too.
        std::vector<NSUserNotification> shown;
        // The sink holds a reference to the local vector, so it has to be removed before that
        // vector goes out of scope.
        NSUserNotificationCenter::setSinkForTesting([&](const NSUserNotification& n) { shown.push_back(n); });
        QWidget* window = shell.delegate.getMainWindow();
        ASSERT_NE(window, nullptr);
        window->show();
        window->activateWindow();
        // Activation arrives as an event, so events are processed until the state changes, for 50
        // rounds at most; the check after the loop reports a window that never became active.
        for (int i = 0; i < 50 && QGuiApplication::applicationState() != Qt::ApplicationActive; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
        centre.deliverNotification(note);
        NSUserNotificationCenter::setSinkForTesting(nullptr);
        EXPECT_EQ(shown.size(), 1u);

        // Delivered a second time now that the sink is gone, so the note takes the normal way.
        // With no service to show it, title and text appear joined by a colon in the status line.
        centre.deliverNotification(note);
        auto* bar = window->findChild<QStatusBar*>(QStringLiteral("statusNotifications"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->currentMessage(), QStringLiteral("Retrieve finished: C-MOVE from ARCHIVE: Success"));
    }
    // A shell that is gone is neither asked nor drawn into.
    EXPECT_EQ(centre.delegate(), nullptr);
    // No check follows: the test passes if neither call touches the destroyed shell.
    centre.deliverNotification(note);
    centre.removeAllDeliveredNotifications();
}

TEST(AppStartup, NetworkSettingsGiveJobsAndTimeOut)
{
    struct Case
    {
        int connections, timeout;
        int jobs, seconds;
    };
    // Each row gives the stored connections and timeout, then the expected jobs and seconds.
    // Stored values are positions in a list of choices: connections 5 gives 65535 jobs and timeout
    // 9 gives 180 seconds. Values outside 0 to 5 and 0 to 9, such as 6 and 10 or the negative
    // ones, give the same 2 and 60 as 0.
    const Case cases[] = {{0, 0, 2, 60},      {1, 1, 1, 5},   {4, 8, 8, 120},
                          {5, 9, 65535, 180}, {6, 10, 2, 60}, {-1, -3, 2, 60}};
    Shell shell;
    const int port = apptest::FreePort();
    shell.defaults().setInteger_forKey(port, QStringLiteral("Client Port"));
    shell.defaults().setObject_forKey(QStringLiteral("NODE7"), QStringLiteral("Client AE Title"));
    shell.launch();
    for (const Case& c : cases)
    {
        shell.defaults().setInteger_forKey(c.connections, QStringLiteral("Maximum Connections"));
        shell.defaults().setInteger_forKey(c.timeout, QStringLiteral("Service Timeout"));
        // Applies the changed settings to the running shell, so one launch serves all rows.
        shell.delegate.updateNetwork();
        EXPECT_EQ(g_nMaxJobs, c.jobs) << c.connections;
        EXPECT_EQ(g_nTimeOut, c.seconds) << c.timeout;
    }
    EXPECT_EQ(shell.delegate.strThisAETitle, QStringLiteral("NODE7"));
    // The listener runs again after each restart, under the stored title.
    EXPECT_EQ(Echo(port, QStringLiteral("NODE7")), 0);
    // Both are globals that outlive the shell. They are put back explicitly, so that later tests
    // do not depend on which row of the table comes last.
    g_nTimeOut = 60;
    g_nMaxJobs = 2;
}

TEST(AppStartup, StaleLastPathFallsBackToDocuments)
{
    Shell shell;
    shell.defaults().setInteger_forKey(apptest::FreePort(), QStringLiteral("Client Port"));
    // The folder is never created, so the stored URL is well formed but points to nothing.
    shell.defaults().setURL_forKey(QUrl::fromLocalFile(shell.home.path() + QStringLiteral("/gone")),
                                   QStringLiteral("Last Path URL"));
    shell.launch();
    EXPECT_EQ(shell.delegate.pathURL, QUrl::fromLocalFile(shell.home.path() + QStringLiteral("/Documents")));

    // A folder that exists is kept.
    Shell again;
    // The folder has to exist before launch(), since start-up decides then whether to keep the
    // stored path. This shell has a home of its own, apart from the first one's.
    QDir().mkpath(again.home.path() + QStringLiteral("/scans"));
    again.defaults().setInteger_forKey(apptest::FreePort(), QStringLiteral("Client Port"));
    again.defaults().setURL_forKey(QUrl::fromLocalFile(again.home.path() + QStringLiteral("/scans")),
                                   QStringLiteral("Last Path URL"));
    again.launch();
    EXPECT_EQ(again.delegate.pathURL, QUrl::fromLocalFile(again.home.path() + QStringLiteral("/scans")));
}

TEST(AppShutdown, RemovesExactlyTheAddedPaths)
{
    apptest::LaunchedShell shell;
    const QString base = shell.home.path();
    // The nested folder makes a plain removal of an empty directory insufficient; the whole tree
    // has to go.
    QDir().mkpath(base + QStringLiteral("/Zip0001/inner"));
    // This name begins with the added Zip0001 and also fits the pattern Zip*, so it survives only
    // if paths are compared whole and literally.
    QDir().mkpath(base + QStringLiteral("/Zip00010"));
    QDir().mkpath(base + QStringLiteral("/kept"));
    QFile(base + QStringLiteral("/kept/file")).open(QIODevice::WriteOnly);
    // If the removal followed this link, it would delete kept/file, which was never added.
    QFile::link(base + QStringLiteral("/kept"), base + QStringLiteral("/Zip0001/link"));
    // A file whose name really contains the star. Taken as a wildcard, the added path would remove
    // Zip00010 as well.
    QFile(base + QStringLiteral("/Zip*")).open(QIODevice::WriteOnly);
    shell.delegate.addPathToRemove(base + QStringLiteral("/Zip0001"));
    shell.delegate.addPathToRemove(base + QStringLiteral("/Zip*"));
    // A path that no longer exists must not keep the shutdown from finishing.
    shell.delegate.addPathToRemove(base + QStringLiteral("/missing"));
    shell.terminate();
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/Zip0001")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/Zip*")));
    // Neither a look-alike nor the target of a link inside is touched.
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/Zip00010")).isDir());
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/kept/file")));
}

TEST(AppWindows, ClosingEitherWindowClosesTheOtherAndQuits)
{
    // Round 0 closes the main window and round 1 the second one, each on a fresh shell, since
    // closing ends the program's run.
    for (int which = 0; which < 2; ++which)
    {
        apptest::LaunchedShell shell;
        const QString temporary = shell.home.path() + QStringLiteral("/view.pdf");
        QFile(temporary).open(QIODevice::WriteOnly);
        // Stands for a file the viewer made for the session. It is deleted by the main window's
        // clean-up, so its absence shows that this ran even when the second window was closed
        // first.
        shell.delegate.vcFilesToDelete.push_back(temporary);
        QWidget* main = shell.delegate.getMainWindow();
        QWidget* second = shell.delegate.getSecondWindow();
        ASSERT_TRUE(main && second);
        // Checked before closing, so that a request left over from the previous round cannot
        // satisfy the check below.
        EXPECT_FALSE(NSApp->terminateRequested());
        (which == 0 ? main : second)->close();
        EXPECT_FALSE(main->isVisible()) << which;
        EXPECT_FALSE(second->isVisible()) << which;
        EXPECT_TRUE(NSApp->terminateRequested()) << which;
        EXPECT_EQ(shell.delegate.getMainWindowController()->isClosed, 1);
        EXPECT_EQ(shell.delegate.getSecondWindowController()->isClosed, 1);
        // The main window's clean-up ran in both orders.
        EXPECT_FALSE(QFileInfo::exists(temporary)) << which;
    }
}

TEST(AppWindows, WindowMenuSwitchesViewsAndTabs)
{
    apptest::LaunchedShell shell;
    AppDelegate& d = shell.delegate;
    d.onMenuWindowViewFrames(nullptr);
    EXPECT_EQ(d.selectedTab, 1);
    EXPECT_EQ(d.visibleView(), d.getFramesView());
    d.onMenuWindowViewMPR(nullptr);
    EXPECT_EQ(d.selectedTab, 2);
    EXPECT_EQ(d.visibleView(), d.getMPRView());
    EXPECT_TRUE(d.getSeriesView()->isHidden());
    // A sender that is no segmented control changes nothing.
    QObject other;
    d.onTabClick(&other);
    // Still the MPR tab selected before the call.
    EXPECT_EQ(d.selectedTab, 2);
    d.onMenuWindowViewSeries(nullptr);
    EXPECT_EQ(d.visibleView(), d.getSeriesView());

    NSSecondWindow* second = d.getSecondWindowController();
    d.onMenuWindowViewNetwork(nullptr);
    EXPECT_EQ(second->selectedTab, 1);
    EXPECT_TRUE(second->databaseView()->isHidden());
    EXPECT_FALSE(second->networkView()->isHidden());
    d.onMenuWindowViewDatabase(nullptr);
    EXPECT_EQ(second->selectedTab, 0);
    EXPECT_FALSE(second->databaseView()->isHidden());
    EXPECT_TRUE(second->networkView()->isHidden());

    // The second window's command buttons are on only for commands the program carries.
    for (const auto& [button, action] : NSSecondWindow::buttonCommands())
    {
        auto* b = second->outlet<QPushButton>(button);
        ASSERT_NE(b, nullptr) << button;
        // The expected state is asked of the delegate and not listed here, so the check holds for
        // whatever commands it carries, provided the window derives the buttons' state from the
        // same question.
        EXPECT_EQ(b->isEnabled(), d.respondsToAction(QString::fromLatin1(action))) << button;
    }
    // The network setup button opens the setup window.
    EXPECT_TRUE(second->outlet<QPushButton>("buttonNetworkSetup")->isEnabled());
    int setups = 0;
    // The handler is queued before the click because the setup window runs modally within it. It
    // also has to close the window, or the click would not return.
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            ++setups;
            window->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
        });
    second->outlet<QPushButton>("buttonNetworkSetup")->click();
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    // The image button brings the main window back.
    second->outlet<QPushButton>("buttonSwitch")->click();
    EXPECT_TRUE(d.getMainWindow()->isVisible());
}

TEST(AppStartup, SeriesOpenedBeforeLaunchIsShownWithItsControls)
{
    QTemporaryDir folder;
    const QString image = WriteImage(folder, QStringLiteral("three.dcm"), {QStringLiteral("frames=3")});
    Shell shell;
    shell.defaults().setInteger_forKey(apptest::FreePort(), QStringLiteral("Client Port"));
    AppDelegate& d = shell.delegate;
    // The file goes straight into the document while no window exists yet. The series is therefore
    // there but not active, index -1, until launch() picks it up.
    ASSERT_NE(d.getDocument()->openFile(image), nullptr);
    EXPECT_EQ(d.getDocument()->getActiveSeries(), -1);
    shell.launch();

    DICOMSeries* series = d.getDocument()->getSeries();
    ASSERT_NE(series, nullptr);
    // Tile 0 shows that the series is really placed in the view, not merely active in the
    // document.
    EXPECT_EQ(d.getSeriesView()->getDicomSeriesTile(series->getDICOMSeries()), 0);
    EXPECT_TRUE(d.sliderFrame->isEnabled());
    EXPECT_EQ(d.sliderFrame->minValue(), 0);
    // Frames count from 0, so three frames give a slider from 0 to 2, while the text fields show
    // the number 3.
    EXPECT_EQ(d.sliderFrame->maxValue(), 2);
    EXPECT_EQ(d.textFieldSeriesFrames->text(), QStringLiteral("Series Frames: 3"));
    // The study consists of this one series, so both totals are equal.
    EXPECT_EQ(d.textFieldStudyFrames->text(), QStringLiteral("Study Frames: 3"));
    EXPECT_EQ(d.buttonActiveFrame->text(), QStringLiteral("Active Frame: 0"));
    EXPECT_TRUE(d.buttonActiveFrame->isEnabled());

    // The slider moves the active frame.
    d.sliderFrame->setIntValue(2);
    // Setting the value only moves the knob; sendAction() then runs the slider's action as a
    // user's drag would, and that changes the active frame.
    d.sliderFrame->sendAction();
    EXPECT_EQ(series->getActiveFrame(), 2);
    EXPECT_EQ(d.buttonActiveFrame->text(), QStringLiteral("Active Frame: 2"));

    // Without series the controls rest.
    d.getDocument()->clear();
    // The document is cleared directly, so the shell is told by hand that the series changed
    // before its controls are checked.
    d.onSeriesChanged(true);
    EXPECT_FALSE(d.sliderFrame->isEnabled());
    // The labels keep their captions and lose the number, so no value of the closed series stays
    // on display.
    EXPECT_EQ(d.buttonActiveFrame->text(), QStringLiteral("Active Frame:"));
    EXPECT_EQ(d.textFieldSeriesFrames->text(), QStringLiteral("Series Frames:"));
}
