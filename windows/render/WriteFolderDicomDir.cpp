/*
 * Gathers file names, builds a directory tree from them and writes it out as the folder's
 * DICOMDIR. The old DICOMDIR must be read before the writer replaces it, since it can be the only
 * source of names in subfolders.
 */
#include "WriteFolderDicomDir.h"

#include "CDicomDir.h"
#include "CDicomDirImage.h"
#include "CDicomDirSeries.h"
#include "CFileNames.h"
#include "FileSetPath.h"

#include <sys/stat.h>

namespace
{
CStringA Narrow(const CString& text)
{
    return CStringA(text.ToUtf8().c_str());
}

// The files in subfolders that the folder's present DICOMDIR lists; names that could leave the folder
// are not taken.
void AddListedSubfolderFiles(const CStringA& folder, CFileNames& names)
{
    struct stat st
    {
    };
    // The file name is appended directly, so the folder has to end in a slash, as WithSlash gives
    // it.
    if (stat((folder + "DICOMDIR").GetString(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    CDicomDir old;
    if (!old.CreateFromDICOMDIR(folder, "DICOMDIR")) return;
    for (unsigned long k = 0; CDicomDirSeries* pSeries = old.GetSeries(k); ++k)
        for (unsigned long i = 0; i < pSeries->GetFileCount(); ++i)
        {
            const CDicomDirImage* pImage = pSeries->GetImage(i);
            const CStringA name = pImage ? pImage->GetFileName() : CStringA();
            // Names without a slash lie in the folder itself, where Collect looks already; taking
            // them here would list them twice.
            if (name.Find('/') >= 0 && FileSetPath::IsSafeRelativeName(name)) names.Add(name);
        }
}
} // namespace

int WriteFolderDicomDir(const CString& strFolder, bool bSubfolders, const CString& strTemplate,
                        CDicomDirWriteReport* pReport)
{
    const CStringA folder = FileSetPath::WithSlash(Narrow(strFolder));
    CFileNames names;
    names.Collect(folder, bSubfolders);
    // Needed only when Collect was not told to enter the subfolders.
    if (!bSubfolders) AddListedSubfolderFiles(folder, names);
    names.Sort();

    CDicomDir dir;
    dir.SetPath(folder);
    dir.CreateFromFileNames(names, Narrow(strTemplate));
    // The tree takes its own lock to count its patients.
    if (dir.GetPatientCount() == 0) return -2;
    return CDicomDir::CreateDICOMDIRFile(dir, true, pReport) ? 1 : 0;
}
