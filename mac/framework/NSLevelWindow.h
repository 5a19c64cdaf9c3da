// One level/window preset: a title with a window centre and width.
#pragma once

#include "MacTypes.h"

class NSCoder;

class NSLevelWindow
{
  public:
    NSLevelWindow() = default;
    NSLevelWindow(NSString t, NSInteger l, NSInteger w) : title(std::move(t)), level(l), window(w) {}

    void encodeWithCoder(NSCoder& coder) const;
    void initWithCoder(NSCoder& coder);

    NSString title;
    NSInteger level = 0;  // window centre
    NSInteger window = 0; // window width

    bool operator==(const NSLevelWindow&) const = default;
};
