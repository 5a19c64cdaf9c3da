/*
 * Fills and frees a one-kernel mask list; filling clears first, so a refill does not leak the
 * earlier buffers.
 */
#include "CMaskList.h"

void CMaskList::Clear()
{
    delete[] Mask;
    delete[] nDivider;
    delete[] nOffset;
    // Nulls the pointers too, so a second Clear deletes null, which does nothing.
    static_cast<tagMASKLIST&>(*this) = tagMASKLIST{};
}

void CMaskList::Fill(const int (&cells)[7][7], int divider, int offset, int size)
{
    Clear();
    nMaskNum = 1;
    Mask = new int[1][7][7];
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            Mask[0][r][c] = cells[r][c];
    nDivider = new int[1]{divider};
    nOffset = new int[1]{offset};
    nMaskSize = size;
    nApplyMode = 0;
    nUseThreshold = 0;
    nThreshold = 0;
}
