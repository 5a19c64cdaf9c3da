// The disc viewer's menu and toolbar rules over scripted states: the full viewer's rules where the two
// agree, its own where its tags mean other items, and no rule (enabled) for the commands it lacks.
#include "ItemValidation.h"
#include "ValidationTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace validationtest;

// The disc viewer's rules: first the answers it shares with the full viewer, then its own.
TEST(DiscViewerValidationTest, MenuRulesOverScriptedStates)
{
    ExpectMenuCases(MenuCasesOfBothViewers(), ValidateDiscViewerMenuItemTag);

    const Script twoOneFrameSeries = Then(Series(1, 1), [](State& s) { s.seriesCount = 2; });
    const Script twoSeriesOfThreeFiles = Then(Series(3, 3), [](State& s) { s.seriesCount = 2; });
    const MenuCase cases[] = {
        // Every item of 1060 to 1065 needs series only.
        {"nothing open", kNothing, 1065, false},
        // Its own tags: 1053 merges (frames and several files), 1054 splits (frames in one file).
        {"two one-frame series", twoOneFrameSeries, 1053, false},
        {"three files", Series(3, 3), 1053, true},
        {"three frames in one file", Series(3, 1), 1053, false},
        {"three frames in one file", Series(3, 1), 1054, true},
        {"one frame", Series(1, 1), 1054, false},
        // The current study's files need several series and an active series of several files.
        {"two one-frame series", twoOneFrameSeries, 2111, false},
        {"two series of three files", twoSeriesOfThreeFiles, 2111, true},
        // What the disc viewer lacks has no rule: enabled, no check mark.
        {"nothing open", kNothing, 1055, true},
        {"nothing open", kNothing, 1056, true},
        {"nothing open", kNothing, 1120, true},
        {"nothing open", kNothing, 1240, true},
        {"nothing open", kNothing, 2041, true},
        {"nothing open", kNothing, 2190, true},
        {"nothing open", kNothing, 4040, true},
        {"nothing open", kNothing, 5032, true},
        {"nothing open", kNothing, 5300, true},
        {"nothing open", kNothing, 5310, true},
        {"selection tool", Tool(4), 9071, true},
        {"nothing open", kNothing, 10010, true},
        {"nothing open", kNothing, 12091, true},
        {"nothing open", kNothing, 13011, true},
        {"nothing open", kNothing, 15010, true},
        {"nothing open", kNothing, 16030, true},
    };
    ExpectMenuCases(cases, ValidateDiscViewerMenuItemTag);
}

TEST(DiscViewerValidationTest, ToolbarRulesOverScriptedStates)
{
    ExpectToolbarCases(ToolbarCasesOfBothViewers(), ValidateDiscViewerToolbarItemTag);

    const ToolbarCase cases[] = {
        // Its own tags.
        {"three frames in one file", Series(3, 1), 1054, true},
        {"three files", Series(3, 3), 1054, false},
        {"two series of three files", Then(Series(3, 3), [](State& s) { s.seriesCount = 2; }), 2111, true},
        {"one series of three files", Series(3, 3), 2111, false},
        // The current tool's item shows as selected whichever item is asked.
        {"distance tool, layout item", Tool(13), 14010, true, nullptr, "Distance Tool"},
        {"distance tool", Tool(13), 9010, true, nullptr, "Distance Tool"},
        // Commands it lacks: enabled.
        {"nothing open", kNothing, 13011, true},
        {"nothing open", kNothing, 1120, true},
    };
    ExpectToolbarCases(cases, ValidateDiscViewerToolbarItemTag);
}
