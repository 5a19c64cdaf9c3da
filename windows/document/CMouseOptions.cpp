/*
 * Resolves a left-button tool to its companion button tools and wheel action: the tool picks a
 * set, the set indexes the stored codes, and button codes translate to tools. Views reach the
 * settings through one shared pointer, with built-in defaults while it is null.
 */
#include "CMouseOptions.h"

#include "MouseTools.h"

namespace
{
const CMouseOptions* g_pMouseOptions = nullptr;
}

int CMouseOptions::ToolSet(int nTool)
{
    switch (nTool)
    {
    case TOOL_PAN_HAND:
        return 0;
    case TOOL_LEVEL_WINDOW:
        return 1;
    case TOOL_ZOOM:
    case TOOL_ZOOM_WINDOW:
    case TOOL_DYNAMIC_ZOOM:
        return 2;
    default:
        return -1;
    }
}

int CMouseOptions::MouseButtonToolCode(int nCode)
{
    static constexpr int kTools[] = {TOOL_PAN_HAND,    TOOL_LEVEL_WINDOW, TOOL_ZOOM,
                                     TOOL_ZOOM_WINDOW, TOOL_DYNAMIC_ZOOM, TOOL_FRAME_BROWSER};
    if (nCode < 0) return -1;
    // Codes 0 to 5 index the table; from 6 on the code is already the tool number.
    return nCode < 6 ? kTools[nCode] : nCode;
}

int CMouseOptions::RightButtonTool(int nTool) const
{
    const int nSet = ToolSet(nTool);
    return nSet < 0 ? -1 : MouseButtonToolCode(m_nRightTool[nSet]);
}

int CMouseOptions::MiddleButtonTool(int nTool) const
{
    const int nSet = ToolSet(nTool);
    return nSet < 0 ? -1 : MouseButtonToolCode(m_nMiddleTool[nSet]);
}

int CMouseOptions::WheelActionCode(int nTool) const
{
    const int nSet = ToolSet(nTool);
    return nSet < 0 ? m_nMiddleScroll : m_nMiddleScrollSet[nSet];
}

const CMouseOptions& GetMouseOptions()
{
    static const CMouseOptions defaults;
    return g_pMouseOptions ? *g_pMouseOptions : defaults;
}

void SetMouseOptions(const CMouseOptions* pOptions)
{
    // Keeps the pointer, not a copy, so the record must outlive its use here; null brings the
    // defaults back.
    g_pMouseOptions = pOptions;
}
