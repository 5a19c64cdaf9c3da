// One TLS session over an association's connected socket, with this node's certificate and
// private key and the CA file that every peer's certificate must chain to.
#pragma once

#include "CStringA.h"

#include <cstddef>
#include <cstdint>
#include <memory>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class MCTLSChannel
{
  public:
    // What the socket BIO works on: the descriptor and the time its waits must end by.
    struct Io
    {
        int fd = -1;
        uint64_t deadline = 0;
    };

    ~MCTLSChannel();
    MCTLSChannel(const MCTLSChannel&) = delete;
    MCTLSChannel& operator=(const MCTLSChannel&) = delete;

    // The handshake as client or server on fd (which stays the caller's to close), with the TLS
    // settings; null with the reason in error when the settings are incomplete, the handshake
    // fails or the peer's certificate is absent or does not verify against the CA file. A client
    // given peerHost also requires the certificate to name it (IP address or DNS name). A deadline
    // (GetTickCount milliseconds, 0 for none) bounds the whole handshake, however slowly its bytes come.
    static std::unique_ptr<MCTLSChannel> Open(int fd, bool server, CStringA& error,
                                              const char* peerHost = nullptr, uint64_t deadline = 0);

    // Bounds every later socket wait of the session until it is set to 0 again: a record whose bytes
    // trickle in cannot hold a read past it. A wait past the deadline fails as a time-out.
    void SetDeadline(uint64_t deadline) { m_io.deadline = deadline; }

    // Like send and recv: bytes moved, 0 when the peer closed, -1 on error or time-out.
    int Write(const void* data, size_t size);
    int Read(void* buffer, size_t size);
    // Decrypted bytes already waiting.
    bool HasPending() const;
    // Sends the closing alert without waiting for the peer's.
    void Shutdown();

    // The subject of the verified peer certificate (one line).
    CStringA GetPeerSubject() const;

  private:
    MCTLSChannel() = default;

    Io m_io;
    SSL_CTX* m_pContext = nullptr;
    SSL* m_pSSL = nullptr;
};
