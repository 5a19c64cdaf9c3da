// Blanking the secrets of user identity sub-items before association bytes reach a dump: any
// input, whole or cut short, is walked without reading or writing outside it, and the only
// change is secret bytes turned into '*'.
#include "MCService.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    MCService::MaskUserIdentity(bytes.data(), bytes.size());
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != data[i] && (bytes[i] != '*' || i < 74)) abort();
    return 0;
}
