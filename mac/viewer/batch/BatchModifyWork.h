// What the UID and tag-value batch windows do to one file, without a window: new or copied
// identifiers, and the value of one element replaced wherever it occurs.
#pragma once

#include "CStringA.h"
#include "UIDRemapper.h"

#include <optional>

class CDicomHeader;

class BatchModifyWork
{
  public:
    // ---- identifiers ----
    struct UIDChoice
    {
        bool changeStudy = false, changeSeries = false, changeInstance = false;
        bool copyToMedia = false;   // (0008,0018) into (0002,0003), for files with the meta group
        bool copyToDataSet = false; // (0002,0003) into (0008,0018)
    };

    // Reads the file (pixel data kept as stored), gives it the chosen new identifiers, or else copies the
    // SOP Instance UID one way, and writes it to `output` (which may be the source: it is replaced only
    // once the new file is complete). False, with nothing written, for a file that does not read or is
    // no image (a waveform, a directory), and when the write fails.
    static bool modifyUIDs(const CStringA& source, const CStringA& output, const UIDRemapper::Identity& uids,
                           const UIDChoice& choice);

    // ---- one element's value ----
    enum class Condition
    {
        NoValue = 0,  // occurrences without value bytes
        AnyValue = 1, // every occurrence
        TheValue = 2  // occurrences whose bytes equal the old value's exactly
    };

    // The number a group or element field holds: its hexadecimal digits, at most four. None when the
    // text holds no hexadecimal digit (a run cannot start then).
    static std::optional<unsigned short> hexNumber(const CStringA& text);

    // The field's text as the user may leave it: every character that is no hexadecimal digit removed,
    // unless none would be left, when the text stays as typed.
    static CStringA hexDigitsOnly(const CStringA& text);

    // Replaces, in the header, every occurrence of (group,element) at the top level and in sequence
    // items at any depth that meets the condition with `newText`; the texts are UTF-8 and are encoded in
    // the header's own character set. Elements the header lacks are never added. The number replaced;
    // -1, with nothing changed, when the new text has characters that character set lacks (the values
    // would otherwise be blanked).
    static long replaceValue(CDicomHeader& header, unsigned short group, unsigned short element,
                             const CStringA& newText, const CStringA& oldText, Condition condition);

    struct TagResult
    {
        bool read = false;        // the file read as DICOM
        long replaced = 0;        // occurrences replaced
        bool written = false;     // the output was written (only when something was replaced)
        bool unencodable = false; // the new text cannot be written in the file's character set
    };

    // The file read whole (pixel data as stored), its occurrences replaced, and written to `output` when
    // at least one was; `output` may be the source, which is kept when the write fails.
    static TagResult modifyTagValue(const CStringA& source, const CStringA& output, unsigned short group,
                                    unsigned short element, const CStringA& newText, const CStringA& oldText,
                                    Condition condition);

    // The processed-files line of a file read: "<path> (R occurrence replaced)", plural from 2 on.
    static CStringA tagValueLogLine(const CStringA& path, long replaced);
    // The line of a file whose character set cannot hold the new value.
    static CStringA unencodableLogLine(const CStringA& path);
};
