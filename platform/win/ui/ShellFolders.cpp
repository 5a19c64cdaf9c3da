/*
 * Asks Qt for a standard location, checks that the folder really exists, and only then writes the
 * caller's path.
 */
#include "ShellFolders.h"

#include "CWinApp.h"
#include "QtConvert.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

bool GetAppDataFolder(CString& strPath)
{
    const QByteArray home = qgetenv("TARNWICK_HOME");
    const QString base = home.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             : QString::fromLocal8Bit(home);
    // An empty title would make the base folder itself the program's folder, so it counts as
    // failure.
    if (base.isEmpty() || g_strAppTitle.IsEmpty()) return false;
    const QString folder = QDir(base).absoluteFilePath(ToQString(g_strAppTitle));
    // mkpath makes missing parents too and also succeeds when the folder is already there.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return false;
    strPath = FromQString(folder + QLatin1Char('/'));
    return true;
}

bool GetDesktopFolder(CString& strPath)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    strPath = FromQString(folder + QLatin1Char('/'));
    return true;
}
