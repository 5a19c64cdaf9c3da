/*
 * Turns names between the "/" form used on disk and the "\" form used in a DICOMDIR, and checks
 * that they stay under the file-set root. Functions that take a name from outside first change "\"
 * to "/", then pass it to IsSafeRelativeName or test it against the file-ID rules; an empty string
 * is the answer for a refused name. The rest hands out numbered names that are free on disk and
 * renames files in bulk.
 */
#include "FileSetPath.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{
// realpath() of an existing path; empty when it cannot be resolved.
std::string RealPath(const char* path)
{
    // With a null buffer realpath allocates the result, which is why it is copied and then freed.
    char* resolved = ::realpath(path, nullptr);
    if (!resolved) return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}
} // namespace

// Expects "/" as separator and refuses any backslash, so callers convert the name first.
bool FileSetPath::IsSafeRelativeName(const CStringA& name)
{
    const char* s = name.GetString();
    const size_t n = std::strlen(s);
    if (n == 0 || s[0] == '/' || std::strchr(s, '\\')) return false;
    // "C:" and the like: a drive letter makes the name absolute on the systems that write discs.
    if (n >= 2 && s[1] == ':') return false;
    size_t start = 0;
    // The loop runs while start <= n so that a trailing slash is seen as an empty last component:
    // for "A/" the second round starts at 2 = n, finds length 0 and refuses the name.
    while (start <= n)
    {
        size_t end = start;
        while (end < n && s[end] != '/')
            ++end;
        const size_t len = end - start;
        if (len == 0) return false;
        if (len == 1 && s[start] == '.') return false;
        if (len == 2 && s[start] == '.' && s[start + 1] == '.') return false;
        start = end + 1;
    }
    return true;
}

CStringA FileSetPath::FromFileID(const CStringA& fileID)
{
    CStringA name = fileID;
    name.Replace('\\', '/');
    return IsSafeRelativeName(name) ? name : CStringA();
}

CStringA FileSetPath::ToFileID(const CStringA& name)
{
    CStringA id = name;
    id.Replace('/', '\\');
    return id;
}

// An empty folder stays empty; adding a slash would turn the current directory into the file
// system root.
CStringA FileSetPath::WithSlash(const CStringA& folder)
{
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] == '/') return folder;
    return folder + "/";
}

CStringA FileSetPath::Resolve(const CStringA& root, const CStringA& name)
{
    CStringA relative = name;
    relative.Replace('\\', '/');
    if (!IsSafeRelativeName(relative)) return CStringA();
    const CStringA full = WithSlash(root) + relative;
    const std::string real = RealPath(full);
    if (real.empty()) return full; // nothing there yet: the name alone cannot leave the folder
    std::string realRoot = RealPath(root.IsEmpty() ? "." : root.GetString());
    if (realRoot.empty()) return CStringA();
    // The closing slash makes the comparison stop at a component border; without it root "/cd"
    // would also accept "/cd2/x".
    if (realRoot.back() != '/') realRoot += '/';
    // A link on the disc must not lead out of the file set.
    if (real.compare(0, realRoot.size(), realRoot) != 0) return CStringA();
    // The path is returned as composed, not in its resolved form, so it still begins with the root
    // the caller gave.
    return full;
}

// Checks the name alone and does not touch the disk; Resolve also checks where links lead.
CStringA FileSetPath::Join(const CStringA& root, const CStringA& name)
{
    CStringA relative = name;
    relative.Replace('\\', '/');
    if (!IsSafeRelativeName(relative)) return CStringA();
    return WithSlash(root) + relative;
}

bool FileSetPath::IsConformingFileID(const CStringA& name)
{
    CStringA relative = name;
    relative.Replace('\\', '/');
    const char* s = relative.GetString();
    int components = 0, length = 0;
    for (const char* p = s;; ++p)
    {
        // The terminating zero is treated like a separator so that the last component is checked
        // too. "SER0001/FILE0001" counts 2 components of 7 and 8 characters; an empty name fails
        // at once with length 0.
        if (*p == '/' || *p == 0)
        {
            if (length == 0 || length > 8) return false;
            ++components;
            length = 0;
            if (*p == 0) break;
            continue;
        }
        const char c = *p;
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
        ++length;
    }
    return components >= 1 && components <= 8;
}

// Stays within 8 characters for any n: 1 gives FILE0001, 9999 gives FILE9999, 10000 gives
// F0010000. The remainder wraps 10000000 to F0000000.
CStringA FileSetPath::NumberedFileID(unsigned long n)
{
    char name[32];
    if (n <= 9999)
        std::snprintf(name, sizeof name, "FILE%04lu", n);
    else
        std::snprintf(name, sizeof name, "F%07lu", n % 10000000ul);
    return CStringA(name);
}

CStringA FileSetPath::NumberedFolderID(unsigned long n)
{
    char name[32];
    if (n <= 9999)
        std::snprintf(name, sizeof name, "SER%04lu", n);
    else
        std::snprintf(name, sizeof name, "S%07lu", n % 10000000ul);
    return CStringA(name);
}

namespace
{
CStringA FreeName(const CStringA& folder, unsigned long& next, CStringA (*numbered)(unsigned long))
{
    const CStringA root = FileSetPath::WithSlash(folder);
    for (;;)
    {
        // next is raised before use and left at the number returned, so starting from 0 tries 1
        // first and the following call goes on after the last hit.
        const CStringA name = numbered(++next);
        struct stat st
        {
        };
        // lstat makes a dangling link count as taken, where stat would report its name as free.
        if (::lstat((root + name).GetString(), &st) != 0) return name;
    }
}
} // namespace

CStringA FileSetPath::FreeNumberedFileID(const CStringA& folder, unsigned long& next)
{
    return FreeName(folder, next, &NumberedFileID);
}

CStringA FileSetPath::FreeNumberedFolderID(const CStringA& folder, unsigned long& next)
{
    return FreeName(folder, next, &NumberedFolderID);
}

// Renames in two passes through temporary names, so that swaps and chains work: with A to B and B
// to A, both first move to .rename-0 and .rename-1, and then neither target is occupied. Returns
// how many moves were not carried out; a pair with equal names is skipped and not counted.
unsigned long FileSetPath::RenameAll(const CStringA& folder,
                                     const std::vector<std::pair<CStringA, CStringA>>& moves)
{
    const CStringA root = WithSlash(folder);
    auto exists = [](const CStringA& path)
    {
        struct stat st
        {
        };
        return ::lstat(path.GetString(), &st) == 0;
    };
    unsigned long kept = 0;
    std::vector<std::pair<CStringA, CStringA>> second;
    for (size_t i = 0; i < moves.size(); ++i)
    {
        if (moves[i].first == moves[i].second) continue;
        char between[48];
        std::snprintf(between, sizeof between, ".rename-%zu", i);
        if (!exists(root + between) && std::rename((root + moves[i].first).GetString(), (root + between).GetString()) == 0)
            second.emplace_back(CStringA(between), moves[i].second);
        else
            ++kept;
    }
    for (const auto& [from, to] : second)
        if (exists(root + to) || std::rename((root + from).GetString(), (root + to).GetString()) != 0)
        {
            ++kept;
            // Back to a name of its own rather than the hidden one.
            std::rename((root + from).GetString(), (root + from.Mid(1)).GetString());
        }
    return kept;
}
