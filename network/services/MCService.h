// The base of every association this node takes part in, as requester or provider: it owns the
// association's socket, moves raw bytes over it, keeps the texts the activity window shows, and
// writes the per-association log file and, in debug mode, dump files of what was received.
#pragma once

#include "CStringA.h"
#include "MCNetUtilities.h"
#include "MCPresentationContext.h"
#include "MCServiceLog.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDicomFile;
class NSSQLServer;

class MCTLSChannel;

class MCService : public MCNetUtilities, public MCServiceLog
{
  public:
    explicit MCService(CStringA peerAETitle);
    ~MCService() override;
    MCService(const MCService&) = delete;
    MCService& operator=(const MCService&) = delete;

    // Sends every byte (looping over partial sends); the count sent, or 0 when the socket is not
    // open, size <= 0 or the send failed (the socket is then closed).
    int Send(const void* data, int size, int flags);
    // One receive: the count, 0 when the peer closed or the socket is not open, -1 on error or
    // time-out (the socket is then closed).
    int Receive(void* buffer, int size, int flags);
    // One receive on a plain connection that waits for bytes at most as long as the socket's receive
    // time-out: false when that passed with none (or the connection runs over TLS, whose records
    // are read through Receive), else true with `received` as Receive gives it.
    bool ReceiveWithin(void* buffer, int size, int& received);
    bool IsDataAvailable();
    // Shuts the socket down and closes it, then marks the service "Disconnected".
    void Close();

    // Takes over a socket opened elsewhere; the release then does not close it.
    void SetSocket(int socket);
    int GetSocket() const { return m_nSocket.load(); }
    // A service that has not opened its socket yet counts as connected.
    bool IsConnected() const { return m_nSocket.load() != -1; }

    // Runs the association over TLS from now on: a handshake as client or server on the open
    // socket, both certificates verified. False, with the reason in the transcript and the
    // socket closed, when it fails; the association never goes on in the clear. A client names the
    // host it dialled, which the peer's certificate must carry. The handshake ends by the deadline
    // (GetTickCount milliseconds; 0 for only the socket's time-out per receive).
    bool StartTLS(bool server, const char* peerHost = nullptr, uint64_t deadline = 0);
    // Over TLS, the time every socket wait must end by (0 for none); in the clear the caller's own
    // polls bound the waits already.
    void SetTLSDeadline(uint64_t deadline);
    bool IsTLS() const { return m_pTLS != nullptr; }

    unsigned short GetMessageID() const { return m_nMessageID; }
    unsigned int GetServiceID() const { return m_nServiceID; }
    CStringA GetService() const;
    CStringA GetRole() const;
    CStringA GetPeerAETitle() const override;
    CStringA GetLogMessage() const;
    CStringA GetAction() const;
    CStringA GetServiceResult() const;
    CStringA GetConnectionStatus() const;
    uint64_t GetTime() const { return m_nLastActivity.load(); }
    void GetDateTime(tm& time) const { time = m_tmDateTime; }
    uint64_t GetDataReceived() const { return m_nDataReceived.load(); }
    uint64_t GetDataSent() const { return m_nDataSent.load(); }
    unsigned int GetDuration() const { return m_nDuration.load(); }
    unsigned int GetMaximumPDULength() const { return m_nMaximumPDULength; }
    const std::vector<MCPresentationContext>& GetAcceptedContexts() const { return m_vAcceptedContexts; }
    CStringA GetLogFileName() const { return m_strLogFileName; }
    CStringA GetLogFolder() const { return m_strLogFolder; }
    bool IsDebugMode() const { return m_bDebugMode; }

    // These also refresh the service's snapshot in the pool.
    void SetConnectionStatus(CStringA status);
    void SetServiceResult(CStringA result);
    void SetAction(CStringA action);
    void AppendLogMessage(CStringA text) override;
    void InsertLogMessage(CStringA text);

    void SetInterrupted() { m_bInterrupted = true; }
    bool IsInterrupted() const { return m_bInterrupted.load(); }

    // Debug mode only: a detail line, then the log file rewritten.
    void InsertLog(CStringA text) override;
    void WriteLogFile();
    bool CreateLogFolder();
    void WriteDumpFile(const unsigned char* data, int size);
    void WriteCompleteDumpFile(CStringA label, const unsigned char* data, int size);
    void DeleteDumpFile();

    // What the pool's kill does from another thread: result "Failed", a transcript line, the
    // socket shut down (not closed, so the descriptor cannot be reused under the service's own
    // thread, which closes it), the interrupted flag. The snapshot is left to the caller.
    void Interrupt();
    // The socket shut down from another thread and the service marked "Disconnected"; its own
    // thread's next send or receive fails and closes it.
    void Disconnect();

    // Blanks the secrets of user identity sub-items (passcodes, tickets, assertions, tokens) in
    // association PDU bytes, so that dumps never hold them. Works on incomplete buffers too.
    static void MaskUserIdentity(unsigned char* data, size_t size);

    // Finished transcripts kept in one day's log folder; the oldest beyond it are removed as
    // services end.
    static constexpr size_t kLogFilesKept = 500;

  protected:
    // Enters the objects received on this association into the study database and queues their
    // series for the application (marked as its own retrieve's when fromMove), making a DICOMDIR
    // per folder when that is asked for; a failure sets the texts and the result "Failed".
    bool FileReceivedObjects(std::vector<CDicomFile*>& files, bool fromMove,
                             NSSQLServer* connection = nullptr);
    void SetServiceName(CStringA name);
    // The provider learns its peer's title from the association request.
    void SetPeerAETitle(CStringA title);
    // The provider's message ID follows the request in hand.
    void SetMessageID(unsigned short id) { m_nMessageID = id; }
    // The socket handle a long search watches: it reads -1 once the service is closed.
    const std::atomic<int>* GetSocketHandle() const { return &m_nSocket; }
    void SetRole(CStringA role);
    // A detail line of the debug log, without rewriting the file.
    void AddDetailLine(CStringA line);
    void SetMaximumPDULength(unsigned int length) { m_nMaximumPDULength = length; }
    std::vector<MCPresentationContext>& AcceptedContexts() { return m_vAcceptedContexts; }
    bool OwnsSocket() const { return m_bOwnsSocket; }
    // Socket closed and marked -1, with the detail line of a failed send or receive.
    void DropSocket();
    // Waits until the socket has bytes to read (true), or until the deadline (GetTickCount
    // milliseconds) passes, the socket is closed or the service is interrupted (false).
    bool WaitForBytes(uint64_t deadline);
    // A socket this service opened itself (closed by the release and the destructor).
    void AdoptSocket(int socket);
    // Marks the socket -1, closing it only when this service opened it.
    void ReleaseSocket() { CloseSocket(true); }
    void UpdateSnapshot();
    // The snapshot refreshed at most every 100 ms: the log of a long association grows with
    // every message and is copied whole into each snapshot. What is held back appears with the
    // next refresh, at the latest with the service's final snapshot.
    void RefreshSnapshot();
    // Publishes what RefreshSnapshot held back; a wait for the peer starts with it.
    void FlushSnapshot()
    {
        if (m_bSnapshotStale.load()) UpdateSnapshot();
    }

  private:
    // Marks the socket -1 and shuts it down and closes it (closes only when owned, if asked).
    void CloseSocket(bool onlyWhenOwned);
    int RawSend(const unsigned char* data, size_t size, int flags);
    int RawReceive(void* buffer, int size, int flags);
    // A text of the service read, and one set, under m_mutex.
    CStringA Locked(const CStringA& text) const;
    void SetLocked(CStringA& text, CStringA value);

    // Closing by the service's thread and shutting down by another never meet, so a shutdown
    // never reaches a descriptor that was closed and handed out again.
    std::mutex m_socketMutex;
    std::atomic<int> m_nSocket{0};
    bool m_bOwnsSocket = true;
    unsigned short m_nMessageID = 0;
    unsigned int m_nMaximumPDULength = 65534;
    unsigned int m_nServiceID = 0;
    uint64_t m_nStartTick = 0;

    // Texts are read by the pool's threads while the service's own thread changes them.
    mutable std::mutex m_mutex;
    CStringA m_strService;
    CStringA m_strRole;
    CStringA m_strPeerAETitle;
    // The transcript grows by every message of an association: appended in amortised constant time,
    // whatever its length.
    std::string m_strLogMessage;
    CStringA m_strAction;
    CStringA m_strServiceResult;
    CStringA m_strConnectionStatus;
    CStringA m_strDumpPath;
    std::vector<MCPresentationContext> m_vAcceptedContexts;
    tm m_tmDateTime{};
    std::atomic<uint64_t> m_nLastActivity{0};
    std::atomic<uint64_t> m_nLastSnapshot{0};
    std::atomic<bool> m_bSnapshotStale{false};
    std::atomic<unsigned int> m_nDuration{0};
    std::atomic<bool> m_bInterrupted{false};
    std::atomic<uint64_t> m_nDataReceived{0};
    std::atomic<uint64_t> m_nDataSent{0};
    bool m_bDebugMode = false;
    CStringA m_strLogFileName;
    CStringA m_strLogFolder;
    std::vector<CStringA> m_vDetailLines;
    // Used and released only by the service's own thread.
    std::unique_ptr<MCTLSChannel> m_pTLS;
};
