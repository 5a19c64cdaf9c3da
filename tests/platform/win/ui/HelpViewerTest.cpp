// The help pages of a program where the desktop has no opener for them (no xdg-open).
#include "CWinApp.h"
#include "WinServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace
{
// Sets an environment variable for the scope and puts the old value back.
class EnvScope
{
  public:
    EnvScope(const char* name, const QByteArray& value) : m_name(name), m_set(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvScope()
    {
        if (m_set)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

  private:
    const char* m_name;
    bool m_set;
    QByteArray m_old;
};

QTextBrowser* HelpWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("HelpWindow") && widget->isVisible())
            return qobject_cast<QTextBrowser*>(widget);
    return nullptr;
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

TEST(HelpViewer, WithoutADesktopOpenerThePagesShowInTheProgramsOwnWindow)
{
    // The pages lie in "help" beside the program, as in the build tree.
    const QString help = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
    ASSERT_FALSE(QFileInfo::exists(help)) << "left over: " << help.toStdString();
    ASSERT_TRUE(QDir().mkpath(help));
    WriteText(help + QStringLiteral("/index.html"), "<html><body><h1>Contents</h1></body></html>");
    WriteText(help + QStringLiteral("/4711.html"), "<html><body><h1>Measuring lines</h1></body></html>");
    {
        // No opener can be found: an empty PATH and no desktop named.
        QTemporaryDir empty;
        EnvScope path("PATH", empty.path().toLocal8Bit());
        EnvScope desktop("XDG_CURRENT_DESKTOP", QByteArray());
        EnvScope session("DESKTOP_SESSION", QByteArray());
        ASSERT_EQ(HelpWindow(), nullptr);
        CWinServices::HelpViewer().Show(4711, HH_HELP_CONTEXT);
        QTextBrowser* window = HelpWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->source(), QUrl::fromLocalFile(help + QStringLiteral("/4711.html")));
        EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Measuring lines")));
        // Context 0 is the contents page, in the same window.
        CWinServices::HelpViewer().Show(0, HH_HELP_CONTEXT);
        EXPECT_EQ(HelpWindow(), window);
        EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Contents")));
        window->close();
        QApplication::processEvents();
    }
    QDir(help).removeRecursively();
}
