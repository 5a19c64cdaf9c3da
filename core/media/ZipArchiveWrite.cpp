// Writing of zip archives: a folder's files packed with minizip into a file that replaces the archive
// only once it is complete.
#include "ZipArchive.h"

#include "FolderCopy.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct PackedFile
{
    std::string name; // relative, '/'-separated
    std::string path;
};

// The regular files below the folder, sorted by name; false when the folder cannot be walked.
bool CollectFiles(const std::string& folder, const fs::path& skip, std::vector<PackedFile>& files)
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)) && !fs::is_directory(folder, ec)) return false;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    if (ec) return false;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec))
    {
        if (ec) return false;
        // Links are neither followed nor stored: an archive holds what lies in the folder itself.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) return false;
        if (!fs::is_regular_file(st)) continue;
        if (!skip.empty() && fs::equivalent(it->path(), skip, ec)) continue;
        files.push_back({it->path().lexically_relative(folder).generic_string(), it->path().string()});
    }
    std::sort(files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b) { return a.name < b.name; });
    return true;
}

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool AddFile(zipFile zip, const PackedFile& file)
{
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return false;
    }
    zip_fileinfo info{};
    std::tm local{};
    const std::time_t mtime = st.st_mtime;
    if (localtime_r(&mtime, &local))
    {
        info.tmz_date.tm_sec = uInt(local.tm_sec);
        info.tmz_date.tm_min = uInt(local.tm_min);
        info.tmz_date.tm_hour = uInt(local.tm_hour);
        info.tmz_date.tm_mday = uInt(local.tm_mday);
        info.tmz_date.tm_mon = uInt(local.tm_mon);
        info.tmz_date.tm_year = uInt(std::clamp(local.tm_year + 1900, 1980, 2107));
    }
    // Unix permission bits travel in the top half; set-id and sticky bits do not travel at all.
    info.external_fa = uLong(S_IFREG | (st.st_mode & 0777)) << 16;
    constexpr uLong kMadeOnUnix = (3u << 8) | 45u;
    constexpr uLong kUtf8Name = 1u << 11;
    const int zip64 = st.st_size >= 0xFFFFFFFFLL ? 1 : 0;
    bool ok = zipOpenNewFileInZip4_64(zip, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                      nullptr, 0, kMadeOnUnix, IsAscii(file.name) ? 0 : kUtf8Name,
                                      zip64) == ZIP_OK;
    std::vector<char> buffer(size_t(1) << 16);
    while (ok)
    {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = zipWriteInFileInZip(zip, buffer.data(), unsigned(n)) == ZIP_OK;
    }
    ::close(fd);
    // The entry is closed also after a failure, so the archive's state stays consistent until it is dropped.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}
} // namespace

bool PackZipFolder(const std::string& folder, const std::string& archive)
{
    if (folder.empty() || archive.empty()) return false;
    std::string temp;
    const int fd = CreateSiblingTemp(archive, temp);
    if (fd < 0) return false;
    ::close(fd);
    std::vector<PackedFile> files;
    bool ok = CollectFiles(folder, temp, files);
    // The new file exists already: minizip's own open empties it and keeps its permissions.
    zipFile zip = ok ? zipOpen64(temp.c_str(), APPEND_STATUS_CREATE) : nullptr;
    ok = zip != nullptr;
    for (const PackedFile& file : files)
        if (ok) ok = AddFile(zip, file);
    if (zip) ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (ok)
    {
        // On disc before it takes the archive's name.
        const int check = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        ok = check >= 0 && ::fsync(check) == 0;
        if (check >= 0) ::close(check);
    }
    if (ok) ok = ::rename(temp.c_str(), archive.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}
