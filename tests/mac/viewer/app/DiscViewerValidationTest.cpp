// The disc viewer's menu and toolbar rules over scripted states: the full viewer's rules where the two
// agree, its own where its tags mean other items, and no rule (enabled) for the commands it lacks.
#include "ItemValidation.h"
#include "ValidationTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace validationtest;

// An active series of the frames and files whose image is monochrome.
Script Mono(unsigned long frames, unsigned long files, long activeFrame = 0)
{
    return Then(Series(frames, files, activeFrame), [](State& s) { s.monoImage = true; });
}

Script Tool(int tool)
{
    return [tool](State& s) { s.tool = tool; };
}
} // namespace

TEST(DiscViewerValidationTest, MenuRulesOverScriptedStates)
{
    const Script loading = [](State& s) { s.loading = true; };
    const Script disc = [](State& s) { s.discDICOMDIR = true; };
    const Script twoOneFrameSeries = Then(Series(1, 1), [](State& s) { s.seriesCount = 2; });
    const Script twoSeriesOfThreeFiles = Then(Series(3, 3), [](State& s) { s.seriesCount = 2; });
    const Script sixteenBit = Then(Series(1, 1), [](State& s) { s.firstFile16Bit = true; });
    const Script paletteImage = Then(Series(1, 1), [](State& s) { s.paletteImageWithPalette = true; });
    const Script noSpacing = Series(1, 1);
    const Script spacingInCm = Then(Series(1, 1), [](State& s) {
        s.hasPixelSpacing = true;
        s.unit = 2;
    });
    const Script annotated = Then(Series(1, 1), [](State& s) { s.framesHaveAnnotationsOrRois = true; });

    const MenuCase cases[] = {
        // Nothing open: opening and the tools stay on; closing, exports, image, filter and movie are off.
        {"nothing open", kNothing, 1010, true},
        {"nothing open", kNothing, 1017, true},
        {"nothing open", kNothing, 1018, false},
        {"nothing open", kNothing, 1020, false},
        {"nothing open", kNothing, 1030, false},
        {"nothing open", kNothing, 1040, false},
        {"nothing open", kNothing, 1060, false},
        {"nothing open", kNothing, 1065, false},
        {"nothing open", kNothing, 1084, false},
        {"nothing open", kNothing, 1109, false},
        {"nothing open", kNothing, 1170, false},
        {"nothing open", kNothing, 1200, false},
        {"nothing open", kNothing, 2010, false},
        {"nothing open", kNothing, 5010, false},
        {"nothing open", kNothing, 5040, false},
        {"nothing open", kNothing, 5241, false, kOff},
        {"nothing open", kNothing, 6010, false},
        {"nothing open", kNothing, 7010, false},
        {"nothing open", Tool(1), 9010, true, kOn},
        {"nothing open", Tool(1), 9120, true, kOff},
        {"nothing open", kNothing, 14010, true},
        {"nothing open", kNothing, 3160, true, kOff},
        // Reading a DICOMDIR locks opening, closing and reverting.
        {"loading", Then(Series(1, 1), loading), 1010, false},
        {"loading", Then(Series(1, 1), loading), 1020, false},
        {"loading", Then(Series(1, 1), loading), 1040, false},
        {"loading", Then(Series(1, 1), loading), 1050, true},
        {"disc", disc, 1019, true},
        {"disc while loading", Then(disc, loading), 1018, false},
        // Its own tags: 1053 merges (frames and several files), 1054 splits (frames in one file).
        {"two one-frame series", twoOneFrameSeries, 1053, false},
        {"three files", Series(3, 3), 1053, true},
        {"three frames in one file", Series(3, 1), 1053, false},
        {"three frames in one file", Series(3, 1), 1054, true},
        {"one frame", Series(1, 1), 1054, false},
        {"three files", Series(3, 3), 1052, true},
        // 16-bit exports need a 16-bit first file.
        {"16-bit", sixteenBit, 1087, true},
        {"16-bit", sixteenBit, 1107, true},
        {"8-bit", Series(3, 1), 1087, false},
        {"8-bit", Series(3, 1), 1084, true},
        {"movie export of one frame", Series(1, 1), 1082, false},
        {"movie export of three frames", Series(3, 1), 1102, true},
        // Edit: the current study's files need several series and an active series of several files.
        {"two one-frame series", twoOneFrameSeries, 2111, false},
        {"two series of three files", twoSeriesOfThreeFiles, 2111, true},
        {"two one-frame series", twoOneFrameSeries, 2131, true},
        {"one series", Series(3, 3), 2131, false},
        {"one frame", Series(1, 1), 2030, false},
        {"three frames", Series(3, 1), 2030, true},
        // View: the text tool holds texts and arrows on, disabled, whatever the option says.
        {"text tool", Tool(21), 4020, false, kOn},
        {"distance tool", Tool(13), 4030, false, kOn},
        {"pan", Tool(1), 4020, true, kOff},
        {"annotated", annotated, 4080, true},
        {"not annotated", Series(1, 1), 4080, false},
        // Image: units follow what the series has.
        {"no pixel spacing", noSpacing, 5241, true, kOn},
        {"no pixel spacing", noSpacing, 5242, false, kOff},
        {"no pixel spacing", noSpacing, 5243, false, kOff},
        {"no ultrasound regions", noSpacing, 5244, false, kOff},
        {"centimetres", spacingInCm, 5243, true, kOn},
        {"centimetres", spacingInCm, 5242, true, kOff},
        {"palette image", paletteImage, 5250, false},
        {"palette image", paletteImage, 5270, true},
        {"monochrome image", Mono(1, 1), 5262, true},
        {"monochrome image", Mono(1, 1), 5270, false},
        {"one frame", Series(1, 1), 5012, false},
        {"last of three", Series(3, 1, 2), 5012, false},
        {"last of three", Series(3, 1, 2), 5010, true},
        {"last of three", Series(3, 1, 2), 7060, true},
        {"first of three", Series(3, 1), 7060, false},
        {"series", Series(1, 1), 5290, true},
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
    const Script paletteThree = Then(Series(3, 1), [](State& s) { s.palette = 3; });
    const Script shownLocalizers = Then(Series(1, 1), [](State& s) { s.showAllLocalizerLines = s.seriesOrMPRViewVisible = true; });
    const ToolbarCase cases[] = {
        // A playing movie disables the whole toolbar.
        {"cine", Then(Series(3, 1), Tool(19)), 1010, false},
        {"cine", Then(Series(3, 1), Tool(19)), 9010, false},
        {"cine", Then(Series(3, 1), Tool(19)), 14010, false},
        // As the menu, with the disc viewer's own tags.
        {"nothing open", kNothing, 1010, true},
        {"nothing open", kNothing, 1020, false},
        {"three frames in one file", Series(3, 1), 1054, true},
        {"three files", Series(3, 3), 1054, false},
        {"one series", Series(1, 1), 1063, true},
        {"nothing open", kNothing, 1063, false},
        {"nothing open", kNothing, 1064, true},
        {"two series of three files", Then(Series(3, 3), [](State& s) { s.seriesCount = 2; }), 2111, true},
        {"one series of three files", Series(3, 3), 2111, false},
        // The switches show their state by picture; the localizer lines only while the item is enabled.
        {"frames synced", [](State& s) { s.synchronizedSeriesFrames = true; }, 3080, true, "frames-sync-on"},
        {"level/window not synced", kNothing, 3090, true, "level-window-sync"},
        {"localizers, views hidden", Then(Series(1, 1), [](State& s) { s.showAllLocalizerLines = true; }), 3120, false,
         "localizer"},
        {"localizers shown", shownLocalizers, 3120, true, "localizer-on"},
        {"cross-reference lines without series", [](State& s) { s.drawCrossReferenceLines = true; }, 3130, false,
         "scout-lines"},
        {"one frame", Series(1, 1), 5110, false},
        {"pixel spacing", Then(Series(1, 1), [](State& s) { s.hasPixelSpacing = true; }), 5141, true},
        {"ultrasound regions", Series(1, 1), 5143, false},
        // Past the image rules the palette pop-up follows the series, and the current tool's item shows
        // as selected whichever item is asked.
        {"palette 3", paletteThree, 6010, true, nullptr, nullptr, 5153},
        {"palette 3", paletteThree, 5020, true},
        {"palette 3, one of three", paletteThree, 7060, false, nullptr, nullptr, 5153},
        {"distance tool, filter item", Tool(13), 6010, false},
        {"distance tool, layout item", Tool(13), 14010, true, nullptr, "Distance Tool"},
        {"distance tool", Tool(13), 9010, true, nullptr, "Distance Tool"},
        {"cobb angle", Tool(16), 9133, true, nullptr, "Cobb Angle Tool"},
        {"selection tool", Tool(4), 9010, true, nullptr, "Selection"},
        {"MPR shown", [](State& s) { s.mprViewHidden = false; }, 14010, false},
        {"MPR hidden", kNothing, 14010, true},
        // Commands it lacks: enabled.
        {"nothing open", kNothing, 13011, true},
        {"nothing open", kNothing, 1120, true},
    };
    ExpectToolbarCases(cases, ValidateDiscViewerToolbarItemTag);
}
