/*
 * Holds the list of media directory trees and searches folders for DICOM image files. The
 * application object owns each tree it hands out: a tree lives until a clean-up finds that no open
 * series refers to it, or until the object itself is destroyed. The search is separate from that
 * list: it reads the header of each candidate file, appends matching paths to the caller's vector
 * and leaves earlier entries in place.
 */
#include "Application.h"

#include "CDicomDir.h"
#include "CDicomHeader.h"
#include "COpenSeriesRegistry.h"
#include "PlatformShims.h"

#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

CApplication theAppl;

CApplication::~CApplication()
{
    for (CDicomDir* dir : m_vDicomDirs)
        delete dir;
}

CDicomDir* CApplication::CreateDicomDir()
{
    auto* dir = new CDicomDir();
    m_vDicomDirs.push_back(dir);
    return dir;
}

// The survivors are gathered in a second list, so nothing is erased while iterating. A new tree
// must have its series in the registry before this runs, or it is deleted here.
void CApplication::DeleteUnusedDicomDirs(const COpenSeriesRegistry& openSeries)
{
    std::vector<CDicomDir*> kept;
    for (CDicomDir* dir : m_vDicomDirs)
    {
        bool used = false;
        for (unsigned long i = 0; i < openSeries.GetOpenSeriesCount() && !used; ++i)
            used = openSeries.GetDicomDir(i) == dir;
        if (used)
            kept.push_back(dir);
        else
            delete dir;
    }
    m_vDicomDirs = std::move(kept);
}

namespace
{
void SearchFolder(const CStringA& folder, bool recursive, std::vector<CStringA>& files,
                  std::set<std::pair<unsigned long, unsigned long>>& visited)
{
    struct stat st;
    if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // stat follows links, so device and inode identify the real folder. A link back to a parent
    // fails this insert, which ends the recursion.
    if (!visited.insert({(unsigned long)st.st_dev, (unsigned long)st.st_ino}).second) return;
    DIR* dir = ::opendir(folder);
    if (!dir) return;
    const CStringA base = folder[folder.GetLength() - 1] == '/' ? folder : folder + "/";
    // Subfolders wait until closedir, so only one directory handle is open at a time however deep
    // the tree goes.
    std::vector<CStringA> subfolders;
    while (dirent* entry = ::readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        const CStringA path = base + name;
        struct stat entryStat;
        if (::stat(path, &entryStat) != 0) continue;
        if (S_ISDIR(entryStat.st_mode))
        {
            if (recursive) subfolders.push_back(path);
            continue;
        }
        if (stricmp(name, "DICOMDIR") == 0 || stricmp(name, "DICOMDIR.OLD") == 0) continue;
        CDicomHeader header;
        // A directory under another name (an empty record sequence reads like an image) is no image.
        if (header.ReadHeader(path, true, CDicomHeader::HeaderFrames::Declared) &&
            header.GetFileType() == CDicomHeader::FILETYPE_IMAGE && !header.GetTag(0x0004, 0x1220))
            files.push_back(path);
    }
    ::closedir(dir);
    for (const CStringA& sub : subfolders)
        SearchFolder(sub, recursive, files, visited);
}
} // namespace

void SearchFolderForDicomFiles(const char* folder, bool recursive, std::vector<CStringA>& files)
{
    if (!folder || !*folder) return;
    std::set<std::pair<unsigned long, unsigned long>> visited;
    SearchFolder(CStringA(folder), recursive, files, visited);
}
