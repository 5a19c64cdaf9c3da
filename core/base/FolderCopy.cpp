#include "FolderCopy.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Closes the descriptor it holds.
class Fd
{
  public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

  private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Copies the whole of `in` to `out`: in-kernel where the file systems allow it, else through a buffer.
bool CopyBytes(int in, int out, off_t length)
{
    off_t done = 0;
    while (done < length)
    {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(length - done), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    if (done == length) return true;
    // copy_file_range refuses some pairs of file systems; what it wrote stays, the rest follows.
    if (::lseek(in, done, SEEK_SET) != done || ::lseek(out, done, SEEK_SET) != done) return false;
    std::vector<char> buffer(size_t(1) << 20);
    for (;;)
    {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(out, buffer.data(), size_t(n))) return false;
    }
}

// The relative name as a path that stays below its root: no empty, ".", ".." or absolute part.
bool SafeRelative(const std::string& name, fs::path& relative)
{
    if (name.empty() || name.front() == '/') return false;
    relative.clear();
    size_t start = 0;
    while (start <= name.size())
    {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        relative /= part;
        start = slash + 1;
    }
    return true;
}

bool Inside(const fs::path& path, const fs::path& root)
{
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p)
    {
        if (r->empty()) continue; // a trailing separator of the root
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

// Creates the folders from the destination down to the target's folder, one level at a time, and
// checks that each one that exists resolves inside the destination: a link to elsewhere is refused.
bool MakeFolders(const fs::path& root, const fs::path& relativeFolder)
{
    std::error_code ec;
    fs::path current = root;
    for (const fs::path& part : relativeFolder)
    {
        current /= part;
        if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST) return false;
        const fs::path real = fs::canonical(current, ec);
        if (ec || !fs::is_directory(real, ec) || !Inside(real, root)) return false;
    }
    return true;
}
// The pid a temporary name of ours carries, or 0 when the name is not of the form
// ".<name>.<pid>.<counter>.<nanoseconds>.tmp".
long TempOwnerPid(const char* entry)
{
    // ".<name>.<pid>.<n>.<ns>.tmp", and ".<name>.<pid>.<n>.tmp" as earlier versions named them.
    std::string name = entry;
    const std::string suffix = ".tmp";
    if (name.size() < 2 + 2 * 2 + suffix.size() || name.front() != '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    name.resize(name.size() - suffix.size());
    std::vector<long> fields; // from the last one back
    while (fields.size() < 3)
    {
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot + 1 == name.size() || dot + 20 < name.size()) break;
        bool digits = true;
        for (size_t i = dot + 1; i < name.size() && digits; ++i)
            digits = name[i] >= '0' && name[i] <= '9';
        if (!digits) break;
        fields.push_back(std::strtol(name.c_str() + dot + 1, nullptr, 10));
        name.resize(dot);
    }
    // What is left is "." and the target's own name, which is never empty.
    if (fields.size() < 2 || name.size() <= 1) return 0;
    return fields.back();
}

} // namespace

time_t ProcessStart(long pid)
{
    static const time_t bootTime = []
    {
        std::ifstream stat("/proc/stat");
        std::string key;
        long long value = 0;
        while (stat >> key)
            if (key == "btime" && stat >> value) return time_t(value);
        return time_t(0);
    }();
    const long ticks = sysconf(_SC_CLK_TCK);
    if (bootTime == 0 || ticks <= 0) return 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The command name may hold spaces and parentheses: the fields are counted from the last ")".
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Field 3 (state) comes first after the name; the start time is field 22.
    for (int i = 3; i < 22 && fields >> field; ++i)
    {
    }
    unsigned long long start = 0;
    if (!(fields >> start)) return 0;
    return bootTime + time_t(start / (unsigned long long)ticks);
}

namespace
{

// Removes temporary files an interrupted write left in `folder`: only names of our own pattern, and
// only when the writer that made one is gone (no process has its pid, or the process that has it
// now started after the file was last written to). A live writer's file is never touched.
void RemoveStaleTemps(const std::string& folder, const std::function<long(const char*)>& ownerOf = {},
                      bool always = false)
{
    // A folder is looked through at most once a minute, so writing many files into a large folder
    // does not read the folder again for every file.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::chrono::steady_clock::time_point> scanned;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A run that writes into very many folders forgets them now and then: a folder looked
        // through once more costs one read of it.
        if (scanned.size() > 4096) scanned.clear();
        auto [at, inserted] = scanned.try_emplace(folder, now);
        if (!inserted && !always && now - at->second < std::chrono::minutes(1)) return;
        at->second = now;
    }
    const std::string path = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir))
    {
        long pid = TempOwnerPid(entry->d_name);
        if (pid <= 0 && ownerOf) pid = ownerOf(entry->d_name);
        if (pid <= 0) continue;
        struct stat st
        {
        };
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        bool stale = ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        if (!stale)
        {
            const time_t started = ProcessStart(pid);
            // Start times are known to about a second: a margin keeps a new writer's file.
            stale = started != 0 && st.st_mtime + 2 < started;
        }
        if (stale) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}
} // namespace

void RemoveStaleTempsIn(const std::string& folder, const std::function<long(const char*)>& ownerOf)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    RemoveStaleTemps(path, ownerOf, true);
}

namespace
{
struct TemporariesPlace
{
    std::mutex mutex;
    // The root as it was given and as it resolves (found when first needed), both ending with '/'.
    std::string root, resolvedRoot, folder;
};

TemporariesPlace& Temporaries()
{
    static TemporariesPlace place;
    return place;
}

std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool StartsWith(const std::string& text, const std::string& head)
{
    return !head.empty() && text.compare(0, head.size(), head) == 0;
}
} // namespace

void KeepTemporariesIn(const std::string& root, const std::string& folder)
{
    TemporariesPlace& place = Temporaries();
    std::lock_guard lock(place.mutex);
    place.root = root.empty() || folder.empty() ? std::string() : WithSlash(root);
    place.resolvedRoot.clear();
    place.folder = place.root.empty() ? std::string() : WithSlash(folder);
}

std::string TemporaryFolderFor(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string own = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string folder;
    {
        TemporariesPlace& place = Temporaries();
        std::lock_guard lock(place.mutex);
        if (place.root.empty()) return own;
        if (place.resolvedRoot.empty())
            if (char* real = ::realpath(place.root.c_str(), nullptr))
            {
                place.resolvedRoot = WithSlash(real);
                std::free(real);
            }
        folder = place.folder;
        // Writers name their targets through links resolved (WriteFileReplacing) or not; a target
        // named otherwise is looked at through its folder's resolved path.
        if (!StartsWith(own, place.root) && !StartsWith(own, place.resolvedRoot))
        {
            if (place.resolvedRoot.empty() || own.empty()) return own;
            char* real = ::realpath(own.c_str(), nullptr);
            const bool inside = real && StartsWith(WithSlash(real), place.resolvedRoot);
            std::free(real);
            if (!inside) return own;
        }
    }
    if (own == folder) return own;
    struct stat made
    {
    };
    struct stat beside
    {
    };
    // A folder of ours, not a link someone put in its place (which a trailing '/' would follow).
    const std::string bare = folder.substr(0, folder.size() - 1);
    if (::lstat(bare.c_str(), &made) != 0 && ::mkdir(bare.c_str(), 0777) != 0 && errno != EEXIST) return own;
    if (::lstat(bare.c_str(), &made) != 0 || !S_ISDIR(made.st_mode)) return own;
    if (::stat(own.c_str(), &beside) != 0 || beside.st_dev != made.st_dev) return own;
    return folder;
}

void RemoveStaleTempsBelow(const std::string& root, const std::function<long(const char*)>& ownerOf)
{
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) return;
    auto sweep = [&](const fs::path& folder)
    {
        std::string path = folder.string();
        if (path.empty() || path.back() != '/') path += '/';
        RemoveStaleTemps(path, ownerOf, true);
    };
    sweep(root);
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) sweep(it->path());
}

mode_t TakeOwnerOf(int fd, const struct stat& old)
{
    mode_t mode = old.st_mode & 0777;
    struct stat made
    {
    };
    if (::fstat(fd, &made) != 0) return mode & ~mode_t(S_IRWXG);
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return mode;
    // Root may give the file back to its owner; anyone else keeps it (a change of owner is refused
    // them) and may still give it the old group when a member of it.
    if (made.st_uid != old.st_uid && ::fchown(fd, old.st_uid, old.st_gid) == 0) return mode;
    // Group bits granted to the old file's group must not pass to another group.
    if (made.st_gid != old.st_gid && ::fchown(fd, (uid_t)-1, old.st_gid) != 0) mode &= ~mode_t(S_IRWXG);
    return mode;
}

int CreateSiblingTemp(const std::string& target, std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    size_t slash = target.rfind('/');
    std::string folder = TemporaryFolderFor(target);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    RemoveStaleTemps(folder);
    // A file that is replaced keeps its permissions (patient data made readable by everyone would be
    // a leak); a new one takes what the umask leaves. A link at the target is replaced, so its
    // target's mode is not taken.
    struct stat old
    {
    };
    const bool replacing = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        char suffix[64];
        snprintf(suffix, sizeof suffix, ".%d.%u.%ld.tmp", static_cast<int>(getpid()), counter++,
                 static_cast<long>(now.tv_nsec));
        tempPath = folder + "." + name + suffix;
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd >= 0 && replacing)
        {
            const mode_t mode = TakeOwnerOf(fd, old);
            if (::fchmod(fd, mode) != 0)
            {
                ::close(fd);
                ::unlink(tempPath.c_str());
                return -1;
            }
        }
        return fd;
    }
    return -1;
}

bool CopyFileReplacing(const std::string& source, const std::string& target)
{
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st
    {
    };
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    struct stat old
    {
    };
    const bool replacing = ::lstat(target.c_str(), &old) == 0;

    std::string temp;
    Fd out(CreateSiblingTemp(target, temp));
    if (out.get() < 0) return false;
    bool ok = CopyBytes(in.get(), out.get(), st.st_size);
    // Only a replacement needs the bytes on disc before the rename; a new file risks nothing.
    if (ok && replacing) ok = ::fsync(out.get()) == 0;
    ok = ::close(out.release()) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

CopyToFolderReport CopyToFolder(const CopyToFolderJob& job)
{
    CopyToFolderReport report;
    std::error_code ec;
    const fs::path destination = fs::canonical(job.destination, ec);
    if (ec || !fs::is_directory(destination, ec))
    {
        report.result = CopyToFolderResult::NoDestination;
        return report;
    }
    // The same folder under another spelling, or through a link, is still the same folder.
    if (fs::equivalent(job.source, job.destination, ec) && !ec)
    {
        report.result = CopyToFolderResult::SameFolder;
        return report;
    }
    const fs::path source = fs::path(job.source);

    if (!job.targets.empty() && job.targets.size() != job.names.size()) return report;
    bool failed = false;
    for (size_t i = 0; i < job.names.size(); ++i)
    {
        const std::string& name = job.names[i];
        const std::string& targetName = job.targets.empty() ? name : job.targets[i];
        if (job.step) job.step();
        if (name.empty() || targetName.empty())
        {
            if (job.emptyName) job.emptyName();
            report.failed.push_back(name);
            failed = true;
            continue;
        }
        fs::path relative, target;
        if (!SafeRelative(name, relative) || !SafeRelative(targetName, target) ||
            !MakeFolders(destination, target.parent_path()))
        {
            report.failed.push_back(name);
            failed = true;
            break;
        }
        const fs::path from = source / relative;
        const fs::path to = destination / target;
        struct stat st
        {
        };
        if (::lstat(to.c_str(), &st) == 0)
        {
            const CopyReplace answer = job.askReplace ? job.askReplace(targetName) : CopyReplace::Replace;
            if (answer == CopyReplace::Cancel)
            {
                report.result = CopyToFolderResult::Canceled;
                return report;
            }
            if (answer == CopyReplace::Keep)
            {
                ++report.kept;
                continue;
            }
            // A file that is its own source (a linked subfolder) would be copied onto itself.
            if (fs::equivalent(from, to, ec) && !ec)
            {
                report.failed.push_back(name);
                failed = true;
                break;
            }
        }
        if (!CopyFileReplacing(from.string(), to.string()))
        {
            report.failed.push_back(name);
            failed = true;
            break;
        }
        ++report.copied;
    }
    if (!failed && job.writeIndex) report.indexWritten = job.writeIndex(destination.string());
    const bool indexOk = !job.writeIndex || report.indexWritten;
    report.result = !failed && indexOk ? CopyToFolderResult::Copied : CopyToFolderResult::Failed;
    return report;
}
