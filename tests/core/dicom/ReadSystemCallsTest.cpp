// A read asks the system for what it needs once, not once per element: a file of 100,000 elements
// makes the same system calls as one of 70, beyond the reads of its bytes and the memory its elements
// take. Counted by tracing a child process, so a busy machine cannot change the outcome.
#include "DicomFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace
{
using fixtures::Bytes;

// count private elements of two bytes each after the usual identity, in tag order over as many odd
// groups as they take.
Bytes ManyElements(size_t count)
{
    fixtures::DataSet d(true);
    d.Identity();
    size_t made = 0;
    for (uint16_t group = 0x0009; made < count; group += 2)
        for (uint32_t element = 0x1000; element <= 0xFFFF && made < count; ++element, ++made)
            d.Element(group, uint16_t(element), "LO", fixtures::Text("ab"));
    d.GreyImage(2, 2, 8).Element(0x7FE0, 0x0010, "OB", Bytes{1, 2, 3, 4});
    return d.Get();
}

// The data set deflated as the deflated transfer syntax holds it: raw deflate, no zlib wrapper.
Bytes Deflate(const Bytes& in)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&zs, uLong(in.size())));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (out.size() % 2) out.push_back(0);
    return out;
}

void Write(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// Calls whose number follows the size of the file or of what is made from it, whatever the reader
// does per element: reading its bytes, and taking memory for them.
const std::set<long> kSizeBound = {SYS_read,  SYS_pread64, SYS_readv, SYS_preadv, SYS_lseek,
                                   SYS_brk,   SYS_mmap,    SYS_munmap, SYS_mremap, SYS_madvise};

struct Trace
{
    bool traced = false; // false when this machine does not let a process trace its child
    std::map<long, long> calls;
};

// Runs work in a child, traced from just before work starts to its end, and counts the system calls
// it makes by number. warmUp runs untraced first, so that what a process does once (loading the
// dictionary, its locale) is the same in every trace.
Trace CountSystemCalls(const std::function<void()>& warmUp, const std::function<bool()>& work)
{
    Trace trace;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return trace;
    if (child == 0)
    {
        warmUp();
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(3);
        raise(SIGSTOP);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
    {
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return trace;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr, (void*)(long)(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int deliver = 0;
    for (;;)
    {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, (void*)(long)deliver) != 0) break;
        deliver = 0;
        if (waitpid(child, &status, 0) != child) break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80))
        {
            deliver = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, (void*)sizeof info, &info) <= 0) continue;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) ++trace.calls[long(info.entry.nr)];
    }
    trace.traced = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!trace.traced) ADD_FAILURE() << "the traced read failed (status " << status << ")";
    return trace;
}

std::map<long, long> BeyondSize(const std::map<long, long>& calls)
{
    std::map<long, long> kept;
    for (const auto& [number, count] : calls)
        if (!kSizeBound.count(number)) kept[number] = count;
    return kept;
}

std::string Show(const std::map<long, long>& calls)
{
    std::string s;
    for (const auto& [number, count] : calls)
        s += "syscall " + std::to_string(number) + " x" + std::to_string(count) + "\n";
    return s;
}
} // namespace

// Whole reads and header reads from a path, plain and deflated, and a read from memory: each makes
// the same calls for 70 elements as for 100,000.
TEST(ReadSystemCalls, DoNotGrowWithTheElementCount)
{
    const testsupport::TempDir dir;
    struct Case
    {
        const char* name;
        const char* syntax;
        bool deflated;
    };
    const Case cases[] = {{"explicit", "1.2.840.10008.1.2.1", false},
                          {"deflated", "1.2.840.10008.1.2.1.99", true}};
    using Read = bool (*)(const std::string&);
    const std::pair<const char*, Read> reads[] = {
        {"ReadFile", [](const std::string& p) { return CDicomHeader().ReadFile(CStringA(p.c_str()), true); }},
        {"ReadHeader", [](const std::string& p) { return CDicomHeader().ReadHeader(CStringA(p.c_str()), true); }},
        {"ReadFile(memory)",
         [](const std::string& p)
         {
             FILE* f = std::fopen(p.c_str(), "rb");
             if (!f) return false;
             Bytes bytes(size_t(1) << 22);
             bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
             std::fclose(f);
             CDicomHeader h;
             return fixtures::ReadBytes(h, bytes) && h.size() > 70;
         }},
    };
    for (const Case& c : cases)
    {
        const std::string few = dir.File(std::string(c.name) + "-70.dcm"),
                          many = dir.File(std::string(c.name) + "-100000.dcm");
        for (const auto& [path, count] : {std::pair{few, size_t(70)}, std::pair{many, size_t(100000)}})
        {
            const Bytes set = ManyElements(count);
            Write(path, fixtures::Part10(c.syntax, c.deflated ? Deflate(set) : set));
        }
        for (const auto& [name, read] : reads)
        {
            SCOPED_TRACE(std::string(c.name) + " " + name);
            const auto warmUp = [&, read = read] { read(few); };
            const Trace small = CountSystemCalls(warmUp, [&, read = read] { return read(few); });
            if (!small.traced) GTEST_SKIP() << "this machine does not let a process trace its child";
            const Trace large = CountSystemCalls(warmUp, [&, read = read] { return read(many); });
            ASSERT_TRUE(large.traced);
            EXPECT_EQ(BeyondSize(small.calls), BeyondSize(large.calls))
                << "70 elements:\n" << Show(small.calls) << "100,000 elements:\n" << Show(large.calls);
        }
    }
}
