/*
 * Wraps a byte buffer in a shared pointer whose deleter either frees it or leaves it to the
 * caller; the copying factory allocates a buffer and hands it to the adopting one.
 */
#include "NSData.h"

#include <cstdlib>
#include <cstring>

NSData NSData::dataWithBytesNoCopy_length_freeWhenDone(void* bytes, size_t length, bool freeWhenDone)
{
    NSData d;
    auto* p = static_cast<unsigned char*>(bytes);
    if (freeWhenDone)
        d.m_bytes.reset(p, [](unsigned char* q) { std::free(q); });
    else
        d.m_bytes.reset(p, [](unsigned char*) {});
    // A null buffer always has length 0, so a failed allocation yields empty data.
    d.m_length = p ? length : 0;
    return d;
}

NSData NSData::dataWithBytes_length(const void* bytes, size_t length)
{
    void* copy = length ? std::malloc(length) : nullptr;
    if (copy) std::memcpy(copy, bytes, length);
    return dataWithBytesNoCopy_length_freeWhenDone(copy, copy ? length : 0, true);
}
