// Unpacking of zip archives chosen by the user. An archive comes from outside, so it is checked as a
// whole before anything is written: an entry that would leave the destination ("..", an absolute
// name, a drive letter), a link or device entry, or an encrypted entry refuses the whole archive.
// What is written stays inside the destination, never gains set-id or world-write bits, and the
// bytes unpacked are bounded, whatever sizes the archive declares: in all, for each entry, and by
// their ratio to the archive's own size. Entries are streamed to disc, never held whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZipUnpackLimits
{
    std::uint64_t maxTotalBytes = std::uint64_t(16) << 30; // bytes written over all entries
    std::uint64_t maxEntries = 1000000;
    std::uint64_t maxEntryBytes = std::uint64_t(4) << 30; // bytes written for any one entry
    // Deflate packs zeros a thousand to one, DICOM files seldom better than ten to one: an archive
    // may unpack to this many times its own size, or to `ratioFloor` bytes when that is more.
    std::uint64_t maxRatio = 100;
    std::uint64_t ratioFloor = std::uint64_t(256) << 20;

    // The limits with the total and per-entry caps taken from a setting in megabytes (0 or less
    // keeps the defaults).
    static ZipUnpackLimits WithMegabytes(long long totalMegabytes);
    // The same, with the number of entries taken from a setting too (0 or less keeps the default).
    static ZipUnpackLimits WithMegabytesAndEntries(long long totalMegabytes, long long entries);
    // Bytes an archive of `archiveBytes` bytes may unpack to over all its entries.
    std::uint64_t TotalFor(std::uint64_t archiveBytes) const;
};

enum class ZipUnpackResult
{
    Unpacked,
    NotAnArchive, // not a zip file, or its directory or an entry's data is broken
    Refused,      // an entry that may not be unpacked (see above); nothing was written
    TooLarge,     // more entries or more bytes than the limits allow (`entry` names the entry)
    WriteFailed,  // the destination could not take a folder or file
};

// Which bound a TooLarge result passed.
enum class ZipBound
{
    None,
    Entry,   // one entry's bytes (`entry` names it)
    Total,   // the bytes of all entries together (`entry` is the one at which they passed it)
    Entries, // the number of entries
};

struct ZipUnpackReport
{
    ZipUnpackResult result = ZipUnpackResult::NotAnArchive;
    std::vector<std::string> files; // '/'-separated names of the files written, in archive order
    std::string entry;              // the entry that ended the unpacking, when one did
    std::uint64_t bytes = 0;        // bytes written
    std::uint64_t limit = 0;        // for TooLarge: the bound the entry would have passed, in bytes
                                    // (in entries for ZipBound::Entries)
    ZipBound bound = ZipBound::None; // for TooLarge: which bound
};

// Unpacks the archive at `archive` into the existing folder `destination`; an entry whose name
// repeats an earlier one replaces it. On any result but Unpacked the folder may hold part of the
// archive (never anything outside it): the caller removes the folder.
ZipUnpackReport UnpackZip(const std::string& archive, const std::string& destination,
                          const ZipUnpackLimits& limits = {});

// The same for an archive held in memory.
ZipUnpackReport UnpackZipBytes(const std::uint8_t* data, std::size_t size, const std::string& destination,
                               const ZipUnpackLimits& limits = {});

// Packs the regular files below the folder `folder` (its contents, not the folder itself) into a new
// archive at `archive`, with '/'-separated names relative to the folder in name order, deflated at the
// default level. Links and other special files are left out. The archive is written beside its name
// under the umask and renamed over it once complete, so an older archive there is replaced only by a
// whole new one. False when the folder cannot be read or the archive cannot be written completely;
// nothing is left behind then.
bool PackZipFolder(const std::string& folder, const std::string& archive);
