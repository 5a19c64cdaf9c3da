/*
 * Reads the whole file into memory and decodes it there, so files and byte spans share one
 * decoder.
 */
#include "LoadTiffFile.h"

#include "ReadFileBytes.h"
#include "Tiff16Picture.h"

#include <vector>

MCImage* LoadTiffMemory(std::span<const uint8_t> file)
{
    return DecodeTiff16Picture(file);
}

MCImage* LoadTiffFile(const CString& strPath)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(strPath, bytes)) return nullptr;
    return LoadTiffMemory(bytes);
}
