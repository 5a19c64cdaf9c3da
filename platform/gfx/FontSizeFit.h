// The one rule every text-size fitting follows: the largest size in a range at which the texts fit.
#pragma once

#include <functional>

class FontSizeFit
{
  public:
    // The largest size from largest down to smallest for which fits(size) holds; smallest - 1 when none
    // does. Texts grow with their size, so a size that fits has every smaller one fit too: the range is
    // halved rather than walked, since each size measured may make the font system load a face.
    static int Largest(int largest, int smallest, const std::function<bool(int size)>& fits);
};
