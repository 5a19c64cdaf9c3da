// A named display colour map of 256 entries, as kept in the custom palette list.
#pragma once

#include <cstdint>

struct tagCUSTOMPALETTE
{
    char szName[256];
    uint32_t red[256];
    uint32_t green[256];
    uint32_t blue[256];
};
