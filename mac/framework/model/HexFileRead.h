// Reads a whole file into a C-heap buffer for the hex editors, telling a file that cannot be opened
// from one too large for memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace HexFileRead
{
enum class Status
{
    Read,       // data holds size bytes (null and 0 for an empty file)
    CannotOpen, // not a readable regular file
    NoMemory,   // opened, but no buffer of its size could be had: nothing is held
};
struct Result
{
    Status status = Status::CannotOpen;
    unsigned char* data = nullptr; // the caller's, released with free()
    uint64_t size = 0;
};
// A read that ends early (the file shrank) keeps the bytes that were read. The buffer comes from
// calloc, or from allocate where given (zero-filled like calloc's), which tests use to see a failure.
using Allocator = void* (*)(std::size_t count, std::size_t size);
Result Read(const std::string& path, Allocator allocate = nullptr);
} // namespace HexFileRead
