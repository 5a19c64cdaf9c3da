// The rectangles window: what the caller hands in and takes back, and the stored form of Save and Load.
#include "MacTestSupport.h"
#include "NSAnonymizingRectangles.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"

#include <QJsonArray>
#include <QPushButton>

namespace
{
const QString kKey = QStringLiteral("Anonymizing Rectangles");

std::vector<int> Flat(const CRect* r)
{
    std::vector<int> out;
    for (int i = 0; i < 8; ++i)
        out.insert(out.end(), {r[i].left, r[i].top, r[i].right, r[i].bottom});
    return out;
}

std::vector<int> Shown(const NSAnonymizingRectangles& w)
{
    std::vector<int> out;
    for (NSTextField* f : w.textField)
        out.push_back(int(f->integerValue()));
    return out;
}

// The fields after Load in a window opened with the caller's rectangles (then cancelled).
std::vector<int> LoadedFields(NSMacTestDriver& driver, const CRect* caller)
{
    NSAnonymizingRectangles w;
    w.setRectangles(caller);
    std::vector<int> loaded;
    driver.answerModal(
        [&](QWidget*)
        {
            w.outlet<QPushButton>("buttonLoad")->click();
            loaded = Shown(w);
            w.outlet<QPushButton>("buttonCancel")->click();
        });
    w.runModal();
    return loaded;
}
} // namespace

TEST(NSAnonymizingRectanglesTest, TheWindowShowsTheCallersRectanglesAndOnlyOKHandsTheFieldsBack)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    CRect caller[8] = {CRect(1, 2, 3, 4), CRect(), CRect(10, 20, 30, 40), CRect(), CRect(200, 100, 50, 20)};
    const std::vector<int> before = Flat(caller);
    {
        NSAnonymizingRectangles w;
        w.setRectangles(caller);
        std::vector<int> shown;
        driver.answerModal(
            [&](QWidget*)
            {
                shown = Shown(w);
                w.outlet<QPushButton>("buttonClearRect3")->click();
                w.outlet<QPushButton>("buttonCancel")->click();
            });
        EXPECT_EQ(w.runModal(), 0);
        EXPECT_EQ(shown, before);
        // Cancel: the caller keeps rectangle 3 and the window's own copy is unchanged too.
        EXPECT_EQ(Flat(w.rcRect.data()), before);
    }
    {
        NSAnonymizingRectangles w;
        w.setRectangles(caller);
        driver.answerModal(
            [&](QWidget*)
            {
                w.outlet<QPushButton>("buttonClearRect1")->click();
                w.outlet<NSTextField>("textField8Y2")->typeStringValue("-7");
                w.outlet<NSTextField>("textField5X1")->typeStringValue("");  // no number counts as 0
                w.outlet<NSTextField>("textField6X2")->typeStringValue("1.5"); // refused: whole numbers only
                w.outlet<QPushButton>("buttonOK")->click();
            });
        ASSERT_EQ(w.runModal(), 1);
        w.getRectangles(caller);
    }
    std::vector<int> expected = before;
    expected[0] = expected[1] = expected[2] = expected[3] = 0;
    expected[16] = 0;
    expected[31] = -7;
    EXPECT_EQ(Flat(caller), expected);
    // The close box hands nothing back.
    {
        NSAnonymizingRectangles w;
        w.setRectangles(caller);
        driver.answerModal([&](QWidget* win) {
            w.outlet<QPushButton>("buttonClearRect3")->click();
            win->close();
        });
        EXPECT_EQ(w.runModal(), 0);
    }
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().hasKey(kKey));
}

TEST(NSAnonymizingRectanglesTest, SaveStoresTheFieldsAs32StringsAndLoadFillsTheFieldsOnly)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    const CRect caller[8] = {CRect(5, 5, 6, 6)};
    {
        NSAnonymizingRectangles w;
        w.setRectangles(caller);
        driver.answerModal(
            [&](QWidget*)
            {
                // Save takes what the fields show, not the handed-in rectangles, and keeps the window open.
                for (const auto& [f, v] : {std::pair{"textField1X1", "0"}, {"textField1Y1", "0"},
                                           {"textField1X2", "639"}, {"textField1Y2", "40"}})
                    w.outlet<NSTextField>(f)->typeStringValue(v);
                w.outlet<QPushButton>("buttonSave")->click();
                EXPECT_TRUE(w.window()->isVisible());
                w.outlet<QPushButton>("buttonCancel")->click();
            });
        EXPECT_EQ(w.runModal(), 0);
        EXPECT_EQ(Flat(w.rcRect.data()), Flat(caller));
    }
    EXPECT_EQ(RunPython("import json,sys; a=json.load(open(sys.argv[1]))['Anonymizing Rectangles'];"
                        "print(len(a), all(isinstance(x,str) for x in a), a[:5], set(a[4:]))",
                        NSUserDefaults::standardUserDefaults().path()),
              "32 True ['0', '0', '639', '40', '0'] {'0'}");

    // A new opening shows the caller's rectangles until Load; Load then OK hands the saved ones back.
    {
        NSAnonymizingRectangles w;
        w.setRectangles(caller);
        std::vector<int> opened;
        driver.answerModal(
            [&](QWidget*)
            {
                opened = Shown(w);
                w.outlet<QPushButton>("buttonLoad")->click();
                w.outlet<QPushButton>("buttonOK")->click();
            });
        ASSERT_EQ(w.runModal(), 1);
        EXPECT_EQ(opened, Flat(caller));
        CRect back[8];
        w.getRectangles(back);
        EXPECT_EQ(back[0], CRect(0, 0, 639, 40));
        EXPECT_EQ(back[1], CRect());
    }

    // A short store fills the first fields and leaves the rest; entries past the 32nd are ignored.
    struct Case
    {
        QJsonArray stored;
        std::vector<int> first8;
    };
    QJsonArray longer;
    for (int i = 0; i < 40; ++i)
        longer.append(QString::number(i));
    const Case cases[] = {
        {{"9", "8", "7"}, {9, 8, 7, 6, 0, 0, 0, 0}},
        {longer, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{"12abc", 3, "x", "-4"}, {12, 3, 0, -4, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        NSUserDefaults::standardUserDefaults().setObject_forKey(c.stored, kKey);
        const std::vector<int> loaded = LoadedFields(driver, caller);
        EXPECT_EQ(std::vector<int>(loaded.begin(), loaded.begin() + 8), c.first8);
        if (c.stored.size() == 40)
        {
            EXPECT_EQ(loaded[31], 31);
        }
    }
    // Nothing stored: Load changes nothing.
    NSUserDefaults::standardUserDefaults().removeObjectForKey(kKey);
    EXPECT_EQ(LoadedFields(driver, caller), Flat(caller));
}
