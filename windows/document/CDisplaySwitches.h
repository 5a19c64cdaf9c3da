// The application's display switches the views and printing read; the application owns their values.
#pragma once

#include <cstdint>

struct CDisplaySwitches
{
    bool bShowAnnotations = true; // corner texts and image rulers
    bool bShowTextsAndArrows = true;
    bool bShowMeasurements = true;
    bool bShowOverlays = true; // overlay planes burnt into frame bitmaps
    bool bShowROIs = true;     // ROIs and kept selections
    bool bShowRulers = false;  // ruler strips of the tiles
    bool bShowHorizontalGrid = false;
    bool bShowVerticalGrid = false;
    // Option colours the views draw with: Windows colour values, red in bits 0-7.
    uint32_t clrOverlay = 0xFF80FF;
    uint32_t clrROI = 16769188;
    uint32_t clrCobbAngle = 33023;
    uint32_t clrPolyline = 33023;
    bool bDrawShapeCenter = false; // ROIs mark their centre
};

// Read and written on the user-interface thread only.
extern CDisplaySwitches g_DisplaySwitches;
