// The application-wide current mouse tool, and the tool to return to after cine playback.
#pragma once

class NSTool
{
  public:
    static constexpr int kPan = 1;
    static constexpr int kLevelWindow = 3;
    static constexpr int kCine = 19;

    static int getTool() { return g_nTool; }
    // Cine playback (19) remembers the tool it interrupted; a tool set during playback does not
    // overwrite that memory.
    static void setTool(int tool);
    // After playback the interrupted tool comes back; otherwise nothing changes.
    static void restoreTool();

    static int g_nTool;
    static int g_nPreviousTool;
};
