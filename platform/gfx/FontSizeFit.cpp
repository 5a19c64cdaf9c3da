#include "FontSizeFit.h"

int FontSizeFit::Largest(int largest, int smallest, const std::function<bool(int size)>& fits)
{
    if (largest < smallest) return smallest - 1;
    // Most texts fit at the largest size asked for: one measurement then.
    if (fits(largest)) return largest;
    if (!fits(smallest)) return smallest - 1;
    // smallest fits and largest does not: keep it so while the range closes.
    int fitting = smallest, tooLarge = largest;
    while (tooLarge - fitting > 1)
    {
        const int middle = fitting + (tooLarge - fitting) / 2;
        if (fits(middle))
            fitting = middle;
        else
            tooLarge = middle;
    }
    return fitting;
}
