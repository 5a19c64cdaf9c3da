// The anonymizing options window and the attention dialog: which switches OK takes over and stores,
// what Cancel and the close box leave, and when the warning shows.
#include "CDicomFile.h"
#include "MacTestSupport.h"
#include "NSAnonymizingAttention.h"
#include "NSAnonymizingOptions.h"
#include "NSApplication.h"
#include "NSAutoNames.h"
#include "NSMacTestDriver.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSWindow.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QPushButton>
#include <algorithm>
#include <array>

namespace
{
// Every test begins with all switches on and ends with the global array as it was before. The
// tests share g_uAnonOptions with the rest of the process, so a switch left off here would reach
// whatever test runs next.
class AnonOptions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The copy has to come first, because the load below overwrites the same global array.
        std::copy(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), saved.begin());
        LoadAnonymizingOptions(); // nothing stored: every switch on
    }
    void TearDown() override { std::copy(saved.begin(), saved.end(), std::begin(g_uAnonOptions)); }

    static std::vector<int> Switches()
    {
        return std::vector<int>(std::begin(g_uAnonOptions), std::end(g_uAnonOptions));
    }
    // Reads the store itself, not the global array. A missing key gives an empty vector and an
    // entry that is no whole number gives -1, so neither can pass for a switch that is off.
    static std::vector<int> StoredSwitches()
    {
        std::vector<int> out;
        if (auto a = NSUserDefaults::standardUserDefaults().arrayForKey(QStringLiteral("Anonymizing Options")))
            for (const QJsonValue& v : *a)
                out.push_back(v.toInt(-1));
        return out;
    }

    // Built before SetUp runs, so the load there already works within this home.
    MacHomeScope home;
    NSMacTestDriver driver;
    std::array<unsigned char, kAnonOptionCount> saved{};
};
} // namespace

TEST_F(AnonOptions, AFirstLaunchShowsEveryBoxOnAndCancelOrTheCloseBoxChangesNothing)
{
    EXPECT_FALSE(NSAnonymizingAttention::isNeeded());
    for (bool closeBox : {false, true})
    {
        NSAnonymizingOptions w;
        int on = 0;
        // The answer is only queued here and runs inside runModal() below, so the count is filled
        // in by the time it is checked.
        driver.answerModal(
            [&](QWidget* win)
            {
                for (const auto& b : NSAnonymizingOptions::kBoxes)
                    on += w.outlet<QCheckBox>(b.name)->isChecked();
                // The boxes are changed before leaving, otherwise unchanged switches would not
                // prove that the edits were dropped.
                w.outlet<QPushButton>("buttonUncheckAll")->click();
                w.outlet<QCheckBox>("checkAttention2")->setChecked(false);
                if (closeBox)
                    win->close();
                else
                    w.outlet<QPushButton>("buttonCancel")->click();
            });
        EXPECT_EQ(w.runModal(), 0);
        // 40 boxes stand for 41 switches: number 37 has no box.
        EXPECT_EQ(on, 40);
        EXPECT_EQ(Switches(), std::vector<int>(41, 1));
    }
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().hasKey(QStringLiteral("Anonymizing Options")));
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(AnonOptions, OKStoresTheFortyBoxesAndLeavesSwitch37)
{
    // Both values are tried, since with one alone an OK that wrote a constant into switch 37 could
    // go unnoticed.
    for (unsigned char uid37 : {0, 1})
    {
        // The OK of the first pass leaves most switches off, so the second needs a fresh start.
        std::fill(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), 1);
        g_uAnonOptions[37] = uid37;
        NSAnonymizingOptions w;
        driver.answerModal(
            [&](QWidget*)
            {
                w.outlet<QPushButton>("buttonUncheckAll")->click();
                // Uncheck All touches only the 36 attribute boxes.
                EXPECT_TRUE(w.outlet<QCheckBox>("checkUseAutoNames")->isChecked());
                w.outlet<QCheckBox>("checkStudyID")->setChecked(true);
                w.outlet<QCheckBox>("checkRemoveAllPN")->setChecked(false);
                // A mixed state counts as off.
                auto* mixed = w.outlet<QCheckBox>("checkAttention2");
                mixed->setTristate(true);
                // Qt's isChecked() is true for a partly checked box, so this state tells a plain
                // isChecked() reading from a test for fully checked.
                mixed->setCheckState(Qt::PartiallyChecked);
                w.outlet<QPushButton>("buttonOK")->click();
            });
        EXPECT_EQ(w.runModal(), 1);
        std::vector<int> expected(41, 0);
        expected[34] = 1; // Study ID
        expected[36] = 1;
        // Boxes 36 and 39 were left ticked, while 38 and 40 are the two switched off by hand.
        expected[37] = uid37;
        expected[39] = 1;
        EXPECT_EQ(Switches(), expected);
        EXPECT_EQ(StoredSwitches(), expected);
    }
    // Check All then OK turns the 36 attributes on and keeps the other boxes as they show.
    NSAnonymizingOptions w;
    driver.answerModal(
        [&](QWidget*)
        {
            w.outlet<QPushButton>("buttonCheckAll")->click();
            EXPECT_FALSE(w.outlet<QCheckBox>("checkRemoveAllPN")->isChecked());
            w.outlet<QPushButton>("buttonOK")->click();
        });
    EXPECT_EQ(w.runModal(), 1);
    // Switch 37 is 1 here because the last pass of the loop set it so.
    std::vector<int> expected(41, 1);
    expected[38] = expected[40] = 0;
    EXPECT_EQ(Switches(), expected);
    // The store reads back the same on the next launch.
    std::fill(std::begin(g_uAnonOptions), std::end(g_uAnonOptions), 0);
    // The array was zeroed just before, so the ones can only come from the store.
    LoadAnonymizingOptions();
    EXPECT_EQ(Switches(), expected);
    // In Python a bool also passes isinstance(x, int); comparing the exact type rules out stored
    // true and false.
    EXPECT_EQ(RunPython("import json,sys; a=json.load(open(sys.argv[1]))['Anonymizing Options'];"
                        "print(len(a), all(type(x) is int for x in a))",
                        NSUserDefaults::standardUserDefaults().path()),
              "41 True");
}

TEST_F(AnonOptions, TheAutomaticNamesRunAsASheetThatStoresItself)
{
    NSAnonymizingOptions w;
    QWidget* parent = nullptr;
    driver.answerModal(
        [&](QWidget*)
        {
            w.outlet<QPushButton>("buttonAutoNames")->click();
            w.outlet<QPushButton>("buttonCancel")->click();
        });
    // Second answer in the queue: the first goes to the options window, this one to the sheet its
    // button opens.
    driver.answerModal(
        [&](QWidget* sheet)
        {
            parent = NSWindow::sheetParent(sheet);
            sheet->findChild<NSTextField*>("textFieldName")->typeStringValue("STUDY");
            sheet->findChild<QPushButton*>("buttonOK")->click();
        });
    EXPECT_EQ(w.runModal(), 0);
    EXPECT_EQ(parent, w.window());
    // The options window was cancelled, yet the name stays, because the sheet's own OK wrote it.
    EXPECT_EQ(NSAutoNames::readStore()[0], "STUDY");
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST_F(AnonOptions, TheWarningShowsWhileAnIdentifyingSwitchIsOffUntilItIsTurnedOffForGood)
{
    for (int option : {22, 17, 3, 13, 21, 23})
    {
        g_uAnonOptions[option] = 0;
        EXPECT_TRUE(NSAnonymizingAttention::isNeeded()) << option;
        // Switched back on so that the next option is tested as the only one off.
        g_uAnonOptions[option] = 1;
    }
    g_uAnonOptions[20] = 0; // Patient ID alone is no reason to warn
    EXPECT_FALSE(NSAnonymizingAttention::isNeeded());

    g_uAnonOptions[23] = 0;
    // Whatever the user does the caller goes on; without the box ticked the warning stays on.
    driver.answerModal([](QWidget* w) { w->close(); });
    NSAnonymizingAttention::showIfNeeded();
    EXPECT_EQ(g_uAnonOptions[39], 1);
    driver.answerModal(
        [](QWidget* w)
        {
            w->findChild<QCheckBox*>("checkDontShowAgain")->setChecked(true);
            w->findChild<QPushButton*>("buttonOK")->click();
        });
    NSAnonymizingAttention::showIfNeeded();
    EXPECT_EQ(g_uAnonOptions[39], 0);
    // Checked with ASSERT because indexing an empty result on the next line would be undefined.
    ASSERT_EQ(StoredSwitches().size(), 41u);
    EXPECT_EQ(StoredSwitches()[39], 0);
    // Switch 23 is still off, so switch 39 alone keeps the warning away.
    EXPECT_FALSE(NSAnonymizingAttention::isNeeded());
    NSAnonymizingAttention::showIfNeeded(); // no window: a modal run here would go unanswered
    EXPECT_EQ(driver.unansweredModals, 0);
}
