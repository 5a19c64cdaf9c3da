/*
 * Picks the ISO 9660 and UDF volumes out of Qt's list of mounted volumes, and judges whether a
 * volume holds a usable disc. One file system test serves both, so listing and judging agree.
 */
#include "DiscDrives.h"

#include <QStorageInfo>

#include <algorithm>
#include <cctype>

namespace
{
bool IsDiscFileSystem(std::string type)
{
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return type == "iso9660" || type == "udf";
}

class MountedDiscs : public IDiscDrives
{
  public:
    std::vector<DiscVolume> Volumes() override
    {
        std::vector<DiscVolume> volumes;
        for (const QStorageInfo& storage : QStorageInfo::mountedVolumes())
        {
            DiscVolume v;
            v.fileSystem = storage.fileSystemType().toStdString();
            if (!IsDiscFileSystem(v.fileSystem)) continue;
            v.rootPath = storage.rootPath().toStdString();
            v.label = storage.name().toStdString();
            v.bReady = storage.isValid() && storage.isReady();
            // Qt reports -1 for a size it cannot read, which would become a huge unsigned number;
            // such volumes get 0.
            v.nBytesTotal = v.bReady && storage.bytesTotal() > 0 ? uint64_t(storage.bytesTotal()) : 0;
            volumes.push_back(std::move(v));
        }
        return volumes;
    }
};

IDiscDrives* g_drives = nullptr;
} // namespace

IDiscDrives& CDiscDrives::Drives()
{
    static MountedDiscs mounted;
    return g_drives ? *g_drives : mounted;
}

void CDiscDrives::SetDrives(IDiscDrives* drives)
{
    g_drives = drives;
}

bool CDiscDrives::HoldsDisc(const DiscVolume& volume)
{
    // The type is tested again because installed drives may list other volumes.
    return IsDiscFileSystem(volume.fileSystem) && volume.bReady && volume.nBytesTotal != 0 &&
           !volume.rootPath.empty();
}
