// Frame fingerprints: taken in pieces they equal the whole, and any change of the bytes shows.
#include "FrameFingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
std::vector<unsigned char> Frame(size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (size_t k = 0; k < n; ++k)
        bytes[k] = (unsigned char)(k * 37 + k / 251);
    return bytes;
}
} // namespace

// Rows handed over as a decoder finishes them, of every width against the 256-byte blocks, give the
// fingerprint of the whole frame.
TEST(FrameFingerprint, PiecesGiveTheWholeFramesFingerprint)
{
    const std::vector<unsigned char> frame = Frame(5000);
    const uint64_t whole = FrameFingerprint::Of(frame.data(), frame.size());
    for (size_t piece : {1u, 7u, 63u, 64u, 65u, 100u, 255u, 256u, 257u, 1024u, 4999u})
    {
        SCOPED_TRACE(piece);
        FrameFingerprint f;
        for (size_t at = 0; at < frame.size(); at += piece)
            f.Add(frame.data() + at, std::min(piece, frame.size() - at));
        EXPECT_EQ(f.Finish(), whole);
    }
    FrameFingerprint empty;
    empty.Add(frame.data(), 0);
    EXPECT_EQ(empty.Finish(), FrameFingerprint::Of(frame.data(), 0));
}

// One bit changed anywhere (in whole blocks and in the tail past them), two rows swapped, a byte moved
// or the length changed each give another fingerprint.
TEST(FrameFingerprint, EveryChangeOfTheBytesShows)
{
    const size_t n = 256 * 3 + 21;
    const std::vector<unsigned char> frame = Frame(n);
    std::set<uint64_t> seen = {FrameFingerprint::Of(frame.data(), n)};
    size_t variants = 1;
    for (size_t k = 0; k < n; ++k)
        for (unsigned bit : {0u, 7u})
        {
            std::vector<unsigned char> changed = frame;
            changed[k] ^= (unsigned char)(1u << bit);
            seen.insert(FrameFingerprint::Of(changed.data(), n));
            ++variants;
        }
    // Rows of 256 bytes swapped: each lane sees the same words in another order; and rows of 64 bytes
    // within a block: the same words in other lanes.
    std::vector<unsigned char> swapped = frame;
    std::swap_ranges(swapped.begin(), swapped.begin() + 256, swapped.begin() + 512);
    seen.insert(FrameFingerprint::Of(swapped.data(), n));
    std::vector<unsigned char> lanes = frame;
    std::swap_ranges(lanes.begin(), lanes.begin() + 64, lanes.begin() + 128);
    seen.insert(FrameFingerprint::Of(lanes.data(), n));
    std::vector<unsigned char> rotated = frame;
    std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
    seen.insert(FrameFingerprint::Of(rotated.data(), n));
    seen.insert(FrameFingerprint::Of(frame.data(), n - 1));
    variants += 4;
    EXPECT_EQ(seen.size(), variants);
}
