/*
 * Gathers small independent helpers on top of POSIX and stdio calls. The file readers share
 * OpenRegularFile and ReadAll, with FileDescriptor closing the descriptor on each way out, while
 * WriteBinaryFile is a thin caller of WriteFileReplacing. The date formatters go through ParseDate
 * and return text they cannot parse unchanged. The one piece of shared state is the short date
 * pattern, which is guarded by a mutex.
 */
#include "Utility.h"

#include <algorithm>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// Held by both the setter and the getter of the pattern, so a thread formatting a date cannot read
// the string while another assigns it.
std::mutex g_dateMutex;
std::string g_strShortDatePattern; // empty: the fixed year/month/day form

// Goes through a byte array, so integers and floating-point values are handled alike without
// aliasing trouble. For 4 bytes two swaps are made: 0 with 3 and 1 with 2.
template <typename T> void ReverseBytes(T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
}

// Rounds half up on both sides of zero (truncating value + 0.5 would move negative points by one);
// clamped so that huge values stay defined.
int RoundCoordinate(double value)
{
    // For -2.7 this is floor(-2.2) = -3, where truncating -2.2 would give -2. A tie goes up: 2.5
    // gives 3 and -2.5 gives -2.
    double v = std::floor(value + 0.5);
    if (!(v > INT_MIN)) // also catches NaN
        return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

// Accepts a value only when each part was converted. Ten characters need five conversions because
// the two delimiters count too. The length must be tested as well, since GetDateComponents returns
// the length itself for other sizes: a 3-character value also returns 3.
bool ParseDate(const CStringA& value, int& year, int& month, int& day)
{
    int converted = GetDateComponents(value, year, month, day);
    int length = value.GetLength();
    return (length == 8 && converted == 3) || (length == 10 && converted == 5);
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor
{
  public:
    // Takes over the descriptor; a negative one means nothing is held and nothing will be closed.
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it from then on; the destructor then
    // finds -1.
    int Release() { return std::exchange(m_fd, -1); }
    // Closes what is held before taking the new one, so fd must not be the descriptor already
    // held.
    void Reset(int fd)
    {
        if (m_fd >= 0) close(m_fd);
        m_fd = fd;
    }

  private:
    int m_fd;
};

// One write may take fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call is repeated, and a result of 0 counts as failure so that the loop cannot spin.
bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly size bytes; false on an error or an early end of the file.
bool ReadAll(int fd, unsigned char* data, size_t size)
{
    while (size > 0)
    {
        ssize_t n = read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the file, so a file that shrank after its length was taken
        // fails here.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Opens a regular file for reading and gives its length; false for anything else.
bool OpenRegularFile(const char* path, FileDescriptor& fd, unsigned long long& length)
{
    if (!path) return false;
    FileDescriptor opened(open(path, O_RDONLY | O_CLOEXEC));
    struct stat st
    {
    };
    // The check is made on the open descriptor, not on the path, so the file examined is the one
    // that will be read even if the path is replaced meanwhile.
    if (opened.Get() < 0 || fstat(opened.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return false;
    length = static_cast<unsigned long long>(st.st_size);
    // Ownership moves to the caller's object only on success; on the failures above, opened closes
    // the file and fd and length stay as they were.
    fd.Reset(opened.Release());
    return true;
}

} // namespace

CStringA GetCurrentDirectory()
{
    // With a null buffer getcwd allocates the text itself, which is why it is freed below.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return CStringA();
    CStringA result(cwd);
    free(cwd);
    // The result ends in one slash so that a name can be appended directly; at the root, "/" is
    // kept as it is.
    if (result.IsEmpty() || result[result.GetLength() - 1] != '/') result += '/';
    return result;
}

// Keeps the last slash: "/a/b.dcm" gives "/a/", and a bare "b.dcm" gives an empty string.
CStringA GetPathFromFullName(CStringA path)
{
    int slash = path.ReverseFind('/');
    return slash < 0 ? CStringA() : path.Left(slash + 1);
}

CStringA GetFilenameFromFullName(CStringA path)
{
    int slash = path.ReverseFind('/');
    if (slash < 0) return path;
    CStringA name = path.Mid(slash + 1);
    // A path ending in a slash has no name after it, so "a/b/" comes back whole.
    return name.IsEmpty() ? path : name;
}

void SwapEndianShort(short& value)
{
    ReverseBytes(value);
}
void SwapEndianShort(unsigned short& value)
{
    ReverseBytes(value);
}

int SwapEndianInt(int& value)
{
    ReverseBytes(value);
    return value;
}

// Swaps in place and also returns the result as signed: 0x000000FF becomes 0xFF000000 in value,
// and the return is -16777216.
int SwapEndianInt(unsigned int& value)
{
    ReverseBytes(value);
    return static_cast<int>(value);
}

void SwapEndianFloat(float& value)
{
    ReverseBytes(value);
}
void SwapEndianDouble(double& value)
{
    ReverseBytes(value);
}

// The angle is in radians. The rotated y offset is subtracted, so even angle 0 mirrors: (3, 4)
// about (0, 0) becomes (3, -4). A quarter turn takes (10, 0) to (0, -10).
void Rotate(CPoint& point, CPoint& centre, double angle)
{
    double dx = static_cast<double>(point.x) - centre.x;
    double dy = static_cast<double>(point.y) - centre.y;
    double x = centre.x + dx * std::cos(angle) - dy * std::sin(angle);
    double y = centre.y - (dx * std::sin(angle) + dy * std::cos(angle));
    point.x = RoundCoordinate(x);
    point.y = RoundCoordinate(y);
}

// The rotated y offset is added, so angle 0 leaves the point alone and a quarter turn takes (10,
// 0) about (0, 0) to (0, 10).
void RotateTextPoint(CPoint& point, CPoint& centre, double angle)
{
    double dx = static_cast<double>(point.x) - centre.x;
    double dy = static_cast<double>(point.y) - centre.y;
    double x = centre.x + dx * std::cos(angle) - dy * std::sin(angle);
    double y = centre.y + dx * std::sin(angle) + dy * std::cos(angle);
    point.x = RoundCoordinate(x);
    point.y = RoundCoordinate(y);
}

// Changes the text in place and keeps its length: "1.2.840" becomes "1_2_840". Null is accepted.
void RemoveDots(char* text)
{
    for (; text && *text; ++text)
        if (*text == '.') *text = '_';
}

void SetShortDatePattern(const CStringA& pattern)
{
    std::lock_guard lock(g_dateMutex);
    g_strShortDatePattern = pattern.GetString();
}

CStringA GetShortDatePattern()
{
    std::lock_guard lock(g_dateMutex);
    return CStringA(g_strShortDatePattern.c_str());
}

// The return value has two meanings: for 8 or 10 characters it is the number of sscanf
// conversions, complete at 3 or 5; for other lengths it is the length, with the three parts left
// at -1. Callers must therefore look at the length too, as ParseDate does.
int GetDateComponents(CStringA value, int& year, int& month, int& day)
{
    year = month = day = -1;
    char delimiter1 = 0, delimiter2 = 0;
    switch (value.GetLength())
    {
    case 8:
        return sscanf(value, "%4d%2d%2d", &year, &month, &day);
    case 10:
        // The delimiters are read as single characters and not compared, so dots, dashes and
        // slashes all pass.
        return sscanf(value, "%4d%1c%2d%1c%2d", &year, &delimiter1, &month, &delimiter2, &day);
    default:
        return value.GetLength();
    }
}

CStringA FormatDate(CStringA value)
{
    int year, month, day;
    if (!ParseDate(value, year, month, day)) return value;
    CStringA pattern = GetShortDatePattern();
    if (pattern.IsEmpty()) pattern = "yyyymmdd";
    pattern.MakeUpper();
    // Only the first and last letters of the pattern choose the order; its separators are not
    // used. "dd.MM.yyyy" starts with D and gives day/month/year with slashes. A pattern of another
    // shape returns the value unchanged.
    const char first = pattern[0];
    const char last = pattern[pattern.GetLength() - 1];
    CStringA result;
    if (first == 'M')
        result.Format("%02d/%02d/%d", month, day, year);
    else if (first == 'D')
        result.Format("%02d/%02d/%d", day, month, year);
    else if (first == 'Y' && last == 'D')
        result.Format("%d/%02d/%02d", year, month, day);
    else if (first == 'Y' && last == 'M')
        result.Format("%d/%02d/%02d", year, day, month);
    else
        return value;
    return result;
}

// Does not consult the short date pattern, so the order is year/month/day whatever the locale.
CStringA DateAddDelimiters(CStringA value)
{
    int year, month, day;
    if (!ParseDate(value, year, month, day)) return value;
    CStringA result;
    result.Format("%d/%02d/%02d", year, month, day);
    return result;
}

CStringA FormatTime(CStringA value, bool withFraction)
{
    // -1 marks a part that was not read. Lengths 4 and 6 are hours and minutes without and with
    // seconds; longer values add a fraction, with or without a dot at index 6. Other lengths leave
    // all parts at -1, and the value is returned as it came.
    int hours = -1, minutes = -1, seconds = -1, fraction = -1;
    char dot = 0;
    const int length = value.GetLength();
    // The fraction is read with at most 9 digits so that it always fits an int.
    if (length == 6)
        sscanf(value, "%2d%2d%2d", &hours, &minutes, &seconds);
    else if (length == 4)
        sscanf(value, "%2d%2d", &hours, &minutes);
    else if (length > 6 && value.Find('.') == 6)
        sscanf(value, "%2d%2d%2d%c%9d", &hours, &minutes, &seconds, &dot, &fraction);
    else if (length > 6)
        sscanf(value, "%2d%2d%2d%9d", &hours, &minutes, &seconds, &fraction);

    CStringA result;
    if (hours != -1 && minutes != -1 && seconds != -1)
    {
        if (fraction != -1 && withFraction)
            result.Format("%02d:%02d:%02d.%d", hours, minutes, seconds, fraction);
        else
            result.Format("%02d:%02d:%02d", hours, minutes, seconds);
    }
    else if (hours != -1 && minutes != -1)
        result.Format("%02d:%02d", hours, minutes);
    else
        return value;
    return result;
}

// Splits after the 8 date characters and formats each side on its own; a fraction of a second is
// left out.
CStringA FormatDateTime(CStringA& value)
{
    CStringA rest = value.GetLength() > 8 ? value.Mid(8) : CStringA();
    return FormatDate(value.Left(8)) + " " + FormatTime(rest, false);
}

void AnalizePath(CStringA path, CStringA& level1, CStringA& level2, CStringA& level3, CStringA& level4)
{
    // These stay the results when the path has no slash, or nothing but slashes, to split at.
    level1 = level2 = level3 = level4 = path;
    std::string copy = path.GetString();
    if (!copy.empty() && copy.back() == '/') copy.pop_back();
    size_t firstSlash = copy.find('/');
    if (copy.empty() || firstSlash == std::string::npos) return;

    // Everything up to the first slash: "/" for an absolute path, "x/" for "x/a/b".
    const std::string root = copy.substr(0, firstSlash + 1);
    std::vector<std::string> parts;
    for (size_t start = firstSlash + 1; start <= copy.size();)
    {
        size_t end = copy.find('/', start);
        if (end == std::string::npos) end = copy.size();
        if (end > start) // "a//b" names the same folder as "a/b"
            parts.push_back(copy.substr(start, end - start));
        start = end + 1;
    }
    const size_t n = parts.size();
    if (n == 0) return;
    std::string l1 = root;
    // The last three folders get a level each and the first level takes the rest. "/a/b/c/d/e" has
    // 5 parts, so the first level takes 2: "/a/b/", "/a/b/c/", "/a/b/c/d/", "/a/b/c/d/e/". With
    // fewer than four parts the deepest level repeats: "/a/b" gives "/a/", then "/a/b/" three
    // times.
    const size_t firstLevelParts = n >= 4 ? n - 3 : 1;
    for (size_t i = 0; i < firstLevelParts; ++i)
        l1 += parts[i] + "/";
    std::string l2 = n >= 2 ? l1 + parts[firstLevelParts] + "/" : l1;
    std::string l3 = n >= 3 ? l2 + parts[firstLevelParts + 1] + "/" : l2;
    std::string l4 = n >= 4 ? l3 + parts[firstLevelParts + 2] + "/" : l3;
    level1 = l1.c_str();
    level2 = l2.c_str();
    level3 = l3.c_str();
    level4 = l4.c_str();
}

bool IsHypervisor()
{
    return false;
}

bool IsFolderWritable(CStringA& folder)
{
    // A unique probe name, so that no file of the user's is ever overwritten or deleted.
    std::string probe = folder.GetString();
    if (probe.empty() || probe.back() != '/') probe += '/';
    probe += "test.kmrXXXXXX";
    // mkstemp writes the unique name over the X's, so it needs a modifiable, NUL-terminated array.
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    FileDescriptor out(mkstemp(name.data()));
    if (out.Get() < 0) return false;
    const unsigned char block[16] = {'t', 'e', 's', 't'};
    bool written = WriteAll(out.Get(), block, sizeof block);
    close(out.Release());

    unsigned char readBack[16] = {};
    // A second descriptor starts at the beginning of the file, so the block is read back through
    // the path.
    FileDescriptor in(open(name.data(), O_RDONLY | O_CLOEXEC));
    bool read = in.Get() >= 0 && ReadAll(in.Get(), readBack, sizeof readBack);
    // Comes before the result is judged, so the probe is removed whether or not the check
    // succeeded; the open descriptor does not prevent it.
    unlink(name.data());
    // Five bytes take in the zero after "test", which the rest of the block is filled with.
    return written && read && std::memcmp(readBack, "test", 5) == 0;
}

bool ReadBinaryFile(const char* path, unsigned char*& data, unsigned long& size)
{
    FileDescriptor fd(-1);
    unsigned long long length = 0;
    if (!OpenRegularFile(path, fd, length)) return false;
    // Leaves room for the extra NUL byte, so length + 1 cannot wrap to a tiny allocation.
    if (length > static_cast<unsigned long long>(ULONG_MAX) - 1 || length > SIZE_MAX - 1) return false;
    // Set before the later checks: an empty file returns false with size 0, a failed read leaves
    // the file's length here, and a file that could not be opened leaves size untouched.
    size = static_cast<unsigned long>(length);
    if (length == 0) return false;
    auto* buffer = static_cast<unsigned char*>(malloc(static_cast<size_t>(length) + 1));
    if (!buffer) return false;
    if (!ReadAll(fd.Get(), buffer, static_cast<size_t>(length)))
    {
        free(buffer);
        return false;
    }
    buffer[length] = 0; // text files come back NUL-terminated
    data = buffer;
    return true;
}

// The whole file must fit the capacity. No NUL is added and the length read is not reported; a
// failed read may have filled part of the buffer.
bool ReadBinaryObject(const char* path, unsigned char* buffer, unsigned long capacity)
{
    if (!buffer) return false;
    FileDescriptor fd(-1);
    unsigned long long length = 0;
    if (!OpenRegularFile(path, fd, length) || length == 0 || length > capacity) return false;
    return ReadAll(fd.Get(), buffer, static_cast<size_t>(length));
}

bool IsWriteProtectedFile(const char* path)
{
    struct stat st
    {
    };
    return path && stat(path, &st) == 0 &&
           ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path, W_OK) != 0);
}

bool WriteBinaryFile(CStringA path, const void* data, unsigned long size)
{
    // Null data is accepted with size 0, which writes an empty file.
    if (!data && size > 0) return false;
    return WriteFileReplacing(path,
                              [&](FILE* file)
                              { return size == 0 || std::fwrite(data, 1, size, file) == size; });
}

// The order matters: write to a temporary file, flush, sync, close, and only then rename, so the
// target's name leads to the old content until the new is complete. A failure at one of these
// steps removes the temporary file and leaves the target alone.
bool WriteFileReplacing(CStringA path, const std::function<bool(FILE*)>& write)
{
    if (path.IsEmpty()) return false;
    // Replace the file a symbolic link points to, not the link.
    std::string target = path.GetString();
    struct stat st
    {
    };
    const bool exists = stat(target.c_str(), &st) == 0;
    if (char* real = realpath(target.c_str(), nullptr))
    {
        target = real;
        free(real);
    }
    // A device or pipe is written into: renaming a new file over it would replace the node itself.
    if (exists && !S_ISREG(st.st_mode))
    {
        if (S_ISDIR(st.st_mode)) return false;
        FILE* file = std::fopen(target.c_str(), "wb");
        if (!file) return false;
        const bool written = write(file) && std::fflush(file) == 0;
        // fclose stands first so that it runs even when writing failed; its own failure can be the
        // first sign of lost data.
        return std::fclose(file) == 0 && written;
    }

    std::string tempPath;
    // Made beside the target because rename cannot cross file systems.
    FileDescriptor fd(CreateSiblingTemp(target, tempPath));
    if (fd.Get() < 0) return false;
    FILE* file = fdopen(fd.Get(), "wb");
    if (!file)
    {
        unlink(tempPath.c_str());
        return false;
    }
    // The FILE now owns the descriptor and fclose will close it; without the release it would be
    // closed twice. When fdopen fails, fd still closes it.
    fd.Release();
    // Large pixel values pass the stdio buffer; small elements gather in it.
    setvbuf(file, nullptr, _IOFBF, size_t(1) << 16);
    // fsync sees only what has reached the kernel, so the stdio buffer has to be flushed first.
    bool ok = write(file) && std::fflush(file) == 0;
    // Only a replacement needs the data on disc before the rename; a new file risks nothing.
    if (ok && exists) ok = fsync(fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) unlink(tempPath.c_str());
    return ok;
}

// Looks at single characters only: "1.2.3" and an empty string give true, "-5" gives false.
bool IsNumeric(char* text)
{
    if (!text) return false;
    for (; *text; ++text)
        if ((*text < '0' || *text > '9') && *text != '.') return false;
    return true;
}

void SwapEndianUnits(unsigned char* data, uint64_t length, unsigned int unit)
{
    if (!data || unit < 2) return;
    // For 10 bytes in units of 4, the units at 0 and 4 are reversed; the next would end at 12, so
    // bytes 8 and 9 stay.
    for (uint64_t i = 0; i + unit <= length; i += unit)
        std::reverse(data + i, data + i + unit);
}
