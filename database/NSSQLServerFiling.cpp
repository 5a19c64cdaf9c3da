// Filing of received data sets: folders, rows, and the stored file in the encoding the settings ask for.
#include "NSSQLServer.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "NSDicomString.h"
#include "SQLStatement.h"
#include "SQLTransaction.h"
#include "Utility.h"
#include "FolderCopy.h"
#include "TransferSyntaxUIDs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using TransferSyntaxUID::kExplicitBig;
using TransferSyntaxUID::kImplicitLittle;
using TransferSyntaxUID::kJpegBaseline;
using TransferSyntaxUID::kJpegLossless;

CStringA NormalSyntax(CStringA syntax)
{
    syntax.Trim();
    // Whoever passes no syntax (the dump replay does) hands over the default one.
    if (syntax.IsEmpty()) syntax = kImplicitLittle;
    return syntax;
}

// The setting that applies to the data set: 0 none, 1 JPEG lossless, other JPEG baseline.
int CompressionSetting(CDicomFile* file)
{
    const int frames = file->m_nFrames;
    if (frames < 1) return 0;
    if (file->IsUSModality())
        return frames == 1 ? DNL_GetUSSingleFrameCompression() : DNL_GetUSMultiFrameCompression();
    return frames == 1 ? DNL_GetSingleFrameCompression() : DNL_GetMultiFrameCompression();
}

void RemoveMetaGroup(CDicomFile* file)
{
    while (file->GetTagCount() > 0 && file->GetTag(0ul)->GetGroup() <= 0x0002)
        file->RemoveTag(0ul);
    file->SetHasPreable(false);
}

void SetText(CDicomFile* file, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag tag(group, element, text);
    file->ValidateTag(&tag);
    file->AddTag(&tag);
}

bool Transcode(CDicomFile* file, const char* syntax)
{
    const CStringA sopInstance = file->GetSOPInstanceUID();
    file->SetImplicitVR(false);
    if (!file->CreateImages()) return false;
    CDicomTag ts((unsigned short)0x0002, (unsigned short)0x0010, syntax);
    file->ValidateTag(&ts);
    file->AddTag(&ts);
    file->UpdatePixelModule(file->GetTag(0x0002, 0x0010));
    const bool lossy = std::strcmp(syntax, kJpegBaseline) == 0;
    if (lossy) file->SetQuality(DNL_GetCompressedUSFileQuality());
    if (!file->RefreshImages()) return false;
    // The stored object is the one the sender sent, only coded differently: it keeps its identity,
    // and a lossy coding is declared.
    if (file->GetSOPInstanceUID() != sopInstance) SetText(file, 0x0008, 0x0018, sopInstance);
    if (lossy) SetText(file, 0x0028, 0x2110, "01");
    return true;
}

// The preamble and the one meta element that names the syntax received data set bytes are in, so
// that the parser reads them in that syntax rather than guessing it.
std::vector<unsigned char> Part10Head(const CStringA& syntax)
{
    std::vector<unsigned char> out(128, 0);
    out.insert(out.end(), {'D', 'I', 'C', 'M'});
    const unsigned short length = (unsigned short)((syntax.GetLength() + 1) & ~1);
    const unsigned char head[] = {
        0x02, 0x00, 0x10, 0x00, 'U', 'I', (unsigned char)(length & 0xFF), (unsigned char)(length >> 8)};
    out.insert(out.end(), head, head + sizeof head);
    out.insert(out.end(), syntax.GetString(), syntax.GetString() + syntax.GetLength());
    if (syntax.GetLength() & 1) out.push_back(0);
    return out;
}

// A Part 10 image of received data set bytes.
std::vector<unsigned char> WrapInPart10(const unsigned char* data, unsigned long size, const CStringA& syntax)
{
    std::vector<unsigned char> out = Part10Head(syntax);
    out.insert(out.end(), data, data + size);
    return out;
}

// A read-only stream over a head and the received bytes behind it, read in place: the header of a
// received object is read without a copy of its data set.
struct TwoPieces
{
    const unsigned char* piece[2];
    size_t size[2];
    off64_t at = 0;
    size_t Total() const { return size[0] + size[1]; }
};

ssize_t ReadPieces(void* cookie, char* buffer, size_t want)
{
    auto* s = static_cast<TwoPieces*>(cookie);
    size_t done = 0;
    while (done < want && (size_t)s->at < s->Total())
    {
        const bool first = (size_t)s->at < s->size[0];
        const size_t offset = first ? (size_t)s->at : (size_t)s->at - s->size[0];
        const size_t left = (first ? s->size[0] : s->size[1]) - offset;
        const size_t n = std::min(left, want - done);
        std::memcpy(buffer + done, (first ? s->piece[0] : s->piece[1]) + offset, n);
        done += n;
        s->at += (off64_t)n;
    }
    return (ssize_t)done;
}

int SeekPieces(void* cookie, off64_t* offset, int whence)
{
    auto* s = static_cast<TwoPieces*>(cookie);
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : (off64_t)s->Total();
    const off64_t to = base + *offset;
    if (to < 0) return -1;
    s->at = to;
    *offset = to;
    return 0;
}

FILE* OpenPieces(TwoPieces& pieces)
{
    cookie_io_functions_t io{};
    io.read = &ReadPieces;
    io.seek = &SeekPieces;
    return fopencookie(&pieces, "rb", io);
}

// A name no other writer picks, for a link to the written file or the one that keeps an older copy,
// in the folder where writes to the target keep their temporary files.
CStringA TempNameFor(const CStringA& target)
{
    static std::atomic<unsigned> counter{0};
    const std::string path(target.GetString());
    const size_t slash = path.rfind('/');
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    CStringA name;
    name.Format("%s%s.%d-%u-%lx.tmp", TemporaryFolderFor(path).c_str(), leaf.c_str(), int(getpid()),
                counter.fetch_add(1), (unsigned long)time(nullptr));
    return name;
}

// The pid in the name of a link TempNameFor made, "<name>.<pid>-<counter>-<hex time>.tmp", with
// ".old" behind it for one that keeps an older copy; 0 for any other name.
long BackupOwnerPid(const char* entry)
{
    const std::string name = entry;
    const bool backup = name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0;
    const std::string suffix = backup ? ".tmp.old" : ".tmp";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const size_t dot = stem.rfind('.');
    if (dot == std::string::npos) return 0;
    const std::string fields = stem.substr(dot + 1);
    const size_t first = fields.find('-'), second = fields.find('-', first + 1);
    if (first == 0 || first == std::string::npos || second == std::string::npos ||
        second + 1 == fields.size())
        return 0;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const char c = fields[i];
        const bool ok =
            i == first || i == second || (c >= '0' && c <= '9') || (i > second && ((c >= 'a' && c <= 'f')));
        if (!ok) return 0;
    }
    return std::strtol(fields.c_str(), nullptr, 10);
}

bool PrepareEncoding(const CStringA& transferSyntax, CDicomFile* file);

// The data set written under a new temporary name beside the target by `write`; the name is handed
// back. With `sync` the bytes reach the disk before the file is closed.
template <class Write> bool WriteTemporaryWith(const CStringA& target, CStringA& temp, bool sync, Write write)
{
    std::string tempPath;
    const int fd = CreateSiblingTemp(std::string(target.GetString()), tempPath);
    temp = tempPath.c_str();
    if (fd < 0) return false;
    FILE* stream = fdopen(fd, "wb");
    if (!stream)
    {
        close(fd);
        unlink(temp);
        return false;
    }
    bool ok = write(stream);
    ok = std::fflush(stream) == 0 && ok;
    if (sync) ok = fsync(fileno(stream)) == 0 && ok;
    ok = std::fclose(stream) == 0 && ok;
    if (!ok) unlink(temp);
    return ok;
}

bool WriteTemporary(const CStringA& syntax, CDicomFile* file, const CStringA& target, CStringA& temp,
                    bool sync = true)
{
    return WriteTemporaryWith(target, temp, sync,
                              [&](FILE* stream)
                              { return PrepareEncoding(syntax, file) && file->WriteFile(stream); });
}

// The implementation UID and version name, and the source AE title, that the core's writer puts into
// the meta groups it makes, so that a received object's meta group names this system alike.
struct MetaIdentity
{
    std::string classUID, version, sourceAE;
};

const MetaIdentity& OwnMetaIdentity()
{
    static const MetaIdentity identity = []
    {
        CDicomFile meta;
        // The writer makes a meta group only for a data set that names its object.
        SetText(&meta, 0x0008, 0x0016, "1.2");
        SetText(&meta, 0x0008, 0x0018, "1.2");
        meta.ConvertToPart10(kImplicitLittle);
        auto text = [&](unsigned short element)
        {
            const CDicomTag* tag = meta.GetTag((unsigned short)0x0002, element);
            std::string value = tag && tag->GetData()
                                    ? std::string((const char*)tag->GetData(), tag->GetDataLength())
                                    : std::string();
            while (!value.empty() && (value.back() == '\0' || value.back() == ' '))
                value.pop_back();
            return value;
        };
        return MetaIdentity{text(0x0012), text(0x0013), text(0x0016)};
    }();
    return identity;
}

void AppendLE(std::string& out, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// One meta element in explicit VR little endian, its value padded to even length as its VR pads.
void AppendMetaElement(std::string& out, unsigned short element, const char* vr, const std::string& value)
{
    const char pad = std::strcmp(vr, "UI") == 0 ? '\0' : ' ';
    const unsigned length = unsigned(value.size() + (value.size() & 1));
    AppendLE(out, 0x0002, 2);
    AppendLE(out, element, 2);
    out.append(vr, 2);
    if (std::strcmp(vr, "OB") == 0)
    {
        AppendLE(out, 0, 2);
        AppendLE(out, length, 4);
    }
    else
        AppendLE(out, length, 2);
    out += value;
    if (value.size() & 1) out.push_back(pad);
}

std::string Trimmed(const CStringA& text)
{
    CStringA copy = text;
    copy.Trim();
    return std::string(copy.GetString(), copy.GetLength());
}

// The preamble and meta group of a received object kept as it came: the syntax it arrived in, its SOP
// class and instance, this system as the implementation and the sending AE as source. Only these few
// elements, so they are laid out here rather than through a header of their own.
void BuildMetaGroup(std::string& out, const CStringA& syntax, const CStringA& sopClass,
                    const CStringA& sopInstance, const CStringA& sourceAE)
{
    const MetaIdentity& own = OwnMetaIdentity();
    std::string group;
    AppendMetaElement(group, 0x0001, "OB", std::string("\0\1", 2));
    AppendMetaElement(group, 0x0002, "UI", Trimmed(sopClass));
    AppendMetaElement(group, 0x0003, "UI", Trimmed(sopInstance));
    AppendMetaElement(group, 0x0010, "UI", Trimmed(syntax));
    AppendMetaElement(group, 0x0012, "UI", own.classUID);
    AppendMetaElement(group, 0x0013, "SH", own.version);
    const std::string source = Trimmed(sourceAE);
    AppendMetaElement(group, 0x0016, "AE", source.empty() ? own.sourceAE : source);
    out.assign(128, '\0');
    out += "DICM";
    AppendLE(out, 0x0002, 2);
    AppendLE(out, 0x0000, 2);
    out += "UL";
    AppendLE(out, 4, 2);
    AppendLE(out, unsigned(group.size()), 4);
    out += group;
}

// Writes the pieces at `offset` on, whatever the system takes of them at a time.
bool WriteAllAt(int fd, iovec* parts, int count, off_t offset)
{
    int first = 0;
    while (first < count)
    {
        const ssize_t n = ::pwritev(fd, parts + first, count - first, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        offset += n;
        size_t done = (size_t)n;
        while (first < count && done >= parts[first].iov_len)
            done -= parts[first++].iov_len;
        if (first < count)
        {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
            parts[first].iov_len -= done;
        }
    }
    return true;
}

// The received bytes behind a meta group of their own, written under a new temporary name beside the
// target in one call: the stored data set is the one that arrived.
// The file is made without a name in the target's folder and `unnamed` holds it open, to be linked
// into place (LinkIntoPlace, which also deals with a name in use); a kill before that leaves nothing
// behind. On a file system without unnamed files it is written under a temporary name beside the
// target, handed back in `temp`. The file made ahead may hold the data set's first bytes already
// (NSSQLServer::WriteAhead): then only the rest and the meta group are written.
bool WriteAsReceived(const CStringA& target, CStringA& temp, int& unnamed, const CStringA& syntax,
                     CDicomFile* received, const CStringA& sourceAE, const MCNetData* data,
                     NSSQLServer::SpareFile* spare)
{
    // A thread files one object after another: its meta buffer is kept between them.
    thread_local std::string meta;
    BuildMetaGroup(meta, syntax, received->GetSOPClassUID(), received->GetSOPInstanceUID(), sourceAE);
    temp.Empty();
    unnamed = -1;
    // Whether the name is taken is found out when the file is linked (LinkIntoPlace), not asked here:
    // a received object nearly always has a new name.
    const std::string path(target.GetString());
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const size_t size = (size_t)data->GetDataSize();
    int fd = -1;
    size_t ahead = 0;
    if (spare && spare->fd >= 0)
    {
        // The file made ahead is taken when it lies in this very folder, not in one of the same name
        // made anew since (which the look for the series folder may have told already).
        struct stat now;
        if (spare->folder == folder && (spare->checked || (stat(folder.c_str(), &now) == 0 &&
                                                           (unsigned long long)now.st_dev == spare->device &&
                                                           (unsigned long long)now.st_ino == spare->inode)))
        {
            fd = spare->fd;
            // The bytes written ahead count only where the meta group fills the room left for it.
            if (spare->written > 0 && spare->dataStart == meta.size() && spare->written <= size)
                ahead = spare->written;
            else if (spare->written > 0 && ::ftruncate(fd, 0) != 0)
            {
                ::close(fd);
                fd = -1;
            }
        }
        else
        {
            ::close(spare->fd);
            // The folder held open is another one now.
            if (spare->folderFd >= 0) ::close(spare->folderFd);
            spare->folderFd = -1;
        }
        spare->fd = -1;
        spare->written = 0;
    }
    if (spare) spare->checked = false;
    if (fd < 0) fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0)
        unnamed = fd;
    else
    {
        std::string tempPath;
        fd = CreateSiblingTemp(std::string(target.GetString()), tempPath);
        temp = tempPath.c_str();
        if (fd < 0) return false;
    }
    unsigned char* bytes = const_cast<unsigned char*>(data->GetData());
    bool ok;
    if (ahead == 0)
    {
        iovec parts[2] = {{meta.data(), meta.size()}, {bytes, size}};
        ok = WriteAllAt(fd, parts, 2, 0);
    }
    else
    {
        iovec rest[1] = {{bytes + ahead, size - ahead}};
        iovec head[1] = {{meta.data(), meta.size()}};
        ok = WriteAllAt(fd, rest, 1, off_t(meta.size() + ahead)) && WriteAllAt(fd, head, 1, 0);
    }
    if (unnamed >= 0)
    {
        if (!ok)
        {
            ::close(fd);
            unnamed = -1;
        }
        return ok;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) unlink(temp);
    return ok;
}

// Gives the unnamed file written by WriteAsReceived the target's name, refusing to replace. When the
// name was taken meanwhile, the file gets a temporary name instead (handed back in `temp`), to be
// renamed into place like any other. The descriptor is closed either way.
bool LinkIntoPlace(int unnamed, const CStringA& target, CStringA& temp, bool& placed)
{
    placed = false;
    // The descriptor itself names the file where the kernel lets this process link it so (a
    // privileged one, or the file's own opener on newer kernels), which spares the look-up of its
    // /proc name; elsewhere that name does.
    auto linkTo = [unnamed](const char* name)
    {
        if (linkat(unnamed, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return true;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL) return false;
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", unnamed);
        return linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
    };
    bool ok = linkTo(target);
    placed = ok;
    if (!ok && errno == EEXIST)
    {
        // The file replaces another: it keeps the older one's owner and permissions, as a named
        // temporary file would, and never passes group rights to another group.
        struct stat old;
        if (lstat(target, &old) == 0 && S_ISREG(old.st_mode))
        {
            const mode_t mode = TakeOwnerOf(unnamed, old);
            if (fchmod(unnamed, mode) != 0)
            {
                ::close(unnamed);
                return false;
            }
        }
        temp = TempNameFor(target);
        ok = linkTo(temp);
        if (!ok) temp.Empty();
    }
    ::close(unnamed);
    return ok;
}
} // namespace

bool FileNeedTransform(CDicomFile* file, CStringA& transferSyntax)
{
    if (!file) return false;
    const CStringA syntax = NormalSyntax(transferSyntax);
    if (syntax == kJpegBaseline || syntax == kJpegLossless) return false;
    return CompressionSetting(file) != 0;
}

bool NSSQLServer::WriteFile(CStringA transferSyntax, CDicomFile* file, CStringA& path)
{
    if (!file || file->GetTagCount() == 0 || path.IsEmpty()) return false;
    return PrepareEncoding(transferSyntax, file) && file->WriteFile(path);
}

namespace
{
// The syntax a compression setting makes the data set take, or null when it is kept as it came.
const char* TranscodeTarget(CDicomFile* file, const CStringA& transferSyntax)
{
    CStringA asked(transferSyntax);
    if (!FileNeedTransform(file, asked)) return nullptr;
    const char* target = CompressionSetting(file) == 1 ? kJpegLossless : kJpegBaseline;
    // Baseline JPEG holds 8 bits a sample: deeper data would lose precision, so it stays as it came.
    const int stored = file->m_nBitsStored ? file->m_nBitsStored : file->m_nBitsAllocated;
    if (target == kJpegBaseline && stored > 8) return nullptr;
    return target;
}

// Brings the data set into the form in which it is stored: the received syntax, or the one a
// compression setting asks for, always as a Part 10 file.
bool PrepareEncoding(const CStringA& transferSyntax, CDicomFile* file)
{
    if (!file || file->GetTagCount() == 0) return false;
    const CStringA syntax = NormalSyntax(transferSyntax);
    // The writer adds group lengths to every group when asked: only a data set that had some gets
    // them.
    bool groupLengths = false;
    for (unsigned long i = 0; i < file->GetTagCount() && !groupLengths; ++i)
        if (CDicomTag* tag = file->GetTag(i))
            groupLengths = tag->GetGroup() > 0x0002 && tag->GetElement() == 0;
    // A meta group made anew: the one a data set arrives with describes the sender's copy, not ours.
    RemoveMetaGroup(file);
    file->ConvertToPart10(syntax);
    file->SetHasGroupLength(groupLengths);

    if (const char* target = TranscodeTarget(file, syntax))
    {
        if (!Transcode(file, target)) return false;
    }
    else if (syntax == kImplicitLittle)
    {
        file->SetImplicitVR(true);
        file->SetEndian(true);
    }
    else if (syntax == kExplicitBig)
        file->ConvertToBigEndian();
    return true;
}
} // namespace

namespace
{
bool CommitImage(NSSQLServer& server, CDicomFile* file, const CStringA& seriesFolder, long long seriesKey,
                 CStringA temp, const CStringA& target, long long& imageKey, bool* seriesGone = nullptr,
                 int unnamed = -1);
} // namespace

bool NSSQLServer::StoreImage(CStringA transferSyntax, CDicomFile* file, const CStringA& seriesFolder,
                             long long seriesKey, long long& imageKey, CStringA& storedPath)
{
    if (!file || !m_bConnected) return false;
    storedPath = NSDicomString::addPathSymbol(seriesFolder) + file->GetFileName();
    CStringA temp;
    if (!WriteTemporary(NormalSyntax(transferSyntax), file, storedPath, temp)) return false;
    return CommitImage(*this, file, seriesFolder, seriesKey, temp, storedPath, imageKey);
}

namespace
{
// The IMAGE row and the rename of the written file into place, committed together. An older file of
// that name is kept under a second name until the commit, and put back when anything fails. With
// `seriesGone` the series row an earlier filing left is looked for in the same transaction, so that a
// row deleted meanwhile is told (and set) rather than given an image.
bool CommitImage(NSSQLServer& server, CDicomFile* file, const CStringA& seriesFolder, long long seriesKey,
                 CStringA temp, const CStringA& target, long long& imageKey, bool* seriesGone, int unnamed)
{
    // An unnamed file (WriteAsReceived) is dropped with its descriptor when nothing is committed.
    struct Unnamed
    {
        int& fd;
        ~Unnamed()
        {
            if (fd >= 0) ::close(fd);
        }
    } holder{unnamed};
    SQLTransaction transaction(server.GetSQLiteDB());
    if (transaction.IsActive() && seriesGone)
    {
        SQLStatement lookup(server.GetSQLiteDB(), "SELECT 1 FROM SERIES WHERE SERIES_PRKEY = ?");
        lookup.BindInt(1, seriesKey);
        *seriesGone = !lookup.IsPrepared() || lookup.Step() != SQLITE_ROW;
    }
    if (!transaction.IsActive() || (seriesGone && *seriesGone) ||
        !server.CreateImageDBRecord(file, seriesFolder, seriesKey, imageKey))
    {
        if (!temp.IsEmpty()) unlink(temp);
        return false;
    }
    CStringA backup;
    bool placed = false;
    if (unnamed >= 0)
    {
        const int fd = unnamed;
        unnamed = -1;
        if (!LinkIntoPlace(fd, target, temp, placed)) return false;
    }
    // A new name, the common case, is taken by a rename that refuses to replace: only when a file is
    // there already (or the file system cannot tell) is the older copy linked aside first.
    if (!placed && renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_NOREPLACE) != 0)
    {
        const int error = errno;
        if (error != EEXIST && error != EINVAL && error != ENOSYS)
        {
            unlink(temp);
            return false;
        }
        struct stat st;
        if (lstat(target, &st) == 0)
        {
            backup = TempNameFor(target) + ".old";
            if (link(target, backup) != 0) backup.Empty();
        }
        if (rename(temp, target) != 0)
        {
            unlink(temp);
            if (!backup.IsEmpty()) unlink(backup);
            return false;
        }
    }
    if (!transaction.Commit())
    {
        if (!backup.IsEmpty())
            rename(backup, target);
        else
            unlink(target);
        return false;
    }
    if (!backup.IsEmpty()) unlink(backup);
    return true;
}
} // namespace

namespace
{
// This process's start time, read once (a forked child reads its own).
long long OwnStart()
{
    static std::atomic<long long> pid{0}, start{0};
    if (pid.load() != getpid())
    {
        start = (long long)ProcessStart(getpid());
        pid = getpid();
    }
    return start.load();
}
} // namespace

void NSSQLServer::PrepareNextFile()
{
    // A file holding bytes the last filing did not take (it wrote its object anew) is made again.
    DropWrittenAhead();
    if (m_spare.fd >= 0 || m_lastFiled.seriesKey == 0 || m_lastFiled.seriesFolder.IsEmpty()) return;
    std::string folder(m_lastFiled.seriesFolder.GetString());
    if (folder.back() != '/') folder += '/';
    if (m_spare.folderFd >= 0 && m_spare.folder != folder)
    {
        ::close(m_spare.folderFd);
        m_spare.folderFd = -1;
    }
    if (m_spare.folderFd < 0)
    {
        const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return;
        struct stat st;
        if (fstat(dir, &st) != 0)
        {
            ::close(dir);
            return;
        }
        m_spare.folderFd = dir;
        m_spare.folder = folder;
        m_spare.device = (unsigned long long)st.st_dev;
        m_spare.inode = (unsigned long long)st.st_ino;
    }
    m_spare.fd = ::openat(m_spare.folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    m_spare.written = 0;
}

namespace
{
// Data set bytes are written ahead once at least this many have come since the last write: a PDU's
// worth, mostly.
constexpr size_t kWriteAheadBlock = 32 * 1024;
} // namespace

bool NSSQLServer::WriteAheadDue(size_t size) const
{
    return m_spare.fd >= 0 && size >= m_spare.written + kWriteAheadBlock;
}

void NSSQLServer::DropWrittenAhead()
{
    if (m_spare.fd >= 0 && m_spare.written > 0)
    {
        ::close(m_spare.fd);
        m_spare.fd = -1;
    }
    m_spare.written = 0;
}

void NSSQLServer::WriteAhead(const std::vector<uint8_t>& dataSet, const CStringA& sopClass,
                             const CStringA& sopInstance, const CStringA& transferSyntax,
                             const CStringA& sourceAE)
{
    if (!WriteAheadDue(dataSet.size())) return;
    if (m_spare.written == 0)
    {
        std::string meta;
        BuildMetaGroup(meta, NormalSyntax(transferSyntax), sopClass, sopInstance, sourceAE);
        m_spare.dataStart = meta.size();
    }
    const size_t end = dataSet.size();
    iovec part[1] = {{const_cast<uint8_t*>(dataSet.data()) + m_spare.written, end - m_spare.written}};
    // A write that fails leaves the filing to write the whole file, and to tell when it cannot.
    if (!WriteAllAt(m_spare.fd, part, 1, off_t(m_spare.dataStart + m_spare.written)))
    {
        ::close(m_spare.fd);
        m_spare.fd = -1;
        m_spare.written = 0;
        return;
    }
    m_spare.written = end;
}

bool NSSQLServer::NoteFilingInSeries(long long seriesKey)
{
    if (!m_bConnected || seriesKey == 0) return false;
    if (m_strFilingOwner.IsEmpty())
    {
        static std::atomic<unsigned> counter{0};
        m_strFilingOwner.Format("%d-%lld-%u", int(getpid()), OwnStart(), counter.fetch_add(1));
    }
    auto note = [&]
    {
        SQLStatement insert(m_pDB, "INSERT OR IGNORE INTO SERIES_IN_FILING (SERIES_PRKEY, OWNER, PID, "
                                   "PID_START) VALUES (?1, ?2, ?3, ?4)");
        if (!insert.IsPrepared()) return false;
        insert.BindInt(1, seriesKey);
        insert.Bind(2, m_strFilingOwner);
        insert.BindInt(3, (long long)getpid());
        insert.BindInt(4, OwnStart());
        return insert.Run();
    };
    // A database that never had a filing since it got here lacks the table.
    const bool ok = note() || (sqlite3_exec(m_pDB, DatabaseSchema::FilingSchema(), nullptr, nullptr,
                                            nullptr) == SQLITE_OK &&
                               note());
    m_bNotedSeries = m_bNotedSeries || ok;
    return ok;
}

namespace
{
// The folder of an earlier filing's series is still there; its row is looked for when the image row
// is written (CommitImage).
bool SeriesFolderStillThere(const NSSQLServer::FiledSeries& series, NSSQLServer::SpareFile& spare)
{
    struct stat st;
    const bool there = stat(series.seriesFolder, &st) == 0 && S_ISDIR(st.st_mode);
    // The same look tells whether the file made ahead for it lies in this very folder.
    std::string folder(series.seriesFolder.GetString());
    if (folder.empty() || folder.back() != '/') folder += '/';
    spare.checked = there && spare.fd >= 0 && spare.folder == folder &&
                    (unsigned long long)st.st_dev == spare.device &&
                    (unsigned long long)st.st_ino == spare.inode;
    return there;
}
} // namespace

bool WriteFileToDatabase(MCServiceLog* service, MCNetData* data, CStringA transferSyntax, CDicomFile*& file,
                         CStringA& report, bool* unparsable, NSSQLServer* connection)
{
    file = nullptr;
    if (unparsable) *unparsable = false;
    const CStringA syntax = NormalSyntax(transferSyntax);
    std::unique_ptr<CDicomFile> parsed;
    // Kept as it came unless a compression setting changes it, it has to be given a UID or it carries
    // meta elements of its own: then the received bytes go behind a meta group of our own, and the
    // header, read without the pixel data, is all the filing needs of them. Otherwise the whole data
    // set is parsed and written anew.
    bool asReceived = false;
    if (data && data->GetData() && data->GetDataSize() > 0)
    {
        const std::vector<unsigned char> part10Head = Part10Head(syntax);
        TwoPieces pieces{{part10Head.data(), data->GetData()},
                         {part10Head.size(), (size_t)data->GetDataSize()}};
        const unsigned char* head = data->GetData();
        const bool carriesMeta =
            data->GetDataSize() >= 2 && ((head[0] == 0x02 && head[1] == 0x00) ||
                                         (syntax == kExplicitBig && head[0] == 0x00 && head[1] == 0x02));
        if (FILE* memory = carriesMeta ? nullptr : OpenPieces(pieces))
        {
            parsed = std::make_unique<CDicomFile>();
            const bool read = parsed->ReadHeader(memory, true);
            std::fclose(memory);
            asReceived = read && !parsed->GetSOPInstanceUID().IsEmpty();
            if (asReceived)
            {
                // The frame count as a header read from a file gives it.
                if (CDicomTag* frames = parsed->GetTag(0x0028, 0x0008))
                    parsed->m_nFrames = frames->AsciiToInteger();
                else
                    parsed->m_nFrames = parsed->IsImageFile() ? 1 : 0;
                asReceived = TranscodeTarget(parsed.get(), syntax) == nullptr;
            }
        }
        if (!asReceived)
        {
            std::vector<unsigned char> image = WrapInPart10(data->GetData(), data->GetDataSize(), syntax);
            parsed = std::make_unique<CDicomFile>(image.data(), (unsigned long)image.size(), false);
        }
    }
    if (!parsed || parsed->GetTagCount() == 0)
    {
        report += "    #ERROR: The DICOM file has zero size\r\n\r\n";
        if (unparsable) *unparsable = true;
        return false;
    }

    CStringA line;
    line.Format("    - Patient Name: %s\r\n",
                NSSQLServer::GetValidString(parsed->GetPatientName()).GetString());
    report += line;
    line.Format("    - Patient ID: %s\r\n", NSSQLServer::GetValidString(parsed->GetPatientID()).GetString());
    report += line;
    line.Format("    - Study Instance UID: %s\r\n",
                NSSQLServer::GetValidString(parsed->GetStudyInstanceUID()).GetString());
    report += line;
    line.Format("    - Series Instance UID: %s\r\n",
                NSSQLServer::GetValidString(parsed->GetSeriesInstanceUID()).GetString());
    report += line;
    line.Format("    - SOP Instance UID: %s\r\n\r\n",
                NSSQLServer::GetValidString(parsed->GetSOPInstanceUID()).GetString());
    report += line;

    // The file is named by its SOP Instance UID. A data set without one gets a new UID, which it then
    // carries itself, so that file, row and object agree.
    CStringA sopInstance = parsed->GetSOPInstanceUID();
    const bool namedBySender = !sopInstance.IsEmpty();
    if (!namedBySender)
    {
        char uid[128] = {};
        GenerateDICOMUniqueIdentifier(uid, CDicom::m_strSOPInstanceUIDRoot);
        sopInstance = uid;
        SetText(parsed.get(), 0x0008, 0x0018, uid);
    }
    parsed->SetFileName(NSSQLServer::GetSafeUIDName(sopInstance));

    // An object outside the patient, study and series model (a hanging protocol, a colour palette,
    // an implant template) is listed under a study and a series named after its own SOP Instance
    // UID. They exist for the rows only: the file keeps the data set as it arrived.
    std::vector<std::pair<unsigned short, unsigned short>> listedOnly;
    for (unsigned short element : {(unsigned short)0x000D, (unsigned short)0x000E})
        if (parsed->GetTag((unsigned short)0x0020, element) == nullptr)
        {
            SetText(parsed.get(), 0x0020, element, sopInstance);
            listedOnly.emplace_back((unsigned short)0x0020, element);
        }

    if (service)
    {
        CStringA text;
        text.Format("Creating database entry for patient %s (%s)", parsed->GetPatientName().GetString(),
                    parsed->GetPatientID().GetString());
        service->InsertLog(text);
        service->AppendLogMessage("# Creating database entry... \r\n");
    }

    // A caller that files many data sets in a row keeps one connection open for all of them.
    NSSQLServer local;
    NSSQLServer& server = connection ? *connection : local;
    if (!server.IsConnected())
    {
        if (!server.Open(DNL_GetImageFolder()))
        {
            report += "\t    #ERROR: The database could not be opened\r\n\r\n";
            return false;
        }
        if (connection)
        {
            // A shared connection runs the same statements for every data set: they stay prepared.
            SQLStatement::KeepPrepared(server.GetSQLiteDB());
            // Copying the log into the database waits for the disk; an association does it rarely,
            // and its owner once it is over (CheckpointLog), not between an object and its answer.
            SQLStatement::Execute(server.GetSQLiteDB(), "PRAGMA wal_autocheckpoint=16384");
        }
    }

    // A data set of the series the last one on this connection went to needs none of the three rows
    // and folders looked up again, as long as the series row and folder are still there. The row is
    // looked for in the transaction of the image row: when it has gone, the filing starts over once
    // with the rows looked up or made anew.
    CStringA patientName, patientID, patientIDAsSent;
    NSSQLServer::GetPatientIdentity(parsed.get(), patientName, patientID, patientIDAsSent);
    const CStringA studyUID = parsed->GetStudyInstanceUID(), seriesUID = parsed->GetSeriesInstanceUID();
    NSSQLServer::FiledSeries& last = server.LastFiledSeries();
    CStringA target;
    long long imageKey = 0;
    for (int pass = 0;; ++pass)
    {
        long long patientKey = 0, studyKey = 0, seriesKey = 0;
        CStringA seriesFolder;
        // Only this pass's look at the folder vouches for the file made ahead.
        server.GetSpareFile().checked = false;
        const bool sameSeries = pass == 0 && connection && last.seriesKey != 0 &&
                                last.patientName == patientName && last.patientID == patientID &&
                                last.patientIDAsSent == patientIDAsSent && last.studyUID == studyUID &&
                                last.seriesUID == seriesUID &&
                                SeriesFolderStillThere(last, server.GetSpareFile());
        if (sameSeries)
        {
            studyKey = last.studyKey;
            seriesKey = last.seriesKey;
            seriesFolder = last.seriesFolder;
        }
        else
        {
            last = NSSQLServer::FiledSeries();
            CMutexLock lock(g_hSQLMutex);
            // The three rows of a filing are one change: a failure at any level leaves none of them new.
            SQLTransaction transaction(server.GetSQLiteDB());
            CStringA patientFolder, studyFolder, error;
            const char* failure = nullptr;
            if (!transaction.IsActive())
                failure = "    #ERROR: The patient record could not be created!\r\n\r\n\r\n";
            else if (!server.CreatePatientDBFolder(parsed.get(), patientFolder, error))
                failure = "    #ERROR: The patient DB folder could not be created\r\n# Creating database "
                          "entry... \r\n\r\n\r\n";
            else if (!server.CreatePatientDBRecord(parsed.get(), patientFolder, patientKey))
                failure = "    #ERROR: The patient record could not be created!\r\n\r\n\r\n";
            else if (!server.CreateStudyDBFolder(parsed.get(), patientFolder, studyFolder, error))
                failure =
                    "    #ERROR: The study DB folder could not be created\r\n# Creating database entry... "
                    "\r\n\r\n\r\n";
            else if (!server.CreateStudyDBRecord(parsed.get(), studyFolder, patientKey, studyKey))
                failure = "    #ERROR: The study record could not be created!\r\n\r\n\r\n";
            else if (!server.CreateSeriesDBFolder(parsed.get(), studyFolder, seriesFolder, error))
                failure =
                    "    #ERROR: The series DB folder could not be created\r\n# Creating database entry... "
                    "\r\n\r\n\r\n";
            else if (!server.CreateSeriesDBRecord(parsed.get(), seriesFolder, studyKey, 1,
                                                  (unsigned long)std::max(parsed->m_nFrames, 0), 0,
                                                  seriesKey) ||
                     !server.NoteFilingInSeries(seriesKey) || !transaction.Commit())
                failure =
                    "    #ERROR: The series record could not be created!\r\n# Creating database entry... "
                    "\r\n\r\n\r\n";
            if (failure)
            {
                transaction.Rollback();
                report += failure;
                return false;
            }
            if (connection)
            {
                last = {patientName,  patientID, studyUID,  seriesUID,
                        seriesFolder, studyKey,  seriesKey, patientIDAsSent};
            }
        }

        for (auto [group, element] : listedOnly)
            parsed->RemoveTag(group, element);

        // The file and its IMAGE row go together, outside the filing lock.
        const CStringA fileFolder = NSDicomString::addPathSymbol(seriesFolder);
        target = fileFolder + parsed->GetFileName();
        if (target.GetLength() > 1023) report += "    #ERROR: The PATH/Filename exceeds MAX_PATH \r\n";
        CStringA temp;
        // The bytes are in the system's hands before the answer goes, so a killed process loses nothing
        // it acknowledged; the disk gets them as the system writes back, as it does for the database's log.
        const CStringA source = service ? service->GetPeerAETitle() : CStringA();
        int unnamed = -1;
        const bool written = asReceived ? WriteAsReceived(target, temp, unnamed, syntax, parsed.get(), source,
                                                          data, connection ? &server.GetSpareFile() : nullptr)
                                        : WriteTemporary(syntax, parsed.get(), target, temp, false);
        if (!written)
        {
            report += "    #ERROR: The DICOM file could not be written correctly\r\n\r\n";
            server.UpdateImagesInSeries(seriesKey);
            server.UpdateSeriesInStudy(studyKey);
            return false;
        }
        bool seriesGone = false;
        if (CommitImage(server, parsed.get(), seriesFolder, seriesKey, temp, target, imageKey,
                        sameSeries ? &seriesGone : nullptr, unnamed))
            break;
        if (!seriesGone)
        {
            report += "    #ERROR: The image record could not be created!\r\n# Creating database entry... "
                      "\r\n\r\n\r\n";
            return false;
        }
        // The rows are made as for a first data set of the series, with the UIDs they are listed by.
        last = NSSQLServer::FiledSeries();
        for (auto [group, element] : listedOnly)
            SetText(parsed.get(), group, element, sopInstance);
    }
    report += "    - The database entry was created successfully\r\n";
    std::unique_ptr<CDicomFile> header;
    if (asReceived)
    {
        // The header read from the received bytes is the stored file's, but for the meta group.
        header = std::move(parsed);
        header->SetPathFileName(target);
    }
    else
    {
        parsed.reset();
        header = std::make_unique<CDicomFile>();
    }
    if (!asReceived && !header->ReadHeader(target, true))
    {
        report += "    #ERROR: The DICOM file could not be written correctly\r\n\r\n";
        return false;
    }
    // The association's filing groups what it received by these UIDs, as the rows do.
    for (auto [group, element] : listedOnly)
        SetText(header.get(), group, element, sopInstance);
    file = header.release();
    report += "    - The file was written successfully\r\n\r\n";
    return true;
}

namespace
{
// A name the filing gives its own temporary files and the links that keep an older copy.
bool IsFilingTemporary(const std::string& name)
{
    auto endsWith = [&](const char* tail)
    {
        const size_t n = std::strlen(tail);
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    return name.empty() || name[0] == '.' || endsWith(".tmp") || endsWith(".old");
}

// The notes of filings (NoteFilingInSeries) whose process is gone, and whether a start looked through
// every series folder since notes are kept; without that, or without the table, every folder is.
struct FilingNotes
{
    bool everyFolderSeen = false;
    std::vector<std::pair<long long, CStringA>> gone;
};

FilingNotes ReadFilingNotes(sqlite3* db)
{
    FilingNotes notes;
    SQLStatement rows(db, "SELECT SERIES_PRKEY, OWNER, PID, PID_START FROM SERIES_IN_FILING");
    while (rows.IsPrepared() && rows.Step() == SQLITE_ROW)
    {
        const long long key = rows.Integer(0);
        const CStringA owner = rows.Text(1);
        if (owner.IsEmpty())
        {
            notes.everyFolderSeen = notes.everyFolderSeen || key == 0;
            continue;
        }
        const long pid = (long)rows.Integer(2);
        // A pid alive now may be a later process's: the start time tells.
        const bool alive = pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM) &&
                           (long long)ProcessStart(pid) == rows.Integer(3);
        if (!alive) notes.gone.emplace_back(key, owner);
    }
    return notes;
}

// Lists the objects a kill left in the folders of their series without a row: a file is renamed into
// place just before its row commits, so the kill may fall between the two. Such a file was written
// whole before the rename and its series row was committed before it, so it gets its IMAGE row as if
// the filing had gone on. Only folders the database owns are looked at (not linked ones), and only a
// file that reads as an object of that series and whose SOP Instance has no row in it yet is listed.
// Filings note the series they write into until they end, so only the series of filings a kill ended
// are looked at: the first start that finds no record of a look through every folder takes one.
void ListUnlistedObjects()
{
    NSSQLServer server;
    if (!server.Open(DNL_GetImageFolder())) return;
    sqlite3* db = server.GetSQLiteDB();
    const FilingNotes notes = ReadFilingNotes(db);
    struct Series
    {
        long long key = 0, studyKey = 0;
        CStringA folder, uid;
    };
    std::vector<Series> all;
    std::set<long long> gone;
    for (const auto& [key, owner] : notes.gone)
        gone.insert(key);
    const char* const columns =
        "SELECT SERIES_PRKEY, STUDY_PRKEY, SERIES_PATH, SERIES_INSTANCE_UID FROM SERIES "
        "WHERE COALESCE(PATH_IS_LINK, 0) = 0 AND COALESCE(SERIES_PATH, '') <> ''";
    if (!notes.everyFolderSeen)
    {
        SQLStatement query(db, columns);
        while (query.IsPrepared() && query.Step() == SQLITE_ROW)
            all.push_back({query.Integer(0), query.Integer(1), query.Text(2), query.Text(3)});
    }
    else
    {
        const std::string one = std::string(columns) + " AND SERIES_PRKEY = ?1";
        for (long long key : gone)
        {
            SQLStatement query(db, one.c_str());
            query.BindInt(1, key);
            if (query.IsPrepared() && query.Step() == SQLITE_ROW)
                all.push_back({query.Integer(0), query.Integer(1), query.Text(2), query.Text(3)});
        }
    }
    for (const Series& series : all)
    {
        // A write whose folder lies on another file system than the temporaries folder kept its
        // temporary files beside its target.
        RemoveStaleTempsIn(std::string(series.folder.GetString()), &BackupOwnerPid);
        DIR* dir = opendir(series.folder);
        if (!dir) continue;
        std::set<std::string> listedPaths, listedUIDs;
        {
            SQLStatement rows(db,
                              "SELECT IMAGE_PATH_NAME, SOP_INSTANCE_UID FROM IMAGE WHERE SERIES_PRKEY = ?");
            rows.BindInt(1, series.key);
            while (rows.IsPrepared() && rows.Step() == SQLITE_ROW)
            {
                listedPaths.insert(rows.Text(0).GetString());
                listedUIDs.insert(rows.Text(1).GetString());
            }
        }
        std::vector<std::string> unlisted;
        CStringA prefix = series.folder;
        while (!prefix.IsEmpty() && prefix[prefix.GetLength() - 1] == '/')
            prefix = prefix.Left(prefix.GetLength() - 1);
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (IsFilingTemporary(name)) continue;
            const std::string path = std::string(prefix.GetString()) + "/" + name;
            struct stat st;
            if (listedPaths.count(path) || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            unlisted.push_back(name);
        }
        closedir(dir);
        bool filed = false;
        for (const std::string& name : unlisted)
        {
            CDicomFile file;
            if (!file.ReadHeader(prefix + "/" + name.c_str(), true)) continue;
            const CStringA uid = file.GetSOPInstanceUID();
            CStringA seriesUID = file.GetSeriesInstanceUID();
            // An object outside the series model is listed under a series named after itself.
            if (seriesUID.IsEmpty()) seriesUID = uid;
            if (uid.IsEmpty() || seriesUID != series.uid || listedUIDs.count(uid.GetString())) continue;
            file.SetFileName(name.c_str());
            long long imageKey = 0;
            SQLTransaction transaction(db);
            if (transaction.IsActive() &&
                server.CreateImageDBRecord(&file, series.folder, series.key, imageKey) &&
                transaction.Commit())
            {
                listedUIDs.insert(uid.GetString());
                filed = true;
            }
        }
        // A killed filing never brought the counts of its series and studies up to date.
        if (filed || gone.count(series.key))
        {
            server.UpdateImagesInSeries(series.key);
            server.UpdateSeriesInStudy(series.studyKey);
        }
    }
    // The folders are mended: the notes of the gone filings go, and a first look through every
    // folder is recorded. A kill before this leaves the notes for the next start.
    SQLTransaction transaction(db);
    if (!transaction.IsActive()) return;
    for (const auto& [key, owner] : notes.gone)
    {
        SQLStatement done(db, "DELETE FROM SERIES_IN_FILING WHERE SERIES_PRKEY = ?1 AND OWNER = ?2");
        done.BindInt(1, key);
        done.Bind(2, owner);
        if (!done.IsPrepared() || !done.Run()) return;
    }
    if (!notes.everyFolderSeen)
    {
        if (sqlite3_exec(db, DatabaseSchema::FilingSchema(), nullptr, nullptr, nullptr) != SQLITE_OK) return;
        SQLStatement seen(db, "INSERT OR IGNORE INTO SERIES_IN_FILING (SERIES_PRKEY, OWNER, PID, PID_START) "
                              "VALUES (0, '', 0, 0)");
        if (!seen.IsPrepared() || !seen.Run()) return;
    }
    transaction.Commit();
}
} // namespace

namespace
{
// Removes the temporary files writers that are gone left: those in the image folder's temporaries
// folder, where every writer keeps them, and once (for an image folder that older code wrote into,
// with its temporary files beside their targets) those in every folder of the tree, which the
// database then records.
void RemoveStaleTemporaries(const CStringA& imageFolder)
{
    const CStringA root = NSDicomString::addPathSymbol(imageFolder);
    RemoveStaleTempsIn(std::string(DNL_GetImageTemporaries(root).GetString()), &BackupOwnerPid);
    NSSQLServer server;
    const bool open = server.Open(DNL_GetImageFolder());
    sqlite3* db = server.GetSQLiteDB();
    if (open)
    {
        SQLStatement swept(db, "SELECT 1 FROM TREE_SWEPT WHERE IMAGE_FOLDER = ?1");
        swept.Bind(1, root);
        if (swept.IsPrepared() && swept.Step() == SQLITE_ROW) return;
    }
    RemoveStaleTempsBelow(std::string(root.GetString()), &BackupOwnerPid);
    if (!open || sqlite3_exec(db, DatabaseSchema::FilingSchema(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    SQLStatement record(db, "INSERT OR IGNORE INTO TREE_SWEPT (IMAGE_FOLDER) VALUES (?1)");
    record.Bind(1, root);
    if (record.IsPrepared()) record.Run();
}
} // namespace

void NSSQLServer::RemoveInterruptedWrites(const CStringA& imageFolder)
{
    if (imageFolder.IsEmpty()) return;
    RemoveStaleTemporaries(imageFolder);
    ListUnlistedObjects();
}
