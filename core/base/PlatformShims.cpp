#include "PlatformShims.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

int stricmp(const char* a, const char* b)
{
    if (!a && !b) return 0;
    if (!a || !b) return -1;
    for (;; ++a, ++b)
    {
        int ca = toupper(static_cast<signed char>(*a));
        int cb = toupper(static_cast<signed char>(*b));
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        if (!*a) return 0;
    }
}

int _tmkdir(const char* path)
{
    if (!path) return -1;
    return mkdir(path, 0775) == 0 ? 0 : -1;
}

void PeekMessage() {}

uint64_t GetTickCount()
{
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t GetTickCount64()
{
    return GetTickCount();
}

void Sleep(unsigned int milliseconds)
{
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0)
    {
    }
}

HANDLE CreateMutex(void*, bool, const pthread_mutexattr_t* attributes)
{
    auto* m = static_cast<pthread_mutex_t*>(malloc(sizeof(pthread_mutex_t)));
    if (!m) return nullptr;
    if (pthread_mutex_init(m, attributes) != 0)
    {
        free(m);
        return nullptr;
    }
    return m;
}

int WaitForSingleObject(HANDLE mutex, unsigned int)
{
    if (!mutex) return 0;
    return pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex));
}

int ReleaseMutex(HANDLE mutex)
{
    if (!mutex) return 0;
    return pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex));
}

void CloseHandle(HANDLE mutex)
{
    if (!mutex) return;
    pthread_mutex_destroy(static_cast<pthread_mutex_t*>(mutex));
    free(mutex);
}
