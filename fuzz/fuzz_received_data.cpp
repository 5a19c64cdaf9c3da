// Decoding received upper-layer bytes into one DIMSE message, as the dump replay and the provider
// do: any input must decode or be refused without reading outside it, and a consumed count never
// passes the input.
#include "DicomNetUtilities.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    unsigned long offset = 0;
    MCNetData* received = nullptr;
    // Walk the input as a dump replay does, message after message.
    while (offset < bytes.size())
    {
        unsigned int kind = 0, consumed = 0;
        CStringA name;
        MCNetFieldArray command;
        unsigned char context = 0;
        unsigned short field = 0;
        bool partial = false;
        if (!DNL_GetReceivedData(bytes.data() + offset, (unsigned long)(bytes.size() - offset), kind, name,
                                 consumed, command, received, context, field, partial) ||
            consumed == 0)
            break;
        if (consumed > bytes.size() - offset) abort();
        offset += consumed;
        command.ToString();
    }
    delete received;
    return 0;
}
