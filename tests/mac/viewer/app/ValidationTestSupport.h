// Scripted states for the menu and toolbar rules: a script sets what a case needs on a default state.
#pragma once

#include "ItemValidation.h"
#include "NSMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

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

inline Script Tool(int tool)
{
    return [tool](State& s) { s.tool = tool; };
}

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

inline void ExpectMenuCases(std::span<const MenuCase> cases,
                            MenuItemValidation (*rules)(NSInteger, const State&))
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

inline void ExpectToolbarCases(std::span<const ToolbarCase> cases,
                               ToolbarItemValidation (*rules)(NSInteger, const State&))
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

// The menu answers both viewers give alike, where their rules are one: each viewer's test checks them
// against its own rules before the cases where it differs.
inline std::vector<MenuCase> MenuCasesOfBothViewers()
{
    const Script loading = [](State& s) { s.loading = true; };
    const Script disc = [](State& s) { s.discDICOMDIR = true; };
    const Script undo = [](State& s) { s.canUndo = true; };
    const Script tool = Tool(0);
    const Script oneFrame = Series(1, 1);
    const Script threeFramesOneFile = Series(3, 1);
    const Script threeFilesLast = Series(3, 3, 2);
    const Script twoOneFrameSeries = Then(oneFrame, [](State& s) { s.seriesCount = 2; });
    const Script spacing = Then(oneFrame,
                                [](State& s)
                                {
                                    s.hasPixelSpacing = true;
                                    s.unit = 2;
                                });
    const Script mmNoSpacing = Then(oneFrame, [](State& s) { s.unit = 1; });
    const Script usRegions = Then(oneFrame,
                                  [](State& s)
                                  {
                                      s.hasUSRegions = true;
                                      s.unit = 3;
                                      s.usModality = true;
                                  });
    const Script texts = [](State& s)
    {
        s.viewTextsAndArrows = false;
        s.viewMeasurements = true;
    };
    const Script sixteenBit = Then(oneFrame, [](State& s) { s.firstFile16Bit = true; });
    const Script paletteImage = Then(oneFrame, [](State& s) { s.paletteImageWithPalette = true; });
    const Script mono = Then(oneFrame, [](State& s) { s.monoImage = true; });
    const Script annotated = Then(oneFrame, [](State& s) { s.framesHaveAnnotationsOrRois = true; });

    return {
        // No series: opening, the layer switches, the tools and the MPR window stay on; closing, exports,
        // edits, image, filter and movie items are off.
        {"nothing open", kNothing, 1010, true},
        {"nothing open", kNothing, 1017, true},
        {"nothing open", kNothing, 1018, false},
        {"nothing open", kNothing, 1020, false},
        {"nothing open", kNothing, 1030, false},
        {"nothing open", kNothing, 1040, false},
        {"nothing open", kNothing, 1050, false},
        {"nothing open", kNothing, 1060, false},
        {"nothing open", kNothing, 1084, false},
        {"nothing open", kNothing, 1109, false},
        {"nothing open", kNothing, 1170, false},
        {"nothing open", kNothing, 1200, false},
        {"nothing open", kNothing, 2010, false},
        {"nothing open", kNothing, 2070, false},
        {"nothing open", kNothing, 3080, true, kOff},
        {"nothing open", kNothing, 3100, false},
        {"nothing open", kNothing, 3160, true, kOff},
        {"nothing open", kNothing, 4010, true, kOff},
        {"nothing open", kNothing, 4020, true, kOff},
        {"nothing open", kNothing, 5010, false},
        {"nothing open", kNothing, 5012, false},
        {"nothing open", kNothing, 5040, false},
        {"nothing open", kNothing, 5091, false},
        {"nothing open", kNothing, 5241, false, kOff},
        {"nothing open", kNothing, 6010, false},
        {"nothing open", kNothing, 7010, false},
        {"nothing open", tool, 9010, true, kOff},
        {"nothing open", Tool(1), 9010, true, kOn},
        {"nothing open", Tool(1), 9120, true, kOff},
        {"nothing open", kNothing, 14010, true},
        {"undo possible", undo, 2010, true},
        {"undo possible", undo, 2020, false},
        // Loading DICOMDIR series locks opening, closing all and reverting; Close stops the load, also
        // while nothing is open yet.
        {"loading", Then(oneFrame, loading), 1010, false},
        {"loading", Then(oneFrame, loading), 1020, true},
        {"loading", loading, 1020, true},
        {"loading", Then(oneFrame, loading), 1030, false},
        {"loading", Then(oneFrame, loading), 1040, false},
        {"loading", Then(oneFrame, loading), 1050, true},
        {"disc", disc, 1018, true},
        {"disc", disc, 1019, true},
        {"disc while loading", Then(disc, loading), 1018, false},
        {"disc while loading", Then(disc, loading), 1019, false},
        // One frame in one file: nothing to merge, play or step through.
        {"one frame", oneFrame, 1050, true},
        {"one frame", oneFrame, 1052, false},
        {"one frame", oneFrame, 1082, false},
        {"one frame", oneFrame, 1083, true},
        {"one frame", oneFrame, 1200, true},
        {"one frame", oneFrame, 2030, false},
        {"one frame", oneFrame, 3170, true, kOff},
        {"one frame", oneFrame, 5010, false},
        {"one frame", oneFrame, 5012, false},
        {"one frame", oneFrame, 5013, false},
        {"one frame", oneFrame, 5091, true},
        {"one frame", oneFrame, 5102, true},
        {"one frame", oneFrame, 5200, false},
        {"one frame", oneFrame, 5220, false},
        {"one frame", oneFrame, 5290, true},
        {"one frame", oneFrame, 7010, false},
        {"one frame", oneFrame, 7060, false},
        {"one frame", oneFrame, 6100, true},
        // Three frames of one file, the first active or the last; three files, the last frame active.
        {"three frames one file", threeFramesOneFile, 1102, true},
        {"three frames one file", threeFramesOneFile, 2030, true},
        {"three frames one file", threeFramesOneFile, 5010, false},
        {"three frames one file", threeFramesOneFile, 5012, true},
        {"three frames one file", threeFramesOneFile, 7010, true},
        {"three frames one file", threeFramesOneFile, 7060, false},
        {"last of three frames", Series(3, 1, 2), 5010, true},
        {"last of three frames", Series(3, 1, 2), 5012, false},
        {"last of three frames", Series(3, 1, 2), 7060, true},
        {"three files", Series(3, 3), 1052, true},
        {"three files last frame", threeFilesLast, 1052, true},
        {"three files last frame", threeFilesLast, 2110, true},
        {"three files last frame", threeFilesLast, 5011, true},
        {"three files last frame", threeFilesLast, 5012, false},
        {"three files last frame", threeFilesLast, 7060, true},
        // The UID items of the current study need several series.
        {"two one-frame series", twoOneFrameSeries, 2131, true},
        {"one series", Series(3, 3), 2131, false},
        // Layer switches the current tool holds on, disabled, whatever the option says.
        {"text tool", Then(Tool(21), texts), 4020, false, kOn},
        {"text tool", Then(Tool(21), texts), 4030, true, kOn},
        {"text tool", Then(Tool(21), texts), 9150, true, kOn},
        {"text tool", Then(Tool(21), texts), 9160, true, kOff},
        {"text tool", Tool(21), 4020, false, kOn},
        {"move annotation", Then(Tool(23), texts), 4030, false, kOn},
        {"pan", Then(Tool(1), texts), 4020, true, kOff},
        {"pan", Tool(1), 4020, true, kOff},
        {"distance tool", Tool(13), 4030, false, kOn},
        {"angle 2", Tool(15), 4030, false, kOn},
        {"angle 2", Tool(15), 9132, true, kOn},
        // Measurement units follow what the series has.
        {"no pixel spacing", oneFrame, 5241, true, kOn},
        {"no pixel spacing", oneFrame, 5242, false, kOff},
        {"no pixel spacing", oneFrame, 5243, false, kOff},
        {"no ultrasound regions", oneFrame, 5244, false, kOff},
        {"mm without spacing", mmNoSpacing, 5241, true, kOff},
        {"mm without spacing", mmNoSpacing, 5242, false, kOff},
        {"cm with spacing", spacing, 5242, true, kOff},
        {"cm with spacing", spacing, 5243, true, kOn},
        {"cm with spacing", spacing, 5244, false, kOff},
        {"ultrasound regions", usRegions, 5244, true, kOn},
        // Rulers need both switches; the grid a series.
        {"both rulers", [](State& s) { s.showHorizontalRuler = s.showVerticalRuler = true; }, 3160, true,
         kOn},
        {"horizontal ruler only", [](State& s) { s.showHorizontalRuler = true; }, 3160, true, kOff},
        {"grid without series", [](State& s) { s.showGrid = true; }, 3170, false, kOff},
        {"grid with series", Then(oneFrame, [](State& s) { s.showGrid = true; }), 3170, true, kOn},
        // View switches of the series and MPR views.
        {"localizer lines, views hidden", Then(oneFrame, [](State& s) { s.showAllLocalizerLines = true; }),
         3120, false, kOn},
        {"localizer lines shown", Then(oneFrame, [](State& s) { s.seriesOrMPRViewVisible = true; }), 3120,
         true, kOff},
        {"level/window sync without series", [](State& s) { s.synchronizedSeriesLevelWindow = true; }, 3090,
         true, kOff},
        {"level/window sync", Then(oneFrame, [](State& s) { s.synchronizedSeriesLevelWindow = true; }), 3090,
         true, kOn},
        // Images and files.
        {"monochrome", mono, 5250, true},
        {"monochrome", mono, 5262, true},
        {"monochrome", mono, 5270, false},
        {"not monochrome", oneFrame, 5262, false},
        {"palette", paletteImage, 5250, false},
        {"palette", paletteImage, 5270, true},
        // 16-bit exports need a 16-bit first file.
        {"16-bit first file", sixteenBit, 1087, true},
        {"16-bit first file", sixteenBit, 1107, true},
        {"8-bit", threeFramesOneFile, 1087, false},
        {"8-bit", threeFramesOneFile, 1084, true},
        {"no preamble", Then(oneFrame, [](State& s) { s.activeFileLacksPreamble = true; }), 2160, true},
        {"preamble", oneFrame, 2160, false},
        {"annotated", annotated, 4080, true},
        {"not annotated", oneFrame, 4080, false},
        {"polyline only", Then(oneFrame, [](State& s) { s.framesHaveAnnotationsRoisOrPolylines = true; }),
         4080, false},
        {"pasteboard", [](State& s) { s.pasteboardHasItems = true; }, 2170, true},
        {"MPR shown", [](State& s) { s.mprViewHidden = false; }, 14010, false},
    };
}

// The toolbar answers both viewers give alike.
inline std::vector<ToolbarCase> ToolbarCasesOfBothViewers()
{
    const Script paletteThree = Then(Series(3, 1), [](State& s) { s.palette = 3; });
    return {
        // Playing a movie disables every item.
        {"cine", Then(Series(3, 1), Tool(19)), 1010, false},
        {"cine", Then(Series(3, 1), Tool(19)), 9010, false},
        {"cine", Then(Series(3, 1), Tool(19)), 14010, false},
        {"cine", Then(Series(3, 1), Tool(19)), 77777, false},
        // As the menu; copying to a folder needs only series; all series and the frames window have no rule.
        {"nothing open", kNothing, 1010, true},
        {"nothing open", kNothing, 1020, false},
        {"one series", Series(1, 1), 1062, true},
        {"one series", Series(1, 1), 1063, true},
        {"nothing open", kNothing, 1063, false},
        {"nothing open", kNothing, 1064, true},
        {"nothing open", kNothing, 1200, true},
        {"three files", Series(3, 3), 2110, true},
        // Switches show their state by picture; the localizer lines only while the item is enabled.
        {"frames sync", [](State& s) { s.synchronizedSeriesFrames = true; }, 3080, true, "frames-sync-on"},
        {"frames not synced", kNothing, 3080, true, "frames-sync"},
        {"level/window sync", [](State& s) { s.synchronizedSeriesLevelWindow = true; }, 3090, true,
         "level-window-sync-on"},
        {"level/window not synced", kNothing, 3090, true, "level-window-sync"},
        {"localizer lines, hidden views",
         Then(Series(1, 1), [](State& s) { s.showAllLocalizerLines = true; }), 3120, false, "localizer"},
        {"localizer lines shown",
         Then(Series(1, 1), [](State& s) { s.showAllLocalizerLines = s.seriesOrMPRViewVisible = true; }),
         3120, true, "localizer-on"},
        {"scout lines without series", [](State& s) { s.drawCrossReferenceLines = true; }, 3130, false,
         "scout-lines"},
        {"scout lines", Then(Series(1, 1), [](State& s) { s.drawCrossReferenceLines = true; }), 3130, true,
         "scout-lines-on"},
        // Image items with toolbar tags.
        {"one frame", Series(1, 1), 5100, false},
        {"one frame", Series(1, 1), 5110, false},
        {"three frames", Series(3, 1), 5110, true},
        {"spacing", Then(Series(1, 1), [](State& s) { s.hasPixelSpacing = true; }), 5141, true},
        {"spacing", Then(Series(1, 1), [](State& s) { s.hasPixelSpacing = true; }), 5142, true},
        {"no ultrasound regions", Series(1, 1), 5143, false},
        // The palette pop-up follows the active series for every tag past the image rules.
        {"palette 3", paletteThree, 6010, true, nullptr, nullptr, 5153},
        {"palette 3", paletteThree, 7060, false, nullptr, nullptr, 5153},
        {"palette 3", paletteThree, 9120, true, nullptr, nullptr, 5153},
        {"palette 3", paletteThree, 1010, true},
        {"palette 3", paletteThree, 5020, true},
        // The current tool's own item shows as selected; a selection tool selects the selection item.
        {"distance tool", Tool(13), 9120, true, nullptr, "Distance Tool"},
        {"distance tool, filter item", Tool(13), 6010, false},
        {"cobb angle", Tool(16), 9133, true, nullptr, "Cobb Angle Tool"},
        {"move annotation", Tool(23), 9180, true, nullptr, "Move Annotation"},
        {"selection tool", Tool(4), 9010, true, nullptr, "Selection"},
        {"magic wand", Tool(9), 9010, true, nullptr, "Selection"},
        {"magic wand", Tool(9), 14010, true, nullptr, "Selection"},
        {"MPR shown", [](State& s) { s.mprViewHidden = false; }, 14010, false},
        {"MPR hidden", kNothing, 14010, true},
    };
}
} // namespace validationtest
