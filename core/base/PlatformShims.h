// The handful of Windows-named functions the portable core calls, over POSIX.
#pragma once

#include <cstdint>
#include <pthread.h>

typedef void* HANDLE;

int stricmp(const char* a, const char* b);
int _tmkdir(const char* path);
void PeekMessage();

// Milliseconds from a monotonic clock; network waits are timed with it.
uint64_t GetTickCount();
uint64_t GetTickCount64();
void Sleep(unsigned int milliseconds);

// Mutexes are not recursive; the timeout of WaitForSingleObject is not
// honoured. A null handle makes every function do nothing.
HANDLE CreateMutex(void* securityAttributes, bool initialOwner, const pthread_mutexattr_t* attributes);
int WaitForSingleObject(HANDLE mutex, unsigned int timeoutMs);
int ReleaseMutex(HANDLE mutex);
void CloseHandle(HANDLE mutex);

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif

// Holds a core mutex for a scope.
class CMutexLock
{
  public:
    explicit CMutexLock(HANDLE mutex) : m_hMutex(mutex) { WaitForSingleObject(m_hMutex, INFINITE); }
    ~CMutexLock() { ReleaseMutex(m_hMutex); }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

  private:
    HANDLE m_hMutex;
};
