// The plane a frame of a file lies in, as the series' orientation queries give it.
#pragma once

#include "CDicomFile.h"

#include <cmath>

// 0 axial, 1 coronal, 2 sagittal, 3 without file or orientation.
inline int ImagePlane(CDicomFile* file, unsigned long frameNumber)
{
    double rx, ry, rz, cx, cy, cz;
    if (!file || !file->GetImageOrientation(frameNumber, rx, ry, rz, cx, cy, cz)) return 3;
    rx = std::fabs(rx), ry = std::fabs(ry), rz = std::fabs(rz);
    cx = std::fabs(cx), cy = std::fabs(cy), cz = std::fabs(cz);
    if (rx >= ry && rx >= rz && cy >= cx && cy >= cz) return 0;
    if (ry >= rx && ry >= rz && cz >= cx && cz >= cy) return 2;
    if (rx >= ry && rx >= rz && cz >= cx && cz >= cy) return 1;
    return 0;
}
