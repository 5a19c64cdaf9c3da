// Stored options, the current tool with the mouse options, and the per-modality default annotations.
#include "CAnnotation.h"
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "FrontEndServices.h"
#include "MacTestSupport.h"
#include "NSDefaultAnnotation.h"
#include "NSFont.h"
#include "NSMouseOption.h"
#include "NSStringDrawing.h"
#include "NSTool.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"

#include <QJsonArray>
#include <cstring>

namespace
{
// Checks how program options travel between global variables and the user defaults store, and what
// the getters make of them. The round trip runs from the globals through the save functions into
// the store's file, then through a reset of the store and the load functions back into the
// globals. Tests that touch the store open a MacHomeScope first, so that they start from an empty
// one. The globals last for the whole process, so tests give them known values before relying on
// them, and several put them back at the end.
NSUserDefaults& Store()
{
    return NSUserDefaults::standardUserDefaults();
}

// The launch order of both programs.
void LoadAll()
{
    LoadFrameRangeOptions();
    LoadOtherOptions();
    LoadAnnotationProperties();
    LoadAnonymizingOptions();
    LoadMouseOptions();
    LoadDefaultAnnotations();
    LoadLevelWindows();
}

// Starts a test with tool 1 as both the current and the previous tool, and puts the earlier pair
// back on leaving, even when a failed assertion ends the test early.
class ToolScope
{
  public:
    // The initializers read both globals before the body overwrites them.
    ToolScope() : m_tool(NSTool::g_nTool), m_previous(NSTool::g_nPreviousTool)
    {
        NSTool::g_nTool = NSTool::g_nPreviousTool = 1;
    }
    ~ToolScope()
    {
        NSTool::g_nTool = m_tool;
        NSTool::g_nPreviousTool = m_previous;
    }

  private:
    int m_tool, m_previous;
};
} // namespace

TEST(UserOptionsTest, FirstLaunchGivesTheDocumentedValues)
{
    MacHomeScope home;
    // Cleared first, so that the ones found below prove that loading wrote every entry.
    std::memset(g_uAnonOptions, 0, sizeof g_uAnonOptions);
    LoadAll();
    EXPECT_TRUE(GetApplyZoomToRange());
    EXPECT_TRUE(GetApplyWindowToRange());
    EXPECT_FALSE(GetApplySelectionToRange());
    EXPECT_FALSE(GetApplyProcessingToRange());
    EXPECT_FALSE(GetApplyAnnotationsToRange());
    NSUserOptions options;                     // hands the getters to the core
    EXPECT_EQ(GetAnnotationColor(), 0x0080FF); // orange: red 255, green 128
    EXPECT_EQ(GetDistanceColor(), 0x0080FF);
    EXPECT_EQ(GetAngleColor(), 0x0080FF);
    EXPECT_EQ(GetPolylineColor(), 0x0080FF);
    // The same packing with red in the lowest byte: red 255, green 0 and blue 255, which is
    // magenta.
    EXPECT_EQ(GetOverlayColor(), 0xFF00FF);
    EXPECT_EQ(GetAnnotationFontName(), QStringLiteral("Geneva"));
    EXPECT_STREQ(GetMeasurementFont().lfFaceName, "Geneva");
    EXPECT_EQ(GetAnnotationFontFactor(), 38);
    EXPECT_EQ(GetMeasurementFontFactor(), 38);
    EXPECT_EQ(GetLineWidth(), 1);
    for (unsigned char on : g_uAnonOptions)
        EXPECT_EQ(on, 1);
    // The lists are held by pointers that loading fills, so each is checked before it is read.
    ASSERT_TRUE(g_arLevelWindows);
    ASSERT_EQ(g_arLevelWindows->size(), 9u);
    // The title is followed by the level and the window: level -500 with window 1500 spans about
    // -1250 to 250.
    EXPECT_EQ(g_arLevelWindows->at(1), NSLevelWindow(QStringLiteral("CT - Lung"), -500, 1500));
    EXPECT_EQ(g_arLevelWindows->at(8), NSLevelWindow(QStringLiteral("US - Low Contrast"), 80, 190));
    ASSERT_TRUE(g_arMouseOptions);
    // Each record holds the middle tool, the right tool and the middle scroll, in that order.
    EXPECT_EQ(*g_arMouseOptions, (std::vector<NSMouseOption>{{1, 4, 2}, {0, 4, 2}, {1, 0, 2}}));
    EXPECT_EQ(g_nMiddleScrollType, 2);
    EXPECT_EQ(GetMouseSensitivity(), 50);
    // CT slot 4 and the US list with only its first three slots.
    const auto& ct = *g_arDefaultAnnotation[0];
    ASSERT_EQ(ct.size(), 13u);
    // A slot holds prefix, group, element and suffix, so this one stands for "kV: " and the value
    // of tag (0018,0060).
    EXPECT_EQ(ct[4], NSDefaultAnnotation(QStringLiteral("kV: "), 0x0018, 0x0060, QString()));
    EXPECT_EQ(ct[9], NSDefaultAnnotation(QStringLiteral("DFOV: "), 0x0018, 0x1100, QStringLiteral(" mm")));
    const auto& us = *g_arDefaultAnnotation[2];
    ASSERT_EQ(us.size(), 13u);
    EXPECT_EQ(us[2], NSDefaultAnnotation(QString(), 0x0008, 0x0070, QString()));
    // Unused slots are present as default records, so an index up to 12 is valid for each modality
    // list read here.
    for (size_t i = 3; i < 13; ++i)
        EXPECT_EQ(us[i], NSDefaultAnnotation()) << i;
    // The store was not written by loading.
    EXPECT_FALSE(QFile::exists(Store().path()));
    // The options object replaced the core's services, which are global; later tests need the
    // default ones back.
    SetFrontEndServices(FrontEndServices::Defaults());
}

// The file is first read by Python, which shows the stored types without the program's own reader,
// and then by the load functions after the globals have been changed.
TEST(UserOptionsTest, SavedValuesAreTypedForPythonAndSurviveAReload)
{
    MacHomeScope home;
    LoadAll();
    // Black packs to 0, the value most easily confused with a missing color, so it has to survive
    // the round trip.
    colorAnnotation = NSColor::blackColor();
    colorOverlay = UnpackOptionColor(0x123456);
    strAnnotationFontName = QStringLiteral("Lucida Grande");
    nAnnotationFontFactor = 20;
    nMeasurementFontFactor = 80;
    nAnnotationLineWidth = 4;
    g_uAnonOptions[3] = 0;
    // A title outside ASCII and a negative level test the text encoding and the sign.
    g_arLevelWindows->push_back({QStringLiteral("Mine \u00E9"), -20, 70});
    g_nMouseSensitivity = 70;
    (*g_arMouseOptions)[2].middleScroll = 0;
    SaveAnnotationProperties();
    SaveAnonymizingOptions();
    SaveLevelWindows();
    SaveMouseOptions();
    SaveDefaultAnnotations();
    SetApplyZoomToRange(false); // saves its group at once

    // The expected text in order: black as 0, 0x123456 as decimal 1193046, and the font factor 20.
    // The mouse sensitivity is stored as text, "str 70". With zoom just turned off, one frame
    // range flag is left on. Of 41 anonymizing flags, entry 3 is 0. The MR list has 13 slots, and
    // slot 7 has a degree sign and group 24, which is 0x0018. The tenth preset has level -20, and
    // the US list is also written with 13 slots.
    EXPECT_EQ(RunPython(R"(import json,sys
d=json.load(open(sys.argv[1], encoding='utf-8'))
mr=d['Default Annotations For Modality MR']
print(d['Annotation Color'], d['Overlay Color'], d['Annotation Font Factor'], type(d['Mouse Sensitivity']).__name__,
      d['Mouse Sensitivity'], d['Frame Range Options'], len(d['Anonymizing Options']), d['Anonymizing Options'][3],
      len(mr), mr[7]['Suffix'] == '\u00b0', mr[7]['Group'], d['Level Window Values'][9]['Level'],
      len(d['Default Annotations For Modality US']))
)",
                        Store().path()),
              "0 1193046 20 str 70 [0, 0, 0, 0, 1] 41 0 13 True 24 -20 13");

    // Back to the launch values, then reload from the store.
    colorAnnotation = colorOverlay = NSColor();
    strAnnotationFontName.clear();
    g_arLevelWindows.reset();
    g_nMouseSensitivity = 1;
    bApplyZoomToRange = true;
    // Drops the store held in memory, so that the next load has to read the file; otherwise the
    // test would say nothing about what was saved.
    NSUserDefaults::resetStandardUserDefaults();
    LoadAll();
    EXPECT_EQ(PackOptionColor(colorAnnotation), 0); // black stays black
    EXPECT_EQ(PackOptionColor(colorOverlay), 0x123456);
    EXPECT_EQ(strAnnotationFontName, QStringLiteral("Lucida Grande"));
    EXPECT_EQ(nAnnotationFontFactor, 20);
    EXPECT_EQ(nMeasurementFontFactor, 80);
    EXPECT_EQ(nAnnotationLineWidth, 4);
    EXPECT_EQ(g_uAnonOptions[3], 0);
    // The neighbor of the cleared flag is still on, so the stored entries went back to their own
    // places.
    EXPECT_EQ(g_uAnonOptions[4], 1);
    EXPECT_FALSE(bApplyZoomToRange);
    // The nine built-in presets and the added one. The list is replaced by the stored one, not
    // appended to it.
    ASSERT_EQ(g_arLevelWindows->size(), 10u);
    EXPECT_EQ(g_arLevelWindows->back(), NSLevelWindow(QStringLiteral("Mine \u00E9"), -20, 70));
    EXPECT_EQ(g_nMouseSensitivity, 70);
    EXPECT_EQ((*g_arMouseOptions)[2].middleScroll, 0);
    EXPECT_EQ((*g_arDefaultAnnotation[1])[7].strSuffix, QStringLiteral("\u00B0"));
    EXPECT_EQ((*g_arDefaultAnnotation[1])[7].strPrefix, QStringLiteral("Flip Angle: "));
}

TEST(UserOptionsTest, OutOfRangeAndDamagedValuesFallBack)
{
    MacHomeScope home;
    struct FactorCase
    {
        int stored, loaded;
    } factors[] = {{19, 38}, {20, 20}, {80, 80}, {81, 38}, {0, 38}};
    // The pairs test both edges of the range 20 to 80: 20 and 80 are kept, while 19, 81 and 0 give
    // the default 38.
    for (const FactorCase& c : factors)
    {
        Store().setInteger_forKey(c.stored, QStringLiteral("Annotation Font Factor"));
        // Integer division turns the same cases into line widths 1, 2, 8, 8 and 0. Widths from 1
        // to 4 are kept and the others become 1, so the loaded widths are 1, 2, 1, 1 and 1.
        Store().setInteger_forKey(c.stored / 10, QStringLiteral("Annotation Line Width"));
        LoadAnnotationProperties();
        EXPECT_EQ(nAnnotationFontFactor, c.loaded) << c.stored;
        EXPECT_EQ(nAnnotationLineWidth, c.stored / 10 >= 1 && c.stored / 10 <= 4 ? c.stored / 10 : 1)
            << c.stored;
    }
    // An empty font name and a color stored as text count as unusable, and both give the built-in
    // value.
    Store().setObject_forKey(QString(), QStringLiteral("Annotation Font Name"));
    Store().setObject_forKey(QStringLiteral("red"), QStringLiteral("ROI Color"));
    LoadAnnotationProperties();
    EXPECT_EQ(strAnnotationFontName, QStringLiteral("Geneva"));
    EXPECT_EQ(PackOptionColor(colorROI), 0x0080FF);

    // Short arrays leave their groups alone; a short anonymising list sets only its own entries.
    bApplySelectionToRange = false;
    // One entry short of the five that saving writes. All are 1, so reading even part of the array
    // could turn the flag on.
    Store().setObject_forKey(QJsonArray{1, 1, 1, 1}, QStringLiteral("Frame Range Options"));
    LoadFrameRangeOptions();
    EXPECT_FALSE(bApplySelectionToRange);
    // The two zeros set entries 0 and 1, and entry 2 stays at 1.
    Store().setObject_forKey(QJsonArray{0, 0}, QStringLiteral("Anonymizing Options"));
    LoadAnonymizingOptions();
    EXPECT_EQ(g_uAnonOptions[1], 0);
    EXPECT_EQ(g_uAnonOptions[2], 1);

    // An empty preset list stays empty; an undecodable preset is skipped.
    Store().setObject_forKey(QJsonArray{}, QStringLiteral("Level Window Values"));
    LoadLevelWindows();
    EXPECT_TRUE(g_arLevelWindows->empty());
    // The first preset has a number where its title should be and is left out, so the second one
    // moves up to index 0.
    Store().setObject_forKey(
        QJsonArray{QJsonObject{{"Title", 3}}, QJsonObject{{"Title", "A"}, {"Level", 1}, {"Window", 2}}},
        QStringLiteral("Level Window Values"));
    LoadLevelWindows();
    ASSERT_EQ(g_arLevelWindows->size(), 1u);
    EXPECT_EQ(g_arLevelWindows->at(0), NSLevelWindow(QStringLiteral("A"), 1, 2));
}

TEST(MouseOptionsTest, AlwaysThreeRecordsAndTheSensitivityKeptWhenNotStored)
{
    MacHomeScope home;
    LoadMouseOptionsDefaults();
    // Both values differ from the defaults 50 and 2, so a value that was kept can be told from one
    // that was reset.
    g_nMouseSensitivity = 64;
    g_nMiddleScrollType = 1;
    // One whole record, one with text where a number belongs, and no third. The last two each take
    // the default of their own position, {0, 4, 2} and {1, 0, 2}.
    Store().setObject_forKey(
        QJsonArray{QJsonObject{{"Middle Tool", 5}, {"Right Tool", 3}, {"Middle Scroll", 0}},
                   QJsonObject{{"Middle Tool", "bad"}}},
        QStringLiteral("Mouse Options"));
    LoadMouseOptions();
    EXPECT_EQ(*g_arMouseOptions, (std::vector<NSMouseOption>{{5, 3, 0}, {0, 4, 2}, {1, 0, 2}}));
    EXPECT_EQ(g_nMouseSensitivity, 64);
    EXPECT_EQ(g_nMiddleScrollType, 1);

    // Record i holds i in all three fields, so the third reads (2, 2, 2); the fourth is dropped.
    QJsonArray four;
    for (int i = 0; i < 4; ++i)
        four.append(QJsonObject{{"Middle Tool", i}, {"Right Tool", i}, {"Middle Scroll", i}});
    Store().setObject_forKey(four, QStringLiteral("Mouse Options"));
    Store().setObject_forKey(QStringLiteral("250"), QStringLiteral("Mouse Sensitivity"));
    Store().setObject_forKey(QString(), QStringLiteral("Mouse Middle Scroll Type"));
    LoadMouseOptions();
    EXPECT_EQ(g_arMouseOptions->size(), 3u);
    EXPECT_EQ(g_arMouseOptions->at(2), NSMouseOption(2, 2, 2));
    // Loading keeps the stored 250 as it is. The limits from 1 to 100 are applied by the getter,
    // so code reading the global directly sees the raw value.
    EXPECT_EQ(g_nMouseSensitivity, 250);
    EXPECT_EQ(GetMouseSensitivity(), 100);
    EXPECT_EQ(g_nMiddleScrollType, 1); // an empty text leaves it
    g_nMouseSensitivity = -3;
    EXPECT_EQ(GetMouseSensitivity(), 1);
    // The mouse options are global, so they go back to their defaults for later tests.
    LoadMouseOptionsDefaults();
}

TEST(NSToolTest, CinePlaybackRemembersTheInterruptedToolAndViewFlagsFollowTheTool)
{
    ToolScope scope;
    NSTool::setTool(3);
    NSTool::setTool(19);
    // Choosing 19 a second time must not record 19 as the previous tool, or restoring would give
    // 19 instead of 3.
    NSTool::setTool(19);
    NSTool::restoreTool();
    EXPECT_EQ(NSTool::getTool(), 3);
    NSTool::g_nTool = NSTool::g_nPreviousTool = 1;
    NSTool::setTool(19);
    NSTool::restoreTool();
    EXPECT_EQ(NSTool::getTool(), 1);
    // Tool 5 does not count as an interruption: restoring leaves it current and does not go back
    // to the tool before it.
    NSTool::setTool(5);
    NSTool::restoreTool();
    EXPECT_EQ(NSTool::getTool(), 5);

    // All three flags are turned off, so that a true answer below can come only from the current
    // tool.
    const bool saved[3] = {bViewTextAndArrows, bViewMeasurements, bViewSelections};
    bViewTextAndArrows = bViewMeasurements = bViewSelections = false;
    struct Case
    {
        int tool;
        bool texts, measurements, selections;
    } cases[] = {{1, false, false, false}, {22, true, false, false}, {23, true, true, false},
                 {24, true, true, false},  {13, false, true, false}, {16, false, true, false},
                 {4, false, false, true},  {10, false, false, true}, {11, false, false, false}};
    for (const Case& c : cases)
    {
        // Assigned directly, to test the getters without the bookkeeping of setTool.
        NSTool::g_nTool = c.tool;
        EXPECT_EQ(GetViewTextsAndArrows(), c.texts) << c.tool;
        EXPECT_EQ(GetViewMeasurements(), c.measurements) << c.tool;
        EXPECT_EQ(GetViewSelections(), c.selections) << c.tool;
    }
    bViewTextAndArrows = saved[0];
    bViewMeasurements = saved[1];
    bViewSelections = saved[2];
}

TEST(DefaultAnnotationTest, ModalityLookupAndLoadingRules)
{
    MacHomeScope home;
    EXPECT_EQ(modality_map["MR"], 1);
    // PT gives 0, which is also the index of the CT list.
    EXPECT_EQ(modality_map["PT"], 0);
    auto list = NSMutableArrayNew<NSDefaultAnnotation>();
    // An index without a built-in list leaves the list empty, and so does the unknown modality XX
    // below.
    NSDefaultAnnotation::loadDefaultsOfModality_withTags(12, list);
    EXPECT_TRUE(list->empty());
    NSDefaultAnnotation::getAnnotationTagsOfModality_withTags(QStringLiteral("XX"), list);
    EXPECT_TRUE(list->empty());
    NSDefaultAnnotation::getAnnotationTagsOfModality_withTags(QStringLiteral("MG"), list);
    ASSERT_EQ(list->size(), 13u);
    EXPECT_EQ((*list)[3].strPrefix, QStringLiteral("Breast: "));

    // A damaged stored list is padded to its 13 slots, and a short list is written padded.
    Store().setObject_forKey(
        QJsonArray{QJsonObject{{"Prefix", "X"}, {"Group", 16}, {"Element", 16}}, QJsonObject{{"Group", "?"}}},
        NSDefaultAnnotation::keyOfModality(3));
    // JSON holds the numbers in decimal, so group 16 and element 16 mean tag (0010,0010). The
    // whole entry keeps slot 0 and loading fills the list up to 13.
    LoadDefaultAnnotations();
    ASSERT_EQ(g_arDefaultAnnotation[3]->size(), 13u);
    EXPECT_EQ((*g_arDefaultAnnotation[3])[0], NSDefaultAnnotation(QStringLiteral("X"), 16, 16, QString()));
    // The list is cut to 2 slots in memory; writing pads it, so the stored array has 13 again.
    g_arDefaultAnnotation[4]->resize(2);
    NSDefaultAnnotation::writeModality(4);
    EXPECT_EQ(Store().arrayForKey(NSDefaultAnnotation::keyOfModality(4))->size(), 13);
}

TEST(FontSizeTest, LargestSizeThatFitsTheFactorsShareAndTheTextExtent)
{
    // A measurer with fixed proportions, 0.5 of the size per character across and 1.25 of it high,
    // makes the results independent of the installed fonts.
    NSFixedTextMeasurer fixed(0.5, 1.25); // the 34-character sample is 17 × size wide
    NSStringDrawing::setMeasurer(&fixed);
    // The factor is a percentage of the image width: 50 leaves 256 of 512 pixels. Size 15 needs
    // 255 and fits, while 16 would need 272.
    nAnnotationFontFactor = 50;
    strAnnotationFontName = QStringLiteral("Geneva");
    EXPECT_EQ(GetAnnotationFontSize(1), 0);
    EXPECT_EQ(GetAnnotationFontSize(512), 15); // 256 / 17
    // Half the width would allow a size of more than 2900, so this shows the upper limit of 144.
    EXPECT_EQ(GetAnnotationFontSize(100000), 144);
    EXPECT_EQ(GetAnnotationFontSize(40), 1); // even 2 points are too wide for 20 pixels
    NSUserOptions options;
    CAnnotation annotation(_MANNOTATION::TEXT);
    annotation.nImageWidth = 512;
    // The escape ends after C4, as r is not a hexadecimal digit. Read as Latin-1, the text has
    // five characters, the first being one byte.
    annotation.SetText("\xC4rger"); // ISO 8859-1 bytes
    const CSize extent = GetTextExtent(annotation, CStringA("ISO_IR 100"));
    // Both sides are cut to whole pixels, not rounded: 37.5 becomes 37 and 18.75 becomes 18.
    EXPECT_EQ(extent, CSize(37, 18)); // 5 characters of 7.5 at 15 points; 18.75 high
    // The measurer is a local object, so the global pointer to it has to be cleared before the
    // test returns.
    NSStringDrawing::setMeasurer(nullptr);
    SetFrontEndServices(FrontEndServices::Defaults());
    nAnnotationFontFactor = 38;
}

TEST(UserOptionsTest, OtherOptionsWithTheDictionaryAndTheSeriesSplittingKeys)
{
    MacHomeScope home;
    // The splitting switches are static members that other tests share, so they are saved here and
    // put back at the end.
    const bool savedSizes = CDicomDir::m_bUseSizesInDICOMDIR;
    const bool savedUS = CDicomDir::m_bOneSeriesPerUSFile;
    const bool savedMG = CDicomDir::m_bOneSeriesPerMGFile;
    // Fewer than six entries: nothing is read, not even the dictionary.
    Store().setObject_forKey(QJsonArray{1, 1, 0, 1, 1}, QStringLiteral("Other Options"));
    Store().setObject_forKey(QStringLiteral("/dict/\u00E9.txt"), QStringLiteral("External Dictionary"));
    // Set to the opposite of what is stored, so that any value read from the short array would
    // show.
    g_bLoadSeriesAutomatically = false;
    g_strExtDictionaryFile = "";
    LoadOtherOptions();
    EXPECT_FALSE(GetLoadSeriesAutomatically());
    EXPECT_TRUE(GetExtDictionaryFile().isEmpty());
    // The first six entries match the expectations below in their order; the seventh, 9, is
    // ignored.
    Store().setObject_forKey(QJsonArray{1, 1, 0, 1, 0, 1, 9}, QStringLiteral("Other Options"));
    LoadOtherOptions();
    EXPECT_TRUE(GetLoadSeriesAutomatically());
    EXPECT_TRUE(GetShowAnnotationsInUS());
    EXPECT_FALSE(GetShowAnnotationsInOT());
    EXPECT_TRUE(GetUseExtDictionary());
    EXPECT_FALSE(CDicomDir::m_bUseSizesInDICOMDIR);
    EXPECT_TRUE(GetDrawShapeCenter());
    EXPECT_EQ(GetExtDictionaryFile(), QStringLiteral("/dict/\u00E9.txt"));
    CDicomDir::m_bOneSeriesPerUSFile = true;
    CDicomDir::m_bOneSeriesPerMGFile = false;
    SaveOtherOptions();
    // True is stored as 2 and false as 1, so neither equals 0, the integer Cocoa answers for a
    // missing key.
    EXPECT_EQ(Store().integerForKey(QStringLiteral("One Series Per US File")), 2);
    EXPECT_EQ(Store().integerForKey(QStringLiteral("One Series Per MG File")), 1);
    // Six entries are written, although the array loaded before had seven.
    EXPECT_EQ(Store().arrayForKey(QStringLiteral("Other Options"))->size(), 6);
    CDicomDir::m_bUseSizesInDICOMDIR = savedSizes;
    CDicomDir::m_bOneSeriesPerUSFile = savedUS;
    CDicomDir::m_bOneSeriesPerMGFile = savedMG;
    g_bLoadSeriesAutomatically = g_bShowAnnotationsInUS = g_bUseExtDictionary = g_bDrawShapeCenter = false;
    g_bShowAnnotationsInOT = true;
    g_strExtDictionaryFile = "";
}

TEST(UserOptionsTest, LocaleTextTranslatesMarkedKeysAndKeepsOthers)
{
    // A key with a translation loses its "(p)" mark; a text without one comes back unchanged,
    // letters outside ASCII included.
    EXPECT_EQ(LoadLocaleText(QStringLiteral("Series(p)")), QStringLiteral("Series"));
    EXPECT_EQ(LoadLocaleText(QStringLiteral("Gr\u00F6\u00DFe 12")), QStringLiteral("Gr\u00F6\u00DFe 12"));
}
