// A value a read left in its file because it is too large to hold: where it lies, and the means to read
// it back or copy it through, each time checked against the file as it was when read.
#pragma once

#include "CStringA.h"
#include "FileStamp.h"
#include "MemoryBudget.h"

#include <cstdint>
#include <functional>
#include <memory>

// The file one read came from, shared by every value that read left there.
struct DeferredValueSource : FileStamp
{
    // The source for the file at path as st describes it.
    static std::shared_ptr<DeferredValueSource> Of(const CStringA& path, const struct stat& st)
    {
        auto source = std::make_shared<DeferredValueSource>();
        source->path = path;
        source->Take(st);
        return source;
    }

    CStringA path;
    // A deflated data set: value offsets count in its inflated bytes. Those begin at inflatedStart, where
    // the compressed stream begins in the file (the meta group before it is held as it is).
    bool deflated = false;
    uint64_t inflatedStart = 0;
};

class DeferredValue
{
  public:
    DeferredValue(std::shared_ptr<const DeferredValueSource> source, uint64_t offset, uint32_t length,
                  uint16_t group, uint16_t element)
        : m_pSource(std::move(source)), m_nOffset(offset), m_nStored(length), m_nGroup(group),
          m_nElement(element)
    {
    }

    // Values from this many bytes on are left in the file by a read that can read them again; never more
    // than a quarter of what one task may hold here (budget: OneTaskMemoryBudget as the read started).
    static uint64_t Limit(uint64_t budget);
    static constexpr uint64_t kLimit = uint64_t(4) << 20;

    // The value's length as held: the bytes in the file, and the pad byte validation added to an odd one.
    uint32_t Length() const { return m_nStored + (m_bPadded ? 1 : 0); }
    uint32_t StoredLength() const { return m_nStored; }
    uint64_t Offset() const { return m_nOffset; }
    const DeferredValueSource& Source() const { return *m_pSource; }
    void Pad(char pad)
    {
        m_bPadded = true;
        m_cPad = pad;
    }
    bool IsSameValue(const DeferredValue& other) const
    {
        return m_pSource == other.m_pSource && m_nOffset == other.m_nOffset && Length() == other.Length() &&
               m_cPad == other.m_cPad;
    }

    // Hands the value to put block by block, never more than a block in memory. False, with problem
    // naming the element, when the file is gone, changed since the read, or ends before the value does
    // (put may then have had part of it), or when put fails (problem then stays empty).
    bool CopyTo(const std::function<bool(const uint8_t*, size_t)>& put, CStringA& problem) const;
    // The value in a malloc'ed buffer of Length() bytes; null, with problem naming the element, when it
    // would take more than one task may hold here or cannot be read as CopyTo says.
    unsigned char* Load(CStringA& problem) const;

    // Why the last Load on this thread that failed did.
    static CStringA& LastProblem();

  private:
    bool SourceUnchanged(CStringA& problem) const;

    std::shared_ptr<const DeferredValueSource> m_pSource;
    uint64_t m_nOffset;
    uint32_t m_nStored;
    uint16_t m_nGroup, m_nElement;
    bool m_bPadded = false;
    char m_cPad = 0;
};
