// The one rule every text-size fitting follows: the largest size, counting down, at which the texts fit.
#pragma once

#include <functional>

class FontSizeFit
{
  public:
    // The first size from largest down to smallest for which fits(size) holds; smallest - 1 when none
    // does. Sizes are measured one at a time, largest first, and measuring stops at the first fit.
    static int Largest(int largest, int smallest, const std::function<bool(int size)>& fits);
};
