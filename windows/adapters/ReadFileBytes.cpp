/*
 * Measures a file by seeking to its end, then reads it in one go; the vector is empty whenever
 * false is returned.
 */
#include "ReadFileBytes.h"

#include <cstdio>
#include <memory>
#include <new>

bool ReadFileBytes(const CString& strPath, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const std::string path = strPath.ToUtf8();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    if (fseeko(file.get(), 0, SEEK_END) != 0) return false;
    const off_t size = ftello(file.get());
    // A failed ftello gives -1 and an empty file 0; both must stop here, before the cast to
    // size_t.
    if (size <= 0 || fseeko(file.get(), 0, SEEK_SET) != 0) return false;
    try
    {
        bytes.resize(size_t(size));
    }
    catch (const std::bad_alloc&)
    {
        bytes.clear();
        return false;
    }
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    {
        bytes.clear();
        return false;
    }
    return true;
}
