// The program's data folder: made under the chosen home, and refused rather than replaced by the current
// folder.
#include "ShellFolders.h"

#include "QtConvert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ShellFolders, DataFolderIsMadeUnderTheHomeOrRefused)
{
    QTemporaryDir home;
    qputenv("TARNWICK_HOME", home.path().toLocal8Bit());
    CString path;
    ASSERT_TRUE(GetAppDataFolder(path));
    EXPECT_EQ(ToQString(path), home.path() + QStringLiteral("/Tarnwick/"));
    EXPECT_TRUE(QDir(ToQString(path)).exists());

    // A home that cannot hold folders gives no data folder at all, and the path stays as it was.
    const QString file = home.filePath(QStringLiteral("plain-file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("TARNWICK_HOME", file.toLocal8Bit());
    CString untouched(u"unchanged");
    EXPECT_FALSE(GetAppDataFolder(untouched));
    EXPECT_EQ(untouched, CString(u"unchanged"));
    qunsetenv("TARNWICK_HOME");
}
