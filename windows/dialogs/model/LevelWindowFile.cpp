/*
 * Turns the preset list into bytes and back. Loading passes the file's bytes to ReadLevelWindows,
 * which checks the header field by field, falls back to the built-in presets when it does not fit,
 * and then reads fixed-size records. Saving runs the other way, through WriteLevelWindows and on
 * to WriteBinaryFile. Both directions spell out the layout by hand, so a change to a field or its
 * order has to be made in both.
 */
#include "LevelWindowFile.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "CStringA.h"
#include "Utility.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
constexpr char kMagicMaker[] = "QUILLMERE";
constexpr char kMagicFile[] = "CUSTWIN";
constexpr int32_t kVersion = 2;

// Consumes as many bytes as the word has letters; the terminating NUL is not part of the file.
bool ReadWord(ByteReader& reader, const char* word)
{
    const size_t n = std::strlen(word);
    std::span<const uint8_t> bytes;
    if (!reader.ReadSpan(n, bytes, "magic")) return false;
    return strncasecmp(reinterpret_cast<const char*>(bytes.data()), word, n) == 0;
}

void UseBuiltIns(std::vector<LEVELWINDOW>& list)
{
    const auto builtIn = BuiltInLevelWindows();
    list.assign(builtIn.begin(), builtIn.end());
}
} // namespace

void ReadLevelWindows(std::span<const uint8_t> bytes, std::vector<LEVELWINDOW>& list)
{
    list.clear();
    ByteReader reader(bytes);
    uint32_t version = 0;
    uint32_t rawCount = 0;
    // The order of the reads is the file's layout: 9 + 7 magic bytes, then 4 for the version and 4
    // for the count, 24 in all. The first failure stops the chain.
    if (!ReadWord(reader, kMagicMaker) || !ReadWord(reader, kMagicFile) ||
        !reader.ReadU32(version, "version") || int32_t(version) != kVersion ||
        !reader.ReadU32(rawCount, "count"))
    {
        UseBuiltIns(list);
        return;
    }
    const int32_t count = int32_t(rawCount);
    // Must come before the cast to size_t, where -1 would turn into a huge count and pass as "all
    // whole records".
    if (count < 0) return;
    // The bytes bound the count: no more records than they hold whole.
    const size_t whole = reader.Remaining() / kLevelWindowRecordBytes;
    // With a count of 5 and 600 bytes left, 600 / 264 gives 2, so two records are read and the
    // last 72 bytes are ignored.
    const size_t n = std::min(size_t(count), whole);
    if (n == 0)
    {
        UseBuiltIns(list);
        return;
    }
    list.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        LEVELWINDOW lw;
        uint32_t level = 0, window = 0;
        reader.ReadBytes(lw.szTitle, kLevelWindowTitleBytes, "title");
        reader.ReadU32(level, "level");
        reader.ReadU32(window, "window");
        // A title ends within its field; what follows its end carries nothing.
        const size_t length = strnlen(lw.szTitle, kLevelWindowTitleBytes - 1);
        // Clears at least the last byte, so the strcmp below finds an end even in a title that
        // filled its field.
        std::memset(lw.szTitle + length, 0, kLevelWindowTitleBytes - length);
        // An early release misspelt the built-in lung preset.
        if (std::strcmp(lw.szTitle, "CT - Lang") == 0) std::strcpy(lw.szTitle, "CT - Lung");
        lw.nLevel = int32_t(level);
        lw.nWindow = int32_t(window);
        list.push_back(lw);
    }
}

void LoadLevelWindowsFile(const std::string& path, std::vector<LEVELWINDOW>& list)
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (!ReadBinaryFile(path.c_str(), data, size))
    {
        ReadLevelWindows({}, list);
        return;
    }
    ReadLevelWindows(std::span<const uint8_t>(data, size), list);
    // The span only borrows the buffer and the records were copied into the list, so the buffer
    // can go now.
    std::free(data);
}

std::vector<uint8_t> WriteLevelWindows(std::span<const LEVELWINDOW> list)
{
    ByteWriter writer(ByteOrder::Little);
    writer.WriteBytes(kMagicMaker, std::strlen(kMagicMaker));
    writer.WriteBytes(kMagicFile, std::strlen(kMagicFile));
    writer.WriteU32(uint32_t(kVersion));
    writer.WriteU32(uint32_t(list.size()));
    for (const LEVELWINDOW& lw : list)
    {
        // At most 255, so at least one zero follows and the field is 256 bytes in either case.
        const size_t length = strnlen(lw.szTitle, kLevelWindowTitleBytes - 1);
        writer.WriteBytes(lw.szTitle, length);
        writer.WriteZeros(kLevelWindowTitleBytes - length);
        writer.WriteU32(uint32_t(lw.nLevel));
        writer.WriteU32(uint32_t(lw.nWindow));
    }
    return writer.Take();
}

bool SaveLevelWindowsFile(const std::string& path, std::span<const LEVELWINDOW> list)
{
    // The user's protection of the file is kept.
    if (IsWriteProtectedFile(path.c_str())) return false;
    const std::vector<uint8_t> bytes = WriteLevelWindows(list);
    return WriteBinaryFile(CStringA(path.c_str()), bytes.data(), (unsigned long)bytes.size());
}
