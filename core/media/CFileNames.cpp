/*
 * Builds a list of file names relative to a root folder, either by walking the folder on disk or
 * by cutting the root off paths the caller already has. The walk goes depth first, keeps entries
 * whose extension looks like DICOM, and appends them straight to the vector. Add alone goes
 * through the hash index, so the other functions that change which names are listed clear
 * m_bIndexed, and the next Add rebuilds the index from the vector.
 */
#include "CFileNames.h"

#include "CDicomModality.h"
#include "PlatformShims.h"
#include "Utility.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Without this test "DICOMDIR" would be listed as an image, because IsCandidateName accepts names
// that have no extension.
bool IsDicomdirName(const char* name)
{
    return stricmp(name, "DICOMDIR") == 0 || stricmp(name, "DICOMDIR.OLD") == 0;
}

bool FolderExists(const CStringA& folder)
{
    struct stat st;
    return !folder.IsEmpty() && ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
}

CStringA UpperCased(CStringA s)
{
    s.MakeUpper();
    return s;
}
} // namespace

bool CFileNames::Add(CStringA name)
{
    if (!m_bIndexed)
    {
        m_index.clear();
        for (const CStringA& listed : *this)
            m_index.emplace(listed.GetString());
        m_bIndexed = true;
    }
    // Names compare as C strings, as CStringA's == does.
    if (m_index.emplace(name.GetString()).second) push_back(name);
    return true;
}

// Takes out the first equal name only. The walk and CreateFromFiles append without looking for
// duplicates, so another equal entry can remain.
void CFileNames::Remove(CStringA name)
{
    auto it = std::find(begin(), end(), name);
    if (it == end()) return;
    erase(it);
    m_bIndexed = false;
}

CStringA CFileNames::GetFileName(unsigned long i) const
{
    return i < size() ? (*this)[i] : CStringA();
}

CStringA CFileNames::GetCurrentDirectory()
{
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return CStringA("/");
    CStringA folder(buffer);
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '/') folder += "/";
    return folder;
}

bool CFileNames::IsCandidateName(const CStringA& name)
{
    // The extension is judged on the entry's own name: a dot in a folder name says nothing about it.
    const int dot = name.ReverseFind('.');
    if (dot < 0) return true;
    const CStringA extension = name.Mid(dot + 1);
    if (extension.GetLength() == 1) return true;
    // Any extension starting with a non-zero number passes: "1.2.840.10008" has the extension
    // "10008". "scan.000" gives 0 here and has to match one of the lists below.
    if (std::atoi(extension) != 0) return true;
    static const char* const kKnown[] = {"dcm",   "dic", "img", "ima", "nema",
                                         "nema2", "acr", "ani", "dat", "sl"};
    for (const char* known : kKnown)
        if (extension.CompareNoCase(known) == 0) return true;
    for (unsigned int i = 0; i < CDicomModality::GetModalityCount(); ++i)
    {
        const char* code = CDicomModality::clDicomModalities[i].m_szModality;
        // The code[0] test keeps an empty modality code from matching the empty extension of a
        // name such as "scan.".
        if (code[0] && extension.CompareNoCase(code) == 0) return true;
    }
    return false;
}

// The list is emptied before the folder is checked, so a failed call leaves it empty rather than
// holding the previous folder's names.
bool CFileNames::Collect(CStringA folder, bool recursive)
{
    clear();
    m_bIndexed = false;
    if (!FolderExists(folder)) return false;
    Collect(folder, CStringA(), CStringA("*"), recursive);
    Sort();
    return !empty();
}

// Appends to the current list and neither clears nor sorts it; the two-argument form does both
// around this call.
void CFileNames::Collect(CStringA folder, CStringA prefix, CStringA mask, bool recursive)
{
    // The mask is kept for callers of the old interface; it filters nothing.
    (void)mask;
    if (folder.CompareNoCase(".") == 0 || folder.CompareNoCase("..") == 0) return;
    m_bIndexed = false;
    std::set<FolderId> visited;
    Walk(folder, prefix, recursive, visited);
}

void CFileNames::Walk(const CStringA& root, const CStringA& prefix, bool recursive,
                      std::set<FolderId>& visited)
{
    CStringA here = root;
    // The prefix is empty or ends with "/": root "/data" and prefix "A/" give "/data/A/".
    if (!prefix.IsEmpty()) here = (root[root.GetLength() - 1] == '/' ? root : root + "/") + prefix;
    struct stat st;
    if (::stat(here, &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (!visited.insert({(unsigned long)st.st_dev, (unsigned long)st.st_ino}).second) return;
    DIR* dir = ::opendir(here);
    if (!dir) return;
    const CStringA base = here[here.GetLength() - 1] == '/' ? here : here + "/";
    std::vector<CStringA> subfolders;
    while (dirent* entry = ::readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || IsDicomdirName(name)) continue;
        struct stat entryStat;
        // stat follows links: a link to a folder is walked (once, by the visited set).
        if (::stat(base + name, &entryStat) != 0) continue;
        if (S_ISDIR(entryStat.st_mode))
        {
            // Subfolders are only noted here and walked after closedir, so one directory handle is
            // open at a time however deep the tree goes.
            if (recursive) subfolders.push_back(CStringA(name));
            continue;
        }
        if (IsCandidateName(CStringA(name))) push_back(prefix + name);
    }
    ::closedir(dir);
    // readdir gives no fixed order. Sorting settles the order of an unsorted Collect, and also
    // which path wins when two lead to the same folder.
    std::sort(subfolders.begin(), subfolders.end(),
              [](const CStringA& a, const CStringA& b) { return UpperCased(a) < UpperCased(b); });
    for (const CStringA& sub : subfolders)
        Walk(root, prefix + sub + "/", recursive, visited);
}

// The root is cut off by length without being compared, so each path must begin with the folder,
// its final "/" included: "/cd/" turns "/cd/SER0001/FILE0001" into "SER0001/FILE0001". A path no
// longer than the folder becomes an empty entry, which keeps positions in step with the input.
bool CFileNames::CreateFromFiles(CStringA folder, std::vector<CStringA>& paths)
{
    clear();
    m_bIndexed = false;
    if (!FolderExists(folder)) return false;
    const int skip = folder.GetLength();
    for (const CStringA& path : paths)
        push_back(path.GetLength() > skip ? path.Mid(skip) : CStringA());
    return !empty();
}

// Paths that stat cannot reach are dropped, so positions here need not match those in the input.
bool CFileNames::CreateFromFiles(std::vector<CStringA>& paths)
{
    clear();
    m_bIndexed = false;
    for (const CStringA& path : paths)
    {
        struct stat st;
        if (::stat(path, &st) == 0) push_back(GetFilenameFromFullName(path));
    }
    return !empty();
}

void CFileNames::Sort()
{
    std::sort(begin(), end(),
              [](const CStringA& a, const CStringA& b)
              {
                  // Length first puts "IM2" before "IM10"; byte order alone would put "IM10"
                  // first.
                  if (a.GetLength() != b.GetLength()) return a.GetLength() < b.GetLength();
                  return std::strcmp(a, b) < 0;
              });
}
