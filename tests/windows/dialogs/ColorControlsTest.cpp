/*
 * Checks the colour dialog's stored custom colours and the drawing of the colour band, the colour
 * swatch and the wrapping static text. The dialog runs against a temporary profile with scripted
 * answers, and Python reads the file back independently. The custom colours live in global tables,
 * and g_bReadCustomColors decides whether the next dialog reloads them, so the test raises it
 * before and after its own work. The drawing tests use fixed text sizes and a recording canvas, so
 * positions can be compared exactly.
 */
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCButtonColor.h"
#include "MCColorButton.h"
#include "MCColorDialog.h"
#include "MCStatic.h"
#include "RecordingCanvas.h"

#include <QProcess>

// White marks an empty slot: a slot changed from white is written to the profile even when the
// dialog is cancelled, and one set back to white is removed from it.
TEST(MCColorDialog, CustomColoursReachTheProfileEvenOnCancelAndWhiteDeletes)
{
    ProfileScope scope;
    CWinTestDriver driver;
    g_bReadCustomColors = true;
    {
        MCColorDialog first;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(g_crCustomColors[i], RGB(255, 255, 255)) << i;
        driver.colorAnswer = [](COLORREF, COLORREF custom[16], COLORREF&)
        {
            custom[3] = RGB(255, 0, 0);
            return IDCANCEL;
        };
        EXPECT_EQ(first.DoModal(), IDCANCEL);
    }
    // A COLORREF keeps red in its lowest byte, so RGB(255, 0, 0) is stored as 255. The fifteen
    // white slots write nothing.
    EXPECT_EQ(ReadIniWithPython(scope.IniPath()), R"({"Custom Colors": {"3": "255"}})");
    // A later dialog of the same run shows the colour without reading again.
    {
        COLORREF seen = 0;
        driver.colorAnswer = [&seen](COLORREF, COLORREF custom[16], COLORREF& chosen)
        {
            // Read before the next line overwrites the slot, since the array is changed in place.
            seen = custom[3];
            custom[3] = RGB(255, 255, 255);
            chosen = RGB(1, 2, 3);
            return IDOK;
        };
        MCColorDialog second;
        EXPECT_EQ(second.DoModal(), IDOK);
        EXPECT_EQ(second.GetColor(), RGB(1, 2, 3));
        EXPECT_EQ(seen, RGB(255, 0, 0));
    }
    EXPECT_EQ(ReadIniWithPython(scope.IniPath()), "{}");
    // Stored by another process, read by a new run.
    QProcess writer;
    // 65280 is 0xFF00, full green in a COLORREF. The space in the section name is escaped as %20.
    writer.start("/usr/bin/python3",
                 {"-c", "import sys; open(sys.argv[1], 'w').write('[Custom%20Colors]\\n7=65280\\n')",
                  scope.IniPath()});
    writer.waitForFinished(30000);
    {
        CWinApp newRun;
        // Without this the dialog would keep the table left by the earlier ones and miss the entry
        // just written.
        g_bReadCustomColors = true;
        MCColorDialog fresh;
        EXPECT_EQ(g_crCustomColors[7], RGB(0, 255, 0));
        EXPECT_EQ(g_crSavedColors[7], RGB(0, 255, 0));
        EXPECT_EQ(g_crCustomColors[3], RGB(255, 255, 255));
    }
    // Makes the next dialog read its own profile instead of inheriting the green slot.
    g_bReadCustomColors = true;
}

TEST(MCButtonColor, BandTextIsCentredInsideTheBar)
{
    FixedTextMeasurer measurer(7, 15);
    RecordingCanvas canvas(measurer);
    MCButtonColor band;
    band.m_strText = u"Insert Password";
    DRAWITEMSTRUCT d;
    d.pCanvas = &canvas;
    d.rcItem = CRect(0, 0, 200, 30);
    band.DrawItem(&d);
    const auto& ops = canvas.Ops();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, RecordingCanvas::Op::Rectangle);
    EXPECT_EQ(ops[0].rect, CRect(0, 0, 200, 30));
    EXPECT_EQ(ops[0].brush, (GfxColor{0, 135, 185}));
    // The text keeps 4 pixels from each side and 7 from top and bottom: 200 - 4 = 196 and 30 - 7 =
    // 23.
    EXPECT_EQ(ops[1].rect, CRect(4, 7, 196, 23));
    EXPECT_EQ(ops[1].format, unsigned(GFX_CENTER));
    EXPECT_EQ(ops[1].color, (GfxColor{255, 255, 255}));
    EXPECT_EQ(ops[1].font.weight, 700);
    EXPECT_EQ(ops[1].font.height, -12); // 9 points at 96 pixels per inch
    // Without text only the bar is drawn; left alignment when not centred.
    RecordingCanvas empty(measurer);
    d.pCanvas = &empty;
    band.m_strText.Empty();
    band.DrawItem(&d);
    EXPECT_EQ(empty.Ops().size(), 1u);

    MCColorButton swatch;
    swatch.m_crColor = RGB(10, 20, 30);
    RecordingCanvas sw(measurer);
    d.pCanvas = &sw;
    swatch.DrawItem(&d);
    ASSERT_EQ(sw.Ops().size(), 1u);
    EXPECT_EQ(sw.Ops()[0].color, (GfxColor{10, 20, 30}));
    EXPECT_EQ(sw.Ops()[0].brush, (GfxColor{10, 20, 30}));
}

TEST(MCStatic, WrapsWordsAndShiftsDisabledText)
{
    std::vector<CString> words;
    SplitWords(u"one two three", words);
    // Each word keeps its trailing space, so joining the pieces gives back the original text.
    EXPECT_EQ(words, (std::vector<CString>{u"one ", u"two ", u"three"}));
    words.clear();
    SplitWords(u"single", words);
    EXPECT_EQ(words, std::vector<CString>{u"single"});

    FixedTextMeasurer measurer(10, 13);
    {
        // The first word alone is wider than the control: an empty first line.
        RecordingCanvas canvas(measurer);
        // At 10 pixels a character the first word needs 150 of the 100 available. It is not broken
        // but moves to the second line.
        MCStatic::DrawTextFit(canvas, CRect(0, 0, 100, 40), u"Extraordinarily long", true);
        const auto texts = canvas.Texts();
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0].text, u"");
        EXPECT_EQ(texts[1].text, u"Extraordinarily ");
        EXPECT_EQ(texts[1].rect.top, 15);
        EXPECT_EQ(texts[2].text, u"long");
        EXPECT_EQ(texts[2].clip, CRect(0, 0, 100, 40));
    }
    {
        RecordingCanvas enabled(measurer), disabled(measurer);
        // The 22 characters take 220 of 300 pixels, so the text stays on one line. Disabled text
        // is drawn one pixel lower, in the shadow colour.
        MCStatic::DrawTextFit(enabled, CRect(0, 0, 300, 21), u"Please insert password", true);
        MCStatic::DrawTextFit(disabled, CRect(0, 0, 300, 21), u"Please insert password", false);
        ASSERT_EQ(enabled.Texts().size(), 1u);
        EXPECT_EQ(enabled.Texts()[0].rect.top, 4);
        EXPECT_EQ(disabled.Texts()[0].rect.top, 5);
        EXPECT_EQ(enabled.Texts()[0].color, (GfxColor{0, 0, 0}));
        EXPECT_EQ(disabled.Texts()[0].color, GfxColor::FromColorRef(GetSysColor(COLOR_BTNSHADOW)));
    }
}
