/*
 * Reads a value back from the file it was left in, either block by block through a callback or
 * whole into memory. CopyTo does the reading for both, taking plain files by offset and deflated
 * ones by inflating up to the value. The file is compared with its recorded stamp before and after
 * the copy, so data already handed over counts only once CopyTo returns true.
 */
#include "DeferredValue.h"

#include "LazyInflater.h"
#include "MemoryBudget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t kBlock = size_t(1) << 20;

// Lets unique_ptr close the file on every return path.
struct FileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};
} // namespace

uint64_t DeferredValue::Limit(uint64_t budget)
{
    // A budget of 8 MiB gives a limit of 2 MiB; from 16 MiB on the fixed 4 MiB applies.
    return std::min<uint64_t>(kLimit, budget / 4);
}

CStringA& DeferredValue::LastProblem()
{
    // One string per thread. Load and CopyTo write to the problem they are passed, so this text
    // changes only when a caller uses it for that.
    thread_local CStringA problem;
    return problem;
}

bool DeferredValue::SourceUnchanged(CStringA& problem) const
{
    const DeferredValueSource& s = *m_pSource;
    struct stat st
    {
    };
    if (s.path.IsEmpty() || stat(s.path, &st) != 0)
    {
        problem.Format("The value of element (%04X,%04X) is still in %s, which is no longer there.", m_nGroup,
                       m_nElement, s.path.GetString());
        return false;
    }
    if (!s.Matches(st))
    {
        problem.Format("The value of element (%04X,%04X) is still in %s, which changed on disc after it was "
                       "opened: open it again.",
                       m_nGroup, m_nElement, s.path.GetString());
        return false;
    }
    return true;
}

bool DeferredValue::CopyTo(const std::function<bool(const uint8_t*, size_t)>& put, CStringA& problem) const
{
    // Cleared first so that an empty problem after a failure tells the caller that put refused the
    // data.
    problem.Empty();
    if (!SourceUnchanged(problem)) return false;
    const DeferredValueSource& s = *m_pSource;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(s.path, "rb"));
    auto unreadable = [&]
    {
        problem.Format("The value of element (%04X,%04X) could not be read from %s.", m_nGroup, m_nElement,
                       s.path.GetString());
        return false;
    };
    if (!file) return unreadable();
    std::vector<uint8_t> block;
    try
    {
        // A small value gets a block of just its size, and an empty one still gets one byte.
        // Failure to allocate is reported like a read error instead of throwing.
        block.resize(std::min<size_t>(kBlock, std::max<uint32_t>(m_nStored, 1)));
    }
    catch (const std::bad_alloc&)
    {
        return unreadable();
    }
    uint64_t left = m_nStored;
    if (!s.deflated)
    {
        uint64_t at = m_nOffset;
        while (left)
        {
            const size_t want = size_t(std::min<uint64_t>(left, block.size()));
            // A short read counts as failure, since it means the file ends inside the value. A
            // value of 2.5 MiB takes reads of 1, 1 and 0.5 MiB.
            if (pread(fileno(file.get()), block.data(), want, off_t(at)) != ssize_t(want)) return unreadable();
            if (!put(block.data(), want)) return false;
            at += want;
            left -= want;
        }
    }
    else
    {
        // Both subtractions below are unsigned and would wrap to huge numbers without this check.
        if (m_nOffset < s.inflatedStart || s.fileSize < s.inflatedStart) return unreadable();
        // Buffering can only be changed before the first operation on the stream, so this precedes
        // the inflater.
        std::setvbuf(file.get(), nullptr, _IONBF, 0);
        LazyInflater inflater({}, file.get(), s.inflatedStart, s.fileSize - s.inflatedStart);
        // A deflated stream cannot be entered in the middle, so everything before the value is
        // inflated and dropped. With inflatedStart 400 and offset 1000, that is 600 bytes.
        const uint64_t before = m_nOffset - s.inflatedStart;
        if (inflater.Skip(before) != before) return unreadable();
        while (left)
        {
            const size_t want = size_t(std::min<uint64_t>(left, block.size()));
            if (inflater.Inflate(block.data(), want) != want) return unreadable();
            if (!put(block.data(), want)) return false;
            left -= want;
        }
    }
    // The file must still be the one read: a change while copying would mix two versions of the value.
    if (!SourceUnchanged(problem)) return false;
    // The pad byte is not in the file; it goes out last, bringing the total to Length().
    if (m_bPadded) return put(reinterpret_cast<const uint8_t*>(&m_cPad), 1);
    return true;
}

unsigned char* DeferredValue::Load(CStringA& problem) const
{
    const uint64_t length = Length();
    const uint64_t budget = OneTaskMemoryBudget();
    if (length > budget)
    {
        // The length is rounded up and the budget down, so a value one byte over a 100 MB budget
        // reads as 101 against 100.
        problem.Format("The value of element (%04X,%04X) holds %llu MB, more than may be read into memory here "
                       "(%llu MB).",
                       m_nGroup, m_nElement, (unsigned long long)((length + (1u << 20) - 1) >> 20),
                       (unsigned long long)(budget >> 20));
        return nullptr;
    }
    // Asking for at least one byte keeps null meaning out of memory, as malloc(0) may return null.
    // The caller releases the buffer with free.
    auto* bytes = static_cast<unsigned char*>(std::malloc(size_t(std::max<uint64_t>(length, 1))));
    if (!bytes)
    {
        problem.Format("The value of element (%04X,%04X) (%llu MB) does not fit in memory.", m_nGroup, m_nElement,
                       (unsigned long long)((length + (1u << 20) - 1) >> 20));
        return nullptr;
    }
    uint64_t filled = 0;
    const bool ok = CopyTo(
        [&](const uint8_t* data, size_t n)
        {
            // Stops a copy from running past the buffer; filled never exceeds length, so the
            // subtraction cannot wrap.
            if (n > length - filled) return false;
            std::memcpy(bytes + filled, data, n);
            filled += n;
            return true;
        },
        problem);
    if (!ok || filled != length)
    {
        // CopyTo leaves the problem empty when the callback refuses, so a general message is
        // filled in.
        if (problem.IsEmpty())
            problem.Format("The value of element (%04X,%04X) could not be read.", m_nGroup, m_nElement);
        std::free(bytes);
        return nullptr;
    }
    return bytes;
}
