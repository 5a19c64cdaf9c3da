// The file's pixel module values that the pixel module lists (and the panel over them) start from and
// give back on OK, set and compared field by field.
#pragma once

#include "TagSpecialPanels.h"

#include <gtest/gtest.h>

struct PixelFile
{
    int allocated, stored, high, samples, representation, planar;
    const char* photometric;
};

inline void SetFileValues(PixelModuleLists& lists, const PixelFile& f)
{
    lists.nFileBitsAllocated = f.allocated;
    lists.nFileBitsStored = f.stored;
    lists.nFileHighBit = f.high;
    lists.nFileSamplesPerPixel = f.samples;
    lists.nFilePixelRepresentation = f.representation;
    lists.nFilePlanarConfiguration = f.planar;
    lists.strFilePhotometricInterpretation = f.photometric;
}

inline void ExpectFileValues(const PixelModuleLists& lists, const PixelFile& f)
{
    EXPECT_EQ(lists.nFileBitsAllocated, f.allocated);
    EXPECT_EQ(lists.nFileBitsStored, f.stored);
    EXPECT_EQ(lists.nFileHighBit, f.high);
    EXPECT_EQ(lists.nFileSamplesPerPixel, f.samples);
    EXPECT_EQ(lists.nFilePixelRepresentation, f.representation);
    EXPECT_EQ(lists.nFilePlanarConfiguration, f.planar);
    EXPECT_EQ(lists.strFilePhotometricInterpretation, f.photometric);
}
