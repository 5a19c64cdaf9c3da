// Guessing a VR from value bytes, and padding them, for any bytes of any length.
#include "CDicomVR.h"
#include "CTagData.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool longLength = data[0] & 1;
    const char pad = static_cast<char>(data[0] >> 1);
    ++data;
    --size;
    // A private copy of exactly the value, so reads past it are caught.
    auto* value = static_cast<unsigned char*>(malloc(size ? size : 1));
    if (size) memcpy(value, data, size);
    CDicomVR vr;
    vr.FindPossibleVR(value, static_cast<unsigned int>(size), longLength);
    if (!CDicomVR::IsValidVR(vr.GetVR())) abort();

    CTagData tag;
    if (size <= 0xFFFF && !longLength)
        tag.Set(static_cast<unsigned short>(size), 0, value);
    else
        tag.Set(0, static_cast<unsigned int>(size), value);
    CTagData copy(tag);
    copy.ValidateDATag();
    tag.ValidateUITag(pad);
    if (tag.GetDataSize() % 2) abort();
    tag.ValidateOBTag(pad);
    copy = tag;
    return 0;
}
