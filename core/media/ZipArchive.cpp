/*
 * Unpacks a zip archive, read from a path or from memory, into a folder in two passes over its
 * directory. Both public entry points open the archive with minizip and hand it to Unpack, which
 * closes it. The first pass turns each entry into a checked Entry and adds up the declared sizes;
 * the second walks the archive again in the same order and writes entry k from the record made of
 * it. Folders are reached through descriptors opened one component at a time from the destination.
 * The report is filled in along the way, so an early return already carries the entry, bytes and
 * bound reached.
 */
#include "ZipArchive.h"

#include "FileSetPath.h"

#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
// An archive held in memory, read through minizip's file functions.
struct MemoryArchive
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // Stays at or below `size`: MemRead advances by no more than what is left and MemSeek refuses
    // positions past the end. The subtraction in MemRead relies on this.
    std::size_t pos = 0;
};

// The archive object itself serves as the stream, so the other callbacks cast `stream` back to it.
// There is one position per archive, and opening again rewinds it.
voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    static_cast<MemoryArchive*>(opaque)->pos = 0;
    return opaque;
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* m = static_cast<MemoryArchive*>(stream);
    const std::size_t n = std::min<std::size_t>(size, m->size - m->pos);
    // An empty read skips memcpy, whose pointers must be valid even for zero bytes; `data` may be
    // null when `size` is 0.
    if (n) std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<MemoryArchive*>(stream)->pos; }

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* m = static_cast<MemoryArchive*>(stream);
    std::uint64_t base = 0;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = m->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = m->size; break;
    default: return -1;
    }
    // Compared by subtraction so that base + offset cannot wrap. With size 100 and base 60, offset
    // 40 gives position 100, the end, which is allowed; offset 50 fails because 60 > 50.
    if (offset > m->size || base > m->size - offset) return -1;
    m->pos = static_cast<std::size_t>(base + offset);
    return 0;
}

// Nothing to release: the bytes belong to the caller of UnpackZipBytes.
int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

// Closes a descriptor when it goes out of scope.
struct Fd
{
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    // A copy would close the same number twice, the second time perhaps a descriptor opened since.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

// Host systems whose entries carry Unix permission and type bits in the top half of the external
// attributes.
bool HasUnixMode(const unz_file_info64& info)
{
    // The host is the high byte of the version field: 0x0314 gives 3 and counts, 0x0014 gives 0
    // and does not.
    const unsigned host = (info.version >> 8) & 0xff;
    return host == 3 || host == 19;
}

struct Entry
{
    std::string name; // checked relative name, without a trailing '/'
    bool directory = false;
    mode_t mode = 0; // permissions to create with (the umask applies on top)
};

// Reads and checks the current entry. False with `result` set when the archive must not be unpacked.
bool ReadEntry(unzFile zip, Entry& entry, std::string& rawName, ZipUnpackResult& result)
{
    unz_file_info64 info{};
    // A zip name length is a 16-bit field, so 65535 bytes and the closing NUL fit.
    char name[65536];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
    {
        result = ZipUnpackResult::NotAnArchive;
        return false;
    }
    const std::size_t length = std::min<std::size_t>(info.size_filename, sizeof name - 1);
    name[length] = 0;
    rawName.assign(name, length);
    // Set ahead of the checks, so that each false return below reports Refused.
    result = ZipUnpackResult::Refused;
    if (std::strlen(name) != info.size_filename) return false; // a NUL inside the name
    if (info.flag & 1) return false;                            // encrypted: no password is taken

    std::string relative(rawName);
    // Archives written on Windows may separate folders with '\'.
    for (char& c : relative)
        if (c == '\\') c = '/';
    // Tested after the separators are unified, so "IMG\" is a folder too. Just one slash is taken
    // off: "a//" becomes "a/", whose empty last component the name check refuses, and "/" becomes
    // the empty name, refused as well.
    entry.directory = !relative.empty() && relative.back() == '/';
    if (entry.directory) relative.pop_back();
    if (!FileSetPath::IsSafeRelativeName(CStringA(relative.c_str()))) return false;

    const mode_t unixMode = static_cast<mode_t>(info.external_fa >> 16);
    mode_t permissions = 0;
    // Type bits are checked whenever the top half is set, even if the host is not a Unix one, so a
    // link cannot pass under another host number. Permissions are believed from Unix hosts alone.
    if (HasUnixMode(info) || unixMode != 0)
    {
        const mode_t type = unixMode & S_IFMT;
        if (type == S_IFDIR)
            entry.directory = true;
        else if (type != 0 && type != S_IFREG)
            return false; // links, devices, pipes and sockets are never made from an archive
        // The mask drops set-id and sticky bits, then world write: 0104777 becomes 0775.
        if (HasUnixMode(info)) permissions = unixMode & 0777 & ~mode_t(S_IWOTH);
    }
    // The owner's bits are added so that later entries can still be put into a folder and files
    // stay readable and writable: a folder of 0555 becomes 0755, a file of 0444 becomes 0644. No
    // permissions at all means the defaults.
    if (entry.directory)
        entry.mode = permissions ? (permissions | S_IRWXU) : 0755;
    else
        entry.mode = permissions ? (permissions | S_IRUSR | S_IWUSR) : 0644;
    entry.name = relative;
    return true;
}

// Opens (creating when missing) each folder of `components` below `dirfd`, never following a link.
int OpenFolders(int rootfd, const std::vector<std::string>& components, std::size_t count)
{
    // Works on a duplicate, since the loop closes each folder once the next is open and `rootfd`
    // must survive for later entries. With `count` 0 the duplicate is the result; the caller
    // closes whatever is returned.
    int fd = ::dup(rootfd);
    for (std::size_t k = 0; k < count && fd >= 0; ++k)
    {
        const char* c = components[k].c_str();
        if (::mkdirat(fd, c, 0755) != 0 && errno != EEXIST)
        {
            ::close(fd);
            return -1;
        }
        // EEXIST above may also mean a file or a link. Opening with O_DIRECTORY and O_NOFOLLOW
        // turns those into a failure, and going from the parent's descriptor keeps earlier
        // components from being looked up again.
        const int next = ::openat(fd, c, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        // A failed open leaves -1 here, which ends the loop and is returned.
        fd = next;
    }
    return fd;
}

// "A/B/C" gives three parts and a name without a slash gives one. The result is never empty, so
// callers may use back() and size() - 1.
std::vector<std::string> Split(const std::string& name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// The archive must stand on the entry that `entry` was made from. `bytes` runs on over all entries
// and must not exceed `total` on the way in; `limit` and `bound` are set for TooLarge alone.
ZipUnpackResult WriteEntry(unzFile zip, int rootfd, const Entry& entry, const ZipUnpackLimits& limits,
                           std::uint64_t total, std::uint64_t& bytes, std::uint64_t& limit,
                           ZipBound& bound)
{
    const std::vector<std::string> parts = Split(entry.name);
    if (entry.directory)
    {
        Fd parent(OpenFolders(rootfd, parts, parts.size() - 1));
        if (parent.fd < 0) return ZipUnpackResult::WriteFailed;
        if (::mkdirat(parent.fd, parts.back().c_str(), entry.mode) != 0 && errno != EEXIST)
            return ZipUnpackResult::WriteFailed;
        // An existing folder is accepted and keeps its mode, but EEXIST does not prove it is a
        // folder; this open does.
        Fd check(::openat(parent.fd, parts.back().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return check.fd < 0 ? ZipUnpackResult::WriteFailed : ZipUnpackResult::Unpacked;
    }
    Fd parent(OpenFolders(rootfd, parts, parts.size() - 1));
    if (parent.fd < 0) return ZipUnpackResult::WriteFailed;
    const char* leaf = parts.back().c_str();
    // A repeated name replaces the earlier file with a new one of the entry's own permissions.
    if (::unlinkat(parent.fd, leaf, 0) != 0 && errno != ENOENT) return ZipUnpackResult::WriteFailed;
    // Opened before the output is created, so an entry minizip cannot open leaves no empty file.
    if (unzOpenCurrentFile(zip) != UNZ_OK) return ZipUnpackResult::NotAnArchive;
    // O_EXCL insists that the name is free after the unlink; anything that took it meanwhile, a
    // link included, makes the open fail.
    Fd out(::openat(parent.fd, leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, entry.mode));
    if (out.fd < 0)
    {
        unzCloseCurrentFile(zip);
        return ZipUnpackResult::WriteFailed;
    }
    static thread_local std::vector<char> buffer(1 << 16);
    std::uint64_t written = 0;
    while (true)
    {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n == 0) break;
        if (n < 0)
        {
            unzCloseCurrentFile(zip);
            return ZipUnpackResult::NotAnArchive;
        }
        // The sizes an entry declares may lie: what it really unpacks to is counted as it comes.
        const bool entryTooLarge = static_cast<std::uint64_t>(n) > limits.maxEntryBytes - written;
        // Tested before the block is written, so `written` and `bytes` stay within their caps and
        // neither subtraction can wrap.
        if (entryTooLarge || static_cast<std::uint64_t>(n) > total - bytes)
        {
            // With total 100, bytes 90 and a block of 20, the total is passed. If this entry wrote
            // 30 of the 90, it would come to 50 and the bound is Total; if it wrote all 90, it
            // alone passes 100 and the bound is Entry.
            limit = entryTooLarge ? limits.maxEntryBytes : total;
            // An entry that alone passes the total is named; a total that many entries passed is not one
            // entry's fault.
            bound = entryTooLarge || static_cast<std::uint64_t>(n) > total - written ? ZipBound::Entry
                                                                                     : ZipBound::Total;
            unzCloseCurrentFile(zip);
            return ZipUnpackResult::TooLarge;
        }
        // write may take less than it was given, so the rest is offered again; a result of 0
        // counts as failure, or the loop might not end.
        for (int done = 0; done < n;)
        {
            const ssize_t w = ::write(out.fd, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
            {
                unzCloseCurrentFile(zip);
                return ZipUnpackResult::WriteFailed;
            }
            done += static_cast<int>(w);
        }
        // Counted per whole block: a block whose writing failed midway is not in `bytes`.
        bytes += static_cast<std::uint64_t>(n);
        written += static_cast<std::uint64_t>(n);
    }
    // A wrong checksum shows a damaged entry.
    if (unzCloseCurrentFile(zip) != UNZ_OK) return ZipUnpackResult::NotAnArchive;
    // Closed by hand because close can report a late write error. The exchange leaves -1 behind,
    // so the destructor does not close the number again.
    return ::close(std::exchange(out.fd, -1)) == 0 ? ZipUnpackResult::Unpacked : ZipUnpackResult::WriteFailed;
}

ZipUnpackReport Unpack(unzFile zip, std::uint64_t archiveBytes, const std::string& destination,
                       const ZipUnpackLimits& limits)
{
    ZipUnpackReport report;
    if (!zip) return report;
    const std::uint64_t total = limits.TotalFor(archiveBytes);
    // Closes the archive on every return from here on.
    struct Closer
    {
        unzFile z;
        ~Closer() { unzClose(z); }
    } closer{zip};

    // First every entry is checked, so that a refused archive writes nothing at all.
    std::vector<Entry> entries;
    std::uint64_t declared = 0;
    for (int rc = unzGoToFirstFile(zip); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip))
    {
        if (rc != UNZ_OK) return report;
        // Tested before the entry is read: with a limit of 3, three entries pass and the fourth is
        // refused.
        if (entries.size() >= limits.maxEntries)
        {
            report.result = ZipUnpackResult::TooLarge;
            report.limit = limits.maxEntries;
            report.bound = ZipBound::Entries;
            report.entry.clear();
            return report;
        }
        Entry entry;
        if (!ReadEntry(zip, entry, report.entry, report.result)) return report;
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        // An archive that owns up to its size is refused before anything is written.
        if (info.uncompressed_size > limits.maxEntryBytes)
        {
            report.result = ZipUnpackResult::TooLarge;
            report.limit = limits.maxEntryBytes;
            report.bound = ZipBound::Entry;
            return report;
        }
        // Each size is cut to just past the total, which is enough to fail the test below and
        // keeps huge declared sizes from wrapping the sum.
        declared += std::min<std::uint64_t>(info.uncompressed_size, total + 1);
        if (declared > total)
        {
            report.result = ZipUnpackResult::TooLarge;
            report.limit = total;
            report.bound = info.uncompressed_size > total ? ZipBound::Entry : ZipBound::Total;
            return report;
        }
        entries.push_back(std::move(entry));
    }

    // The destination itself may be a link, as O_NOFOLLOW is not given here; the folders below it
    // may not.
    Fd root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0)
    {
        report.result = ZipUnpackResult::WriteFailed;
        return report;
    }
    std::size_t k = 0;
    // `k` and the archive position advance together, which pairs each record with its own data.
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK && k < entries.size(); rc = unzGoToNextFile(zip), ++k)
    {
        report.entry = entries[k].name;
        report.result =
            WriteEntry(zip, root.fd, entries[k], limits, total, report.bytes, report.limit, report.bound);
        if (report.result != ZipUnpackResult::Unpacked) return report;
        if (!entries[k].directory) report.files.push_back(entries[k].name);
    }
    // The second walk ended before every checked entry was written.
    if (k != entries.size())
    {
        report.result = ZipUnpackResult::NotAnArchive;
        return report;
    }
    report.entry.clear();
    report.result = ZipUnpackResult::Unpacked;
    return report;
}
} // namespace

ZipUnpackLimits ZipUnpackLimits::WithMegabytes(long long totalMegabytes)
{
    ZipUnpackLimits limits;
    if (totalMegabytes <= 0) return limits;
    // Past 2^44 bytes the shift would overflow; no disc takes that much anyway.
    limits.maxTotalBytes = std::uint64_t(std::min<long long>(totalMegabytes, 1LL << 24)) << 20;
    // One entry may not have more than the whole: 1000 megabytes lowers the default entry cap to
    // 1000, while 10000 leaves it at 4096.
    limits.maxEntryBytes = std::min(limits.maxEntryBytes, limits.maxTotalBytes);
    return limits;
}

ZipUnpackLimits ZipUnpackLimits::WithMegabytesAndEntries(long long totalMegabytes, long long entries)
{
    ZipUnpackLimits limits = WithMegabytes(totalMegabytes);
    if (entries > 0) limits.maxEntries = std::uint64_t(entries);
    return limits;
}

std::uint64_t ZipUnpackLimits::TotalFor(std::uint64_t archiveBytes) const
{
    // A ratio of 0 bounds nothing.
    std::uint64_t byRatio = UINT64_MAX;
    // A product too large for 64 bits leaves the ratio unbounded, and maxTotalBytes decides.
    if (maxRatio != 0 && archiveBytes <= UINT64_MAX / maxRatio) byRatio = archiveBytes * maxRatio;
    // With the defaults, a 1 MiB archive gets the 256 MiB floor, 10 MiB gets 1000 MiB, and 200 MiB
    // is held to the 16 GiB cap instead of 20000 MiB.
    return std::min(maxTotalBytes, std::max(byRatio, ratioFloor));
}

ZipUnpackReport UnpackZip(const std::string& archive, const std::string& destination, const ZipUnpackLimits& limits)
{
    struct stat st
    {
    };
    // A failed stat counts as size 0, which leaves the ratio floor as the allowance.
    const std::uint64_t size = ::stat(archive.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
    zlib_filefunc64_def io;
    fill_fopen64_filefunc(&io);
    return Unpack(unzOpen2_64(archive.c_str(), &io), size, destination, limits);
}

ZipUnpackReport UnpackZipBytes(const std::uint8_t* data, std::size_t size, const std::string& destination,
                               const ZipUnpackLimits& limits)
{
    // Points at the caller's bytes without copying them. It lives until Unpack has closed the
    // archive, so the callbacks do not outlast it.
    MemoryArchive memory{data, size, 0};
    zlib_filefunc64_def io{MemOpen, MemRead, MemWrite, MemTell, MemSeek, MemClose, MemError, &memory};
    // minizip wants a non-null name even when the functions ignore it.
    return Unpack(unzOpen2_64("memory", &io), size, destination, limits);
}
