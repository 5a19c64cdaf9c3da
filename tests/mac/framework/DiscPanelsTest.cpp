// The disc behaviour, new-DICOMDIR and disc-writing progress panels, driven offscreen.
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSLevelIndicator.h"
#include "NSLoadStudy.h"
#include "NSMacTestDriver.h"
#include "NSMatrix.h"
#include "NSNewDICOMDIR.h"
#include "NSProgressIndicator.h"
#include "NSSelectCDBehavior.h"
#include "NSUserDefaults.h"
#include "NSWriteSeries.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace
{
std::vector<bool> Radios(NSWindowController& panel, std::initializer_list<const char*> names)
{
    // The states come back in the order of the names, so a test can compare a whole group with one
    // vector.
    std::vector<bool> on;
    for (const char* name : names)
        on.push_back(panel.outlet<QRadioButton>(name)->isChecked());
    return on;
}
} // namespace

TEST(NSSelectCDBehaviorTest, FirstUseShowsTheDefaultsAndOKStoresTheChoicesPlusThree)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    std::vector<bool> autorun, compression;
    NSSelectCDBehavior panel;
    driver.answerModal(
        [&](QWidget*)
        {
            // Read before the clicks below, so these are the defaults with nothing stored: the
            // second autorun choice and "as is" for compression.
            autorun = Radios(panel, {"radioButton1", "radioButton2", "radioButton3"});
            compression = Radios(panel, {"radioButtonJPEG2000", "radioButtonJPEG", "radioButtonAsIs"});
            panel.outlet<QRadioButton>("radioButton1")->click();
            panel.outlet<QRadioButton>("radioButtonJPEG")->click();
            panel.outlet<QPushButton>("buttonOK")->click();
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(autorun, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(compression, (std::vector<bool>{false, false, true}));
    // Selections count from 0 in the order of the buttons, so radioButton1 is 0 and
    // radioButtonJPEG, second in its group, is 1.
    EXPECT_EQ(panel.getSelection(), 0);
    EXPECT_EQ(panel.getCompressionSelection(), 1);
    EXPECT_EQ(Radios(panel, {"radioButton1", "radioButton2", "radioButton3"}),
              (std::vector<bool>{true, false, false}));
    NSUserDefaults& d = NSUserDefaults::standardUserDefaults();
    // Stored as the selection plus three: 0 becomes 3 and 1 becomes 4. Code that reads these keys
    // has to take the three off again.
    EXPECT_EQ(d.integerForKey(QStringLiteral("CD Autorun Behavior")), 3);
    EXPECT_EQ(d.integerForKey(QStringLiteral("CD Compression Method")), 4);
    // The window stays open after OK until the caller closes it; closing it then ends nothing.
    EXPECT_TRUE(panel.window()->isVisible());
    panel.close();

    // The next panel reads the stored choices back.
    NSSelectCDBehavior again;
    // The window is asked for before the selections are read, without any modal run.
    again.window();
    EXPECT_EQ(again.getSelection(), 0);
    EXPECT_EQ(again.getCompressionSelection(), 1);
}

TEST(NSSelectCDBehaviorTest, TheCloseBoxIsCancelAndStoresNothing)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    NSSelectCDBehavior panel;
    driver.answerModal(
        [&](QWidget* w)
        {
            // A choice is changed first, so the missing keys below show that closing drops it.
            panel.outlet<QRadioButton>("radioButton3")->click();
            w->close(); // the close box
        });
    // The close box must end the modal run by itself, with the same 0 as the Cancel button further
    // down.
    EXPECT_EQ(panel.runModal(), 0);
    EXPECT_EQ(driver.unansweredModals, 0);
    // Asks whether the key exists, since reading an integer could not tell a missing key from a
    // stored 0.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().hasKey(QStringLiteral("CD Autorun Behavior")));
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().hasKey(QStringLiteral("CD Compression Method")));

    NSSelectCDBehavior cancelled;
    driver.answerModal([&](QWidget*) { cancelled.outlet<QPushButton>("buttonCancel")->click(); });
    EXPECT_EQ(cancelled.runModal(), 0);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().hasKey(QStringLiteral("CD Autorun Behavior")));
}

TEST(NSNewDICOMDIRTest, OKWaitsForAFolderAndStoresTheDestinationRow)
{
    MacHomeScope home;
    HelpBookScope book;
    // Stored before the panel is made, and different from the row chosen later, so both the
    // reading and the writing of the key can be seen.
    NSUserDefaults::standardUserDefaults().setInteger_forKey(1, QStringLiteral("New DICOMDIR Folder"));
    NSMacTestDriver driver;
    // An answer without a value is a cancelled panel; the second Browse click gets the folder.
    driver.panelAnswers.push_back(std::nullopt);
    driver.panelAnswers.push_back(QStringList{QStringLiteral("/data/study")});
    NSNewDICOMDIR panel;
    std::vector<bool> okEnabled;
    long rowAtLoad = -1;
    driver.answerModal(
        [&](QWidget*)
        {
            auto* ok = panel.outlet<QPushButton>("buttonOK");
            // Taken before any click, so this is the row the panel read from the stored setting.
            rowAtLoad = panel.getDestination();
            okEnabled.push_back(ok->isEnabled());
            panel.outlet<QPushButton>("buttonBrowse")->click(); // cancelled
            // The cancelled choice leaves the folder unset and OK disabled.
            okEnabled.push_back(ok->isEnabled());
            panel.outlet<QPushButton>("buttonBrowse")->click();
            okEnabled.push_back(ok->isEnabled());
            panel.outlet<QCheckBox>("subfolders")->setChecked(true);
            // Moves the destination from the stored row 1 to row 0, which is the value expected in
            // the defaults after OK.
            panel.outlet<NSMatrix>("destination")->cellAtRow_column(0, 0)->click();
            panel.outlet<QPushButton>("buttonHelp")->click();
            ok->click();
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(rowAtLoad, 1);
    EXPECT_EQ(okEnabled, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(panel.getFolder(), QStringLiteral("/data/study"));
    EXPECT_TRUE(panel.includeSubFolders());
    EXPECT_EQ(panel.getDestination(), 0);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("New DICOMDIR Folder")), 0);
    // The cancelled panel is recorded too, so both Browse clicks are counted.
    ASSERT_EQ(driver.panels.size(), 2u);
    EXPECT_EQ(driver.panels[0].title, QStringLiteral("Select Folder"));
    EXPECT_EQ(driver.panels[0].prompt, QStringLiteral("Select"));
    EXPECT_TRUE(driver.panels[0].canChooseDirectories);
    EXPECT_FALSE(driver.panels[0].canChooseFiles);
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("/Book/file_create_new_dicomdir.html")))
        << driver.helpPages[0].toLocalFile().toStdString();

    // The close box is Cancel and stores nothing.
    NSNewDICOMDIR closed;
    driver.answerModal([&](QWidget* w) { w->close(); });
    EXPECT_EQ(closed.runModal(), 0);
    EXPECT_EQ(closed.getDestination(), 0); // the stored row 0 again
}

TEST(NSWriteSeriesTest, BarsTakeTheirRangesAndCancelOnlyRaisesTheFlag)
{
    NSMacTestDriver driver;
    NSWriteSeries writer;
    QWidget* w = writer.window();
    ASSERT_NE(w, nullptr);
    // A session does not block as runModal does, so the test can set values and run the events
    // itself, as a caller does between two files.
    NSModalSession session = NSApp->beginModalSessionForWindow(w);
    // The maximum is set before the position, for the series bar as for the file bar.
    writer.setSeriesMaxValue(4);
    writer.setSeriesPosition(1);
    writer.setSeriesText(QStringLiteral("Writing series 1 of 4..."));
    writer.setFileMaxValue(10);
    writer.setFilePosition(5);
    writer.setFileText(QStringLiteral("Writing file 5 of 10..."));
    EXPECT_EQ(writer.outlet<NSProgressIndicator>("progressSeries")->maxValue(), 4);
    EXPECT_EQ(writer.outlet<NSProgressIndicator>("progressSeries")->doubleValue(), 1);
    // The underlying value is on a scale of 1000: 5 of 10 gives 500, while maxValue and
    // doubleValue keep the caller's units.
    EXPECT_EQ(writer.outlet<NSProgressIndicator>("progressFile")->value(), 500);
    EXPECT_EQ(writer.outlet<QLabel>("textFieldFile")->text(), QStringLiteral("Writing file 5 of 10..."));
    EXPECT_FALSE(writer.getCancel());
    // Posted, not clicked directly, so Cancel takes effect only when the session next runs its
    // events.
    NSMacTestDriver::postClick(writer.outlet<QPushButton>("buttonCancel"));
    // The session goes on after Cancel and the window stays visible. The flag is the one sign of
    // it, so the writing code must ask getCancel itself.
    EXPECT_EQ(NSApp->runModalSession(session), NSModalResponseContinue);
    EXPECT_TRUE(writer.getCancel());
    EXPECT_TRUE(w->isVisible());
    // Ends the session begun above before its window is closed.
    NSApp->endModalSession(session);
    writer.close();

    NSLoadStudy load;
    load.window();
    load.setStudyMaxValue(2);
    load.setStudyPosition(1);
    load.setSeriesText(QStringLiteral("Series"));
    EXPECT_EQ(load.outlet<NSLevelIndicator>("levelStudy")->doubleValue(), 1);
    // 1 of 2 is 500 on the same scale of 1000.
    EXPECT_EQ(load.outlet<NSLevelIndicator>("levelStudy")->value(), 500);
    EXPECT_EQ(load.outlet<QLabel>("textFieldSeries")->text(), QStringLiteral("Series"));
}
