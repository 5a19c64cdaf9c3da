// The disk behind a mounted volume and its description: whether its medium is ejectable or
// removable, read from the kernel's block device attributes.
#pragma once

#include "MacTypes.h"

#include <optional>

struct DADiskDescription
{
    NSString bsdName;            // the kernel's name of the block device, e.g. "sr0" or "sdb1"
    bool mediaEjectable = false; // the drive takes eject requests
    bool mediaRemovable = false; // the kernel marks the medium removable
};

class DADisk
{
  public:
    // The disk mounted at the path (as the mount table lists it); nothing for volumes that are no
    // block device (network shares, memory file systems).
    static std::optional<DADisk> createFromVolumePath(const NSString& volumePath);
    // Nothing when the kernel has no attributes for the device.
    std::optional<DADiskDescription> copyDescription() const;

    // Where the kernel's block attributes are read (default /sys); tests inject a folder of their own.
    static void setSysfsRoot(const NSString& root);

    const NSString& bsdName() const { return m_name; }

  private:
    NSString m_name;
};
