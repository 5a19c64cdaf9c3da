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

NSString ConfigurationFolderPath()
{
    const QUrl url = NSUserDefaults::standardUserDefaults().URLForKey(kConfigurationKey);
    return url.isLocalFile() ? url.toLocalFile() : NSString();
}

bool EnsureConfigurationFolder()
{
    const NSString stored = ConfigurationFolderPath();
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) return true;
    const NSString folder =
        NSFileManager::pathForDirectory(NSDocumentDirectory) + QStringLiteral("/Kelmo Data/Configuration");
    if (!QDir().mkpath(folder)) return false;
    NSUserDefaults::standardUserDefaults().setURL_forKey(QUrl::fromLocalFile(folder), kConfigurationKey);
    return true;
}
