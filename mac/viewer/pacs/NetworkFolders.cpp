/*
 * Looks up a folder through a URL kept in the user defaults and creates the folder when it is
 * missing. The configuration pair runs both steps on one fixed key.
 */
#include "NetworkFolders.h"

#include "NSFileManager.h"
#include "NSUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace
{
const NSString kConfigurationKey = QStringLiteral("Kelmo Configuration Folder");
}

NSString NetworkFolderPath(const NSString& key)
{
    const QUrl url = NSUserDefaults::standardUserDefaults().URLForKey(key);
    // A stored URL that is not a file URL also gives an empty path, so EnsureNetworkFolder then
    // falls back to the default folder.
    return url.isLocalFile() ? url.toLocalFile() : NSString();
}

bool EnsureNetworkFolder(const NSString& key, const NSString& name)
{
    NSString folder = NetworkFolderPath(key);
    const bool stored = !folder.isEmpty();
    if (!stored)
    {
        const NSString data = NSFileManager::pathForDirectory(NSDocumentDirectory) + QStringLiteral("/Kelmo Data");
        // The mkdir below makes a single level, so the parent has to exist first.
        QDir().mkpath(data);
        folder = data + QStringLiteral("/") + name;
    }
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) return false;
    if (!QFileInfo(folder).isDir()) return false;
    // A stored folder that was just made again keeps its URL; the defaults are written when the
    // key leads to no directory.
    if (!stored || !QFileInfo(NetworkFolderPath(key)).isDir())
        NSUserDefaults::standardUserDefaults().setURL_forKey(QUrl::fromLocalFile(folder), key);
    return true;
}

NSString ConfigurationFolderPath()
{
    return NetworkFolderPath(kConfigurationKey);
}

bool EnsureConfigurationFolder()
{
    return EnsureNetworkFolder(kConfigurationKey, QStringLiteral("Configuration"));
}
