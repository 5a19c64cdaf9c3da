// The retrieve users reading what a node sends them: C-MOVE responses, and C-GET responses
// interleaved with C-STORE sub-operations, as whole PDUs with values several to a PDU or one
// value over many. Any byte stream ends the exchange without reading outside what arrived; the
// objects it carries are refused, as nowhere to file them exists.
#include "DicomNetSettings.h"
#include "MCGetSCU.h"
#include "MCMoveSCU.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The stream as a peer that sent it and then stopped sending; the user's socket, or -1.
int Feed(const uint8_t* data, size_t size, int& peer)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    const int big = 1 << 20;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    size_t sent = 0;
    while (sent < size)
    {
        const ssize_t n = send(pair[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += (size_t)n;
    }
    shutdown(pair[1], SHUT_WR);
    peer = pair[1];
    return pair[0];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        char folder[] = "/tmp/fuzz_retrieve_XXXXXX";
        const std::string base = mkdtemp(folder) ? folder : "/tmp";
        // A database in a folder that does not exist: every object is refused, none is written.
        DNL_SetDBFile((base + "/missing/study.db").c_str());
        DNL_SetImageFolder((base + "/missing/images/").c_str());
        DNL_SetLogFolder("");
        g_nTimeOut = 1;
        // Only its name was wanted: nothing is ever written below it.
        if (base != "/tmp") rmdir(base.c_str());
        return true;
    }();
    (void)ready;
    if (size > 256 * 1024) return 0;
    for (int user = 0; user < 2; ++user)
    {
        int peer = -1;
        const int fd = Feed(data, size, peer);
        if (fd < 0) return 0;
        if (user == 0)
        {
            MCGetSCU get("FUZZ", false);
            get.SetSocket(fd);
            get.GetCGetResponse();
        }
        else
        {
            MCMoveSCU move("FUZZ", false);
            move.SetSocket(fd);
            move.GetCMoveResponse();
        }
        close(fd);
        close(peer);
    }
    return 0;
}
