#include "ByteReader.h"

#include <cstring>

uint16_t ByteReader::Load16(const uint8_t* p, ByteOrder order)
{
    return order == ByteOrder::Little ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
}

uint32_t ByteReader::Load32(const uint8_t* p, ByteOrder order)
{
    if (order == ByteOrder::Little)
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t ByteReader::Load64(const uint8_t* p, ByteOrder order)
{
    const uint64_t a = Load32(p, order), b = Load32(p + 4, order);
    return order == ByteOrder::Little ? (a | (b << 32)) : ((a << 32) | b);
}

bool ByteReader::Fail(size_t wanted, const char* what)
{
    m_error.offset = m_pos;
    m_error.wanted = wanted;
    m_error.available = Remaining();
    m_error.what = what;
    m_error.failed = true;
    return false;
}

bool ByteReader::Seek(size_t offset, const char* what)
{
    if (offset > m_data.size())
    {
        // "wanted" is the target offset here; "available" the stream's size.
        m_error = {m_pos, offset, m_data.size(), what, true};
        return false;
    }
    m_pos = offset;
    return true;
}

bool ByteReader::Skip(size_t n, const char* what)
{
    if (!Has(n)) return Fail(n, what);
    m_pos += n;
    return true;
}

bool ByteReader::ReadU8(uint8_t& v, const char* what)
{
    if (!Has(1)) return Fail(1, what);
    v = m_data[m_pos++];
    return true;
}

bool ByteReader::ReadU16(uint16_t& v, ByteOrder order, const char* what)
{
    if (!Has(2)) return Fail(2, what);
    v = Load16(m_data.data() + m_pos, order);
    m_pos += 2;
    return true;
}

bool ByteReader::ReadU32(uint32_t& v, ByteOrder order, const char* what)
{
    if (!Has(4)) return Fail(4, what);
    v = Load32(m_data.data() + m_pos, order);
    m_pos += 4;
    return true;
}

bool ByteReader::ReadU16(uint16_t& v, const char* what)
{
    return ReadU16(v, m_order, what);
}
bool ByteReader::ReadU32(uint32_t& v, const char* what)
{
    return ReadU32(v, m_order, what);
}

bool ByteReader::ReadU64(uint64_t& v, const char* what)
{
    if (!Has(8)) return Fail(8, what);
    v = Load64(m_data.data() + m_pos, m_order);
    m_pos += 8;
    return true;
}

bool ByteReader::PeekU16(uint16_t& v, size_t ahead) const
{
    if (!HasAt(m_pos, ahead) || !HasAt(m_pos + ahead, 2)) return false;
    v = Load16(m_data.data() + m_pos + ahead, m_order);
    return true;
}

bool ByteReader::PeekU32(uint32_t& v, size_t ahead) const
{
    if (!HasAt(m_pos, ahead) || !HasAt(m_pos + ahead, 4)) return false;
    v = Load32(m_data.data() + m_pos + ahead, m_order);
    return true;
}

bool ByteReader::PeekSpan(size_t n, std::span<const uint8_t>& out, const char* what)
{
    if (!Has(n)) return Fail(n, what);
    out = m_data.subspan(m_pos, n);
    return true;
}

bool ByteReader::ReadSpan(size_t n, std::span<const uint8_t>& out, const char* what)
{
    if (!PeekSpan(n, out, what)) return false;
    m_pos += n;
    return true;
}

bool ByteReader::ReadBytes(void* dst, size_t n, const char* what)
{
    if (!Has(n)) return Fail(n, what);
    if (n) std::memcpy(dst, m_data.data() + m_pos, n);
    m_pos += n;
    return true;
}
