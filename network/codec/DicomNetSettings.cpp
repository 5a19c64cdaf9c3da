/*
 * Holds the network library's process-wide settings and hands them out by value, so service
 * threads can read while the application changes them. Three kinds of protection are used: texts,
 * forwarder and routing rules sit in one record behind a single private mutex, backup folders are
 * guarded by the core's DICOM mutex, and single numbers and switches are atomics. Setters bring
 * some values into range or add a trailing slash before storing, so those getters can return them
 * unchecked.
 */
#include "DicomNetSettings.h"

#include "CDicom.h"
#include "FolderCopy.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sys/stat.h>

// These are unnamed and created unowned (the false argument), so the first thread that waits on
// one gets it at once.
HANDLE g_hServiceMutex = CreateMutex(nullptr, false, nullptr);
HANDLE g_hServiceDataMutex = CreateMutex(nullptr, false, nullptr);
HANDLE g_hServerMutex = CreateMutex(nullptr, false, nullptr);
HANDLE g_hNetJobMutex = CreateMutex(nullptr, false, nullptr);
HANDLE g_hDicomdirMutex = CreateMutex(nullptr, false, nullptr);
HANDLE g_hServiceIDMutex = CreateMutex(nullptr, false, nullptr);
HANDLE g_hMessageIDMutex = CreateMutex(nullptr, false, nullptr);
HANDLE g_hSQLMutex = CreateMutex(nullptr, false, nullptr);

int g_nMaxJobs = 2;
int g_nTimeOut = 60;
bool g_bEnableDebugMode = false;

namespace
{
// Texts and lists are read by service threads while the application may replace them;
// one lock keeps each copy whole.
std::mutex& SettingsMutex()
{
    static std::mutex m;
    return m;
}

struct Texts
{
    CStringA application, version, aeTitle, dbFile, imageFolder, logFolder;
    CStringA forwardAETitle, forwardHost;
    unsigned int forwardPort = 0;
    bool forwardTLS = false;
    std::vector<_ROUTINGRULE> rules;
};

// Takes no lock itself, so callers hold SettingsMutex for as long as they use the reference.
Texts& T()
{
    static Texts t;
    return t;
}

// Guarded by CDicom::m_hDicomMutex, not by SettingsMutex.
std::vector<CStringA> g_vcBackupFolders;

// Each atomic stands alone, so reading one needs no lock, but two read in a row may straddle a
// change.
std::atomic<bool> g_bEnablePrintSCP{false};
std::atomic<bool> g_bAcceptCompressed{true};
std::atomic<int> g_nMaxAssociations{32};
std::atomic<int> g_nMaxAssociationsPerPeer{0};
std::atomic<int> g_nAssociationRequestTimeOut{10};
constexpr uint64_t kDefaultLogFolderBytes = 200ull << 20;
std::atomic<uint64_t> g_nLogFolderByteLimit{kDefaultLogFolderBytes};
std::atomic<bool> g_bOpenQueryRetrieve{false};
std::atomic<bool> g_bCreateDICOMDIR{false};
std::atomic<int> g_nSingleFrameUSCompression{0};
std::atomic<int> g_nMultiFrameUSCompression{0};
std::atomic<int> g_nSingleFrameCompression{0};
std::atomic<int> g_nMultiFrameCompression{0};
std::atomic<int> g_nCompressedUSFileQuality{95};
std::atomic<int> g_nCompressedFileQuality{95};
std::atomic<int> g_nDefaultRobot{0};

// The empty test must come first, since the index of the last character would otherwise be -1. An
// empty folder comes out as "/", so callers for whom empty means unset test for that beforehand.
CStringA WithSlash(CStringA folder)
{
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '/') folder += "/";
    return folder;
}

// The member pointer lets one function serve each text field. The returned copy is made before the
// guard releases the mutex, so no reader sees a half-replaced string.
CStringA Get(CStringA Texts::*member)
{
    std::lock_guard lock(SettingsMutex());
    return T().*member;
}

void Set(CStringA Texts::*member, const CStringA& value)
{
    std::lock_guard lock(SettingsMutex());
    T().*member = value;
}
} // namespace

void DNL_SetApplication(CStringA application, CStringA version)
{
    std::lock_guard lock(SettingsMutex());
    T().application = application;
    T().version = version;
}

CStringA DNL_GetApplication()
{
    return Get(&Texts::application);
}
CStringA DNL_GetVersion()
{
    return Get(&Texts::version);
}
CStringA DNL_GetAETitle()
{
    return Get(&Texts::aeTitle);
}
void DNL_SetAETitle(CStringA title)
{
    Set(&Texts::aeTitle, title);
}
CStringA DNL_GetIPAddress()
{
    return "127.0.0.1";
}

void DNL_InitDBase(CStringA dbFile, CStringA imageFolder)
{
    std::lock_guard lock(SettingsMutex());
    T().dbFile = dbFile;
    T().imageFolder = WithSlash(imageFolder);
    // Runs with SettingsMutex still held, which works because DNL_GetImageTemporaries builds its
    // path from the argument and takes no lock.
    KeepTemporariesIn(imageFolder.GetString(), DNL_GetImageTemporaries(imageFolder).GetString());
}

// "/data/img" and "/data/img/" both give "/data/img/.temporary/". Without the empty test an unset
// folder would give "/.temporary/" at the root of the disk.
CStringA DNL_GetImageTemporaries(const CStringA& imageFolder)
{
    // The counter every patient folder's name ends with keeps patients from this name.
    return imageFolder.IsEmpty() ? CStringA() : WithSlash(imageFolder) + ".temporary/";
}

CStringA DNL_GetDBFile()
{
    return Get(&Texts::dbFile);
}
void DNL_SetDBFile(CStringA path)
{
    Set(&Texts::dbFile, path);
}
CStringA DNL_GetImageFolder()
{
    return Get(&Texts::imageFolder);
}
void DNL_SetImageFolder(CStringA folder)
{
    Set(&Texts::imageFolder, folder);
    KeepTemporariesIn(folder.GetString(), DNL_GetImageTemporaries(folder).GetString());
}

CStringA DNL_GetLogFolder()
{
    // Get has released the mutex by the time it returns, so the slow file system calls below do
    // not hold up other readers.
    const CStringA folder = Get(&Texts::logFolder);
    struct stat st
    {
    };
    // Checked on each call, so a folder removed while the process runs is created again at the
    // next request; an unset folder stays empty and creates nothing.
    if (!folder.IsEmpty() && stat(folder, &st) != 0) _tmkdir(folder);
    return folder;
}

void DNL_SetLogFolder(CStringA folder)
{
    Set(&Texts::logFolder, WithSlash(folder));
}

void DNL_GetBackupFolders(std::vector<CStringA>& folders)
{
    CMutexLock lock(CDicom::m_hDicomMutex);
    folders = g_vcBackupFolders;
}

void DNL_SetBackupFolders(std::vector<CStringA>& folders)
{
    CMutexLock lock(CDicom::m_hDicomMutex);
    g_vcBackupFolders.clear();
    for (const CStringA& f : folders)
        g_vcBackupFolders.push_back(WithSlash(f));
}

void DNL_SetForwarderHost(CStringA aeTitle, CStringA host, unsigned int port, bool tls)
{
    std::lock_guard lock(SettingsMutex());
    T().forwardAETitle = aeTitle;
    T().forwardHost = host;
    T().forwardPort = port;
    T().forwardTLS = tls;
}

// All four values are copied under one lock, so a host is never paired with the port or TLS switch
// of another forwarder.
void DNL_GetForwarderHost(CStringA& aeTitle, CStringA& host, unsigned int& port, bool& tls)
{
    std::lock_guard lock(SettingsMutex());
    aeTitle = T().forwardAETitle;
    host = T().forwardHost;
    port = T().forwardPort;
    tls = T().forwardTLS;
}

void DNL_SetRutingRules(std::vector<_ROUTINGRULE>& rules)
{
    std::lock_guard lock(SettingsMutex());
    T().rules = rules;
}

std::vector<_ROUTINGRULE> DNL_GetRutingRules()
{
    std::lock_guard lock(SettingsMutex());
    return T().rules;
}

bool DNL_GetEnablePrintSCP()
{
    return g_bEnablePrintSCP;
}
void DNL_SetEnablePrintSCP(bool enable)
{
    g_bEnablePrintSCP = enable;
}
bool DNL_GetAcceptCompressed()
{
    return g_bAcceptCompressed;
}
void DNL_SetAcceptCompressed(bool accept)
{
    g_bAcceptCompressed = accept;
}
int DNL_GetMaxAssociations()
{
    return g_nMaxAssociations;
}
void DNL_SetMaxAssociations(int count)
{
    // Zero or a negative count is stored as 1, which the per-peer calculation relies on.
    g_nMaxAssociations = count < 1 ? 1 : count;
}
int DNL_GetMaxAssociationsPerPeer()
{
    // Read once into a local, so the test and the returned value agree even if the setter runs in
    // between. The derived share is not stored, so it follows later changes of the maximum.
    const int stored = g_nMaxAssociationsPerPeer;
    if (stored > 0) return stored;
    // Three quarters, rounded up, yet always one fewer than the maximum, so that a second address
    // is served whatever one address holds; a maximum of one has nothing to share.
    const int maximum = DNL_GetMaxAssociations();
    // A maximum of 32 gives min(99 / 4 = 24, 31) = 24. The second bound matters for small values:
    // 3 gives min(12 / 4 = 3, 2) = 2, and 2 gives min(9 / 4 = 2, 1) = 1.
    return maximum < 2 ? 1 : std::min((3 * maximum + 3) / 4, maximum - 1);
}
void DNL_SetMaxAssociationsPerPeer(int count)
{
    // A negative count becomes 0, which the getter takes as a request for the derived share.
    g_nMaxAssociationsPerPeer = count < 0 ? 0 : count;
}
int DNL_GetAssociationRequestTimeOut()
{
    return g_nAssociationRequestTimeOut;
}
void DNL_SetAssociationRequestTimeOut(int seconds)
{
    g_nAssociationRequestTimeOut = seconds < 1 ? 1 : seconds;
}
uint64_t DNL_GetLogFolderByteLimit()
{
    return g_nLogFolderByteLimit;
}
void DNL_SetLogFolderByteLimit(uint64_t bytes)
{
    // Storing the default in place of 0 means a reader of the limit never has to treat 0
    // specially.
    g_nLogFolderByteLimit = bytes == 0 ? kDefaultLogFolderBytes : bytes;
}
bool DNL_GetOpenQueryRetrieve()
{
    return g_bOpenQueryRetrieve;
}
void DNL_SetOpenQueryRetrieve(bool open)
{
    g_bOpenQueryRetrieve = open;
}
bool DNL_GetCreateDICOMDIR()
{
    return g_bCreateDICOMDIR;
}
void DNL_SetCreateDICOMDIR(bool create)
{
    g_bCreateDICOMDIR = create;
}

// The compression, quality and robot values from here on are stored exactly as given, so keeping
// them in range is up to the caller.
int DNL_GetUSSingleFrameCompression()
{
    return g_nSingleFrameUSCompression;
}
void DNL_SetUSSingleFrameCompression(int value)
{
    g_nSingleFrameUSCompression = value;
}
int DNL_GetUSMultiFrameCompression()
{
    return g_nMultiFrameUSCompression;
}
void DNL_SetUSMultiFrameCompression(int value)
{
    g_nMultiFrameUSCompression = value;
}
int DNL_GetSingleFrameCompression()
{
    return g_nSingleFrameCompression;
}
void DNL_SetSingleFrameCompression(int value)
{
    g_nSingleFrameCompression = value;
}
int DNL_GetMultiFrameCompression()
{
    return g_nMultiFrameCompression;
}
void DNL_SetMultiFrameCompression(int value)
{
    g_nMultiFrameCompression = value;
}
int DNL_GetCompressedUSFileQuality()
{
    return g_nCompressedUSFileQuality;
}
void DNL_SetCompressedUSFileQuality(int value)
{
    g_nCompressedUSFileQuality = value;
}
int DNL_GetCompressedFileQuality()
{
    return g_nCompressedFileQuality;
}
void DNL_SetCompressedFileQuality(int value)
{
    g_nCompressedFileQuality = value;
}
int DNL_GetDefaultRobot()
{
    return g_nDefaultRobot;
}
void DNL_SetDefaultRobot(int value)
{
    g_nDefaultRobot = value;
}
