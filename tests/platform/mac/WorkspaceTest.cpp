// The desktop's workspace over its opener: stand-ins for xdg-open on the search path answer as the real
// one does, and an opener that finds no program for the file is a failure the caller can act on.
#include "NSFileManager.h"
#include "NSWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
struct SearchPath
{
    explicit SearchPath(const QString& only) : saved(qgetenv("PATH")) { qputenv("PATH", only.toUtf8()); }
    ~SearchPath() { qputenv("PATH", saved); }
    QByteArray saved;
};
} // namespace

TEST(Workspace, AnOpenerThatFindsNoProgramIsAFailureAndTheFileReachesItAsOneArgument)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString guide = dir.filePath(QStringLiteral("the guide; $(x).pdf"));
    QFile(guide).open(QIODevice::WriteOnly);
    const QString got = dir.filePath(QStringLiteral("argument"));
    SearchPath path(bin + QStringLiteral(":/usr/bin:/bin"));
    const struct
    {
        const char* body;
        bool opened;
    } cases[] = {
        {"exit 0", true},
        // "No applications found for mimetype: application/pdf": a desktop with xdg-utils and no viewer.
        {"echo 'No applications found for mimetype: application/pdf' >&2; exit 3", false},
        {"exit 4", false},
    };
    for (const auto& c : cases)
    {
        QFile::remove(got);
        QFile opener(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + got.toUtf8() + "'\n" + c.body + "\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(NSWorkspace::sharedWorkspace().openFile(guide), c.opened) << c.body;
        QFile argument(got);
        ASSERT_TRUE(argument.open(QIODevice::ReadOnly)) << c.body;
        EXPECT_EQ(QString::fromUtf8(argument.readAll()), guide) << c.body;
    }
    // An address goes as it is written.
    EXPECT_FALSE(NSWorkspace::sharedWorkspace().openURL(QUrl(QStringLiteral("https://www.example.org/a b"))));
    QFile argument(got);
    ASSERT_TRUE(argument.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(argument.readAll()), QStringLiteral("https://www.example.org/a%20b"));
    // No opener at all.
    QFile::remove(bin + QStringLiteral("/xdg-open"));
    SearchPath none(bin);
    EXPECT_FALSE(NSWorkspace::sharedWorkspace().openFile(guide));
}

// The documents folder the data folder lies in, as the README gives the rule: the desktop's user folders
// (XDG_DOCUMENTS_DIR in ~/.config/user-dirs.dirs) when they name one, else ~/Documents; never the home
// itself for want of that file (xdg-user-dir's answer then).
TEST(Workspace, TheDocumentsFolderIsTheDesktopsOrDocumentsInTheHome)
{
    QTemporaryDir home;
    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("MENDREL_HOME")};
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("MENDREL_HOME");
    const QString none = NSFileManager::pathForDirectory(NSDocumentDirectory);
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config"))));
    QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    dirs.close();
    const QString named = NSFileManager::pathForDirectory(NSDocumentDirectory);
    qputenv("MENDREL_HOME", home.filePath(QStringLiteral("moved")).toUtf8());
    const QString moved = NSFileManager::pathForDirectory(NSDocumentDirectory);
    qputenv("HOME", saved[0]);
    saved[1].isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", saved[1]);
    saved[2].isNull() ? qunsetenv("MENDREL_HOME") : qputenv("MENDREL_HOME", saved[2]);
    EXPECT_EQ(none, home.filePath(QStringLiteral("Documents")));
    EXPECT_EQ(named, home.filePath(QStringLiteral("Dokumente")));
    EXPECT_EQ(moved, home.filePath(QStringLiteral("moved/Documents")));
}
