#include "ByteWriter.h"

#include <cstring>

void ByteWriter::WriteU16(uint16_t v, ByteOrder order)
{
    if (order == ByteOrder::Little)
        m_data.insert(m_data.end(), {uint8_t(v), uint8_t(v >> 8)});
    else
        m_data.insert(m_data.end(), {uint8_t(v >> 8), uint8_t(v)});
}

void ByteWriter::WriteU32(uint32_t v, ByteOrder order)
{
    if (order == ByteOrder::Little)
        m_data.insert(m_data.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    else
        m_data.insert(m_data.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

void ByteWriter::WriteU64(uint64_t v)
{
    if (m_order == ByteOrder::Little)
    {
        WriteU32(uint32_t(v));
        WriteU32(uint32_t(v >> 32));
    }
    else
    {
        WriteU32(uint32_t(v >> 32));
        WriteU32(uint32_t(v));
    }
}

void ByteWriter::WriteBytes(const void* data, size_t n)
{
    if (!n || !data) return;
    const auto* p = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), p, p + n);
}

bool ByteWriter::PatchU32(size_t offset, uint32_t v)
{
    if (offset > m_data.size() || m_data.size() - offset < 4) return false;
    uint8_t* p = m_data.data() + offset;
    if (m_order == ByteOrder::Little)
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
    else
        p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
    return true;
}

bool ByteWriter::PatchU16(size_t offset, uint16_t v)
{
    if (offset > m_data.size() || m_data.size() - offset < 2) return false;
    uint8_t* p = m_data.data() + offset;
    if (m_order == ByteOrder::Little)
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
    else
        p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
    return true;
}
