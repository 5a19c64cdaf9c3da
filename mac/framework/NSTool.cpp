/*
 * Keeps the current and the interrupted tool in two statics, shared by the whole application.
 */
#include "NSTool.h"

int NSTool::g_nTool = NSTool::kPan;
int NSTool::g_nPreviousTool = NSTool::kPan;

void NSTool::setTool(int tool)
{
    if (g_nTool != kCine) g_nPreviousTool = g_nTool;
    g_nTool = tool;
}

void NSTool::restoreTool()
{
    if (g_nTool == kCine) g_nTool = g_nPreviousTool;
}
