// OpenJPEG streams over memory: the record behind the stream callbacks and the
// callbacks themselves, for decoding in place and encoding into a growing block.
#pragma once

#include <openjpeg.h>

struct opj_memory_stream
{
    OPJ_UINT8* pData;    // the data; input streams only read it
    OPJ_UINT64 dataSize; // bytes of data (for a growing output: bytes written so far)
    OPJ_UINT64 offset;   // current position
    // Output only: when set, pData is a malloc'ed block of `capacity` bytes that
    // grows on demand; the owner frees it. Otherwise the data area never grows.
    bool growable;
    OPJ_UINT64 capacity;
};

// A stream over the record: isInput 1 reads, 0 writes; null when the library
// cannot make one. The caller keeps the record alive while the stream lives.
opj_stream_t* opj_stream_create_default_memory_stream(opj_memory_stream* stream, int isInput);

// Callbacks (OpenJPEG's signatures). Read and write move min(requested, left)
// bytes and answer (OPJ_SIZE_T)-1 at the end; skip answers -1 for a negative
// count, else the bytes skipped; seek refuses positions outside [0, dataSize].
OPJ_SIZE_T opj_memory_stream_read(void* buffer, OPJ_SIZE_T bytes, void* userData);
OPJ_SIZE_T opj_memory_stream_write(void* buffer, OPJ_SIZE_T bytes, void* userData);
OPJ_OFF_T opj_memory_stream_skip(OPJ_OFF_T bytes, void* userData);
OPJ_BOOL opj_memory_stream_seek(OPJ_OFF_T offset, void* userData);
void opj_memory_stream_do_nothing(void* userData);

// Message handlers that drop OpenJPEG's messages: the core writes no log.
void openjpeg_info(const char* message, void* clientData);
void openjpeg_warning(const char* message, void* clientData);
void openjpeg_error(const char* message, void* clientData);
