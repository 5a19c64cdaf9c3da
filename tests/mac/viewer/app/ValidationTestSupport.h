// Scripted states for the menu and toolbar rules: a script sets what a case needs on a default state.
#pragma once

#include "ItemValidation.h"
#include "NSMenu.h"

#include <algorithm>
#include <functional>

namespace validationtest
{
using State = ItemValidationState;
using Script = std::function<void(State&)>;

constexpr long kOn = NSControlStateValueOn;
constexpr long kOff = NSControlStateValueOff;
constexpr long kLeft = 99; // the item's state is not touched

// A DICOM series of the frames and files, the given frame active.
inline Script Series(unsigned long frames, unsigned long files, long activeFrame = 0)
{
    return [=](State& s)
    {
        s.seriesCount = std::max<uint64_t>(s.seriesCount, 1);
        s.hasSeries = s.dicomSeries = s.hasImage = s.hasActiveFile = true;
        s.frames = s.actualFrames = frames;
        s.files = files;
        s.activeFrame = activeFrame;
    };
}

inline Script Then(Script first, Script second)
{
    return [=](State& s)
    {
        first(s);
        second(s);
    };
}

inline const Script kNothing = [](State&) {};
} // namespace validationtest
