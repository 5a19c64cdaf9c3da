// Bounded reading of little- and big-endian fields from a byte span: every
// file and PDU parser goes through it, so length and offset checks live here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class ByteOrder
{
    Little,
    Big
};

// Where and why the last read failed.
struct ByteReaderError
{
    size_t offset = 0;     // read position when the read was refused
    size_t wanted = 0;     // bytes the read needed
    size_t available = 0;  // bytes that were left
    const char* what = ""; // the field being read
    bool failed = false;
};

class ByteReader
{
  public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> data, ByteOrder order = ByteOrder::Little)
        : m_data(data), m_order(order)
    {
    }
    ByteReader(const void* data, size_t size, ByteOrder order = ByteOrder::Little)
        : m_data(static_cast<const uint8_t*>(data), data ? size : 0), m_order(order)
    {
    }

    // Points the reader at a new view of the same stream (a grown buffer), keeping the position.
    void Rebind(std::span<const uint8_t> data) { m_data = data; }

    void SetByteOrder(ByteOrder order) { m_order = order; }
    ByteOrder GetByteOrder() const { return m_order; }

    size_t Position() const { return m_pos; }
    size_t Size() const { return m_data.size(); }
    size_t Remaining() const { return m_pos <= m_data.size() ? m_data.size() - m_pos : 0; }
    bool AtEnd() const { return Remaining() == 0; }
    // True when n more bytes can be read from the position (no overflow on huge n).
    bool Has(size_t n) const { return n <= Remaining(); }
    bool HasAt(size_t offset, size_t n) const
    {
        return offset <= m_data.size() && n <= m_data.size() - offset;
    }

    bool Seek(size_t offset, const char* what = "seek");
    bool Skip(size_t n, const char* what = "skip");

    bool ReadU8(uint8_t& v, const char* what = "byte");
    bool ReadU16(uint16_t& v, const char* what = "16-bit field");
    bool ReadU32(uint32_t& v, const char* what = "32-bit field");
    bool ReadU64(uint64_t& v, const char* what = "64-bit field");
    // Fields read in an explicit order, whatever the reader's own order.
    bool ReadU16(uint16_t& v, ByteOrder order, const char* what = "16-bit field");
    bool ReadU32(uint32_t& v, ByteOrder order, const char* what = "32-bit field");

    // Looks ahead without moving the position.
    bool PeekU16(uint16_t& v, size_t ahead = 0) const;
    bool PeekU32(uint32_t& v, size_t ahead = 0) const;

    // A view of the next n bytes; the position moves past them.
    bool ReadSpan(size_t n, std::span<const uint8_t>& out, const char* what = "bytes");
    bool ReadBytes(void* dst, size_t n, const char* what = "bytes");
    // A view of n bytes at the position, without moving it.
    bool PeekSpan(size_t n, std::span<const uint8_t>& out, const char* what = "bytes");

    const uint8_t* Data() const { return m_data.data(); }
    const ByteReaderError& Error() const { return m_error; }
    void ClearError() { m_error = {}; }

    static uint16_t Load16(const uint8_t* p, ByteOrder order);
    static uint32_t Load32(const uint8_t* p, ByteOrder order);
    static uint64_t Load64(const uint8_t* p, ByteOrder order);

  private:
    bool Fail(size_t wanted, const char* what);

    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    ByteOrder m_order = ByteOrder::Little;
    ByteReaderError m_error;
};
