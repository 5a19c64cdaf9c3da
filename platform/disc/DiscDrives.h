// The optical discs the system has mounted (ISO 9660 and UDF volumes), listed through an interface that
// tests replace with drives of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DiscVolume
{
    std::string rootPath;   // where the volume is mounted, without a trailing '/'
    std::string label;      // the volume label; empty when it could not be read
    std::string fileSystem; // "iso9660", "udf", ...
    bool bReady = false;    // the volume answers (its sizes could be read)
    uint64_t nBytesTotal = 0;
};

class IDiscDrives
{
  public:
    virtual ~IDiscDrives() = default;
    // Every mounted volume that may be a disc, in the system's order.
    virtual std::vector<DiscVolume> Volumes() = 0;
};

class CDiscDrives
{
  public:
    // The drives in force: the system's mounted volumes unless a test installed others.
    static IDiscDrives& Drives();
    // Null puts the system's back.
    static void SetDrives(IDiscDrives* drives);
    // True for a volume that is a disc with a medium: a disc file system, ready, and not empty.
    static bool HoldsDisc(const DiscVolume& volume);
};
