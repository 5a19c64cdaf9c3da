// The network library's facade: start and stop, the listener and its connection threads, the
// thread functions, the job queue and the service records. The settings' getters and setters
// live with the wire format (DicomNetSettings.h) and are reached through this header too.
#pragma once

#include "CStringA.h"
#include "DicomNetSettings.h"
#include "MCNetJob.h"
#include "MCServiceData.h"
#include "MCTransferredSeries.h"

#include <functional>
#include <netinet/in.h>
#include <vector>

// ---- threads (POSIX underneath) ----
using LPTHREAD_START_ROUTINE = void* (*)(void*);
// Starts a thread running function(argument); security, stack size and flags are ignored and
// the id is set to 0. The handle, or null when no thread could be started.
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE function, void* argument,
                    unsigned int flags, unsigned long* threadID);
// Ends the thread without ending the process; the handle is freed.
bool TerminateThread(HANDLE thread, unsigned int exitCode);
// Waits for the thread to end and frees the handle.
void WaitForThread(HANDLE thread);

// ---- start and stop ----
bool DNL_InitNetLib(CStringA application, CStringA version, unsigned int port, CStringA aeTitle);
// (Re)starts the listener on the port; true when its thread was started.
bool DNL_InitListener(unsigned int port, CStringA aeTitle);
void DNL_CloseListener();
void DNL_EndServer();
void DNL_EndNetLib();
// Whether the port can be bound now on all local addresses.
bool DNL_CheckListenerPort(unsigned int port);
// Whether a listener thread is running and listening (for the application's status display).
bool DNL_IsListening();
void DNL_PeekMessage();

// What serves one accepted connection to the end of its association: the provider installs it.
// It owns the socket. With none installed, an accepted connection is closed at once.
using DNL_ConnectionServer = void (*)(int socket, const sockaddr_in& peer);
void DNL_SetConnectionServer(DNL_ConnectionServer server);

// Forwarding by the routing rules at the end of an association: for each enabled rule whose
// source is "*ANY*" or the trimmed peer AE title, the first node whose trimmed AE title is the
// rule's destination gets forward(peer AE title, node AE title, node host, node port), the
// titles trimmed. Comparisons are exact and case-sensitive.
using DNL_Forwarder =
    std::function<void(CStringA peerAETitle, CStringA nodeAETitle, CStringA host, unsigned int port)>;
void DNL_ForwardByRoutingRules(CStringA peerAETitle, const DNL_Forwarder& forward);

// ---- nodes ----
void DNL_GetServerList(std::vector<_SERVERLIST>& list);
void DNL_SetServerList(std::vector<_SERVERLIST> list);

// ---- jobs ----
// Running jobs of each kind (C-MOVE, C-STORE, C-GET), guarded by g_hNetJobMutex; at most
// g_nMaxJobs of one kind run at once.
extern unsigned int g_nCMoveJobCount;
extern unsigned int g_nCStoreJobCount;
extern unsigned int g_nCGetJobCount;

// Queues the job (allocated with new) at the back; the library owns it from now on.
void DNL_AddNetJob(MCNetJob* job);
// Queues a C-STORE job of the files for the node (with the node's TLS flag); false, and nothing
// queued, for an empty list. The file entries' SOP class and transfer syntax must be filled.
bool DNL_AddFilesToNetJob(_SERVERLIST& node, std::vector<MCNetFile>& files);
// Starts the job at the head of the queue on a thread of its own when its kind has a free slot.
// A head job of no known kind is dropped, so it cannot block the jobs behind it.
void DNL_NextNetJob();
// Ends a started job: frees the slot of its kind and deletes it (with its file objects).
void DNL_DeleteNetJob(MCNetJob* job);
// Appends a copy of every queued job, in queue order. The copies carry no file objects: those
// stay the library's.
void DNL_GetAllNetJobs(std::vector<MCNetJob>& list);
// Deletes every queued job and kills every active service.
void DNL_DeleteAllNetJobs();
// The queue itself, unguarded: the caller takes g_hNetJobMutex before reading through it.
void DNL_GetAllNetJobsNoBlock(std::vector<MCNetJob*>*& queue);

// ---- requests on the caller's thread ----
// failure, when given, receives why a failed echo failed (refused, no route, no answer, rejected
// with its reason ...).
bool DNL_RequestCEcho(CStringA peerAETitle, CStringA host, unsigned int port, bool tls,
                      CStringA* failure = nullptr);
// A query of the level (PATIENT goes to Patient Root, WORKLIST to the worklist model, the rest to
// Study Root); results get one identifier per match. False on any failure, a failure status too.
bool DNL_RequestCFind(CStringA peerAETitle, CStringA host, unsigned int port, bool tls, CStringA level,
                      MCNetFieldArray identifier, std::vector<MCNetFieldArray>& results);
// The same on a query thread; setting *cancel stops the query.
bool DNL_RequestCFindCancel(bool* cancel, CStringA peerAETitle, CStringA host, unsigned int port, bool tls,
                            CStringA level, MCNetFieldArray identifier,
                            std::vector<MCNetFieldArray>& results);
// Runs the job's retrieve to this node at once; the job stays the caller's.
void DNL_RequestCMove(MCNetJob& job);
// Runs the job's C-GET at once; the objects are filed, their series not reported.
void DNL_RequestCGet(MCNetJob& job);
// Sends the job's files (reading those not read yet) to its node; the job stays the caller's.
bool DNL_RequestCStore(MCNetJob& job, bool connected);
// Sends the files to the node, with JPEG 2000 lossless proposed when j2kLossless is set; false
// for an empty list, else true whatever the outcome. The file objects are released.
bool DNL_RequestCStore(_SERVERLIST& node, std::vector<MCNetFile>& files, bool j2kLossless);

// ---- service records (the service pool's, for the application) ----
bool DNL_IsActiveService(unsigned int id);
bool DNL_IsActiveService(MCService* service);
bool DNL_TerminateServiceConnection(unsigned int id);
bool DNL_TerminateServiceConnection(MCService* service);
void DNL_TransferCount(unsigned long& count);
void DNL_GetServiceDataSize(unsigned long& count);
bool DNL_GetServiceData(unsigned long index, MCServiceData& record);
void DNL_GetLogMessage(unsigned int id, CStringA& text);
void DNL_RemoveServiceData(MCServiceData record);
void DNL_GetFinishedServiceDataSize(unsigned long& count);
bool DNL_GetFinishedServiceData(unsigned long index, MCServiceData& record);
bool DNL_GetNextTransferredSeries(std::vector<std::vector<MCTransferredSeries>>& groups);
void DNL_RemoveTransferredFiles();

// ---- TLS, for the nodes with the TLS flag ----
// PEM files: this node's certificate (with its chain), its unencrypted private key, and the CA
// certificates a peer's certificate must chain to. A TLS association fails without all three.
void DNL_SetTLSCertificateFile(CStringA path);
CStringA DNL_GetTLSCertificateFile();
void DNL_SetTLSPrivateKeyFile(CStringA path);
CStringA DNL_GetTLSPrivateKeyFile();
void DNL_SetTLSCAFile(CStringA path);
CStringA DNL_GetTLSCAFile();
// Whether the listener speaks TLS only: a peer that opens in the clear gets an A-ASSOCIATE-RJ
// (off: both are served, each connection telling by its first byte).
void DNL_SetListenerTLS(bool tlsOnly);
bool DNL_GetListenerTLS();
