// The heap copy of an element's value bytes that the hex viewer is handed and frees.
#pragma once

#include <cstdint>

class CDicomTag;

class TagValueCopy
{
  public:
    // A malloc'ed copy of the bytes the element holds, or null with size 0 when it holds none. An
    // element of undefined length holds no value of its own: its fragments' bytes are copied, in
    // order, as far as they are held.
    static unsigned char* Copy(const CDicomTag& tag, uint64_t& size);
};
