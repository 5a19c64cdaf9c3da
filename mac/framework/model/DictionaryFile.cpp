/*
 * Keeps a dictionary as a list sorted by tag and moves it to and from a text file with one entry
 * per line. Reading parses each line and hands it to AddDictionaryEntry, which finds the place by
 * binary search; lines may come in any order, and the later of two for the same tag wins. Writing
 * turns the list into text first and then replaces an existing file. The list owns its entries:
 * adding allocates them and removing deletes them.
 */
#include "DictionaryFile.h"

#include "CDicomTag.h"
#include "CTagArray.h"
#include "DictionaryFileLine.h"
#include "Utility.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads the element's own description, which GetDescription hides behind the dictionary's name.
struct OwnDescription : CDicomTag
{
    // Naming the member through the derived class satisfies the access check, while the resulting
    // pointer has CDicomTag's type and so applies to any tag without a cast.
    static const CStringA& Of(const CDicomTag& tag) { return tag.*(&OwnDescription::m_strDescription); }
};

std::string WithoutLineEnds(std::string_view text)
{
    // A line end inside a VR or description would break the entry into two lines when the file is
    // read again.
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') kept.push_back(c);
    return kept;
}

// The first position whose tag is not below (group, element).
size_t LowerBound(const CTagArray& entries, unsigned short group, unsigned short element)
{
    // Group and element form one number, (0010,0020) being 0x00100020. The cast comes before the
    // shift because a group from 0x8000 up would overflow a signed int. The search is valid only
    // while the list is sorted by this key.
    const unsigned int key = (unsigned int)group << 16 | element;
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const CDicomTag* e, unsigned int k)
                               { return ((unsigned int)e->GetGroup() << 16 | e->GetElement()) < k; });
    return size_t(it - entries.begin());
}

struct FileCloser
{
    // unique_ptr skips its deleter for null, so a failed fopen never reaches fclose.
    void operator()(FILE* f) const { fclose(f); }
};

std::string Reason(const char* what, int error)
{
    return std::string(what) + ": " + strerror(error);
}
} // namespace

void AddDictionaryEntry(CTagArray& entries, unsigned short group, unsigned short element, std::string_view vr,
                        std::string_view description)
{
    // Element 0000 is never stored, and DictionaryFileText leaves it out as well.
    if (element == 0x0000) return;
    const std::string vrText(vr.substr(0, kDictionaryVRLength));
    // Line ends go first, so the length limit counts just the characters that are kept.
    std::string descriptionText = WithoutLineEnds(description);
    if (descriptionText.size() > kDictionaryDescriptionLength)
        descriptionText.resize(kDictionaryDescriptionLength);

    const size_t at = LowerBound(entries, group, element);
    CDicomTag* entry = nullptr;
    // A tag already listed is updated in place, which keeps tags unique; otherwise the new entry
    // goes in at the position that preserves the order.
    if (at < entries.size() && entries[at]->GetGroup() == group && entries[at]->GetElement() == element)
        entry = entries[at];
    else
    {
        // Ownership passes to the list only after the insertion: if insert throws, the unique_ptr
        // still frees the tag.
        auto made = std::make_unique<CDicomTag>(group, element);
        entries.insert(entries.begin() + std::ptrdiff_t(at), made.get());
        entry = made.release();
    }
    entry->SetVR(CStringA(vrText.c_str()));
    entry->SetDescription(CStringA(descriptionText.c_str()));
}

bool RemoveDictionaryEntry(CTagArray& entries, unsigned long index)
{
    if (index >= entries.size()) return false;
    // Other pointers to this entry dangle from here on, and the indexes of later entries drop by
    // one.
    delete entries[index];
    entries.erase(entries.begin() + std::ptrdiff_t(index));
    return true;
}

CStringA DictionaryEntryDescription(const CDicomTag& entry)
{
    return OwnDescription::Of(entry);
}

DictionaryFileReading ReadDictionaryFile(FILE* file, CTagArray& entries)
{
    DictionaryFileReading reading;
    if (!file) return reading;
    reading.opened = true;
    std::string line;
    while (ReadDictionaryLine(file, line))
    {
        DictionaryLine parsed;
        switch (ParseDictionaryLine(line.c_str(), parsed))
        {
        case DictionaryLineKind::Blank:
            continue;
        case DictionaryLineKind::Malformed:
            // A malformed line is counted and skipped; the lines after it are still read.
            ++reading.unreadLines;
            continue;
        case DictionaryLineKind::Entry:
            break;
        }
        std::string_view description = parsed.description;
        // An overlong description is reduced to its first word. Without a blank in it,
        // find_first_of gives npos, the whole text passes on and AddDictionaryEntry cuts it to the
        // limit.
        if (description.size() > kDictionaryDescriptionLength)
            description = description.substr(0, description.find_first_of(" \t\f\v"));
        AddDictionaryEntry(entries, parsed.group, parsed.element, parsed.vr, description);
    }
    return reading;
}

DictionaryFileReading ReadDictionaryFile(const std::string& path, CTagArray& entries)
{
    if (path.empty()) return {};
    struct stat info;
    // Tested before opening, since a directory is no dictionary and opening a pipe could block
    // until a writer appears.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
    return ReadDictionaryFile(file.get(), entries);
}

std::string DictionaryFileText(const CTagArray& entries)
{
    std::string text;
    for (const CDicomTag* entry : entries)
    {
        if (entry->GetElement() == 0x0000) continue;
        char numbers[16];
        // No leading zeros are written: (0010,0020) becomes "10 20 ". The longest case, "FFFF FFFF
        // ", takes 10 characters and fits the buffer.
        snprintf(numbers, sizeof numbers, "%X %X ", entry->GetGroup(), entry->GetElement());
        text += numbers;
        text += WithoutLineEnds(std::string_view(entry->GetVR()));
        text += ' ';
        text += WithoutLineEnds(std::string_view(DictionaryEntryDescription(*entry)));
        text += "\r\n";
    }
    return text;
}

bool WriteDictionaryFile(const std::string& path, const CTagArray& entries, std::string& error)
{
    // The temporary file goes beside the real file a link names, so that the rename replaces that file.
    std::unique_ptr<char, decltype(&free)> real(path.empty() ? nullptr : realpath(path.c_str(), nullptr),
                                                &free);
    struct stat info;
    // realpath fails for a missing path, so this function replaces an existing regular file and
    // never creates a new one.
    if (!real || stat(real.get(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        error = "The dictionary file " + path + " does not exist.";
        return false;
    }
    // Written beside the file and renamed over it, under the umask: a failed write keeps the old file.
    const std::string text = DictionaryFileText(entries);
    // Cleared so that an older error is not reported as the cause; EIO is used when the write
    // fails without setting errno.
    errno = 0;
    if (!WriteBinaryFile(CStringA(real.get()), text.data(), (unsigned long)text.size()))
    {
        error = Reason(("The dictionary file " + path + " could not be written").c_str(), errno ? errno : EIO);
        return false;
    }
    return true;
}
