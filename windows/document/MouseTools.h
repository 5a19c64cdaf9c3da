// The numbers of the mouse tools and the tool the left button works with now; the application's commands
// choose it, the views read it to draw what the tool shows.
#pragma once

enum MouseTool
{
    TOOL_PAN_HAND = 1,
    TOOL_FRAME_BROWSER = 2,
    TOOL_LEVEL_WINDOW = 3,
    TOOL_INTENSITY_PICKER = 11,
    TOOL_DISTANCE = 13,
    TOOL_ANGLE_VERTEX_FIRST = 14,
    TOOL_ANGLE_VERTEX_SECOND = 15,
    TOOL_COBB_ANGLE = 16,
    TOOL_CINE = 19,
    TOOL_TEXT = 21,
    TOOL_ARROW = 22,
    TOOL_MOVE = 23,
    TOOL_ERASE = 24,
    TOOL_ZOOM = 25,
    TOOL_ZOOM_WINDOW = 26,
    TOOL_DYNAMIC_ZOOM = 27,
    TOOL_ROI = 31,
    TOOL_RECT_ROI = 32,
    TOOL_POLYLINE = 33
};

// The current mouse tool; 1 (pan) at start. User-interface thread only.
extern int g_nMouseTool;
