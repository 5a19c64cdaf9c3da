// Localizer lines from any element texts and sizes: no undefined conversion, and a line given is the
// same in both forms.
#include "CPlaneGeometry.h"
#include "SamePoint.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two sizes a plane from the first bytes, then six texts split at zero bytes.
    if (size < 8) return 0;
    auto size16 = [&](size_t at) { return static_cast<int>(data[at] | (data[at + 1] << 8)) - 256; };
    const int sizes[4] = {size16(0), size16(2), size16(4), size16(6)};
    std::string texts[6];
    size_t t = 0;
    for (size_t i = 8; i < size && t < 6; ++i)
    {
        if (data[i] == 0)
            ++t;
        else
            texts[t] += static_cast<char>(data[i]);
    }
    CPlaneGeometry g;
    g.SetPlanes(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), sizes[0], sizes[1], texts[3].c_str(),
                texts[4].c_str(), texts[5].c_str(), sizes[2], sizes[3]);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    CPoint p[4];
    const bool line = g.GetLocalizerLine(x1, y1, x2, y2);
    if (line != g.GetLocalizerLine(p[0], p[1], p[2], p[3])) abort();
    if (line && (!SamePoint(p[0], CPoint(x1, y1)) || !SamePoint(p[1], CPoint(x2, y2)) || !SamePoint(p[2], p[0]) ||
                 !SamePoint(p[3], p[1]))) abort();
    return 0;
}
