// Saving an edited DICOMDIR in place: the file on disk is first copied beside itself under the same
// name with ".old" appended, the record offsets are measured again for the records as they now stand,
// and the data set is written through the core's writer, which replaces the file only once the new one
// is complete. A backup that cannot be made stops the save before anything is written.
#pragma once

#include <string>

class CDicomHeader;

namespace DicomdirSave
{
enum class Result
{
    Saved,
    BackupFailed, // nothing written; the file is as it was
    WriteFailed,  // the file is as it was; the backup is there
};

// The path of the backup of a DICOMDIR file.
std::string BackupPath(const std::string& path);
// A file that no longer exists is written anew without a backup.
Result Save(CDicomHeader& dicomdir, const std::string& path);
} // namespace DicomdirSave
