#include "CDicom.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <unistd.h>

namespace
{
constexpr const char* kDefaultSOPInstanceRoot = "1.2.999.80261734.72310.1.4";

// FNV-1a then a final mix; spreads the machine id and process identity over 64 bits.
uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

uint64_t Hash(const void* data, size_t n, uint64_t h = 0xcbf29ce484222325ull)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

bool ReadMachineId(char (&id)[64])
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
    {
        FILE* f = fopen(path, "r");
        if (!f) continue;
        size_t n = fread(id, 1, sizeof id - 1, f);
        fclose(f);
        id[n] = 0;
        while (n && (id[n - 1] == '\n' || id[n - 1] == ' '))
            id[--n] = 0;
        if (n >= 8) return true;
    }
    return false;
}

// Identifies this run of the program: the process id and the moment it made
// its first UID, folded together; UIDs of two runs on one machine differ here.
// A forked child makes its own, or it would repeat its parent's UIDs.
uint64_t ProcessStamp()
{
    static std::atomic<uint64_t> stamp{0};
    static std::atomic<pid_t> stampPid{0};
    const pid_t pid = getpid();
    if (stampPid.load(std::memory_order_acquire) != pid)
    {
        struct
        {
            int64_t pid;
            int64_t ns;
            uint64_t host;
        } id{static_cast<int64_t>(pid),
             static_cast<int64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
             CDicom::GetHostID()};
        stamp.store(Mix(Hash(&id, sizeof id)), std::memory_order_relaxed);
        stampPid.store(pid, std::memory_order_release);
    }
    return stamp.load(std::memory_order_relaxed);
}

size_t DecimalDigits(uint64_t v)
{
    size_t n = 1;
    while (v >= 10)
    {
        v /= 10;
        ++n;
    }
    return n;
}

// The value cut to at most maxDigits decimal digits (its low digits).
uint64_t KeepDigits(uint64_t v, size_t maxDigits)
{
    if (maxDigits >= 20) return v;
    uint64_t mod = 1;
    for (size_t i = 0; i < maxDigits; ++i)
        mod *= 10;
    return v % mod;
}
} // namespace

CStringA CDicom::m_strSOPInstanceUIDRoot = kDefaultSOPInstanceRoot;
CStringA CDicom::m_strSeriesUIDRoot = "1.2.999.80261734.72310.1.3";
CStringA CDicom::m_strStudyUIDRoot = "1.2.999.80261734.72310.1.2";
CStringA CDicom::m_strTransactionUIDRoot = "1.777.72310";
std::atomic<uint64_t> CDicom::m_nCurrentUID{1};
HANDLE CDicom::m_hDicomMutex = nullptr;

CDicom dcm;

CDicom::CDicom()
{
    if (!m_hDicomMutex) m_hDicomMutex = CreateMutex(nullptr, false, nullptr);
}

CDicom::~CDicom()
{
    CloseHandle(m_hDicomMutex);
    m_hDicomMutex = nullptr;
}

void CDicom::StripTrailing(char* text, char c)
{
    if (!text) return;
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == c)
        text[--n] = 0;
}

unsigned int CDicom::ForcePositive(int value)
{
    return value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
}

void CDicom::AddUIDComponent(char* uid, const char* component)
{
    if (!uid) return;
    size_t len = strlen(uid);
    if (component && len < 63)
    {
        size_t room = 63 - len;
        size_t n = strnlen(component, room);
        memcpy(uid + len, component, n);
        uid[len + n] = 0;
    }
    StripTrailing(uid, '.');
}

uint32_t CDicom::GetHostID()
{
    static const uint32_t host = []
    {
        char id[64];
        if (ReadMachineId(id))
        {
            uint64_t h = Mix(Hash(id, strlen(id)));
            return static_cast<uint32_t>(h ^ (h >> 32));
        }
        return static_cast<uint32_t>(gethostid());
    }();
    return host;
}

bool CDicom::IsValidUIDRoot(const char* root)
{
    if (!root || !*root) return false;
    size_t len = strlen(root);
    if (len > static_cast<size_t>(kMaxUIDRootLength)) return false;
    bool startOfComponent = true;
    for (size_t i = 0; i < len; ++i)
    {
        char c = root[i];
        if (c == '.')
        {
            if (startOfComponent) return false; // empty component
            startOfComponent = true;
        }
        else if (c >= '0' && c <= '9')
        {
            if (startOfComponent && c == '0' && i + 1 < len && root[i + 1] != '.')
                return false; // leading zero
            startOfComponent = false;
        }
        else
            return false;
    }
    return !startOfComponent;
}

bool CDicom::SetUIDRoot(CStringA& target, const char* root)
{
    if (!IsValidUIDRoot(root)) return false;
    target = root;
    return true;
}

void CDicom::GenerateUniqueIdentifier(char* uid, CStringA root)
{
    if (!uid) return;
    uid[0] = 0;
    // The counter alone keeps UIDs of one process apart; it is never cut.
    const uint64_t counter = m_nCurrentUID.fetch_add(1, std::memory_order_relaxed);

    CStringA base = root.IsEmpty() ? m_strSOPInstanceUIDRoot : root;
    // A root that would crowd out the counter is not cut: the default takes its place.
    if (!IsValidUIDRoot(base))
        base = IsValidUIDRoot(m_strSOPInstanceUIDRoot) ? m_strSOPInstanceUIDRoot
                                                       : CStringA(kDefaultSOPInstanceRoot);

    char counterText[24];
    snprintf(counterText, sizeof counterText, ".%llu", static_cast<unsigned long long>(counter));

    // Host and process components share what room is left; they narrow
    // (keeping their low digits) rather than push the counter out.
    size_t room = kMaxGeneratedUIDLength - static_cast<size_t>(base.GetLength()) - strlen(counterText);
    uint64_t host = GetHostID();
    uint64_t stamp = ProcessStamp();
    char hostText[24] = "", stampText[24] = "";
    if (room >= 2)
    {
        size_t hostDigits = std::min(DecimalDigits(host), room - 1);
        snprintf(hostText, sizeof hostText, ".%llu",
                 static_cast<unsigned long long>(KeepDigits(host, hostDigits)));
        room -= strlen(hostText);
    }
    if (room >= 2)
    {
        size_t stampDigits = std::min<size_t>(std::min(DecimalDigits(stamp), room - 1), 19);
        snprintf(stampText, sizeof stampText, ".%llu",
                 static_cast<unsigned long long>(KeepDigits(stamp, stampDigits)));
    }

    AddUIDComponent(uid, base);
    AddUIDComponent(uid, hostText);
    AddUIDComponent(uid, stampText);
    AddUIDComponent(uid, counterText);
}

void GenerateDICOMUniqueIdentifier(char* out, CStringA root)
{
    CDicom::GenerateUniqueIdentifier(out, root);
}
