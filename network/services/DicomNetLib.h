// The network library's facade: start and stop, the listener and its connection threads, the
// thread functions, the job queue and the service records. The settings' getters and setters
// live with the wire format (DicomNetSettings.h) and are reached through this header too.
#pragma once

#include "CStringA.h"
#include "DicomNetSettings.h"
#include "MCNetJob.h"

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

// ---- jobs (run by a later part of the library) ----
// Queues the job (allocated with new) at the back; the library owns it from now on.
void DNL_AddNetJob(MCNetJob* job);
// Appends a copy of every queued job, in queue order.
void DNL_GetAllNetJobs(std::vector<MCNetJob>& list);
// Deletes every queued job and kills every active service.
void DNL_DeleteAllNetJobs();

// ---- TLS, for the nodes with the TLS flag ----
// PEM files: this node's certificate (with its chain), its unencrypted private key, and the CA
// certificates a peer's certificate must chain to. A TLS association fails without all three.
void DNL_SetTLSCertificateFile(CStringA path);
CStringA DNL_GetTLSCertificateFile();
void DNL_SetTLSPrivateKeyFile(CStringA path);
CStringA DNL_GetTLSPrivateKeyFile();
void DNL_SetTLSCAFile(CStringA path);
CStringA DNL_GetTLSCAFile();
