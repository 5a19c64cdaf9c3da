// Memory-backed OpenJPEG streams.
#include "OpenJpegMemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Lets OpenJPEG read and write a block of memory by supplying the callbacks of its stream object.
// The callbacks share one opj_memory_stream, in which offset is the current position and dataSize
// the end of the valid bytes. A growable one enlarges its block as needed; any other stays within
// dataSize. The stream keeps a pointer to that object, which must therefore outlive it.
constexpr OPJ_SIZE_T kEndOfStream = OPJ_SIZE_T(-1);

// Makes room for `end` bytes in a growing block; false when memory runs out.
bool Reserve(opj_memory_stream* s, OPJ_UINT64 end)
{
    if (end <= s->capacity) return true;
    // Doubling keeps reallocations few: with a capacity of 65536 and an end of 200000, it starts
    // at 131072 and settles on 262144.
    OPJ_UINT64 capacity = std::max<OPJ_UINT64>(s->capacity * 2, 64 * 1024);
    while (capacity < end)
        capacity *= 2;
    if (capacity > SIZE_MAX) return false;
    // The block may move, so pointers into it do not survive a growing write or skip. If realloc
    // fails, the old block stays valid and in place.
    void* grown = std::realloc(s->pData, size_t(capacity));
    if (!grown) return false;
    s->pData = static_cast<OPJ_UINT8*>(grown);
    s->capacity = capacity;
    return true;
}
} // namespace

OPJ_SIZE_T opj_memory_stream_read(void* buffer, OPJ_SIZE_T bytes, void* userData)
{
    auto* s = static_cast<opj_memory_stream*>(userData);
    if (!s || !buffer || s->offset >= s->dataSize) return kEndOfStream;
    const OPJ_SIZE_T count = OPJ_SIZE_T(std::min<OPJ_UINT64>(bytes, s->dataSize - s->offset));
    std::memcpy(buffer, s->pData + s->offset, count);
    s->offset += count;
    return count;
}

OPJ_SIZE_T opj_memory_stream_write(void* buffer, OPJ_SIZE_T bytes, void* userData)
{
    auto* s = static_cast<opj_memory_stream*>(userData);
    if (!s || !buffer) return kEndOfStream;
    if (s->growable)
    {
        if (!Reserve(s, s->offset + bytes)) return kEndOfStream;
        std::memcpy(s->pData + s->offset, buffer, bytes);
        s->offset += bytes;
        // Writing after a seek back must not shorten the data: with 500 bytes held, 4 bytes
        // written at 20 leave dataSize at 500.
        s->dataSize = std::max(s->dataSize, s->offset);
        return bytes;
    }
    if (s->offset >= s->dataSize) return kEndOfStream;
    const OPJ_SIZE_T count = OPJ_SIZE_T(std::min<OPJ_UINT64>(bytes, s->dataSize - s->offset));
    std::memcpy(s->pData + s->offset, buffer, count);
    s->offset += count;
    return count;
}

OPJ_OFF_T opj_memory_stream_skip(OPJ_OFF_T bytes, void* userData)
{
    auto* s = static_cast<opj_memory_stream*>(userData);
    if (!s || bytes < 0) return -1;
    if (s->growable)
    {
        // Skipping forward while writing leaves a gap that is filled in later.
        const OPJ_UINT64 end = s->offset + OPJ_UINT64(bytes);
        if (!Reserve(s, end)) return -1;
        if (end > s->dataSize)
        {
            // Memory gained from realloc is uninitialised, so the gap is zeroed; bytes before
            // dataSize are kept.
            std::memset(s->pData + s->dataSize, 0, size_t(end - s->dataSize));
            s->dataSize = end;
        }
        s->offset = end;
        return bytes;
    }
    // The inner min stops the unsigned subtraction from wrapping if offset lies past the end.
    const OPJ_UINT64 count =
        std::min<OPJ_UINT64>(OPJ_UINT64(bytes), s->dataSize - std::min(s->offset, s->dataSize));
    s->offset += count;
    return OPJ_OFF_T(count);
}

OPJ_BOOL opj_memory_stream_seek(OPJ_OFF_T offset, void* userData)
{
    auto* s = static_cast<opj_memory_stream*>(userData);
    if (!s || offset < 0 || OPJ_UINT64(offset) > s->dataSize) return OPJ_FALSE;
    s->offset = OPJ_UINT64(offset);
    return OPJ_TRUE;
}

void opj_memory_stream_do_nothing(void*) {}

opj_stream_t* opj_stream_create_default_memory_stream(opj_memory_stream* stream, int isInput)
{
    if (!stream) return nullptr;
    opj_stream_t* s = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, isInput ? OPJ_TRUE : OPJ_FALSE);
    if (!s) return nullptr;
    if (isInput)
        opj_stream_set_read_function(s, opj_memory_stream_read);
    else
        opj_stream_set_write_function(s, opj_memory_stream_write);
    opj_stream_set_skip_function(s, opj_memory_stream_skip);
    opj_stream_set_seek_function(s, opj_memory_stream_seek);
    // The release callback does nothing because the block stays with the caller.
    opj_stream_set_user_data(s, stream, opj_memory_stream_do_nothing);
    // The length is taken once, here, so an input's dataSize must be set beforehand.
    opj_stream_set_user_data_length(s, stream->dataSize);
    return s;
}

void openjpeg_info(const char*, void*) {}
void openjpeg_warning(const char*, void*) {}
void openjpeg_error(const char*, void*) {}
