/*
 * Hands out decompressed bytes on request by running zlib over input that Refill queues: the held
 * bytes first, then blocks read from the file. Inflate does the work; Skip and CountRest call it
 * with a scratch buffer and drop the result. All three advance the same stream, so bytes passed
 * over cannot be read again.
 */
#include "LazyInflater.h"

#include <sys/types.h>
#include <zlib.h>

#include <algorithm>

struct LazyInflater::Stream
{
    z_stream zs{};
    bool open = false;
    ~Stream()
    {
        if (open) inflateEnd(&zs);
    }
};

LazyInflater::LazyInflater(std::span<const uint8_t> held, FILE* file, uint64_t fileOffset, uint64_t fileBytes)
    : m_pStream(std::make_unique<Stream>()), m_vHeld(held.begin(), held.end()), m_pFile(file),
      m_nFileOffset(fileOffset), m_nFileLeft(file ? fileBytes : 0)
{
    // Raw deflate: the data set carries no zlib header.
    m_pStream->open = inflateInit2(&m_pStream->zs, -MAX_WBITS) == Z_OK;
    // A failed set-up counts as an ended stream, so the loops below never run on an unusable zs.
    m_bEnded = !m_pStream->open;
}

// Defined here because unique_ptr needs the complete Stream type to delete it.
LazyInflater::~LazyInflater() = default;

// Call only when avail_in is 0: it overwrites next_in, and unread input would be lost.
bool LazyInflater::Refill()
{
    z_stream& zs = m_pStream->zs;
    if (m_nHeldGiven < m_vHeld.size())
    {
        // avail_in is a 32-bit count, so larger input goes in by parts of at most 1 GiB.
        const size_t part = std::min<size_t>(m_vHeld.size() - m_nHeldGiven, size_t(1) << 30);
        zs.next_in = m_vHeld.data() + m_nHeldGiven;
        zs.avail_in = uInt(part);
        m_nHeldGiven += part;
        return true;
    }
    if (m_nFileLeft == 0) return false;
    // A header needs a few kilobytes; a read that goes on takes larger blocks.
    const size_t want = size_t(std::min<uint64_t>(m_nFileLeft, m_nFileReads++ ? uint64_t(1) << 16 : uint64_t(1) << 13));
    m_vChunk.resize(want);
    if (fseeko(m_pFile, off_t(m_nFileOffset), SEEK_SET) != 0 || std::fread(m_vChunk.data(), 1, want, m_pFile) != want)
    {
        // A short read discards the whole block and gives up on the file.
        m_nFileLeft = 0;
        return false;
    }
    m_nFileOffset += want;
    m_nFileLeft -= want;
    zs.next_in = m_vChunk.data();
    zs.avail_in = uInt(want);
    return true;
}

size_t LazyInflater::Inflate(uint8_t* out, size_t room)
{
    z_stream& zs = m_pStream->zs;
    size_t made = 0;
    while (made < room && !m_bEnded)
    {
        // inflate runs even without new input, since zlib may still hold output; Z_BUF_ERROR then
        // tells that nothing is left.
        const bool moreInput = zs.avail_in != 0 || Refill();
        zs.next_out = out + made;
        zs.avail_out = uInt(std::min<size_t>(room - made, size_t(1) << 30));
        const uInt before = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        made += before - zs.avail_out;
        // A stream cut short still yields what it held; the element loop then stops where it ends.
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR) || (rc == Z_BUF_ERROR && !moreInput))
            m_bEnded = true;
    }
    return made;
}

uint64_t LazyInflater::Skip(uint64_t count)
{
    std::vector<uint8_t> scratch(size_t(std::min<uint64_t>(count, uint64_t(1) << 16)));
    uint64_t made = 0;
    while (!m_bEnded && made < count)
        made += Inflate(scratch.data(), size_t(std::min<uint64_t>(count - made, scratch.size())));
    return made;
}

// The result can pass limit by up to one scratch block: with limit 100000 a long stream gives
// 65536, then 131072, and stops.
uint64_t LazyInflater::CountRest(uint64_t limit)
{
    std::vector<uint8_t> scratch(size_t(1) << 16);
    uint64_t made = 0;
    while (!m_bEnded && made <= limit)
        made += Inflate(scratch.data(), scratch.size());
    return made;
}
