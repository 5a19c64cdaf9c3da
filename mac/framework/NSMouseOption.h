// What the middle and right buttons and the wheel do while the left button carries one tool.
#pragma once

#include "MacTypes.h"
#include "NSMutableArray.h"

class NSCoder;

class NSMouseOption
{
  public:
    NSMouseOption() = default;
    NSMouseOption(NSInteger middle, NSInteger right, NSInteger scroll)
        : middleTool(middle), rightTool(right), middleScroll(scroll)
    {
    }

    void encodeWithCoder(NSCoder& coder) const;
    void initWithCoder(NSCoder& coder);

    // Buttons: 0 pan, 1 level/window, 2 zoom by click, 3 zoom window, 4 dynamic zoom, 5 frame browser.
    NSInteger middleTool = 0;
    NSInteger rightTool = 0;
    // Wheel: 0 scroll the image, 1 zoom, 2 previous or next image.
    NSInteger middleScroll = 0;

    bool operator==(const NSMouseOption&) const = default;
};

// Three records: 0 while the pan tool is current, 1 the level/window tool, 2 the zoom tools.
extern NSMutableArray<NSMouseOption> g_arMouseOptions;
// The wheel for every other tool, and the drag sensitivity.
extern NSInteger g_nMiddleScrollType;
extern NSInteger g_nMouseSensitivity;

void LoadMouseOptionsDefaults();
