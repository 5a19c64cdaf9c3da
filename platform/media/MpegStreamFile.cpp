/*
 * Checks that the first fragment opens with a start code, then writes the fragments back to back
 * into a newly created file, which is synced, closed and, on any failure, removed.
 */
#include "MpegStreamFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace MpegStreamFile
{
bool StartsWithStartCode(std::span<const uint8_t> bytes)
{
    // 00 00 00 01 67 gives zeros = 3 and passes; five zeros stop the count at 4, where the next
    // byte is not 1.
    size_t zeros = 0;
    while (zeros < bytes.size() && zeros < 4 && bytes[zeros] == 0)
        ++zeros;
    // The prefix 00 00 01 needs a code byte after it.
    return zeros >= 2 && zeros + 1 < bytes.size() && bytes[zeros] == 1;
}

Result Write(const std::vector<std::span<const uint8_t>>& fragments, const std::string& path)
{
    if (fragments.empty() || fragments.front().empty()) return Result::NoStream;
    if (!StartsWithStartCode(fragments.front())) return Result::NoStartCode;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Result::CreateFailed;
    bool ok = true;
    for (const auto& fragment : fragments)
    {
        size_t done = 0;
        while (ok && done < fragment.size())
        {
            const ssize_t n = ::write(fd, fragment.data() + done, fragment.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok = false;
            else
                done += size_t(n);
        }
    }
    if (ok && ::fsync(fd) != 0 && errno != EINVAL) ok = false;
    // Close can report a delayed write error, so its result counts too.
    if (::close(fd) != 0) ok = false;
    if (ok) return Result::Written;
    ::unlink(path.c_str());
    return Result::WriteFailed;
}
} // namespace MpegStreamFile
