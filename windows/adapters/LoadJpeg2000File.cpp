/*
 * Checks the extension, reads the whole file and decodes it from memory, so both entry points end
 * in the same decoder.
 */
#include "LoadJpeg2000File.h"

#include "Jpeg2000Picture.h"
#include "ReadFileBytes.h"

#include <vector>

MCImage* LoadJpeg2000Memory(std::span<const uint8_t> file, uint64_t maxDecodedBytes)
{
    return DecodeJpeg2000Picture(file, maxDecodedBytes);
}

MCImage* LoadJpeg2000File(const CString& strPath)
{
    if (!HasJpeg2000Extension(strPath.ToUtf8())) return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(strPath, bytes)) return nullptr;
    return LoadJpeg2000Memory(bytes);
}
