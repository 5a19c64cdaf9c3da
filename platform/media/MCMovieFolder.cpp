/*
 * Makes a private folder on demand and records each adopted file by device and inode, so that
 * IsOurFile notices when a path has come to name something else. The methods that use the folder's
 * path or the records share one mutex that is not recursive, so they must not call each other
 * while holding it; InFolder takes no lock and expects its caller to hold it.
 */
#include "MCMovieFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

MCMovieFolder::MCMovieFolder(std::string tempRoot) : m_strRoot(std::move(tempRoot))
{
    if (m_strRoot.empty())
    {
        const char* env = std::getenv("TMPDIR");
        m_strRoot = env && env[0] == '/' ? env : "/tmp";
    }
    // GetPath adds its own slash: "/tmp//" becomes "/tmp", while a bare "/" stays.
    while (m_strRoot.size() > 1 && m_strRoot.back() == '/')
        m_strRoot.pop_back();
}

MCMovieFolder::~MCMovieFolder()
{
    RemoveAll();
}

MCMovieFolder& MCMovieFolder::Instance()
{
    static MCMovieFolder folder;
    return folder;
}

std::string MCMovieFolder::GetPath()
{
    std::lock_guard lock(m_mutex);
    if (!m_strPath.empty())
    {
        // Still our own private folder? Otherwise a new one is made.
        struct stat st
        {
        };
        // lstat does not follow a link, so a link put in the folder's place fails S_ISDIR. Any
        // right for group or others fails as well: 0750 & 077 leaves 050.
        if (::lstat(m_strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) == 0)
            return m_strPath + "/";
        m_strPath.clear();
        m_files.clear();
    }
    std::string pattern = m_strRoot + "/Tarnwick-movies-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700 whatever the umask allows beyond it.
    if (!::mkdtemp(buffer.data())) return {};
    m_strPath = buffer.data();
    return m_strPath + "/";
}

bool MCMovieFolder::InFolder(const std::string& path) const
{
    // With the folder "/tmp/a", "/tmp/a/b.mov" passes; "/tmp/a/" has no file name, "/tmp/ab/c" has
    // no slash where the folder's name ends, and "/tmp/a/b/c" lies one level too deep.
    if (m_strPath.empty() || path.size() <= m_strPath.size() + 1) return false;
    if (path.compare(0, m_strPath.size(), m_strPath) != 0 || path[m_strPath.size()] != '/') return false;
    return path.find('/', m_strPath.size() + 1) == std::string::npos;
}

bool MCMovieFolder::Adopt(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    struct stat st
    {
    };
    if (!InFolder(path) || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    m_files[path] = Identity{st.st_dev, st.st_ino};
    return true;
}

bool MCMovieFolder::IsOurFile(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_files.find(path);
    struct stat st
    {
    };
    return it != m_files.end() && InFolder(path) && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid() && st.st_dev == it->second.dev && st.st_ino == it->second.ino;
}

void MCMovieFolder::Remove(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // erase returns 0 for a path that was not adopted, and such a file is left alone.
    if (m_files.erase(path)) ::unlink(path.c_str());
}

void MCMovieFolder::RemoveAll()
{
    std::lock_guard lock(m_mutex);
    for (const auto& [path, id] : m_files)
        ::unlink(path.c_str());
    m_files.clear();
    // rmdir takes only an empty folder, so a file in it that was never adopted keeps it on disk.
    if (!m_strPath.empty()) ::rmdir(m_strPath.c_str());
    m_strPath.clear();
}
