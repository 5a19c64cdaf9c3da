#include "DADisk.h"

#include "NSFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
QString g_sysfs;

QString Sysfs()
{
    return g_sysfs.isEmpty() ? QStringLiteral("/sys") : g_sysfs;
}

std::optional<QByteArray> ReadAttribute(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().trimmed();
}

// The folder of the whole disk that holds a device: the device's own folder for a disk, its parent
// for a partition.
QString DiskFolder(const QString& name)
{
    const QString own = Sysfs() + QStringLiteral("/block/") + name;
    if (QFileInfo::exists(own + QStringLiteral("/removable"))) return own;
    const QFileInfo link(Sysfs() + QStringLiteral("/class/block/") + name);
    if (link.exists())
    {
        const QString parent = QFileInfo(link.canonicalFilePath()).absolutePath();
        if (QFileInfo::exists(parent + QStringLiteral("/removable"))) return parent;
    }
    // A partition name is its disk's name with a number ("sdb1", "mmcblk0p1", "nvme0n1p2").
    QString disk = name;
    while (!disk.isEmpty() && disk.back().isDigit())
        disk.chop(1);
    if (disk.size() > 1 && disk.back() == QLatin1Char('p') && disk[disk.size() - 2].isDigit()) disk.chop(1);
    const QString parent = Sysfs() + QStringLiteral("/block/") + disk;
    if (disk != name && QFileInfo::exists(parent + QStringLiteral("/removable"))) return parent;
    return QString();
}
} // namespace

void DADisk::setSysfsRoot(const NSString& root)
{
    g_sysfs = root;
}

std::optional<DADisk> DADisk::createFromVolumePath(const NSString& volumePath)
{
    const QString wanted = QDir::cleanPath(volumePath);
    // A later mount over the same point hides the earlier ones: the last entry counts.
    QString device;
    for (const NSFileManager::MountEntry& e : NSFileManager::readMountTable())
        if (QDir::cleanPath(e.mountPoint) == wanted) device = e.device;
    if (!device.startsWith(QStringLiteral("/dev/"))) return std::nullopt;
    // /dev/disk/by-label/... and /dev/mapper/... are links to the kernel's name.
    const QFileInfo info(device);
    if (info.isSymLink()) device = info.canonicalFilePath();
    DADisk disk;
    disk.m_name = QFileInfo(device).fileName();
    if (disk.m_name.isEmpty()) return std::nullopt;
    return disk;
}

std::optional<DADiskDescription> DADisk::copyDescription() const
{
    const QString folder = DiskFolder(m_name);
    if (folder.isEmpty()) return std::nullopt;
    DADiskDescription d;
    d.bsdName = m_name;
    d.mediaRemovable = ReadAttribute(folder + QStringLiteral("/removable")).value_or("0") == "1";
    d.mediaEjectable =
        ReadAttribute(folder + QStringLiteral("/events")).value_or("").contains("eject_request");
    return d;
}
