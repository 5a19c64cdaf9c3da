#include "MCService.h"

#include "ByteReader.h"
#include "DicomNetSettings.h"
#include "DicomNetUtilities.h"
#include "MCServicePool.h"
#include "MCTLSChannel.h"
#include "NSSQLServer.h"
#include "PlatformShims.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kMonths[12] = {"01 - January",   "02 - February", "03 - March",    "04 - April",
                                 "05 - May",       "06 - June",     "07 - July",     "08 - August",
                                 "09 - September", "10 - October",  "11 - November", "12 - December"};

bool Exists(const char* path)
{
    struct stat st
    {
    };
    return stat(path, &st) == 0;
}

void MakeFolder(const CStringA& path)
{
    if (!Exists(path)) _tmkdir(path);
}

// Transcripts and dumps hold patient data and association details: owner-only, never
// following a link planted in the log folder.
int OpenPrivate(const CStringA& path, int flags)
{
    return open(path, flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}

CStringA WithoutCR(const CStringA& text)
{
    CStringA out = text;
    out.Replace("\r\n", "\n");
    return out;
}

bool IsFinishedTranscript(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 && name.find(") - ") != std::string::npos;
}

bool IsDump(const std::string& name)
{
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".dump") == 0;
}

// The regular files of a folder that `keep` selects, with their sizes, in name order.
template <class Keep>
std::vector<std::pair<std::string, uint64_t>> FilesIn(const std::string& folder, Keep keep)
{
    std::vector<std::pair<std::string, uint64_t>> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return files;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        struct stat st;
        if (keep(name) && lstat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.emplace_back(name, (uint64_t)st.st_size);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

// The subfolders of a folder whose names have `digits` leading digits (years, "01 - January",
// days), in name order, which is the order of the dates.
std::vector<std::string> DateFolders(const std::string& folder, size_t digits)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        bool dated = name.size() >= digits;
        for (size_t i = 0; dated && i < digits; ++i)
            dated = name[i] >= '0' && name[i] <= '9';
        struct stat st;
        if (dated && lstat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            names.push_back(folder + name + "/");
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Transcripts and dumps of the days before the one being written: what they take, counted once a day
// (they change only as they are pruned here), and the day folders, oldest first.
struct OlderDays
{
    std::string application, today;
    std::vector<std::string> days;
    uint64_t bytes = 0;
};

std::mutex g_pruneMutex;
OlderDays g_olderDays;

bool IsOlderDayFile(const std::string& name)
{
    return IsFinishedTranscript(name) || IsDump(name);
}

void CountOlderDays(const std::string& application, const std::string& today)
{
    g_olderDays = OlderDays{application, today, {}, 0};
    for (const std::string& year : DateFolders(application, 4))
        for (const std::string& month : DateFolders(year, 2))
            for (const std::string& day : DateFolders(month, 2))
            {
                if (day == today) continue;
                g_olderDays.days.push_back(day);
                for (const auto& file : FilesIn(day, IsOlderDayFile))
                    g_olderDays.bytes += file.second;
            }
}

// Removes a day folder once it is empty, and its month and year folders once they are.
void RemoveEmptyFolders(std::string folder)
{
    for (int level = 0; level < 3 && !folder.empty(); ++level)
    {
        if (rmdir(folder.c_str()) != 0) return;
        folder.pop_back();
        folder.erase(folder.rfind('/') + 1);
    }
}

// Keeps the application's transcript folder (every day of it) within the byte bound and each day
// folder within the count of finished transcripts kept: the oldest days' files go first, then the
// oldest of the day being written. One association's transcript can be megabytes, so the count alone
// does not bound a day. Names start with the time and the service ID, so name order is the order
// they were made in.
void PruneLogFolder(const CStringA& dayFolder)
{
    std::lock_guard lock(g_pruneMutex);
    const std::string today = dayFolder.GetString();
    // The day folder is APPLICATION/YYYY/MM - Month/DD/.
    std::string application = today;
    for (int level = 0; level < 3 && application.size() > 1; ++level)
    {
        application.pop_back();
        application.erase(application.rfind('/') + 1);
    }
    if (g_olderDays.application != application || g_olderDays.today != today) CountOlderDays(application, today);

    const auto finished = FilesIn(today, IsFinishedTranscript);
    uint64_t todayBytes = 0;
    for (const auto& file : finished)
        todayBytes += file.second;
    const uint64_t limit = DNL_GetLogFolderByteLimit();
    // One that cannot go still counts as gone: the newer ones are not removed in its place.
    while (g_olderDays.bytes + todayBytes > limit && !g_olderDays.days.empty())
    {
        const std::string oldest = g_olderDays.days.front();
        for (const auto& [name, size] : FilesIn(oldest, IsOlderDayFile))
        {
            if (g_olderDays.bytes + todayBytes <= limit) break;
            unlink((oldest + name).c_str());
            g_olderDays.bytes -= std::min(g_olderDays.bytes, size);
        }
        if (g_olderDays.bytes + todayBytes <= limit) break;
        // Nothing of it is left to count.
        RemoveEmptyFolders(oldest);
        g_olderDays.days.erase(g_olderDays.days.begin());
        if (g_olderDays.days.empty()) g_olderDays.bytes = 0;
    }
    const uint64_t todayLimit = limit - std::min(limit, g_olderDays.bytes);
    if (finished.size() <= MCService::kLogFilesKept && todayBytes <= todayLimit) return;
    for (size_t i = 0; i < finished.size(); ++i)
    {
        if (finished.size() - i <= MCService::kLogFilesKept && todayBytes <= todayLimit) break;
        unlink((today + finished[i].first).c_str());
        todayBytes -= finished[i].second;
    }
}

void Blank(unsigned char* data, size_t size, size_t from, size_t length)
{
    for (size_t i = from; i < size && i < from + length; ++i)
        data[i] = '*';
}
} // namespace

MCService::MCService(CStringA peerAETitle) : m_strPeerAETitle(peerAETitle)
{
    m_nStartTick = GetTickCount();
    const time_t now = time(nullptr);
    localtime_r(&now, &m_tmDateTime);
    CreateLogFolder();
    MCServicePool::GetNextMessageID(m_nMessageID);
    MCServicePool::GetNextServiceID(m_nServiceID);
    m_bDebugMode = g_bEnableDebugMode;
    m_strLogFileName.Format("%02d%02d%02d - Service %04XH", m_tmDateTime.tm_hour, m_tmDateTime.tm_min,
                            m_tmDateTime.tm_sec, m_nServiceID);
    MCServicePool::AddService(this);
    AddDetailLine("The service was created successfully\n");
    m_nLastActivity = GetTickCount();
}

MCService::~MCService()
{
    m_nDuration = (unsigned int)((GetTickCount() - m_nStartTick + 500) / 1000);
    const double received = (double)m_nDataReceived.load() / 1024.0;
    const double sent = (double)m_nDataSent.load() / 1024.0;
    CStringA line;
    line.Format("Data received: %.3f KBytes\n", received);
    AddDetailLine(line);
    line.Format("Data sent: %.3f KBytes\n", sent);
    AddDetailLine(line);
    line.Format("Connection is closed (Service Duration: %u sec)\n", m_nDuration.load());
    AddDetailLine(line);
    CStringA summary;
    summary.Format("# Data received: %.3f KBytes\r\n# Data sent: %.3f KBytes\r\n"
                   "# Connection is closed (Service Duration: %u sec)\r\n",
                   received, sent, m_nDuration.load());
    AppendLogMessage(summary);
    m_nStartTick = 0;
    AddDetailLine("The service was released successfully");

    // A service that ends before its thread closed the socket (a kill only shuts it down).
    CloseSocket(true);

    const CStringA role = GetRole();
    if (!role.IsEmpty() && !m_strLogFolder.IsEmpty() && Exists(m_strLogFolder))
    {
        WriteLogFile();
        const CStringA from = m_strLogFolder + m_strLogFileName + ".txt";
        const CStringA to = m_strLogFolder + m_strLogFileName + " (" + GetService() + "-" + role + ") - " +
                            GetServiceResult() + ".txt";
        rename(from, to);
        PruneLogFolder(m_strLogFolder);
    }
    {
        std::lock_guard lock(m_mutex);
        m_strAction.Empty();
        m_strConnectionStatus = "Disconnected";
    }
    UpdateSnapshot();
    MCServicePool::RemoveService(this);
}

int MCService::RawSend(const unsigned char* data, size_t size, int flags)
{
    if (m_pTLS) return m_pTLS->Write(data, size);
    // A peer that has gone must fail the send, not raise SIGPIPE in the whole process.
    return (int)send(m_nSocket.load(), data, size, flags | MSG_NOSIGNAL);
}

int MCService::RawReceive(void* buffer, int size, int flags)
{
    if (m_pTLS) return m_pTLS->Read(buffer, (size_t)size);
    return (int)recv(m_nSocket.load(), buffer, (size_t)size, flags);
}

int MCService::Send(const void* data, int size, int flags)
{
    const int fd = m_nSocket.load();
    if (fd == -1 || fd == 0 || size <= 0 || !data) return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int sent = 0;
    while (sent < size)
    {
        const int n = RawSend(bytes + sent, (size_t)(size - sent), flags);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
        {
            DropSocket();
            UpdateSnapshot();
            return 0;
        }
        sent += n;
        m_nDataSent += (uint64_t)n;
        m_nLastActivity = GetTickCount();
    }
    RefreshSnapshot();
    return sent;
}

int MCService::Receive(void* buffer, int size, int flags)
{
    const int fd = m_nSocket.load();
    if (fd == -1 || fd == 0 || !buffer || size <= 0) return 0;
    // What the throttled refreshes held back is published before a wait for the peer that may
    // last; an answer already there (or coming within 100 ms) needs no copy of the log first.
    if (m_bSnapshotStale.load() && !(flags & MSG_DONTWAIT))
    {
        bool ready = m_pTLS && m_pTLS->HasPending();
        if (!ready)
        {
            pollfd p{fd, POLLIN, 0};
            ready = poll(&p, 1, 100) > 0;
        }
        if (!ready) FlushSnapshot();
    }
    int n;
    do
        n = RawReceive(buffer, size, flags);
    while (n < 0 && errno == EINTR && !m_bInterrupted);
    if (n < 0)
    {
        DropSocket();
        UpdateSnapshot();
        return -1;
    }
    if (n > 0)
    {
        m_nDataReceived += (uint64_t)n;
        RefreshSnapshot();
    }
    return n;
}

bool MCService::ReceiveWithin(void* buffer, int size, int& received)
{
    const int fd = m_nSocket.load();
    if (m_pTLS || fd == -1 || fd == 0 || !buffer || size <= 0) return false;
    int n;
    do
        n = (int)recv(fd, buffer, (size_t)size, 0);
    while (n < 0 && errno == EINTR && !m_bInterrupted);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n < 0)
    {
        DropSocket();
        UpdateSnapshot();
    }
    else if (n > 0)
    {
        m_nDataReceived += (uint64_t)n;
        RefreshSnapshot();
    }
    received = n;
    return true;
}

bool MCService::IsDataAvailable()
{
    const int fd = m_nSocket.load();
    if (fd <= 0) return false;
    if (m_pTLS && m_pTLS->HasPending()) return true;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool MCService::WaitForBytes(uint64_t deadline)
{
    while (!IsInterrupted())
    {
        const int fd = GetSocket();
        const uint64_t now = GetTickCount();
        if (fd <= 0 || now >= deadline) return false;
        // Short slices, so that an interruption is seen soon.
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, (int)std::min<uint64_t>(deadline - now, 200));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

void MCService::CloseSocket(bool onlyWhenOwned)
{
    std::lock_guard lock(m_socketMutex);
    const int fd = m_nSocket.exchange(-1);
    if (m_pTLS)
    {
        if (fd > 0) m_pTLS->Shutdown();
        m_pTLS.reset();
    }
    if (fd <= 0 || (onlyWhenOwned && !m_bOwnsSocket)) return;
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

void MCService::SetTLSDeadline(uint64_t deadline)
{
    if (m_pTLS) m_pTLS->SetDeadline(deadline);
}

bool MCService::StartTLS(bool server, const char* peerHost, uint64_t deadline)
{
    const int fd = m_nSocket.load();
    if (fd <= 0) return false;
    CStringA error;
    m_pTLS = MCTLSChannel::Open(fd, server, error, peerHost, deadline);
    if (m_pTLS)
    {
        CStringA line;
        line.Format("    - TLS session with %s\r\n\r\n", (const char*)m_pTLS->GetPeerSubject());
        AppendLogMessage(line);
        return true;
    }
    CStringA line;
    line.Format("    - TLS handshake with AE Title \"%s\" failed: %s\r\n\r\n", (const char*)GetPeerAETitle(),
                (const char*)error);
    AppendLogMessage(line);
    AddDetailLine("TLS handshake failed");
    CloseSocket(false);
    UpdateSnapshot();
    return false;
}

void MCService::DropSocket()
{
    AddDetailLine("The socket was closed");
    CloseSocket(false);
}

void MCService::Close()
{
    CloseSocket(false);
    bool detail = false;
    {
        std::lock_guard lock(m_mutex);
        m_strAction.Empty();
        if (m_strConnectionStatus != "Disconnected")
        {
            detail = true;
            m_strConnectionStatus = "Disconnected";
        }
    }
    if (detail) AddDetailLine("The socket was closed");
}

void MCService::Interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_strServiceResult = "Failed";
        CStringA line;
        line.Format("# The connection with \"%s\" has been interrupted \r\n", (const char*)m_strPeerAETitle);
        m_strLogMessage += line.GetString();
    }
    Disconnect();
    m_bInterrupted = true;
}

void MCService::Disconnect()
{
    {
        std::lock_guard lock(m_mutex);
        m_strAction.Empty();
        m_strConnectionStatus = "Disconnected";
    }
    std::lock_guard lock(m_socketMutex);
    const int fd = m_nSocket.load();
    if (fd > 0) shutdown(fd, SHUT_RDWR);
}

void MCService::AdoptSocket(int socket)
{
    m_nSocket = socket;
    m_bOwnsSocket = true;
}

void MCService::SetSocket(int socket)
{
    m_nSocket = socket;
    m_bOwnsSocket = false;
}

CStringA MCService::Locked(const CStringA& text) const
{
    std::lock_guard lock(m_mutex);
    return text;
}

void MCService::SetLocked(CStringA& text, CStringA value)
{
    std::lock_guard lock(m_mutex);
    text = std::move(value);
}

CStringA MCService::GetService() const
{
    return Locked(m_strService);
}

CStringA MCService::GetRole() const
{
    return Locked(m_strRole);
}

CStringA MCService::GetPeerAETitle() const
{
    return Locked(m_strPeerAETitle);
}

CStringA MCService::GetLogMessage() const
{
    std::lock_guard lock(m_mutex);
    return CStringA(m_strLogMessage.c_str());
}

CStringA MCService::GetAction() const
{
    return Locked(m_strAction);
}

CStringA MCService::GetServiceResult() const
{
    return Locked(m_strServiceResult);
}

CStringA MCService::GetConnectionStatus() const
{
    return Locked(m_strConnectionStatus);
}

void MCService::SetServiceName(CStringA name)
{
    SetLocked(m_strService, name);
}

void MCService::SetPeerAETitle(CStringA title)
{
    SetLocked(m_strPeerAETitle, title);
}

void MCService::SetRole(CStringA role)
{
    SetLocked(m_strRole, role);
}

void MCService::SetConnectionStatus(CStringA status)
{
    SetLocked(m_strConnectionStatus, status);
    UpdateSnapshot();
}

void MCService::SetServiceResult(CStringA result)
{
    SetLocked(m_strServiceResult, result);
    // Every stored object sets a result: the snapshot, which copies the whole transcript, follows
    // at the pace of the other refreshes; the last one is published when the service ends.
    RefreshSnapshot();
}

void MCService::SetAction(CStringA action)
{
    SetLocked(m_strAction, action);
    RefreshSnapshot();
}

void MCService::AppendLogMessage(CStringA text)
{
    {
        std::lock_guard lock(m_mutex);
        m_strLogMessage += text.GetString();
    }
    RefreshSnapshot();
}

void MCService::RefreshSnapshot()
{
    const uint64_t now = GetTickCount();
    const uint64_t since = now - m_nLastSnapshot.load();
    // A snapshot copies the whole transcript, which a long association makes megabytes long: the
    // pause between snapshots grows with it (100 ms a 256 KB, at most 2 s), so that the copies cost
    // the same share of the association's time however long it runs.
    uint64_t pause = 100;
    if (since >= pause)
    {
        size_t size = 0;
        {
            std::lock_guard lock(m_mutex);
            size = m_strLogMessage.size();
        }
        pause = std::min<uint64_t>(2000, 100 * (1 + size / (256 * 1024)));
    }
    if (since < pause)
    {
        m_bSnapshotStale = true;
        return;
    }
    m_nLastSnapshot = now;
    UpdateSnapshot();
}

void MCService::InsertLogMessage(CStringA text)
{
    {
        std::lock_guard lock(m_mutex);
        m_strLogMessage = text.GetString();
    }
    UpdateSnapshot();
}

void MCService::UpdateSnapshot()
{
    m_bSnapshotStale = false;
    MCServicePool::UpdateServiceData(this);
}

void MCService::AddDetailLine(CStringA line)
{
    if (!m_bDebugMode) return;
    CStringA formatted;
    formatted.Format("# %s\n", (const char*)line);
    std::lock_guard lock(m_mutex);
    m_vDetailLines.push_back(formatted);
}

void MCService::InsertLog(CStringA text)
{
    if (!m_bDebugMode) return;
    AddDetailLine(text);
    WriteLogFile();
}

void MCService::WriteLogFile()
{
    if (m_strLogFolder.IsEmpty()) return;
    CStringA content;
    {
        std::lock_guard lock(m_mutex);
        if (m_bDebugMode)
            for (const CStringA& line : m_vDetailLines)
                content += line;
        content += WithoutCR(CStringA(m_strLogMessage.c_str()));
    }
    const int fd = OpenPrivate(m_strLogFolder + m_strLogFileName + ".txt", O_TRUNC);
    if (fd < 0) return;
    WriteAll(fd, content, (size_t)content.GetLength());
    close(fd);
}

bool MCService::CreateLogFolder()
{
    CStringA root = DNL_GetLogFolder();
    if (root.IsEmpty() || root == "/")
    {
        // No log folder set: beside the stored files, when there is an image folder.
        const CStringA images = DNL_GetImageFolder();
        if (images.IsEmpty()) return false;
        root = images + ".Log Files";
        MakeFolder(root);
        if (!Exists(root)) return false;
        DNL_SetLogFolder(root);
        root = DNL_GetLogFolder();
    }
    MakeFolder(root);
    CStringA folder = root + DNL_GetApplication();
    MakeFolder(folder);
    CStringA part;
    part.Format("/%04d", m_tmDateTime.tm_year + 1900);
    folder += part;
    MakeFolder(folder);
    folder += CStringA("/") + kMonths[m_tmDateTime.tm_mon % 12];
    MakeFolder(folder);
    part.Format("/%02d", m_tmDateTime.tm_mday);
    folder += part;
    MakeFolder(folder);
    if (!Exists(folder)) return false;
    m_strLogFolder = folder + "/";
    return true;
}

void MCService::WriteDumpFile(const unsigned char* data, int size)
{
    if (!data || size <= 0 || m_strLogFolder.IsEmpty()) return;
    std::vector<unsigned char> copy(data, data + size);
    MaskUserIdentity(copy.data(), copy.size());
    CStringA name;
    name.Format("%s-%x.dump", (const char*)m_strLogFileName, copy[0]);
    m_strDumpPath = m_strLogFolder + name;
    const int fd = OpenPrivate(m_strDumpPath, O_APPEND);
    if (fd < 0) return;
    WriteAll(fd, reinterpret_cast<const char*>(copy.data()), copy.size());
    close(fd);
}

void MCService::WriteCompleteDumpFile(CStringA label, const unsigned char* data, int size)
{
    if (!data || size <= 0 || m_strLogFolder.IsEmpty()) return;
    std::vector<unsigned char> copy(data, data + size);
    MaskUserIdentity(copy.data(), copy.size());
    for (int n = 1; n < 100000; ++n)
    {
        CStringA name;
        name.Format("%s-%s-%x-%d.dump", (const char*)label, (const char*)m_strLogFileName, copy[0], n);
        // Exclusive create: the first number whose file is not there yet.
        const int fd = OpenPrivate(m_strLogFolder + name, O_EXCL);
        if (fd < 0)
        {
            if (errno == EEXIST) continue;
            return;
        }
        WriteAll(fd, reinterpret_cast<const char*>(copy.data()), copy.size());
        close(fd);
        return;
    }
}

void MCService::DeleteDumpFile()
{
    if (m_strLogFolder.IsEmpty()) return;
    const CStringA path = m_strLogFolder + m_strLogFileName + ".dump";
    if (Exists(path)) unlink(path);
}

void MCService::MaskUserIdentity(unsigned char* data, size_t size)
{
    if (!data || size < 1 || (data[0] != 0x01 && data[0] != 0x02)) return;
    ByteReader r(data, size, ByteOrder::Big);
    uint32_t pduLength = 0;
    if (!r.Seek(2) || !r.ReadU32(pduLength) || !r.Seek(74)) return;
    const size_t end = 6 + (size_t)pduLength;
    while (r.Position() < end)
    {
        uint8_t type = 0;
        uint16_t length = 0;
        if (!r.ReadU8(type) || !r.Skip(1) || !r.ReadU16(length)) return;
        const size_t itemStart = r.Position();
        if (type != 0x50)
        {
            if (!r.Skip(length)) return;
            continue;
        }
        const size_t itemEnd = itemStart + length;
        while (r.Position() < itemEnd)
        {
            uint8_t sub = 0;
            uint16_t subLength = 0;
            if (!r.ReadU8(sub) || !r.Skip(1) || !r.ReadU16(subLength)) return;
            const size_t subStart = r.Position();
            if (sub == 0x58)
            {
                // Types 1 and 2 carry a user name (2 adds a passcode as secondary field); 3 to 5
                // carry a ticket, an assertion or a token in the primary field. Only a name stays.
                uint8_t identityType = 0;
                uint16_t primaryLength = 0, secondaryLength = 0;
                if (!r.ReadU8(identityType) || !r.Skip(1)) return Blank(data, size, subStart, subLength);
                if (!r.ReadU16(primaryLength)) return Blank(data, size, r.Position(), subLength);
                if (identityType != 1 && identityType != 2) Blank(data, size, r.Position(), primaryLength);
                if (!r.Skip(primaryLength)) return;
                if (!r.ReadU16(secondaryLength)) return;
                Blank(data, size, r.Position(), secondaryLength);
            }
            else if (sub == 0x59)
            {
                Blank(data, size, subStart + 2, subLength > 2 ? subLength - 2u : 0u);
            }
            if (!r.Seek(subStart) || !r.Skip(subLength)) return;
        }
    }
}

bool MCService::FileReceivedObjects(std::vector<CDicomFile*>& files, bool fromMove, NSSQLServer* connection)
{
    MCTransferredBatch studies;
    std::vector<CStringA> folders;
    CStringA error;
    if (!UpdateTransferredSeries(this, files, studies, folders, error, connection))
    {
        AppendLogMessage("    - The database entry was NOT updated\r\n\r\n");
        InsertLog("The database entry was NOT updated");
        InsertLog(error);
        SetServiceResult("Failed");
        return false;
    }
    AppendLogMessage("    - The database entry was updated\r\n\r\n");
    InsertLog("The database entry was updated");
    if (DNL_GetCreateDICOMDIR())
        for (const CStringA& folder : folders)
        {
            InsertLog("Creating DICOMDIR");
            DNL_CreateDICOMDIR(folder, false, false);
            InsertLog("The DICOMDIR was created");
        }
    for (auto& study : studies)
        for (MCTransferredSeries& series : study)
            series.m_nIsFromCMove = fromMove ? 1 : 0;
    MCServicePool::AddTransferredSeries(studies);
    return true;
}
