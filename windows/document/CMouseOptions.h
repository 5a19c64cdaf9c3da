// The mouse settings the views read: which tool the right and middle buttons give and what the wheel does
// under each left-button tool, and the level/window drag speed. The user options extend it.
#pragma once

struct CMouseOptions
{
    // Per left-button tool set (0 pan hand, 1 level/window, 2 the zoom tools): button tool codes and
    // wheel action codes.
    int m_nRightTool[3] = {5, 5, 0};
    int m_nMiddleTool[3] = {1, 0, 1};
    int m_nMiddleScrollSet[3] = {2, 2, 2};
    // Wheel action under every other tool.
    int m_nMiddleScroll = 2;
    int m_nMouseSensitivity = 50;

    // The set a left-button tool reads: 0 for tool 1, 1 for tool 3, 2 for tools 25 to 27, -1 for the rest.
    static int ToolSet(int nTool);
    // A button tool code as a mouse tool: 0 pan hand, 1 level/window, 2 zoom, 3 zoom window, 4 dynamic
    // zoom, 5 frame browser; any other code is the tool number itself; -1 (no tool) for a negative code.
    static int MouseButtonToolCode(int nCode);

    // The tools of the right and middle buttons under a left-button tool; -1 when they have none.
    int RightButtonTool(int nTool) const;
    int MiddleButtonTool(int nTool) const;
    // The wheel action under a left-button tool: 0 scroll the image, 1 zoom, 2 step frames.
    int WheelActionCode(int nTool) const;
};

// The options the views read: the application's user options once it runs, else the defaults.
const CMouseOptions& GetMouseOptions();
void SetMouseOptions(const CMouseOptions* pOptions);
