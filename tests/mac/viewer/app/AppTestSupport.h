// Helpers of the shell's tests: the application's delegate over a private home (empty defaults store and
// Documents folder), started without an event loop, and free ports.
#pragma once

#include "AppDelegate.h"
#include "DADisk.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MacTestSupport.h"
#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSFileManager.h"
#include "NSMenu.h"
#include "NSUserDefaults.h"

#include <arpa/inet.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace apptest
{
// The machine's drives and mounts as a test sets them: files under a private sysfs root
// (block/DEVICE/FILE) and a mount table read in place of the machine's, both given up at the end.
class MediaScope
{
  public:
    MediaScope()
    {
        NSFileManager::setMountTablePath(m_root.filePath(QStringLiteral("mounts")));
        DADisk::setSysfsRoot(m_root.filePath(QStringLiteral("sys")));
    }
    ~MediaScope()
    {
        NSFileManager::setMountTablePath(QString());
        DADisk::setSysfsRoot(QString());
    }
    MediaScope(const MediaScope&) = delete;
    MediaScope& operator=(const MediaScope&) = delete;

    // Call these two in ASSERT_NO_FATAL_FAILURE.
    void Device(const char* device, const char* file, const QByteArray& text) const
    {
        const QString folder = m_root.filePath(QStringLiteral("sys/block/") + QLatin1String(device));
        QDir().mkpath(folder);
        Write(folder + QLatin1Char('/') + QLatin1String(file), text);
    }
    void Mount(const QByteArray& table) const { Write(m_root.filePath(QStringLiteral("mounts")), table); }

    QString Path(const QString& name) const { return m_root.filePath(name); }

  private:
    static void Write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(text);
    }

    QTemporaryDir m_root;
};

// The item with the tag in the menu the titles lead to from the menu bar; null when there is none.
inline NSMenuItem* MenuItem(const QStringList& path, NSInteger tag)
{
    NSMenu* menu = NSApp->mainMenu();
    for (const QString& title : path)
    {
        NSMenuItem* item = menu ? menu->itemWithTitle(title) : nullptr;
        menu = item ? item->submenu() : nullptr;
    }
    return menu ? menu->itemWithTag(tag) : nullptr;
}

// Answers the password dialogs in turn: a text typed and OK, or Cancel for null.
inline void AnswerPasswords(NSMacTestDriver& driver, std::vector<const char*> answers)
{
    for (const char* answer : answers)
        driver.answerModal(
            [answer](QWidget* window)
            {
                if (!answer)
                {
                    window->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
                    return;
                }
                window->findChild<QLineEdit*>(QStringLiteral("textPassword"))
                    ->setText(QString::fromUtf8(answer));
                window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
            });
}

// A port nothing listens on now (bound to port 0 and let go).
inline int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof a;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Holds a port bound on all local addresses while it lives (fd -1 when the port was taken already).
class PortHolder
{
  public:
    explicit PortHolder(int port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(uint16_t(port));
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_fd, 1) != 0)
        {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~PortHolder()
    {
        if (m_fd >= 0) close(m_fd);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

  private:
    int m_fd = -1;
};

// Runs the shell tests' pydicom image writer and reference (image_tool_fixtures.py); its output.
inline QByteArray ImageToolFixtures(const QStringList& args)
{
    const ProcessResult r =
        RunPython3(QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/app/image_tool_fixtures.py")} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

// Puts back the defaults a first run stored, as the next start reads them.
inline void WriteStoredDefaults(const QByteArray& stored)
{
    const QString path = NSUserDefaults::standardPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stored);
    f.close();
    NSUserDefaults::resetStandardUserDefaults();
}

// The shell as the program has it after its main nib loaded: the delegate is the application's, its
// main window is loaded; launch() runs the end of launching, and the scope ends with the delegate's
// termination unless the test ran it. Defaults written before launch() are what the shell starts with.
// A shell given a home folder runs over it, so that a second shell on the same folder is a restart.
class Shell
{
  public:
    explicit Shell(const QString& homeFolder = QString()) : home(homeFolder)
    {
        NSApp->resetTerminateRequest();
        NSApp->setDelegate(&delegate);
        delegate.awakeFromNib();
    }
    ~Shell()
    {
        if (!m_terminated) terminate();
        NSApp->setDelegate(nullptr);
        NSApp->resetTerminateRequest();
    }
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
    // Tests run side by side: a shell whose test stored no port listens on a free one, never on the
    // default port another test's shell may hold.
    void launch()
    {
        if (!defaults().hasKey(QStringLiteral("Client Port")))
            defaults().setInteger_forKey(FreePort(), QStringLiteral("Client Port"));
        delegate.applicationDidFinishLaunching();
    }
    void terminate()
    {
        m_terminated = true;
        delegate.applicationWillTerminate();
    }

    MacHomeScope home;
    NSMacTestDriver driver;
    AppDelegate delegate;

  private:
    bool m_terminated = false;
};

// Launches the shell listening on the port, its node lists kept in the configuration folder.
inline void LaunchWithConfiguration(Shell& shell, int port, const QString& configuration)
{
    shell.defaults().setInteger_forKey(port, QStringLiteral("Client Port"));
    shell.defaults().setURL_forKey(QUrl::fromLocalFile(configuration),
                                   QStringLiteral("Kelmo Configuration Folder"));
    shell.launch();
}

// A shell launched for its whole scope, with what most tests do through it: a file opened as the active
// series, and a menu action performed by its selector's name.
struct LaunchedShell : Shell
{
    LaunchedShell() { launch(); }
    CDicomSeries* open(const QString& path)
    {
        DICOMSeries* series = delegate.openFile(path);
        if (!series) return nullptr;
        delegate.getDocument()->setActiveSeries(int32_t(delegate.getDocument()->getSeriesCount() - 1));
        return series->getDICOMSeries();
    }
    bool perform(const char* action)
    {
        NSMenuItem item(QString::fromLatin1(action), QString::fromLatin1(action));
        return NSActionRegistry<AppDelegate>::shared().perform(delegate, item.action(), &item);
    }
};
} // namespace apptest
