#include "MCTLSChannel.h"

#include "DicomNetLib.h"
#include "PlatformShims.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

namespace
{
std::mutex& SettingsMutex()
{
    static std::mutex m;
    return m;
}

struct TLSSettings
{
    CStringA certificate, privateKey, caFile;
    bool listenerTLSOnly = false;
};

TLSSettings& Settings()
{
    static TLSSettings s;
    return s;
}

CStringA Get(CStringA TLSSettings::*member)
{
    std::lock_guard lock(SettingsMutex());
    return Settings().*member;
}

void Set(CStringA TLSSettings::*member, const CStringA& value)
{
    std::lock_guard lock(SettingsMutex());
    Settings().*member = value;
}

// Waits until fd is ready for events or the deadline (GetTickCount, 0 for none) has passed; the
// socket's own time-out only bounds one receive, which a peer sending a byte at a time never reaches.
bool ReadyBefore(int fd, short events, uint64_t deadline)
{
    if (deadline == 0) return true;
    for (;;)
    {
        const uint64_t now = GetTickCount();
        if (now >= deadline) return false;
        pollfd p{fd, events, 0};
        const int ready = poll(&p, 1, (int)std::min<uint64_t>(deadline - now, 1000));
        // An error is the send's or receive's to report.
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    }
}

// A socket BIO whose sends carry MSG_NOSIGNAL: a peer that has gone fails the write instead of
// raising SIGPIPE in the whole process. It never closes the descriptor.
int BioWrite(BIO* bio, const char* data, int size)
{
    const auto* io = static_cast<const MCTLSChannel::Io*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    if (!ReadyBefore(io->fd, POLLOUT, io->deadline))
    {
        errno = ETIMEDOUT;
        return -1;
    }
    ssize_t n;
    do
        n = send(io->fd, data, (size_t)size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return (int)n;
}

int BioRead(BIO* bio, char* buffer, int size)
{
    const auto* io = static_cast<const MCTLSChannel::Io*>(BIO_get_data(bio));
    // A receive time-out is an error here, not a retry: the association's limit holds.
    BIO_clear_retry_flags(bio);
    if (!ReadyBefore(io->fd, POLLIN, io->deadline))
    {
        errno = ETIMEDOUT;
        return -1;
    }
    ssize_t n;
    do
        n = recv(io->fd, buffer, (size_t)size, 0);
    while (n < 0 && errno == EINTR);
    return (int)n;
}

long BioCtrl(BIO*, int command, long, void*)
{
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int BioCreate(BIO* bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* SocketMethod()
{
    static BIO_METHOD* method = []
    {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "association socket");
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_ctrl(m, BioCtrl);
        BIO_meth_set_create(m, BioCreate);
        return m;
    }();
    return method;
}

// OpenSSL's default would ask for an encrypted key's passphrase on the terminal and block the
// service thread; no passphrase is kept anywhere, so an encrypted key simply fails to load.
int NoPassphrase(char*, int, int, void*)
{
    return 0;
}

CStringA LastError(const char* what)
{
    CStringA text = what;
    const unsigned long code = ERR_get_error();
    if (code)
    {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        text += CStringA(": ") + reason;
    }
    ERR_clear_error();
    return text;
}
} // namespace

void DNL_SetTLSCertificateFile(CStringA path)
{
    Set(&TLSSettings::certificate, path);
}
CStringA DNL_GetTLSCertificateFile()
{
    return Get(&TLSSettings::certificate);
}
void DNL_SetTLSPrivateKeyFile(CStringA path)
{
    Set(&TLSSettings::privateKey, path);
}
CStringA DNL_GetTLSPrivateKeyFile()
{
    return Get(&TLSSettings::privateKey);
}
void DNL_SetTLSCAFile(CStringA path)
{
    Set(&TLSSettings::caFile, path);
}
CStringA DNL_GetTLSCAFile()
{
    return Get(&TLSSettings::caFile);
}
void DNL_SetListenerTLS(bool tlsOnly)
{
    std::lock_guard lock(SettingsMutex());
    Settings().listenerTLSOnly = tlsOnly;
}
bool DNL_GetListenerTLS()
{
    std::lock_guard lock(SettingsMutex());
    return Settings().listenerTLSOnly;
}

MCTLSChannel::~MCTLSChannel()
{
    SSL_free(m_pSSL);
    SSL_CTX_free(m_pContext);
}

std::unique_ptr<MCTLSChannel> MCTLSChannel::Open(int fd, bool server, CStringA& error, const char* peerHost,
                                                 uint64_t deadline)
{
    ERR_clear_error();
    const CStringA certificate = DNL_GetTLSCertificateFile();
    const CStringA key = DNL_GetTLSPrivateKeyFile();
    const CStringA ca = DNL_GetTLSCAFile();
    if (certificate.IsEmpty() || key.IsEmpty() || ca.IsEmpty())
    {
        error = "the TLS certificate, private key and CA file are not all set";
        return nullptr;
    }
    std::unique_ptr<MCTLSChannel> channel(new MCTLSChannel);
    channel->m_pContext = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
    SSL_CTX* ctx = channel->m_pContext;
    if (!ctx)
    {
        error = LastError("no TLS context");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_default_passwd_cb(ctx, NoPassphrase);
    if (SSL_CTX_use_certificate_chain_file(ctx, certificate) != 1)
    {
        error = LastError("the certificate cannot be read");
        return nullptr;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx, key, SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1)
    {
        error = LastError("the private key cannot be read (an encrypted key is not supported) or does not "
                          "match the certificate");
        return nullptr;
    }
    if (SSL_CTX_load_verify_locations(ctx, ca, nullptr) != 1)
    {
        error = LastError("the CA file cannot be read");
        return nullptr;
    }
    // Both sides present a certificate and both are verified.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    if (server)
    {
        if (STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(ca)) SSL_CTX_set_client_CA_list(ctx, names);
    }

    channel->m_pSSL = SSL_new(ctx);
    BIO* bio = channel->m_pSSL ? BIO_new(SocketMethod()) : nullptr;
    if (!bio)
    {
        error = LastError("no TLS session");
        return nullptr;
    }
    channel->m_io.fd = fd;
    channel->m_io.deadline = deadline;
    BIO_set_data(bio, &channel->m_io);
    SSL_set_bio(channel->m_pSSL, bio, bio);
    // A chain that verifies is not enough for a client: the certificate must also name the host the
    // node list gives, as an IP address entry for an address, as a DNS name otherwise.
    if (!server && peerHost && *peerHost)
    {
        X509_VERIFY_PARAM* param = SSL_get0_param(channel->m_pSSL);
        in6_addr probe{};
        const bool address =
            inet_pton(AF_INET, peerHost, &probe) == 1 || inet_pton(AF_INET6, peerHost, &probe) == 1;
        const bool set = address ? X509_VERIFY_PARAM_set1_ip_asc(param, peerHost) == 1
                                 : SSL_set1_host(channel->m_pSSL, peerHost) == 1 &&
                                       SSL_set_tlsext_host_name(channel->m_pSSL, peerHost) == 1;
        if (!set)
        {
            error = LastError("the node's host cannot be checked against its certificate");
            return nullptr;
        }
    }
    const int rc = server ? SSL_accept(channel->m_pSSL) : SSL_connect(channel->m_pSSL);
    if (rc != 1)
    {
        if (deadline != 0 && GetTickCount() >= deadline)
        {
            ERR_clear_error();
            error = "the TLS handshake did not finish within the time-out";
            return nullptr;
        }
        const long verify = SSL_get_verify_result(channel->m_pSSL);
        if (verify != X509_V_OK)
            error =
                CStringA("the peer's certificate is not accepted: ") + X509_verify_cert_error_string(verify);
        else
            error = LastError("the TLS handshake failed");
        return nullptr;
    }
    ERR_clear_error();
    channel->m_io.deadline = 0;
    return channel;
}

int MCTLSChannel::Write(const void* data, size_t size)
{
    if (size == 0) return 0;
    const int n = SSL_write(m_pSSL, data, (int)std::min<size_t>(size, 1u << 30));
    if (n <= 0)
    {
        ERR_clear_error();
        errno = EIO;
        return -1;
    }
    return n;
}

int MCTLSChannel::Read(void* buffer, size_t size)
{
    const int n = SSL_read(m_pSSL, buffer, (int)std::min<size_t>(size, 1u << 30));
    if (n > 0) return n;
    const int reason = SSL_get_error(m_pSSL, n);
    ERR_clear_error();
    if (reason == SSL_ERROR_ZERO_RETURN) return 0;
    // A peer that drops the connection without the closing alert reads as closed too.
    if (reason == SSL_ERROR_SYSCALL && n == 0) return 0;
    errno = EIO;
    return -1;
}

bool MCTLSChannel::HasPending() const
{
    return SSL_pending(m_pSSL) > 0;
}

void MCTLSChannel::Shutdown()
{
    SSL_shutdown(m_pSSL);
    ERR_clear_error();
}

CStringA MCTLSChannel::GetPeerSubject() const
{
    X509* peer = SSL_get1_peer_certificate(m_pSSL);
    if (!peer) return CStringA();
    char line[512] = {};
    X509_NAME_oneline(X509_get_subject_name(peer), line, sizeof line);
    X509_free(peer);
    return CStringA(line);
}
