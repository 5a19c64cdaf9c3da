// Helpers of the network codec tests: temporary folders, child programs with time-outs, plain
// sockets for the interop tests and PDU reading.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nettest
{
std::string MakeTempDir();
void RemoveTree(const std::string& dir);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// How many times longer than on a quiet machine a wait may last here: the machine's load per core,
// rounded up, three times over under the sanitizers, or QM_TEST_TIME_SCALE when set; at least 1.
int TimeScale();
// Polls done() until it holds or seconds * TimeScale() have passed; its last answer.
bool WaitUntil(const std::function<bool()>& done, int seconds);

// Runs a program from an argument list, collecting stdout; kills it after timeoutSeconds (scaled by
// TimeScale()).
// Returns its exit status, or -1 when it could not run or timed out.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr, int timeoutSeconds = 30);
// Starts a program in the background (output discarded); its pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv);
// The same with its stdout and stderr written to the file at logPath.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& logPath);
void Stop(pid_t pid);

// A TCP port nothing listens on at the moment.
int FreePort();
// A socket listening on the loopback address at a port the system chose (given in port), with the
// backlog; -1 on failure.
int Listen(int backlog, int& port);
// Connects to 127.0.0.1:port, retrying for up to waitMs; -1 on failure. Reads time out after 10 s.
int Connect(int port, int waitMs);
bool SendAll(int fd, const uint8_t* data, size_t size);
// Receives one whole PDU (header and body); false on time-out or close.
bool ReceivePDU(int fd, std::vector<uint8_t>& pdu);
void Close(int fd);
} // namespace nettest
