/*
 * Chooses target names for copies without writing anything itself. The first NameFor call scans
 * the folder once and maps each SOP Instance UID to the file holding it; later calls reuse that
 * file's name or take the next free number. Names handed out are remembered for the life of the
 * object, so one object should serve a whole copy run.
 */
#include "FileSetCopyNames.h"

#include "CDicomHeader.h"
#include "FileSetPath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace
{
// UIDs may be padded to even length, so the padding is dropped to let equal UIDs compare equal.
std::string Trimmed(const CStringA& text)
{
    std::string s = text.GetString();
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// The entries of a folder that are regular files (not followed through links) or folders, by name.
std::vector<std::string> Entries(const CStringA& folder, bool folders)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.GetString());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        // Only names a copy of ours could have taken; the index itself is no copy.
        if (name == "DICOMDIR" || !FileSetPath::IsConformingFileID(CStringA(name.c_str()))) continue;
        struct stat st
        {
        };
        // lstat reports a link as a link, so it is neither file nor folder here and its name is
        // not reused.
        if (::lstat((folder + name.c_str()).GetString(), &st) != 0) continue;
        if (folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    return names;
}
} // namespace

FileSetCopyNames::FileSetCopyNames(const CStringA& folder) : m_strFolder(FileSetPath::WithSlash(folder)) {}

void FileSetCopyNames::Scan()
{
    m_bScanned = true;
    for (const std::string& name : Entries(m_strFolder, false))
    {
        CDicomHeader header;
        if (!header.ReadHeader(m_strFolder + name.c_str(), true)) continue;
        const std::string uid = Trimmed(header.GetSOPInstanceUID());
        // emplace keeps the first file found for a UID; a second file with the same UID stays on
        // disk and its name is not offered for reuse.
        if (!uid.empty()) m_earlier.emplace(uid, name);
    }
}

CStringA FileSetCopyNames::NameFor(const CStringA& sopInstanceUID)
{
    if (!m_bScanned) Scan();
    const std::string uid = Trimmed(sopInstanceUID);
    const auto earlier = uid.empty() ? m_earlier.end() : m_earlier.find(uid);
    if (earlier != m_earlier.end() && !m_given.count(earlier->second))
    {
        m_given.insert(earlier->second);
        return CStringA(earlier->second.c_str());
    }
    CStringA name;
    // The free-number search looks only at the disk. A name given out but not yet written still
    // seems free there, hence the check against m_given.
    do
        name = FileSetPath::FreeNumberedFileID(m_strFolder, m_nNext);
    while (m_given.count(name.GetString()));
    m_given.insert(name.GetString());
    return name;
}

// The folder is only named here, not created. When an earlier folder is reused, next stays
// unchanged.
CStringA FileSetCopyNames::SeriesFolderFor(const CStringA& destination, const CStringA& seriesInstanceUID,
                                           bool reuse, unsigned long& next)
{
    const CStringA root = FileSetPath::WithSlash(destination);
    const std::string uid = Trimmed(seriesInstanceUID);
    if (reuse && !uid.empty())
        for (const std::string& folder : Entries(root, true))
        {
            // One file tells which series a folder of ours holds.
            const CStringA path = root + folder.c_str() + "/";
            for (const std::string& name : Entries(path, false))
            {
                CDicomHeader header;
                if (!header.ReadHeader(path + name.c_str(), true)) continue;
                if (Trimmed(header.GetSeriesInstanceUID()) == uid) return path;
                break;
            }
        }
    return root + FileSetPath::FreeNumberedFolderID(root, next) + "/";
}
