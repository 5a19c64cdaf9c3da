// The top-level pixel data element (7FE0,0010) with its frames held as separate buffers.
#pragma once

#include "CDicomTag.h"

#include <vector>

class CDicomTag7FE0 : public CDicomTag
{
  public:
    CDicomTag7FE0() = default;
    CDicomTag7FE0(unsigned short group, unsigned short element) : CDicomTag(group, element) {}
    CDicomTag7FE0(unsigned short group, unsigned short element, VRFromFile next) : CDicomTag(group, element, next)
    {
    }
    explicit CDicomTag7FE0(const CDicomTag7FE0* src);
    CDicomTag7FE0(const CDicomTag7FE0&) = delete;
    CDicomTag7FE0& operator=(const CDicomTag7FE0&) = delete;
    ~CDicomTag7FE0() override;

    using CDicomTag::Modify;
    // Copies the base part and, when src holds frames of its own, the frames too.
    void Modify(const CDicomTag* src);
    void Modify(const CDicomTag& src) { Modify(&src); }
    // A copy of element to keep apart from it: a pixel data element comes with copies of its frames
    // (empty ones kept in their place), any other element as CDicomTag's deep copy.
    static CDicomTag* CopyOf(CDicomTag* element);

    unsigned long GetFrameCount() const { return (unsigned long)m_vFrames.size(); }
    unsigned char* GetFrame(unsigned long index) const;
    unsigned int GetFrameSize(unsigned long index) const;
    // Sum of all frame sizes, in 64 bits so that many large frames cannot wrap.
    uint64_t GetFramesSize() const;
    // The element takes over the malloc'ed buffer.
    void AddFrame(unsigned char* buffer, unsigned int size);
    void InsertFrame(unsigned long index, unsigned char* buffer, unsigned int size);
    void FreeFrames();
    // Frees the frames from `count` on, so that a build that failed half-way leaves none behind.
    void TruncateFrames(unsigned long count);
    // A frame lent by its owner for a short while (one write): never freed or changed by the element.
    // The owner ends the loan before its buffer goes, with OwnFrames if the element is to stay.
    void AddLentFrame(const unsigned char* buffer, unsigned int size);
    bool HasLentFrames() const;
    // Copies every lent frame into a buffer of the element's own; false when memory runs out (the frame
    // is then left empty).
    bool OwnFrames();
    // Frames this element borrowed from the same place in `from`, where `from` owns them, become this
    // element's own, and `from` keeps them only as a loan: for an element about to replace `from`.
    void TakeOverLentFrames(CDicomTag7FE0& from);
    // Bytes the value holds after its last frame (padding, or data the header does not count as a
    // frame): written back after the frames, so that a value nobody rebuilt keeps every byte.
    void SetTrailingBytes(const unsigned char* bytes, size_t size)
    {
        m_vTrailing.assign(bytes, bytes + size);
    }
    const std::vector<unsigned char>& GetTrailingBytes() const { return m_vTrailing; }
    // The frames and the bytes after them: the value's length before its pad byte.
    uint64_t GetValueSize() const { return GetFramesSize() + m_vTrailing.size(); }

  protected:
    std::vector<unsigned char*> m_vFrames;
    std::vector<uint32_t> m_vFrameSizes;
    std::vector<bool> m_vLent; // per frame: lent, not owned
    std::vector<unsigned char> m_vTrailing;
};
