#include "CDicomDictionary.h"

#include "DictionaryFileLine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
#include "DictionaryTable.inc"

using Entry = CDicomDictionary::CDictionaryData;

constexpr unsigned int MakeKey(unsigned short group, unsigned short element)
{
    return group + element * 65536u;
}

void CopyField(char* field, size_t fieldSize, const char* text, size_t length)
{
    length = std::min(length, fieldSize - 1);
    memcpy(field, text, length);
    field[length] = 0;
}

Entry MakeEntry(unsigned short group, unsigned short element, const char* vr, size_t vrLength,
                const char* description, size_t descriptionLength)
{
    Entry entry{};
    entry.m_nGroup = group;
    entry.m_nElement = element;
    CopyField(entry.m_szDescription, sizeof entry.m_szDescription, description, descriptionLength);
    CopyField(entry.m_szVR1, sizeof entry.m_szVR1, vr, vrLength);
    return entry;
}

bool IsBlank(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}

const char* SkipBlanks(const char* p)
{
    while (*p && IsBlank(*p))
        ++p;
    return p;
}

// A hexadecimal number field that ends at a blank or the end of the line; false when there is none.
bool ParseNumberField(const char*& p, unsigned long& value)
{
    p = SkipBlanks(p);
    if (!isxdigit(static_cast<unsigned char>(*p))) return false;
    char* end = nullptr;
    value = strtoul(p, &end, 16);
    if (end == p || (*end && !IsBlank(*end))) return false;
    p = end;
    return true;
}

// An entry as the lookup keeps it; entries from a file carry their VR in all three slots.
Entry MakeEntry(const DictionaryLine& line)
{
    Entry entry = MakeEntry(line.group, line.element, line.vr.data(), line.vr.size(), line.description.data(),
                            line.description.size());
    memcpy(entry.m_szVR2, entry.m_szVR1, sizeof entry.m_szVR1);
    memcpy(entry.m_szVR3, entry.m_szVR1, sizeof entry.m_szVR1);
    return entry;
}

struct FileCloser
{
    void operator()(FILE* f) const { fclose(f); }
};
} // namespace

DictionaryLineKind ParseDictionaryLine(const char* line, DictionaryLine& parsed)
{
    const char* p = SkipBlanks(line);
    if (!*p) return DictionaryLineKind::Blank;
    unsigned long group = 0, element = 0;
    if (!ParseNumberField(p, group) || !ParseNumberField(p, element)) return DictionaryLineKind::Malformed;
    const char* vr = SkipBlanks(p);
    const char* vrEnd = vr;
    while (*vrEnd && !IsBlank(*vrEnd))
        ++vrEnd;
    // The description runs from its first word to the end of the line, inner blanks kept.
    const char* description = SkipBlanks(vrEnd);
    parsed.group = static_cast<unsigned short>(group & 0xFFFF);
    parsed.element = static_cast<unsigned short>(element & 0xFFFF);
    parsed.vr = std::string_view(vr, static_cast<size_t>(vrEnd - vr));
    parsed.description = std::string_view(description, strcspn(description, "\r\n"));
    return DictionaryLineKind::Entry;
}

bool ReadDictionaryLine(FILE* file, std::string& line)
{
    line.clear();
    int c = fgetc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = fgetc(file))
        if (line.size() < 1022) line.push_back(static_cast<char>(c));
    return true;
}

// An immutable lookup: keys ascending, each with its entry. Entries point into the built-in table or
// into the owned entries (shared, so that a copy of the lookup stays valid after the original is gone).
struct CDicomDictionary::Lookup
{
    std::vector<unsigned int> keys;
    std::vector<const CDictionaryData*> entries;
    std::vector<std::shared_ptr<const CDictionaryData>> owned;

    const CDictionaryData* Find(unsigned int key) const
    {
        auto it = std::lower_bound(keys.begin(), keys.end(), key);
        return it != keys.end() && *it == key ? entries[static_cast<size_t>(it - keys.begin())] : nullptr;
    }

    // Stores the entry under its key, replacing an entry already there.
    void Put(std::shared_ptr<const CDictionaryData> entry)
    {
        unsigned int key = MakeKey(entry->m_nGroup, entry->m_nElement);
        auto it = std::lower_bound(keys.begin(), keys.end(), key);
        size_t index = static_cast<size_t>(it - keys.begin());
        if (it != keys.end() && *it == key)
            entries[index] = entry.get();
        else
        {
            keys.insert(it, key);
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(index), entry.get());
        }
        owned.push_back(std::move(entry));
    }

    // The built-in table; where a key occurs twice the first entry stays.
    static std::shared_ptr<const Lookup> BuiltIn()
    {
        static const std::shared_ptr<const Lookup> builtIn = []
        {
            std::vector<std::pair<unsigned int, const CDictionaryData*>> rows;
            rows.reserve(std::size(kDictionaryTable));
            for (const CDictionaryData& row : kDictionaryTable)
                rows.emplace_back(MakeKey(row.m_nGroup, row.m_nElement), &row);
            std::stable_sort(rows.begin(), rows.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            auto lookup = std::make_shared<Lookup>();
            for (const auto& [key, row] : rows)
                if (lookup->keys.empty() || lookup->keys.back() != key)
                {
                    lookup->keys.push_back(key);
                    lookup->entries.push_back(row);
                }
            return std::shared_ptr<const Lookup>(std::move(lookup));
        }();
        return builtIn;
    }
};

CDicomDictionary::CDicomDictionary()
    : m_nDictionaryDataCount(std::size(kDictionaryTable)), m_pDictionaryData(kDictionaryTable)
{
    InitializeDictionary(nullptr);
}

CDicomDictionary::~CDicomDictionary() {}

const CDicomDictionary::Lookup* CDicomDictionary::Current() const
{
    struct Cache
    {
        unsigned long long generation = 0;
        LookupPtr lookup;
    };
    thread_local Cache cache;
    unsigned long long generation = m_generation.load(std::memory_order_acquire);
    if (generation == 0 || generation != cache.generation)
    {
        LookupPtr current;
        {
            std::lock_guard<std::mutex> lock(m_lookupMutex);
            current = m_lookup;
            generation = m_generation.load(std::memory_order_relaxed);
        }
        cache.lookup.swap(current); // the lookup used before is released outside the lock
        cache.generation = generation;
    }
    return cache.lookup.get();
}

void CDicomDictionary::Publish(LookupPtr lookup)
{
    // Generations are unique across all dictionaries, so a thread's cached generation names one lookup.
    static std::atomic<unsigned long long> lastGeneration{0};
    {
        std::lock_guard<std::mutex> lock(m_lookupMutex);
        m_lookup.swap(lookup);
        m_generation.store(++lastGeneration, std::memory_order_release);
    }
    // The old lookup is released here, outside the lock; threads still holding it keep it alive.
}

bool CDicomDictionary::InitializeDictionary(const char* path)
{
    std::lock_guard<std::mutex> writer(m_writeMutex);
    LookupPtr builtIn = Lookup::BuiltIn();
    if (!path)
    {
        Publish(builtIn);
        return true;
    }

    struct stat info;
    std::unique_ptr<FILE, FileCloser> file;
    if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) file.reset(fopen(path, "r"));
    if (!file)
    {
        Publish(builtIn);
        return false;
    }

    // Later lines replace earlier ones; a blank line ends the file.
    std::map<unsigned int, CDictionaryData> fromFile;
    std::string line;
    while (ReadDictionaryLine(file.get(), line))
    {
        DictionaryLine parsed;
        DictionaryLineKind kind = ParseDictionaryLine(line.c_str(), parsed);
        if (kind == DictionaryLineKind::Blank) break;
        if (kind == DictionaryLineKind::Entry)
            fromFile[MakeKey(parsed.group, parsed.element)] = MakeEntry(parsed);
    }

    // Merge the two key-sorted lists; an entry from the file replaces a built-in one.
    auto lookup = std::make_shared<Lookup>();
    const size_t builtInCount = builtIn->keys.size();
    size_t b = 0;
    auto append = [&](unsigned int key, const CDictionaryData* entry)
    {
        lookup->keys.push_back(key);
        lookup->entries.push_back(entry);
    };
    for (const auto& [key, entry] : fromFile)
    {
        for (; b < builtInCount && builtIn->keys[b] <= key; ++b)
            if (builtIn->keys[b] < key) append(builtIn->keys[b], builtIn->entries[b]);
        lookup->owned.push_back(std::make_shared<const CDictionaryData>(entry));
        append(key, lookup->owned.back().get());
    }
    for (; b < builtInCount; ++b)
        append(builtIn->keys[b], builtIn->entries[b]);
    Publish(std::move(lookup));
    return true;
}

unsigned short CDicomDictionary::GetBaseGroup(unsigned short group)
{
    // Curves (50xx), waveforms (54xx), overlays (60xx) and variable pixel data (7Fxx) repeat in the
    // even groups up to base + 1E; odd groups in these ranges are private groups, not repeats.
    if (group % 2 == 0 && (group & 0xFF) <= 0x1E)
    {
        unsigned short base = group & 0xFF00;
        if (base == 0x5000 || base == 0x5400 || base == 0x6000 || base == 0x7F00) return base;
    }
    return group;
}

const CDicomDictionary::CDictionaryData* CDicomDictionary::Find(const Lookup& lookup, unsigned short group,
                                                                unsigned short element)
{
    // An entry of the group itself (from a file or SetRecord) comes before the base group's.
    const CDictionaryData* entry = lookup.Find(MakeKey(group, element));
    unsigned short base = GetBaseGroup(group);
    return entry || base == group ? entry : lookup.Find(MakeKey(base, element));
}

CStringA CDicomDictionary::GetVR(unsigned short group, unsigned short element) const
{
    const Lookup* lookup = Current();
    const CDictionaryData* entry = lookup ? Find(*lookup, group, element) : nullptr;
    if (entry) return CStringA(entry->m_szVR1, sizeof entry->m_szVR1);
    // Groups 0001-0007 and FFFF are odd but not private.
    const bool privateGroup = (group & 1) && group > 0x0008 && group != 0xFFFF;
    if (privateGroup && element >= 0x0010 && element <= 0x00FF) return CStringA("LO");
    return CStringA();
}

bool CDicomDictionary::GetVR(unsigned short group, unsigned short element, char (&vr)[3]) const
{
    const Lookup* lookup = Current();
    const CDictionaryData* entry = lookup ? Find(*lookup, group, element) : nullptr;
    const bool privateGroup = (group & 1) && group > 0x0008 && group != 0xFFFF;
    const char* text = entry                                                    ? entry->m_szVR1
                       : privateGroup && element >= 0x0010 && element <= 0x00FF ? "LO"
                                                                                : "";
    vr[0] = text[0];
    vr[1] = vr[0] ? text[1] : 0;
    vr[2] = 0;
    return vr[0] != 0;
}

bool CDicomDictionary::IsUnsignedOrSigned(unsigned short group, unsigned short element) const
{
    const Lookup* lookup = Current();
    const CDictionaryData* entry = lookup ? Find(*lookup, group, element) : nullptr;
    return entry && std::strcmp(entry->m_szVR1, "US") == 0 && std::strcmp(entry->m_szVR2, "SS") == 0 &&
           entry->m_szVR3[0] == 0;
}

CStringA CDicomDictionary::GetDescription(unsigned short group, unsigned short element) const
{
    const Lookup* lookup = Current();
    const CDictionaryData* entry = lookup ? Find(*lookup, group, element) : nullptr;
    return entry ? CStringA(entry->m_szDescription, sizeof entry->m_szDescription) : CStringA();
}

bool CDicomDictionary::HasDescription(unsigned short group, unsigned short element) const
{
    const Lookup* lookup = Current();
    const CDictionaryData* entry = lookup ? Find(*lookup, group, element) : nullptr;
    return entry && entry->m_szDescription[0];
}

void CDicomDictionary::SetRecord(unsigned short group, unsigned short element, CStringA vr,
                                 CStringA description)
{
    std::lock_guard<std::mutex> writer(m_writeMutex);
    LookupPtr current = m_lookup; // only writers change it, and they hold m_writeMutex
    if (current && Find(*current, group, element)) return;
    auto lookup = current ? std::make_shared<Lookup>(*current) : std::make_shared<Lookup>();
    lookup->Put(std::make_shared<const CDictionaryData>(
        MakeEntry(group, element, vr, vr.GetLength(), description, description.GetLength())));
    Publish(std::move(lookup));
}

const CDicomDictionary::CDictionaryData* CDicomDictionary::GetDictionaryData(unsigned long i) const
{
    return i < m_nDictionaryDataCount ? &m_pDictionaryData[i] : nullptr;
}
