/*
 * Does file work through Qt's file classes and reports failure by return value. The standard
 * folders and the temporary folder depend on an environment variable that is looked up on each
 * call, so a change to it takes effect at once. The mount table is likewise read anew on each
 * request, from a path held for the whole process.
 */
#include "NSFileManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{
QString g_mountTable;

QString Home()
{
    // An unset variable and an empty one both give an empty string, which callers take as "use the
    // system's folders".
    return QString::fromLocal8Bit(qgetenv("MENDREL_HOME"));
}

// The mount table escapes space, tab, newline and backslash as three octal digits.
QString Unescape(const QByteArray& field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i)
    {
        // Three characters must follow the backslash; a shorter tail is copied as it stands. For
        // \040 the digits give 32, a space, and i skips them.
        if (field[i] == '\\' && i + 3 < field.size())
        {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            // Three octal digits reach 511, more than a byte holds. Such a code, or one that is
            // not octal, leaves the backslash as plain text.
            if (ok && code < 256)
            {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromLocal8Bit(out);
}

bool CopyRecursively(const QString& source, const QString& destination)
{
    const QFileInfo info(source);
    // Links are tested first because isDir follows them: a link to a folder would otherwise be
    // copied as a whole tree.
    if (info.isSymLink()) return QFile::link(info.symLinkTarget(), destination);
    if (!info.isDir()) return QFile::copy(source, destination);
    if (!QDir().mkdir(destination)) return false;
    // One failed entry makes the result false but does not stop the others: the recursive call
    // stands before "&& ok", so it runs regardless. What was copied stays in place.
    bool ok = true;
    const QDir dir(source);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        ok = CopyRecursively(dir.filePath(name), destination + QLatin1Char('/') + name) && ok;
    return ok;
}
} // namespace

NSFileManager& NSFileManager::defaultManager()
{
    static NSFileManager manager;
    return manager;
}

bool NSFileManager::fileExistsAtPath(const NSString& path, bool* isDirectory) const
{
    const QFileInfo info(path);
    // exists() follows a link and is false when its target is gone; the isSymLink test makes a
    // dangling link count as existing, though not as a folder.
    const bool exists = !path.isEmpty() && (info.exists() || info.isSymLink());
    if (isDirectory) *isDirectory = exists && info.isDir();
    return exists;
}

bool NSFileManager::createDirectoryAtPath_withIntermediateDirectories(const NSString& path, bool parents,
                                                                      NSString* error) const
{
    bool isDir = false;
    if (fileExistsAtPath(path, &isDir))
    {
        if (!isDir && error) *error = QStringLiteral("A file of that name exists");
        return isDir;
    }
    const bool ok = parents ? QDir().mkpath(path) : QDir().mkdir(path);
    if (!ok && error) *error = QStringLiteral("The folder could not be created");
    return ok;
}

bool NSFileManager::copyItemAtPath_toPath(const NSString& source, const NSString& destination) const
{
    if (!fileExistsAtPath(source) || fileExistsAtPath(destination)) return false;
    return CopyRecursively(source, destination);
}

bool NSFileManager::removeItemAtPath(const NSString& path) const
{
    const QFileInfo info(path);
    // A link to a folder is removed as a link. Removing it recursively would empty the folder it
    // points to.
    if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
    return QFile::remove(path);
}

QStringList NSFileManager::contentsOfDirectoryAtPath(const NSString& path) const
{
    QStringList names;
    // The System filter brings in broken links and special files such as sockets, which AllEntries
    // alone leaves out.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext())
    {
        it.next();
        names << it.fileName();
    }
    return names;
}

NSString NSFileManager::pathForDirectory(NSSearchPathDirectory directory)
{
    const QString home = Home();
    switch (directory)
    {
    case NSDocumentDirectory:
        return home.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                              : home + QStringLiteral("/Documents");
    case NSCachesDirectory:
        return home.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                              : home + QStringLiteral("/Caches");
    }
    return QString();
}

void NSFileManager::setMountTablePath(const NSString& path)
{
    g_mountTable = path;
}

NSString NSFileManager::mountTablePath()
{
    // Setting an empty path therefore brings the default table back.
    return g_mountTable.isEmpty() ? QStringLiteral("/proc/self/mounts") : g_mountTable;
}

std::vector<NSFileManager::MountEntry> NSFileManager::readMountTable()
{
    std::vector<MountEntry> entries;
    QFile file(mountTablePath());
    if (!file.open(QIODevice::ReadOnly)) return entries;
    while (!file.atEnd())
    {
        // The line is split before its fields are unescaped, so an escaped space does not break a
        // name: "/dev/sdb1 /media/My\040Disk vfat rw" gives the mount point "/media/My Disk".
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 3 || fields[0].startsWith('#')) continue;
        entries.push_back({Unescape(fields[0]), Unescape(fields[1]), QString::fromLatin1(fields[2])});
    }
    return entries;
}

std::vector<QUrl> NSFileManager::mountedVolumeURLs() const
{
    std::vector<QUrl> urls;
    for (const MountEntry& e : readMountTable())
        urls.push_back(QUrl::fromLocalFile(e.mountPoint));
    return urls;
}

NSString NSTemporaryDirectory()
{
    const QString home = Home();
    QString dir = home.isEmpty() ? QDir::tempPath() : home + QStringLiteral("/tmp");
    // Only the folder under the override is created, with any missing parents.
    if (!home.isEmpty()) QDir().mkpath(dir);
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

CStringA NSPathBytes(const NSString& path)
{
    return CStringA(QFile::encodeName(path).constData());
}

NSString NSPathFromBytes(const CStringA& bytes)
{
    return QFile::decodeName(QByteArray(bytes.GetString()));
}
