// Reading an external dictionary file of any content, by the dictionary and by the dictionary file
// editor, whose written form must read back as the same list.
#include "CDicomDictionary.h"
#include "CDicomTag.h"
#include "CTagArray.h"
#include "DictionaryFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Runs each input through two readers: the dictionary, which takes a path and so needs a temporary
// file, and the dictionary file editor, which reads from memory through ReadText. The editor's
// entries are written as text, read again and compared by SameEntries.
void ReadText(const std::string& text, CTagArray& entries, DictionaryFileReading& reading)
{
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (!file) return; // fmemopen refuses an empty buffer
    reading = ReadDictionaryFile(file, entries);
    fclose(file);
}

// Entries are compared position by position, so the same entries in another order count as
// different.
bool SameEntries(const CTagArray& a, const CTagArray& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i]->GetGroup() != b[i]->GetGroup() || a[i]->GetElement() != b[i]->GetElement() ||
            a[i]->GetVR() != b[i]->GetVR() ||
            DictionaryEntryDescription(*a[i]) != DictionaryEntryDescription(*b[i]))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept across inputs, so each file is loaded into a dictionary that has already taken earlier
    // ones.
    static CDicomDictionary dictionary;
    // The process ID keeps fuzzers running in parallel from overwriting each other's file.
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("fuzz_dictionary_file." + std::to_string(getpid()) + ".txt"))
                                        .string();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    dictionary.InitializeDictionary(path.c_str());
    // Twenty lookups, mixing even groups with the odd, private ones 0x0009 and 0xFFFF.
    for (unsigned short group : {0x0008, 0x0009, 0x0010, 0x6002, 0xFFFF})
        for (unsigned short element : {0x0000, 0x0010, 0x1001, 0xFFFF})
        {
            dictionary.GetVR(group, element);
            dictionary.GetDescription(group, element);
        }
    dictionary.SetRecord(0x0009, 0x1001, "LO", "Fuzzed");
    remove(path.c_str());

    CTagArray entries, again;
    DictionaryFileReading reading, rereading;
    ReadText(std::string(reinterpret_cast<const char*>(data), size), entries, reading);
    const std::string written = DictionaryFileText(entries);
    // With no text to read, again stays empty, and the comparison then passes only if entries is
    // empty too.
    if (!written.empty()) ReadText(written, again, rereading);
    if (!SameEntries(entries, again) || rereading.unreadLines != 0) abort();
    return 0;
}
