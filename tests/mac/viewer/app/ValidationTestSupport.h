// Scripted states for the menu and toolbar rules: a script sets what a case needs on a default state.
#pragma once

#include "ItemValidation.h"
#include "NSMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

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

// A menu item's expected answer in a state; check kLeft for no check mark given.
struct MenuCase
{
    const char* what;
    Script state;
    NSInteger tag;
    bool enabled;
    long check = kLeft;
};

// A toolbar item's expected answer: also the picture, selected identifier and palette tag it sets.
struct ToolbarCase
{
    const char* what;
    Script state;
    NSInteger tag;
    bool enabled;
    const char* image = nullptr;
    const char* selected = nullptr;
    long palette = -1;
};

template <size_t N>
void ExpectMenuCases(const MenuCase (&cases)[N], MenuItemValidation (*rules)(NSInteger, const State&))
{
    for (const MenuCase& c : cases)
    {
        State s;
        c.state(s);
        const MenuItemValidation r = rules(c.tag, s);
        const std::string what = std::string(c.what) + ", tag " + std::to_string(c.tag);
        EXPECT_EQ(r.enabled, c.enabled) << what;
        if (c.check == kLeft)
            EXPECT_FALSE(r.check.has_value()) << what;
        else
            EXPECT_EQ(r.check.value_or(-5), c.check) << what;
    }
}

template <size_t N>
void ExpectToolbarCases(const ToolbarCase (&cases)[N], ToolbarItemValidation (*rules)(NSInteger, const State&))
{
    for (const ToolbarCase& c : cases)
    {
        State s;
        c.state(s);
        const ToolbarItemValidation r = rules(c.tag, s);
        const std::string what = std::string(c.what) + ", tag " + std::to_string(c.tag);
        EXPECT_EQ(r.enabled, c.enabled) << what;
        EXPECT_EQ(r.imageName.value_or(QString()), QString::fromLatin1(c.image)) << what;
        EXPECT_EQ(r.selectedIdentifier.value_or(QString()), QString::fromLatin1(c.selected)) << what;
        EXPECT_EQ(r.paletteTag.value_or(-1), c.palette) << what;
    }
}
} // namespace validationtest
