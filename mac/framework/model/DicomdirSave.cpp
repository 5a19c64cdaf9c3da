#include "DicomdirSave.h"

#include "CDicomHeader.h"

#include <filesystem>
#include <system_error>

namespace DicomdirSave
{
std::string BackupPath(const std::string& path)
{
    return path + ".old";
}

Result Save(CDicomHeader& dicomdir, const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(path);
    if (fs::exists(file, error))
    {
        // Only the newest backup is kept: the state before this save. An old one is removed first, so
        // a link left in its place is replaced, never written through.
        const fs::path backup(BackupPath(path));
        fs::remove(backup, error);
        error.clear();
        fs::copy_file(file, backup, error);
        if (error) return Result::BackupFailed;
    }
    // The offsets of the directory records are positions in the file as it will be written.
    dicomdir.ValidateDICOMDIROffsets();
    return dicomdir.WriteFile(CStringA(path.c_str())) ? Result::Saved : Result::WriteFailed;
}
} // namespace DicomdirSave
