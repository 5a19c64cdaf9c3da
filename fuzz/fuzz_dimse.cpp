// Decoding DIMSE command and data sets in the three encodings; what decodes must encode and
// decode again to the same bytes.
#include "MCNetFieldArray.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const unsigned char code = data[0] % 3;
    std::vector<uint8_t> bytes(data + 1, data + size);
    MCNetFieldArray list;
    const bool ok = list.FillFromBuffer(code, bytes.data(), (unsigned long)bytes.size());
    list.ToString();
    if (!ok || list.GetFieldCount() == 0) return 0;
    std::vector<uint8_t> once, twice;
    if (!list.Encode(code, once)) abort();
    MCNetFieldArray again;
    if (!again.FillFromBuffer(code, once.data(), (unsigned long)once.size())) abort();
    if (!again.Encode(code, twice) || once != twice) abort();
    return 0;
}
