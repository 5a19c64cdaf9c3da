// The palette menu entries drawn on the recording canvas: name, 256-colour strip and the frame of the
// palette in use.
#include "DisplayColourMaps.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCPaletteMenuItem.h"
#include "RecordingCanvas.h"

#include <QAction>
#include <QMenu>
#include <QWidgetAction>

namespace
{
using Op = RecordingCanvas::Op;

// Keeps the order of drawing, so a test can tell by position which fill is the background and
// which an edge of the frame.
std::vector<Op> OfKind(const RecordingCanvas& canvas, Op::Kind kind)
{
    std::vector<Op> ops;
    for (const Op& op : canvas.Ops())
        if (op.kind == kind) ops.push_back(op);
    return ops;
}
} // namespace

TEST(MCPaletteMenuItem, DrawsNameAndAStripOfAll256Colours)
{
    MeasurerScope measure(7, 14);
    const tagINVRGBQUAD* hotiron = GetDisplayColourMap(8);
    MCPaletteMenuItem item(32890, u"Hotiron", hotiron);
    // The width is three text heights plus one pixel for each colour, 3 * 14 + 256 = 298.
    EXPECT_EQ(item.OnCalculateSize(CSize(10, 10), TRUE), CSize(3 * 14 + 256, 32));

    const CRect button(0, 0, 340, 40);
    RecordingCanvas canvas(*GetTextMeasurer());
    item.OnDraw(canvas, button, FALSE);
    const auto texts = canvas.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Hotiron");
    // Work area 1 in, text 5 in and three text heights wide.
    EXPECT_EQ(texts[0].rect, CRect(6, 1, 6 + 42, 39));

    const auto lines = OfKind(canvas, Op::Line);
    ASSERT_EQ(lines.size(), 256u);
    // The strip starts 5 pixels right of the text, at 6 + 42 + 5 = 53, and is centred in the
    // height: (40 - 24) / 2 = 8, so it runs from y 8 to 32.
    const int left = 6 + 42 + 5, top = (0 + 40 - 24) / 2;
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(lines[i].from, CPoint(left + i, top));
        EXPECT_EQ(lines[i].to, CPoint(left + i, top + 24));
        // The channels are compared by name, because the palette entry need not store them in the
        // order GfxColor takes them.
        EXPECT_EQ(lines[i].color, (GfxColor{hotiron[i].rgbRed, hotiron[i].rgbGreen, hotiron[i].rgbBlue, 255}));
    }
    // A fixed value next to the loop, which takes its expected colours from the same table the
    // item draws from and would not notice a wrong table.
    EXPECT_EQ(lines[127].color, (GfxColor{253, 0, 0, 255}));
    // Not checked, not highlighted: no frame, only the background fill.
    EXPECT_EQ(OfKind(canvas, Op::FillRect).size(), 1u);
}

TEST(MCPaletteMenuItem, CheckedIsSunkenHighlightedRaisedNoPaletteNoStrip)
{
    MeasurerScope measure(7, 14);
    const GfxColor shadow = GfxColor::FromColorRef(GetSysColor(COLOR_BTNSHADOW));
    const GfxColor light = GfxColor::FromColorRef(GetSysColor(COLOR_BTNHIGHLIGHT));
    struct Case
    {
        // Checked wins over highlighted: the first two cases expect the same sunken frame, dark at
        // top left and light at bottom right. Highlight alone swaps the two colours, and a
        // disabled entry gets grey text and no frame.
        UINT style;
        BOOL highlight;
        bool framed;
        GfxColor topLeft, bottomRight;
    } cases[] = {{TBBS_CHECKED, FALSE, true, shadow, light},
                 {TBBS_CHECKED, TRUE, true, shadow, light},
                 {0, TRUE, true, light, shadow},
                 {TBBS_DISABLED, FALSE, false, {}, {}}};
    for (const Case& c : cases)
    {
        MCPaletteMenuItem item(32882, u"Grayscale", nullptr);
        item.m_nStyle = c.style;
        RecordingCanvas canvas(*GetTextMeasurer());
        item.OnDraw(canvas, CRect(10, 20, 350, 60), c.highlight);
        EXPECT_TRUE(OfKind(canvas, Op::Line).empty());
        const auto fills = OfKind(canvas, Op::FillRect);
        const auto texts = canvas.Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].color,
                  GfxColor::FromColorRef(GetSysColor((c.style & TBBS_DISABLED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT)));
        if (!c.framed)
        {
            EXPECT_EQ(fills.size(), 1u);
            continue;
        }
        // One fill for the background, which comes first, and four for the edges of the frame.
        ASSERT_EQ(fills.size(), 5u) << c.style;
        // Around the work rectangle (the button less one pixel): top and left, then right and bottom.
        EXPECT_EQ(fills[1].rect, CRect(11, 21, 348, 22));
        // The work rectangle is (11, 21, 349, 59). The top edge stops at x 348 and the left one at
        // y 58, one pixel short, so the right and bottom edges keep the corners they share with
        // them.
        EXPECT_EQ(fills[2].rect, CRect(11, 21, 12, 58));
        EXPECT_EQ(fills[3].rect, CRect(348, 21, 349, 59));
        EXPECT_EQ(fills[4].rect, CRect(11, 58, 349, 59));
        EXPECT_EQ(fills[1].color, c.topLeft);
        EXPECT_EQ(fills[2].color, c.topLeft);
        EXPECT_EQ(fills[3].color, c.bottomRight);
        EXPECT_EQ(fills[4].color, c.bottomRight);
    }
}

TEST(MCPaletteMenuItem, StandsInForTheMenuActionAndFollowsItsState)
{
    QMenu menu;
    // The item's text is expected as plain "Hotiron": the mnemonic mark and everything from the
    // tab on are dropped.
    QAction* pAction = menu.addAction(QStringLiteral("&Hotiron\tCtrl+H"));
    pAction->setProperty("qm_command", 32890u);
    int triggered = 0;
    QObject::connect(pAction, &QAction::triggered, [&] { ++triggered; });
    QWidgetAction* pItemAction = MCPaletteMenuItem::InsertIntoMenu(&menu, pAction, GetDisplayColourMap(8));
    ASSERT_NE(pItemAction, nullptr);
    // Inserting for an action that is already a palette item gives back the same action, so a
    // repeated call does not add a second entry to the menu.
    EXPECT_EQ(MCPaletteMenuItem::InsertIntoMenu(&menu, pItemAction, GetDisplayColourMap(8)), pItemAction);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0], pItemAction);
    EXPECT_EQ(pItemAction->property("qm_command").toUInt(), 32890u);
    // The action that was replaced is no palette item, so the lookup answers null for it.
    EXPECT_EQ(MCPaletteMenuItem::FromMenuAction(pAction), nullptr);
    MCPaletteMenuItem* pItem = MCPaletteMenuItem::FromMenuAction(pItemAction);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->m_nID, 32890u);
    EXPECT_EQ(pItem->m_strText, u"Hotiron");
    EXPECT_EQ(pItem->m_pPalette, GetDisplayColourMap(8));
    EXPECT_EQ(pItem->m_nStyle, 0u);
    pItemAction->setCheckable(true);
    pItemAction->setChecked(true);
    pItemAction->setEnabled(false);
    // The item is looked up again after the action has changed; the style read from it then
    // combines both flags, where it was 0 before.
    EXPECT_EQ(MCPaletteMenuItem::FromMenuAction(pItemAction)->m_nStyle, TBBS_CHECKED | TBBS_DISABLED);
    // A click on the entry carries out the menu's own command, once enabled.
    QWidget* w = pItemAction->defaultWidget();
    // While the entry is disabled the click must not reach the original action. Once enabled, it
    // triggers that action exactly once, although the action itself is no longer in the menu.
    CWinTestDriver::Click(w);
    EXPECT_EQ(triggered, 0);
    pItemAction->setEnabled(true);
    CWinTestDriver::Click(w);
    EXPECT_EQ(triggered, 1);
}
