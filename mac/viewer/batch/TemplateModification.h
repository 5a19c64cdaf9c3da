// Changes the headers of existing DICOM files with up to three header templates: one whose elements
// are inserted, one whose elements overwrite, one whose elements are deleted. Callable without a window:
// the batch window only fills the slots and walks the folder.
#pragma once

#include "CStringA.h"

#include <functional>
#include <memory>
#include <string>

class CDicomFile;

class TemplateModification
{
  public:
    // One template slot: the template read from its ".kdt" file (null when empty), whether its box is
    // checked, and the slot's second switch (insert: also overwrite elements the file has; modify: also
    // add elements the file lacks; delete: unused).
    struct Slot
    {
        std::unique_ptr<CDicomFile> templ;
        bool enabled = false;
        bool also = false;
        bool counts() const { return enabled && templ; }
    };

    TemplateModification();
    ~TemplateModification();
    TemplateModification(const TemplateModification&) = delete;
    TemplateModification& operator=(const TemplateModification&) = delete;

    Slot insert, modify, remove;

    // True when any checked, loaded template holds the transfer syntax or an element that describes the
    // pixels: the pixel data must then be decoded on reading and encoded again before writing.
    bool imagesMustBeReplaced() const;

    // Applies the checked templates to one file read whole, `ordinal` being its 0-based place in the
    // scan (a skipped file still uses its number). False when there is no file or no slot is both
    // checked and loaded: nothing is to be written then.
    bool modifyFile(CDicomFile* file, unsigned long ordinal) const;

    enum class Outcome
    {
        Written,    // the output holds the modified file
        NotRead,    // the source did not read whole; nothing written
        Unchanged,  // no template applies; nothing written
        WriteFailed // encoding or writing failed; the output (possibly the source) is as it was
    };
    // Writes the file to the output path; true only when the output now holds it.
    using Writer = std::function<bool(CDicomFile&, const std::string&)>;
    // The whole work on one source: read (decoding the frames when `rebuildPixels`), modify, encode the
    // pixel data again when asked, write through `writer` (CDicomFile::WriteFile when empty).
    Outcome modifyPath(const std::string& source, const std::string& output, unsigned long ordinal,
                       bool rebuildPixels, const Writer& writer = {}) const;

    // The SOP Instance UID the template value gives the file of that ordinal: "value.(ordinal + 1)", or
    // a new UID under the instance root when the template's value is empty or the result would not fit
    // in a UID's 64 characters.
    static CStringA numberedInstanceUID(const CStringA& templateValue, unsigned long ordinal);
};
