/*
 * Copies the files of a tree, series by series, into numbered folders of an empty destination,
 * then builds a second tree from the copies and writes the DICOMDIR from that. The destination is
 * checked before anything is created. A failed file or folder is recorded in the report and the
 * loop goes on, so the outcome is decided only at the end.
 */
#include "ConformingCopy.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CFileNames.h"
#include "FileSetPath.h"
#include "FolderCopy.h"

#include <dirent.h>
#include <sys/stat.h>
#include <cstring>

namespace
{
// isFolder lets the caller tell a missing folder from an occupied one, as both return false. A
// folder that cannot be opened counts as not empty.
bool IsEmptyFolder(const CStringA& folder, bool& isFolder)
{
    struct stat st
    {
    };
    isFolder = ::stat(folder.GetString(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!isFolder) return false;
    DIR* dir = ::opendir(folder.GetString());
    if (!dir) return false;
    bool empty = true;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        {
            empty = false;
            break;
        }
    ::closedir(dir);
    return empty;
}
} // namespace

ConformingCopy::Report ConformingCopy::CopyFileSet(const CDicomDir& tree, const CStringA& destination)
{
    Report report;
    const CStringA root = FileSetPath::WithSlash(destination);
    bool isFolder = false;
    const bool empty = IsEmptyFolder(root, isFolder);
    if (!isFolder)
    {
        report.result = Result::NoDestination;
        return report;
    }
    if (!empty)
    {
        report.result = Result::NotEmpty;
        return report;
    }

    std::vector<CStringA> copies;
    unsigned long folders = 0, listed = 0;
    for (unsigned long k = 0; CDicomDirSeries* series = tree.GetSeries(k); ++k)
    {
        // Empty series are skipped before the number advances: series of 3, 0 and 2 files go to
        // SER0001 and SER0002.
        if (series->GetFileCount() == 0) continue;
        const CStringA folder = root + FileSetPath::NumberedFolderID(++folders) + "/";
        if (::mkdir(folder.GetString(), 0777) != 0)
        {
            for (unsigned long i = 0; i < series->GetFileCount(); ++i)
                report.failed.push_back(series->GetPathName(i));
            // Counted as listed although nothing was copied, so that the result becomes Failed and
            // not NothingToCopy.
            listed += series->GetFileCount();
            continue;
        }
        unsigned long number = 0;
        for (unsigned long i = 0; i < series->GetFileCount(); ++i)
        {
            ++listed;
            const CStringA source = series->GetPathName(i);
            // The number advances even when the copy fails, so if the second file fails the folder
            // holds FILE0001 and FILE0003.
            const CStringA target = folder + FileSetPath::NumberedFileID(++number);
            if (!source.IsEmpty() && CopyFileReplacing(source.GetString(), target.GetString()))
            {
                copies.push_back(target);
                ++report.copied;
            }
            else
                report.failed.push_back(source);
        }
    }
    if (listed == 0)
    {
        report.result = Result::NothingToCopy;
        return report;
    }

    // The DICOMDIR lists exactly the copies, read again from where they now lie.
    bool indexed = false;
    if (!copies.empty())
    {
        CFileNames names;
        // root ends with "/", which CreateFromFiles relies on to get names like
        // "SER0001/FILE0001".
        names.CreateFromFiles(root, copies);
        CDicomDir dir;
        dir.CreateFromFileNames(root, names, CStringA());
        indexed = dir.GetPatientCount() > 0 && CDicomDir::CreateDICOMDIRFile(dir, true, &report.dicomdir);
    }
    // One failed file is enough for Failed, even when the DICOMDIR for the remaining copies was
    // written.
    report.result = indexed && report.failed.empty() ? Result::Copied : Result::Failed;
    return report;
}
