// File and folder operations, the user's standard folders and the list of mounted volumes.
#pragma once

#include "CStringA.h"
#include "MacTypes.h"

#include <QStringList>
#include <QUrl>
#include <vector>

enum NSSearchPathDirectory
{
    NSDocumentDirectory,
    NSCachesDirectory
};

class NSFileManager
{
  public:
    static NSFileManager& defaultManager();

    bool fileExistsAtPath(const NSString& path, bool* isDirectory = nullptr) const;
    // Without parents the folder's parent must exist. True when the folder exists afterwards and was
    // made by this call or was already there as a folder.
    bool createDirectoryAtPath_withIntermediateDirectories(const NSString& path, bool parents,
                                                           NSString* error = nullptr) const;
    // Copies a file or a whole folder; refuses a destination that exists.
    bool copyItemAtPath_toPath(const NSString& source, const NSString& destination) const;
    bool removeItemAtPath(const NSString& path) const;
    // The names in a folder (no "." or ".."), in the order the file system lists them.
    QStringList contentsOfDirectoryAtPath(const NSString& path) const;

    // The user's folder of the kind, without a trailing "/". $MENDREL_HOME, when set, holds
    // Documents and Caches instead of the user's own folders.
    static NSString pathForDirectory(NSSearchPathDirectory directory);

    // Mount points of the mounted file systems as file URLs, from the mount table.
    std::vector<QUrl> mountedVolumeURLs() const;
    // The mount table read (default /proc/self/mounts); tests inject their own.
    static void setMountTablePath(const NSString& path);
    static NSString mountTablePath();
    struct MountEntry
    {
        NSString device;
        NSString mountPoint;
        NSString type;
    };
    static std::vector<MountEntry> readMountTable();
};

// A path as the file system's bytes, as the core's file functions take it, and the path such bytes
// name: the file system's encoding both ways, so that no name changes on the way through the core.
CStringA NSPathBytes(const NSString& path);
NSString NSPathFromBytes(const CStringA& bytes);

// The folder for temporary files, ending with "/": $MENDREL_HOME/tmp/ when the variable is set
// (created when missing), else the system's.
NSString NSTemporaryDirectory();
