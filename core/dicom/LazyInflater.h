// Inflates a deflated data set a block at a time, only as far as its reader asks: from the bytes the
// reader already holds, then from the rest of the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

class LazyInflater
{
  public:
    // held: the compressed bytes already in memory; then fileBytes more from file at fileOffset
    // (file may be null when there are none). The file must stay open while the inflater is used.
    LazyInflater(std::span<const uint8_t> held, FILE* file, uint64_t fileOffset, uint64_t fileBytes);
    ~LazyInflater();
    LazyInflater(const LazyInflater&) = delete;
    LazyInflater& operator=(const LazyInflater&) = delete;

    // Fills up to room bytes at out and returns how many it made; fewer only once Ended().
    size_t Inflate(uint8_t* out, size_t room);
    // Inflates count bytes without keeping them and says how many it made; fewer only once Ended().
    uint64_t Skip(uint64_t count);
    // Inflates the rest without keeping it and says how many bytes it made, stopping past limit.
    uint64_t CountRest(uint64_t limit);
    // The stream is over: its end was reached, its data broke off, or the file could not be read.
    // What it held up to there has been given out.
    bool Ended() const { return m_bEnded; }

  private:
    bool Refill();

    struct Stream;
    std::unique_ptr<Stream> m_pStream;
    std::vector<uint8_t> m_vHeld;
    size_t m_nHeldGiven = 0;
    FILE* m_pFile;
    uint64_t m_nFileOffset;
    uint64_t m_nFileLeft;
    int m_nFileReads = 0;
    std::vector<uint8_t> m_vChunk;
    bool m_bEnded = false;
};
