#include "HexFileRead.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

HexFileRead::Result HexFileRead::Read(const std::string& path, Allocator allocate)
{
    Result r;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return r;
    // Folders and devices are no files to show as bytes; their sizes mean nothing.
    struct stat info
    {
    };
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return r;
    if (fseeko(file.get(), 0, SEEK_END) != 0) return r;
    const off_t end = ftello(file.get());
    if (end < 0 || fseeko(file.get(), 0, SEEK_SET) != 0) return r;
    r.status = Status::Read;
    if (end == 0) return r;
    const auto size = uint64_t(end);
    if (size > SIZE_MAX) return {Status::NoMemory, nullptr, 0};
    auto* data = static_cast<unsigned char*>(allocate ? allocate(std::size_t(size), 1)
                                                      : std::calloc(std::size_t(size), 1));
    if (!data) return {Status::NoMemory, nullptr, 0};
    r.data = data;
    r.size = std::fread(data, 1, std::size_t(size), file.get());
    if (r.size == 0)
    {
        std::free(data);
        r.data = nullptr;
    }
    return r;
}
