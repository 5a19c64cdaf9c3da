// The kit's controls (ticked sliders, steppers, indicators, segments, radio matrices), open and save
// panels and sheets as the driver answers them, and help anchors.
#include "BundleUi.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSHelpManager.h"
#include "NSLevelIndicator.h"
#include "NSMacTestDriver.h"
#include "NSMatrix.h"
#include "NSNib.h"
#include "NSOpenPanel.h"
#include "NSSegmentedControl.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSWindow.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

TEST(NSSliderTest, TickMarksSpreadOverTheRangeAndUserValuesSnapToThem)
{
    NSSlider slider;
    int actions = 0;
    slider.setAction([&] { ++actions; });
    slider.setMinValue(0);
    slider.setMaxValue(8);
    // Five marks over 0 to 8 lie (8 - 0) / (5 - 1) = 2 apart, at 0, 2, 4, 6 and 8, so both ends
    // carry one. 5.2 is 1.2 away from mark 4 but only 0.8 from mark 6.
    slider.setNumberOfTickMarks(5);
    EXPECT_EQ(slider.tickMarkValueAtIndex(0), 0);
    EXPECT_EQ(slider.tickMarkValueAtIndex(4), 8);
    EXPECT_EQ(slider.closestTickMarkValueToValue(5.2), 6);
    slider.setIntValue(3); // the program's value stays and sends nothing
    EXPECT_EQ(slider.intValue(), 3);
    EXPECT_EQ(actions, 0);
    // Turned on only after 3 was set, so the slider starts between the marks 2 and 4 and the first
    // step lands on one.
    slider.setAllowsTickMarkValuesOnly(true);
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd); // the user: 4, a mark
    EXPECT_EQ(slider.intValue(), 4);
    // 5 is 1 away from 4 and from 6, so this pins the tie to the upper mark. Were it to fall back
    // to 4, single steps upwards could not leave that mark.
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd); // 5 snaps to the nearer mark 6
    EXPECT_EQ(slider.intValue(), 6);
    slider.triggerAction(QAbstractSlider::SliderPageStepAdd); // past the end: the last mark
    EXPECT_EQ(slider.intValue(), 8);
    EXPECT_EQ(actions, 3);
    // No call here sets a tick position; the slider has to come to TicksBelow by itself.
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);

    NSStepper stepper;
    // The stepper adds to the slider's counter, so the 4 expected below is the slider's three user
    // steps plus one stepUp(). setIntValue(2) must add nothing.
    stepper.setAction([&] { ++actions; });
    stepper.setMaxValue(4);
    stepper.setIntValue(2);
    stepper.stepUp();
    EXPECT_EQ(stepper.intValue(), 3);
    EXPECT_EQ(actions, 4);

    NSLevelIndicator level;
    level.setMaxValue(4);
    level.setDoubleValue(1);
    EXPECT_EQ(level.doubleValue(), 1);
    // value() is on another scale than doubleValue(): 1 of 4 is a quarter, and 250 is a quarter of
    // 1000.
    EXPECT_EQ(level.value(), 250);
}

TEST(NSSegmentedControlTest, SelectOneKeepsTheChoiceAndMomentaryForgetsIt)
{
    NSSegmentedControl control;
    control.setSegmentCount(3);
    control.setLabel_forSegment(QStringLiteral("B"), 1);
    control.setTag_forSegment(7, 1);
    std::vector<long> seen;
    // Notes the selection while the action runs. In momentary mode the clicked segment can be read
    // at that moment, but selectedSegment() is -1 again once click() has returned.
    control.setAction([&] { seen.push_back(control.selectedSegment()); });
    control.buttonForSegment(1)->click();
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_EQ(control.selectedTag(), 7);
    EXPECT_TRUE(control.buttonForSegment(1)->isChecked());
    control.setTrackingMode(NSSegmentSwitchTrackingMomentary);
    control.buttonForSegment(2)->click();
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_EQ(seen, (std::vector<long>{1, 2}));
    EXPECT_EQ(control.labelForSegment(1), QStringLiteral("B"));
}

TEST(NSOpenPanelTest, TheDriverRecordsPanelsAndAnswersOrCancels)
{
    NSMacTestDriver driver;
    // Answers are used from the front, one for each panel run. The first run gets the two paths,
    // the second the nullopt, which cancels, and the third finds none left.
    driver.panelAnswers.push_back(QStringList{QStringLiteral("/data/a"), QStringLiteral("/data/b")});
    driver.panelAnswers.push_back(std::nullopt);
    NSOpenPanel open = NSOpenPanel::openPanel();
    open.setCanChooseFiles(false);
    open.setCanChooseDirectories(true);
    open.setPrompt(QStringLiteral("Select"));
    open.setTitle(QStringLiteral("Select Folder"));
    ASSERT_EQ(open.runModal(), NSModalResponseOK);
    EXPECT_EQ(open.URL().toLocalFile(), QStringLiteral("/data/a"));
    EXPECT_EQ(open.URLs().size(), 1u); // one item unless several are allowed
    EXPECT_EQ(open.runModal(), NSModalResponseCancel);
    // A cancelled run leaves no URL, so the pick of the run before must not linger in the reused
    // panel.
    EXPECT_TRUE(open.URL().isEmpty());
    NSSavePanel save = NSSavePanel::savePanel();
    save.setAllowedFileTypes({QStringLiteral("txt")});
    EXPECT_EQ(save.runModal(), NSModalResponseCancel);
    // Running out of answers also cancels, but it is counted. The nullopt given on purpose is not,
    // hence 1 and not 2.
    EXPECT_EQ(driver.unansweredPanels, 1);
    // Cancelled and unanswered panels are recorded too: indices 0 and 1 are the two runs of the
    // open panel, index 2 is the save panel.
    ASSERT_EQ(driver.panels.size(), 3u);
    EXPECT_TRUE(driver.panels[0].open);
    EXPECT_FALSE(driver.panels[0].canChooseFiles);
    EXPECT_TRUE(driver.panels[0].canChooseDirectories);
    EXPECT_EQ(driver.panels[0].title, QStringLiteral("Select Folder"));
    EXPECT_EQ(driver.panels[0].prompt, QStringLiteral("Select"));
    EXPECT_FALSE(driver.panels[2].open);
    EXPECT_EQ(driver.panels[2].allowedFileTypes, QStringList{QStringLiteral("txt")});
}

TEST(NSWindowTest, ASheetRunsModalToItsParentAndTheDriverAnswersIt)
{
    NSMacTestDriver driver;
    QWidget parent, sheet;
    NSWindow::beginSheet(&parent, &sheet);
    EXPECT_EQ(NSWindow::attachedSheet(&parent), &sheet);
    EXPECT_EQ(NSWindow::sheetParent(&sheet), &parent);
    Qt::WindowModality seen = Qt::NonModal;
    // Has to be queued before runModalForWindow, which does not return until something stops it.
    // The modality is noted inside the callback because it is the state during the run that
    // matters.
    driver.answerModal(
        [&](QWidget* w)
        {
            seen = w->windowModality();
            NSApp->stopModalWithCode(1);
        });
    EXPECT_EQ(NSApp->runModalForWindow(&sheet), 1);
    EXPECT_EQ(seen, Qt::WindowModal);
    NSWindow::endSheet(&parent, &sheet);
    NSWindow::orderOut(&sheet);
    EXPECT_EQ(NSWindow::attachedSheet(&parent), nullptr);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(NSHelpManagerTest, AnchorsOpenTheirPageInTheMainBundlesBook)
{
    QTemporaryDir bundle;
    // Makes Contents on the way as well. QFile creates no folders, so opening Info.json below
    // would fail without it.
    QDir().mkpath(bundle.filePath(QStringLiteral("Contents/Resources")));
    QFile info(bundle.filePath(QStringLiteral("Contents/Info.json")));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(QJsonDocument(QJsonObject{{QStringLiteral("CFBundleHelpBookName"), QStringLiteral("Book")}}).toJson());
    info.close();
    NSBundle::setMainBundlePath(bundle.path());
    NSMacTestDriver driver;
    // The anchor becomes the file name of a page in the book's folder. No such page is written
    // here, so the driver records the URL whether or not the file exists.
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("file_open_series"));
    // An empty anchor opens nothing, so one page is expected after two calls.
    NSHelpManager::sharedHelpManager().openHelpAnchor_inBook(QString(), QStringLiteral("Book"));
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_EQ(driver.helpPages[0].toLocalFile(),
              bundle.filePath(QStringLiteral("Contents/Resources/Book/file_open_series.html")));
    // The main bundle path outlives the test while the temporary folder does not, so it is put
    // back for the tests that follow.
    NSBundle::setMainBundlePath(QString());
}

TEST(NSMatrixTest, CellsNamedInTheUiFileBecomeRadioRows)
{
    QTemporaryDir bundle;
    ASSERT_TRUE(InstallBundleUi(bundle, QStringLiteral("MatrixProbe"), R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>MatrixProbe</class>
<widget class="QWidget" name="MatrixProbe">
 <layout class="QVBoxLayout" name="layout">
  <item><widget class="NSMatrix" name="destination"><property name="cells" stdset="0"><stringlist><string>Here</string><string>Above</string></stringlist></property></widget></item>
  <item><widget class="NSSlider" name="slider"/></item>
 </layout>
</widget>
<customwidgets><customwidget><class>NSMatrix</class><extends>QWidget</extends></customwidget>
<customwidget><class>NSSlider</class><extends>QSlider</extends></customwidget></customwidgets>
</ui>)"));
    std::unique_ptr<QWidget> w(NSNib::instantiate(QStringLiteral("MatrixProbe")));
    // Can be cleared at once: the widgets are built by now, and nothing below looks in the bundle.
    NSBundle::setMainBundlePath(QString());
    ASSERT_NE(w, nullptr);
    auto* matrix = dynamic_cast<NSMatrix*>(w->findChild<QWidget*>(QStringLiteral("destination")));
    ASSERT_NE(matrix, nullptr);
    EXPECT_NE(dynamic_cast<NSSlider*>(w->findChild<QWidget*>(QStringLiteral("slider"))), nullptr);
    ASSERT_EQ(matrix->numberOfRows(), 2);
    EXPECT_EQ(matrix->cellAtRow_column(1, 0)->text(), QStringLiteral("Above"));
    // The cells start with none chosen, and -1 says so.
    EXPECT_EQ(matrix->selectedRow(), -1);
    int actions = 0;
    matrix->setAction([&] { ++actions; });
    // Selecting by program moves the choice without an action; the click further down moves it and
    // sends one.
    matrix->selectCellAtRow_column(1, 0);
    EXPECT_EQ(matrix->selectedRow(), 1);
    EXPECT_EQ(actions, 0);
    matrix->cellAtRow_column(0, 0)->click();
    EXPECT_EQ(matrix->selectedRow(), 0);
    EXPECT_EQ(actions, 1);
}
