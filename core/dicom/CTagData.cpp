#include "CTagData.h"

#include "DeferredValue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

CTagData::CTagData() : m_nShortSize(0), m_nLongSize(0), m_pData(nullptr) {}

CTagData::CTagData(const CTagData& other) : CTagData()
{
    *this = other;
}

CTagData::~CTagData()
{
    Drop();
}

void CTagData::Drop()
{
    if (m_bDeferred)
        delete m_pDeferred;
    else if (!m_bLent)
        free(m_pData);
    m_pData = nullptr;
    m_bLent = false;
    m_bDeferred = false;
}

void CTagData::Defer(DeferredValue* value)
{
    Drop();
    if (!value) return;
    m_pDeferred = value;
    m_bDeferred = true;
    m_nShortSize = 0;
    m_nLongSize = value->Length();
}

void CTagData::TakeFrom(CTagData& other)
{
    if (this == &other) return;
    Drop();
    m_nShortSize = other.m_nShortSize;
    m_nLongSize = other.m_nLongSize;
    m_bLent = other.m_bLent;
    m_bDeferred = other.m_bDeferred;
    m_pData = other.m_pData;
    other.InitValues();
}

namespace
{
// The first read of a deferred value is made under one of these, chosen by the value's address: two
// threads asking for one value at once must not both read it and both replace the deferral.
std::mutex& MaterialiseLock(const void* value)
{
    static std::mutex locks[16];
    return locks[(reinterpret_cast<std::uintptr_t>(value) >> 4) % std::size(locks)];
}
} // namespace

unsigned char* CTagData::Materialise()
{
    const std::lock_guard<std::mutex> lock(MaterialiseLock(this));
    // Another thread may have read it while this one waited.
    if (!IsDeferred()) return m_pData;
    DeferredValue* deferred = m_pDeferred;
    CStringA& problem = DeferredValue::LastProblem();
    unsigned char* bytes = deferred->Load(problem);
    if (!bytes) return nullptr;
    // The sizes already say the value's length; they are written only if not, as a reader may look
    // at them meanwhile.
    const unsigned int length = deferred->Length();
    if (m_nShortSize != 0) m_nShortSize = 0;
    if (m_nLongSize != length) m_nLongSize = length;
    m_pData = bytes; // a deferred value is never lent
    std::atomic_ref<bool>(m_bDeferred).store(false, std::memory_order_release);
    delete deferred;
    return m_pData;
}

// Bytes that may be grown: lent ones are copied to the heap first.
static unsigned char* Resizable(unsigned char* data, bool lent, unsigned int length, unsigned int newLength)
{
    if (!lent) return static_cast<unsigned char*>(realloc(data, newLength));
    auto* copy = static_cast<unsigned char*>(malloc(newLength ? newLength : 1));
    if (copy && data && length) memcpy(copy, data, length < newLength ? length : newLength);
    return copy;
}

CTagData& CTagData::operator=(const CTagData& other)
{
    if (this == &other) return *this;
    Clear();
    m_nShortSize = other.m_nShortSize;
    m_nLongSize = other.m_nLongSize;
    if (other.m_bDeferred)
    {
        // A copy leaves the value where it is too.
        m_pDeferred = new DeferredValue(*other.m_pDeferred);
        m_bDeferred = true;
        return *this;
    }
    unsigned int length = other.GetDataSize();
    if (other.m_pData && length && other.m_nLongSize != UNDEFINED_LENGTH)
    {
        m_pData = static_cast<unsigned char*>(malloc(length));
        if (m_pData)
            memcpy(m_pData, other.m_pData, length);
        else
        {
            m_nShortSize = 0;
            m_nLongSize = 0;
        }
    }
    return *this;
}

void CTagData::InitValues()
{
    m_nShortSize = 0;
    m_nLongSize = 0;
    m_pData = nullptr;
    m_bLent = false;
    m_bDeferred = false;
}

void CTagData::Clear()
{
    Drop();
    InitValues();
}

void CTagData::Set(unsigned short shortSize, unsigned int longSize, unsigned char* data)
{
    if (data != m_pData)
    {
        Drop();
        m_pData = data;
    }
    m_nShortSize = shortSize;
    m_nLongSize = longSize;
}

void CTagData::Lend(unsigned short shortSize, unsigned int longSize, unsigned char* data)
{
    Set(shortSize, longSize, data);
    m_bLent = data != nullptr;
}

void CTagData::Update(void* value, unsigned int length)
{
    if (m_bDeferred)
    {
        // An edit of the whole value: it is held from now on.
        if (!value || length != GetDataSize()) return;
        auto* bytes = static_cast<unsigned char*>(malloc(length ? length : 1));
        if (!bytes) return;
        memcpy(bytes, value, length);
        Drop();
        m_pData = bytes;
        return;
    }
    if (value && m_pData && length == GetDataSize() && length != UNDEFINED_LENGTH)
        memmove(m_pData, value, length);
}

bool CTagData::InsertAdditionalData(unsigned char* value, unsigned int length)
{
    if (!value || length == 0) return false;
    if (m_bDeferred && !Materialise())
    {
        Clear();
        return false;
    }
    // An undefined length holds no bytes of its own; appending starts a defined value.
    unsigned int existing = m_pData && m_nLongSize != UNDEFINED_LENGTH ? GetDataSize() : 0;
    if (length >= UNDEFINED_LENGTH - existing)
    {
        Clear();
        return false;
    }
    auto* grown = Resizable(m_pData, m_bLent, existing, existing + length);
    if (!grown)
    {
        Clear();
        return false;
    }
    memcpy(grown + existing, value, length);
    m_pData = grown;
    m_bLent = false;
    m_nLongSize = existing + length;
    m_nShortSize = 0;
    return true;
}

bool CTagData::Grow(unsigned int newLength, char fill)
{
    if (m_bDeferred && !Materialise())
    {
        Clear();
        return false;
    }
    unsigned int length = GetDataSize();
    auto* grown = Resizable(m_pData, m_bLent, length, newLength);
    if (!grown)
    {
        Clear();
        return false;
    }
    memset(grown + length, static_cast<unsigned char>(fill), newLength - length);
    m_pData = grown;
    m_bLent = false;
    // A short value that outgrows the 16-bit field moves to the long size.
    if (m_nLongSize || newLength > 0xFFFF)
    {
        m_nLongSize = newLength;
        m_nShortSize = 0;
    }
    else
        m_nShortSize = static_cast<unsigned short>(newLength);
    return true;
}

void CTagData::Pad(char pad)
{
    unsigned int length = GetDataSize();
    if (m_bDeferred)
    {
        // The pad byte goes after the bytes in the file, which stay there.
        if (length % 2 == 1 && length != UNDEFINED_LENGTH)
        {
            m_pDeferred->Pad(pad);
            m_nLongSize = m_pDeferred->Length();
            m_nShortSize = 0;
        }
        return;
    }
    if (m_pData && length % 2 == 1 && length != UNDEFINED_LENGTH) Grow(length + 1, pad);
}

void CTagData::ValidateDATag()
{
    unsigned int length = GetDataSize();
    if ((!m_pData && !m_bDeferred) || length % 2 == 0 || length == UNDEFINED_LENGTH) return;
    // 7 bytes or fewer become the 8 of YYYYMMDD, 9 become the 10 of the old YYYY.MM.DD form; a longer
    // odd value (several dates) is padded by one, never cut.
    unsigned int newLength = length <= 7 ? 8 : length < 10 ? 10 : length + 1;
    Grow(newLength, ' ');
}

void CTagData::MoveToLongSize()
{
    if (m_nShortSize)
    {
        m_nLongSize = m_nShortSize;
        m_nShortSize = 0;
    }
}

void CTagData::ValidateOBTag(char pad)
{
    if (m_nLongSize == UNDEFINED_LENGTH) return;
    MoveToLongSize();
    Pad(pad);
}

void CTagData::ValidateOWTag(char pad)
{
    MoveToLongSize();
    Pad(pad);
}

void CTagData::ValidateUNTag(char pad)
{
    MoveToLongSize();
    Pad(pad);
}
