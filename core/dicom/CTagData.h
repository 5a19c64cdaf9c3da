// An element's value bytes with the 16-bit and 32-bit length fields it had on disk. The bytes are
// malloc'ed and owned, lent by the element arena of the read that made them, which frees them, or still in
// the file a read left them in (deferred), read from there when first asked for.
#pragma once

#include <atomic>

class DeferredValue;

class CTagData
{
  public:
    static constexpr unsigned int UNDEFINED_LENGTH = 0xFFFFFFFF;

    CTagData();
    CTagData(const CTagData& other);
    CTagData& operator=(const CTagData& other);
    ~CTagData();

    // Both sizes 0 and no data; the pointer is forgotten, not freed.
    void InitValues();
    // Frees the data; both sizes 0.
    void Clear();
    // Frees the old data and adopts the malloc'ed buffer and both sizes.
    void Set(unsigned short shortSize, unsigned int longSize, unsigned char* data);
    // The same for bytes that stay owned elsewhere (an element arena): never freed or grown in place.
    void Lend(unsigned short shortSize, unsigned int longSize, unsigned char* data);
    bool IsLent() const { return m_bLent; }
    // Takes over a value left in its file (ownership passes); its length is the long size.
    void Defer(DeferredValue* value);
    // Safe while another thread reads the value in (GetData): the flag is cleared only once the bytes
    // are in place.
    bool IsDeferred() const
    {
        return std::atomic_ref<bool>(const_cast<bool&>(m_bDeferred)).load(std::memory_order_acquire);
    }
    const DeferredValue* GetDeferred() const { return m_bDeferred ? m_pDeferred : nullptr; }
    // Takes the value of other as it is (bytes, loan or deferral), leaving other empty.
    void TakeFrom(CTagData& other);
    // Overwrites the value when length equals the current value length; otherwise does nothing.
    void Update(void* value, unsigned int length);

    // The long size when it is non-zero, else the short size.
    unsigned int GetDataSize() const { return m_nLongSize ? m_nLongSize : m_nShortSize; }
    // A deferred value is read here and held from then on as an ordinary one; null, with
    // DeferredValue::LastProblem saying why, when it cannot be. Threads asking for the same value at
    // once get the same bytes, read once.
    unsigned char* GetData() const { return IsDeferred() ? const_cast<CTagData*>(this)->Materialise() : m_pData; }
    unsigned short GetShortSize() const { return m_nShortSize; }
    void SetShortSize(unsigned short size) { m_nShortSize = size; }
    unsigned int GetLongSize() const { return m_nLongSize; }
    void SetLongSize(unsigned int size) { m_nLongSize = size; }

    // Appends the bytes to a binary value, which is held in the long size.
    bool InsertAdditionalData(unsigned char* value, unsigned int length);

    // Validation: make the value conform to its VR. To pad is to append the padding character to a
    // value of odd length, growing the size field in use by one.
    void ValidateAETag(char pad) { Pad(pad); }
    void ValidateASTag() { Pad(' '); }
    void ValidateATTag() { Pad('\0'); }
    void ValidateCSTag(char pad) { Pad(pad); }
    void ValidateDATag();
    void ValidateDSTag(char pad) { Pad(pad); }
    void ValidateDTTag(char pad) { Pad(pad); }
    void ValidateISTag(char pad) { Pad(pad); }
    void ValidateLOTag(char pad) { Pad(pad); }
    void ValidateLTTag(char pad) { Pad(pad); }
    void ValidatePNTag(char pad) { Pad(pad); }
    void ValidateSHTag(char pad) { Pad(pad); }
    void ValidateSTTag(char pad) { Pad(pad); }
    void ValidateTMTag(char pad) { Pad(pad); }
    void ValidateUITag(char pad) { Pad(pad); }
    void ValidateUCTag(char pad) { Pad(pad); }
    void ValidateURTag(char pad) { Pad(pad); }
    void ValidateUTTag(char pad) { Pad(pad); }
    void ValidateOBTag(char pad);
    void ValidateOWTag(char pad);
    void ValidateUNTag(char pad);
    void ValidateUNTag() { MoveToLongSize(); }
    void ValidateSQTag() { MoveToLongSize(); }

  private:
    void Pad(char pad);
    // Grows the value to newLength bytes, filling with fill; on failure the value becomes empty.
    bool Grow(unsigned int newLength, char fill);
    void MoveToLongSize();
    // Frees the bytes when they are ours; forgets them either way.
    void Drop();
    // Reads a deferred value into memory; null when it cannot be (the value stays deferred).
    unsigned char* Materialise();

    unsigned short m_nShortSize; // value length when the element has a 16-bit length field
    bool m_bLent = false;        // m_pData belongs to an element arena
    bool m_bDeferred = false;    // m_pDeferred says where the value is
    unsigned int m_nLongSize;    // value length with a 32-bit length field; UNDEFINED_LENGTH for undefined
    union
    {
        unsigned char* m_pData; // value bytes, or null
        DeferredValue* m_pDeferred;
    };
};
