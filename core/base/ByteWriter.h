// Appends little- or big-endian fields to a growing byte buffer; the
// counterpart of ByteReader for writers of files and PDUs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ByteReader.h"

class ByteWriter
{
  public:
    explicit ByteWriter(ByteOrder order = ByteOrder::Little) : m_order(order) {}

    void SetByteOrder(ByteOrder order) { m_order = order; }
    ByteOrder GetByteOrder() const { return m_order; }

    void WriteU8(uint8_t v) { m_data.push_back(v); }
    void WriteU16(uint16_t v) { WriteU16(v, m_order); }
    void WriteU32(uint32_t v) { WriteU32(v, m_order); }
    void WriteU64(uint64_t v);
    void WriteU16(uint16_t v, ByteOrder order);
    void WriteU32(uint32_t v, ByteOrder order);
    void WriteBytes(const void* data, size_t n);
    void WriteBytes(std::span<const uint8_t> bytes) { WriteBytes(bytes.data(), bytes.size()); }
    void WriteZeros(size_t n) { m_data.insert(m_data.end(), n, 0); }

    // Fills in a length field written earlier; false when it lies outside what was written.
    bool PatchU32(size_t offset, uint32_t v);
    bool PatchU16(size_t offset, uint16_t v);

    size_t Size() const { return m_data.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_data; }
    std::vector<uint8_t>& Bytes() { return m_data; }
    std::vector<uint8_t> Take() { return std::move(m_data); }

  private:
    std::vector<uint8_t> m_data;
    ByteOrder m_order;
};
