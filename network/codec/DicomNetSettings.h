// The network library's process-wide settings with their getters and setters, the node and
// routing records, and the mutexes that guard the shared network state.
#pragma once

#include "CStringA.h"
#include "PlatformShims.h"

#include <cstdint>
#include <vector>

// One remote DICOM node; 520 bytes, the layout the node and printer list files hold.
struct _SERVERLIST
{
    char m_szAETitle[256];
    char m_szHost[256];
    uint32_t m_nPort;
    uint8_t m_bTLS;
    uint8_t m_Pad[3];
};
static_assert(sizeof(_SERVERLIST) == 520, "node records are 520 bytes");

// One forwarding rule; 516 bytes. A source of "*ANY*" matches every calling AE title.
struct _ROUTINGRULE
{
    char m_szSourceAETitle[256];
    char m_szDestinationAETitle[256];
    int32_t m_nEnabled;
};
static_assert(sizeof(_ROUTINGRULE) == 516, "routing rules are 516 bytes");

// Plain, non-recursive mutexes made at start-up and kept for the life of the process, so
// that no finishing thread can meet a destroyed one.
extern HANDLE g_hServiceMutex;     // live services
extern HANDLE g_hServiceDataMutex; // running and finished service records
extern HANDLE g_hServerMutex;      // node list
extern HANDLE g_hNetJobMutex;      // job queue and running-job counters
extern HANDLE g_hDicomdirMutex;    // transferred-series queue
extern HANDLE g_hServiceIDMutex;   // service id counter
extern HANDLE g_hMessageIDMutex;   // DIMSE message id counter
extern HANDLE g_hSQLMutex;         // writes of received files into the study database

// Settings the application writes directly.
extern int g_nMaxJobs;          // most jobs of one kind running at once (2)
extern int g_nTimeOut;          // socket and read time-out in seconds (60)
extern bool g_bEnableDebugMode; // dump files and detail log lines (off)

// Stored by the start of the library (the listener belongs to the services).
void DNL_SetApplication(CStringA application, CStringA version);
CStringA DNL_GetApplication();
CStringA DNL_GetVersion();
CStringA DNL_GetAETitle();
void DNL_SetAETitle(CStringA title);
CStringA DNL_GetIPAddress();

void DNL_InitDBase(CStringA dbFile, CStringA imageFolder);
CStringA DNL_GetDBFile();
void DNL_SetDBFile(CStringA path);
CStringA DNL_GetImageFolder();
void DNL_SetImageFolder(CStringA folder);
// The folder at the top of the image folder in which every write into the image folder keeps its
// temporary files (empty without an image folder); set with the image folder.
CStringA DNL_GetImageTemporaries(const CStringA& imageFolder);
CStringA DNL_GetLogFolder();
void DNL_SetLogFolder(CStringA folder);
void DNL_GetBackupFolders(std::vector<CStringA>& folders);
void DNL_SetBackupFolders(std::vector<CStringA>& folders);

void DNL_SetForwarderHost(CStringA aeTitle, CStringA host, unsigned int port, bool tls);
void DNL_GetForwarderHost(CStringA& aeTitle, CStringA& host, unsigned int& port, bool& tls);
void DNL_SetRutingRules(std::vector<_ROUTINGRULE>& rules);
// A copy of the rules, so a reader is never disturbed by a replacement.
std::vector<_ROUTINGRULE> DNL_GetRutingRules();

bool DNL_GetEnablePrintSCP();
void DNL_SetEnablePrintSCP(bool enable);
bool DNL_GetAcceptCompressed();
void DNL_SetAcceptCompressed(bool accept);
// The most associations the provider serves at once (32); a request beyond it is rejected
// (transient, local limit exceeded). Values below 1 count as 1.
int DNL_GetMaxAssociations();
void DNL_SetMaxAssociations(int count);
// The most associations served at once for one peer address. 0 (the default) means three quarters
// of DNL_GetMaxAssociations, rounded up, and at most one fewer than it: one busy sender is served in
// parallel, yet one host never holds every association (with a maximum of 1 the one association is
// anyone's).
int DNL_GetMaxAssociationsPerPeer();
void DNL_SetMaxAssociationsPerPeer(int count);
// How long, in seconds, a new connection may take to send its whole A-ASSOCIATE-RQ (10); a
// connection that sends nothing counts toward no limit and is closed after it. Values below 1
// count as 1.
int DNL_GetAssociationRequestTimeOut();
void DNL_SetAssociationRequestTimeOut(int seconds);
// The most bytes the transcripts and dumps of the whole log folder take, every day of it (200 MB);
// beyond it the oldest days' files go first, then the oldest of the day being written. 0 keeps the
// default.
uint64_t DNL_GetLogFolderByteLimit();
void DNL_SetLogFolderByteLimit(uint64_t bytes);
// Whether the provider serves query and retrieve to any peer (off: only to a known node, the
// calling AE title and the IPv4 address both matching one entry of the node list).
bool DNL_GetOpenQueryRetrieve();
void DNL_SetOpenQueryRetrieve(bool open);
bool DNL_GetCreateDICOMDIR();
void DNL_SetCreateDICOMDIR(bool create);

int DNL_GetUSSingleFrameCompression();
void DNL_SetUSSingleFrameCompression(int value);
int DNL_GetUSMultiFrameCompression();
void DNL_SetUSMultiFrameCompression(int value);
int DNL_GetSingleFrameCompression();
void DNL_SetSingleFrameCompression(int value);
int DNL_GetMultiFrameCompression();
void DNL_SetMultiFrameCompression(int value);
int DNL_GetCompressedUSFileQuality();
void DNL_SetCompressedUSFileQuality(int value);
int DNL_GetCompressedFileQuality();
void DNL_SetCompressedFileQuality(int value);
int DNL_GetDefaultRobot();
void DNL_SetDefaultRobot(int value);
