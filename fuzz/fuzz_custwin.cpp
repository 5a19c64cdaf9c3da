// Reading a level/window preset file from any bytes: the list never outgrows the bytes, every title
// ends in its field, and writing the list back reads the same presets again.
#include "LevelWindowFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A private copy of exactly the input, so reads past it are caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<LEVELWINDOW> list;
    ReadLevelWindows(bytes, list);
    const size_t bound = size / kLevelWindowRecordBytes;
    if (list.size() > bound && list.size() != BuiltInLevelWindows().size()) abort();
    for (const LEVELWINDOW& lw : list)
    {
        const size_t length = strnlen(lw.szTitle, kLevelWindowTitleBytes);
        if (length >= kLevelWindowTitleBytes) abort();
        for (size_t i = length; i < kLevelWindowTitleBytes; ++i)
            if (lw.szTitle[i] != 0) abort();
        if (std::strcmp(lw.szTitle, "CT - Lang") == 0) abort();
        // The title survives a trip through text and back.
        if (std::memcmp(MakeLevelWindow(GetLevelWindowTitle(lw), 0, 0).szTitle, lw.szTitle,
                        kLevelWindowTitleBytes))
            abort();
    }
    if (list.empty()) return 0;
    const std::vector<uint8_t> written = WriteLevelWindows(list);
    if (written.size() != kLevelWindowHeaderBytes + kLevelWindowRecordBytes * list.size()) abort();
    std::vector<LEVELWINDOW> again;
    ReadLevelWindows(written, again);
    if (again.size() != list.size() ||
        std::memcmp(again.data(), list.data(), list.size() * sizeof(LEVELWINDOW)) != 0)
        abort();
    return 0;
}
