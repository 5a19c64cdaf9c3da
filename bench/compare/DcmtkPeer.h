// The C interface of the DCMTK side of the comparisons, loaded at run time so that DCMTK's own
// codec libraries never meet the ones the core links.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C"
{
    // Registers DCMTK's RLE, JPEG and JPEG-LS decoders once.
    typedef void (*QmDcmtkInit)();
    // Reads a file up to the first element past group 0x0028; the number of elements read, -1 on failure.
    typedef long (*QmDcmtkHeaderScan)(const char* path);
    // Builds a DicomImage of every frame of the file; the frame count, -1 on failure.
    typedef long (*QmDcmtkImage)(const char* path);
    // Loads the file and decodes its pixel data with chooseRepresentation; the byte count, -1 on failure.
    typedef long (*QmDcmtkDecode)(const char* path);
    // Decoded 16-bit samples of all frames into out (count samples); the sample count copied, -1 on failure.
    typedef long (*QmDcmtkSamples)(const char* path, uint16_t* out, size_t count);
    // Decoded pixel bytes of all frames as stored after decoding (8- or 16-bit) into out (at most count
    // bytes); the byte count copied, -1 on failure.
    typedef long (*QmDcmtkBytes)(const char* path, uint8_t* out, size_t count);
    // A DicomImage kept open for windowing; null on failure.
    typedef void* (*QmDcmtkWindowOpen)(const char* path);
    // Windows the open image to 8 bits; a pointer to its output, null on failure.
    typedef const void* (*QmDcmtkWindow)(void* image, double center, double width);
    typedef void (*QmDcmtkWindowClose)(void* image);
    // Loads in and saves it as explicit VR little endian, with explicit sequence lengths, to out; with
    // replace set, the file is written beside out, synced and renamed over it. 0 on success.
    typedef int (*QmDcmtkReadWrite)(const char* in, const char* out, int replace);
}
