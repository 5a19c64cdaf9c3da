/*
 * Gives the tests temporary folders, child processes and loopback TCP connections, and reports
 * failures through return values. Run and both Spawn forms start programs through Start, which
 * puts each child in a process group of its own; Run on a time-out and Stop signal that whole
 * group, then reap the child. On the socket side, Connect sets the time-outs that make SendAll and
 * ReceivePDU return false when a peer goes silent.
 */
#include "NetTestSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nettest
{
int TimeScale()
{
    // A value that is not a positive number falls through to the measured scale; a valid one is
    // used as it is, without the cap of 20 below.
    if (const char* set = std::getenv("QM_TEST_TIME_SCALE"); set && std::atoi(set) > 0) return std::atoi(set);
    double load = 0;
    int scale = 1;
    // A load of 12 on 8 cores gives ceil(1.5) = 2. hardware_concurrency may return 0, hence the
    // inner max.
    if (getloadavg(&load, 1) == 1)
        scale = std::max(1, (int)std::ceil(load / std::max(1u, std::thread::hardware_concurrency())));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    scale *= 3;
#endif
    return std::min(scale, 20);
}

bool WaitUntil(const std::function<bool()>& done, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds) * TimeScale();
    while (!done())
    {
        // One more look after the deadline catches a condition that became true during the last
        // sleep.
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string MakeTempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "qm-net-XXXXXX").string();
    char* made = mkdtemp(templ.data());
    return made ? std::string(made) : std::string();
}

void RemoveTree(const std::string& dir)
{
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

namespace
{
pid_t Start(const std::vector<std::string>& argv, int outFd, int errFd = -1)
{
    // The pointer array is built before the fork, because allocating memory in a child forked from
    // a threaded process may deadlock.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        setpgid(0, 0);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(outFd >= 0 ? outFd : devnull, 1);
        dup2(errFd >= 0 ? errFd : devnull, 2);
        execvp(args[0], args.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process, which exit
        // would run and flush a second time.
        _exit(127);
    }
    return pid;
}
} // namespace

int Run(const std::vector<std::string>& argv, std::string* output, int timeoutSeconds)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = Start(argv, fds[1]);
    // The parent must drop its write end, or read would not report end of file when the child
    // exits.
    close(fds[1]);
    if (pid < 0)
    {
        close(fds[0]);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds) * TimeScale();
    std::string out;
    bool timedOut = false;
    while (true)
    {
        pollfd p{fds[0], POLLIN, 0};
        const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            timedOut = true;
            break;
        }
        if (poll(&p, 1, left) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, (size_t)n);
    }
    close(fds[0]);
    if (timedOut) kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = out;
    if (timedOut || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

pid_t Spawn(const std::vector<std::string>& argv)
{
    return Start(argv, -1);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& logPath)
{
    const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return -1;
    const pid_t pid = Start(argv, fd, fd);
    close(fd);
    return pid;
}

void Stop(pid_t pid)
{
    // With pid 0, kill would signal the tests' own process group, and the -1 of a failed Spawn
    // would turn into a signal to process 1.
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    // The group gets about 1 s (50 times 20 ms) to end before SIGKILL. The waitpid calls also reap
    // the child, so no zombie is left.
    for (int i = 0; i < 50; ++i)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

namespace
{
// A socket bound to the loopback address at a port the system chose, given in port (-1 on failure).
int BindLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    // The descriptor may be valid while port is -1, so callers judge success by port and still
    // close the descriptor.
    return fd;
}
} // namespace

int FreePort()
{
    int port = -1;
    close(BindLoopback(port));
    return port;
}

int Listen(int backlog, int& port)
{
    const int fd = BindLoopback(port);
    if (port >= 0 && listen(fd, backlog) == 0) return fd;
    if (fd >= 0) close(fd);
    port = -1;
    return -1;
}

int Connect(int port, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // The first attempt is made even when waitMs is 0. Each attempt takes a new socket, because
    // the state of one whose connect failed is unspecified.
    do
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t)port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        {
            timeval tv{10, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            return fd;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

bool SendAll(int fd, const uint8_t* data, size_t size)
{
    while (size)
    {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that would end the tests.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}

namespace
{
bool ReceiveExactly(int fd, uint8_t* p, size_t n)
{
    while (n)
    {
        const ssize_t got = recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= (size_t)got;
    }
    return true;
}
} // namespace

bool ReceivePDU(int fd, std::vector<uint8_t>& pdu)
{
    pdu.assign(6, 0);
    if (!ReceiveExactly(fd, pdu.data(), 6)) return false;
    // Byte 0 is the PDU type, byte 1 is reserved and the next four are the body length in big
    // endian: 00 00 40 00 is 16384. The limit is checked before the resize, so a wrong length
    // can't cause a huge allocation.
    const uint32_t len = (uint32_t(pdu[2]) << 24) | (uint32_t(pdu[3]) << 16) | (uint32_t(pdu[4]) << 8) | pdu[5];
    if (len > 64u * 1024 * 1024) return false;
    pdu.resize(6 + len);
    return ReceiveExactly(fd, pdu.data() + 6, len);
}

void Close(int fd)
{
    if (fd >= 0) close(fd);
}
} // namespace nettest
