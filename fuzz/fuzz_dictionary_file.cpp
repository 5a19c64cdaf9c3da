// Reading an external dictionary file of any content.
#include "CDicomDictionary.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CDicomDictionary dictionary;
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("fuzz_dictionary_file." + std::to_string(getpid()) + ".txt"))
                                        .string();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    dictionary.InitializeDictionary(path.c_str());
    for (unsigned short group : {0x0008, 0x0009, 0x0010, 0x6002, 0xFFFF})
        for (unsigned short element : {0x0000, 0x0010, 0x1001, 0xFFFF})
        {
            dictionary.GetVR(group, element);
            dictionary.GetDescription(group, element);
        }
    dictionary.SetRecord(0x0009, 0x1001, "LO", "Fuzzed");
    remove(path.c_str());
    return 0;
}
