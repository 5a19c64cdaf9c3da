// The shape of one uncompressed frame as the codec glue reads and writes it.
#pragma once

#include <cstddef>
#include <cstdint>

struct FrameLayout
{
    unsigned rows = 0;
    unsigned columns = 0;
    unsigned samplesPerPixel = 1;
    unsigned bitsAllocated = 8;       // 8, 16 or 32; samples are little endian
    unsigned bitsStored = 0;          // 0: the same as bitsAllocated
    unsigned planarConfiguration = 0; // 0: the samples of a pixel together; 1: one plane per sample
    bool isSigned = false;

    size_t PixelCount() const { return size_t(rows) * columns; }
    size_t BytesPerSample() const { return bitsAllocated / 8; }
    unsigned Precision() const
    {
        return bitsStored && bitsStored <= bitsAllocated ? bitsStored : bitsAllocated;
    }

    // Byte size of the frame, or 0 when the layout is unusable (empty, odd depth,
    // too many samples, or a size beyond what one buffer should ever hold).
    size_t FrameBytes() const
    {
        if (!rows || !columns || !samplesPerPixel || samplesPerPixel > 4) return 0;
        if (bitsAllocated != 8 && bitsAllocated != 16 && bitsAllocated != 32) return 0;
        const uint64_t bytes = uint64_t(rows) * columns * samplesPerPixel * (bitsAllocated / 8);
        return bytes > (uint64_t(1) << 32) ? 0 : size_t(bytes);
    }
};
