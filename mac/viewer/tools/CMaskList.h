// The user's convolution mask in the core's mask-list layout: one 7 x 7 kernel with its divider and
// offset. The list owns its three buffers and frees them before each refill and when it goes.
#pragma once

#include "CImageProc.h"

class CMaskList : public tagMASKLIST
{
  public:
    CMaskList() : tagMASKLIST{} {}
    ~CMaskList() { Clear(); }
    CMaskList(const CMaskList&) = delete;
    CMaskList& operator=(const CMaskList&) = delete;

    // Frees the buffers and zeroes every field.
    void Clear();
    // One kernel of the 49 cells in row order, its divider and offset, and the size entry (0 2x2,
    // 1 3x3, 2 5x5, 3 7x7); applied alone and without a threshold.
    void Fill(const int (&cells)[7][7], int divider, int offset, int size);
};
