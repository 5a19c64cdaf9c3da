/*
 * Gives the tool number declared extern in the header its single definition.
 */
#include "MouseTools.h"

int g_nMouseTool = TOOL_PAN_HAND;
