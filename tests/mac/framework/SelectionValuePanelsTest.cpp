// The feather and selection-pixels panels: slider, stepper and text field follow each other, the
// answers and the help anchors.
#include "MacTestSupport.h"
#include "NSFeather.h"
#include "NSMacTestDriver.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"

#include <QAbstractButton>

// Drives two pixel-count panels through their real controls and reads the answer back with
// getPixels. The first test changes one control at a time and checks that the other two and
// getPixels agree. The second runs the panels modally, so each answer is queued on the driver
// before runModal, which returns only once the panel is closed.
TEST(NSFeatherTest, SliderStepperAndFieldFollowEachOther)
{
    NSFeather panel;
    ASSERT_NE(panel.window(), nullptr);
    auto* slider = panel.outlet<NSSlider>("sliderPixels");
    auto* stepper = panel.outlet<NSStepper>("stepperPixels");
    auto* field = panel.outlet<NSTextField>("textFieldPixels");
    ASSERT_TRUE(slider && stepper && field);
    EXPECT_EQ(field->stringValue(), QString::number(panel.getPixels())); // shown at load

    // The new value is read back instead of assumed, so the test does not depend on the number
    // shown at load. That number must lie at least two below the maximum, as the stepper adds one
    // more.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the user moves the slider
    const int moved = slider->intValue();
    EXPECT_EQ(stepper->intValue(), moved);
    EXPECT_EQ(field->intValue(), moved);

    stepper->stepUp();
    EXPECT_EQ(slider->intValue(), moved + 1);
    EXPECT_EQ(field->intValue(), moved + 1);
    EXPECT_EQ(panel.getPixels(), moved + 1);

    ASSERT_TRUE(field->typeStringValue(QStringLiteral("12")));
    EXPECT_EQ(panel.getPixels(), 12);
    EXPECT_EQ(stepper->intValue(), 12);
    EXPECT_FALSE(field->typeStringValue(QStringLiteral("1.5")));
    // Whole numbers are accepted however large; only the value is limited. The field itself is
    // compared after the end of editing, which is announced by hand here.
    ASSERT_TRUE(field->typeStringValue(QStringLiteral("100000"))); // past the range: the slider's end
    EXPECT_EQ(panel.getPixels(), slider->maxValue());
    panel.controlTextDidEndEditing(NSNotification(NSControlTextDidEndEditingNotification, field));
    EXPECT_EQ(field->intValue(), slider->maxValue());
}

TEST(NSFeatherTest, AnswersAndHelpAnchors)
{
    HelpBookScope book;
    NSMacTestDriver driver;
    NSFeather feather;
    ASSERT_NE(feather.window(), nullptr);
    driver.answerModal(
        [&](QWidget*)
        {
            feather.outlet<NSTextField>("textFieldPixels")->typeStringValue(QStringLiteral("7"));
            NSMacTestDriver::click(feather.outlet<QAbstractButton>("buttonOK"));
        });
    EXPECT_EQ(feather.runModal(), 1);
    EXPECT_EQ(feather.getPixels(), 7); // still there after the window closed
    driver.answerModal([&](QWidget*)
                       { NSMacTestDriver::click(feather.outlet<QAbstractButton>("buttonCancel")); });
    EXPECT_EQ(feather.runModal(), 0);
    driver.answerModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(feather.runModal(), 0);
    // This panel was given no anchor, so helpPages[0] shows the page it names itself.
    NSMacTestDriver::click(feather.outlet<QAbstractButton>("buttonHelp"));

    NSSelectPixels pixels;
    pixels.setHelpAnchor(QStringLiteral("selection_modify_trace_contour"));
    ASSERT_NE(pixels.window(), nullptr);
    NSMacTestDriver::click(pixels.outlet<QAbstractButton>("buttonHelp"));
    driver.answerModal([&](QWidget*) { NSMacTestDriver::click(pixels.outlet<QAbstractButton>("buttonOK")); });
    EXPECT_EQ(pixels.runModal(), 1);
    // Stops here on a wrong count, because the next lines index both entries in click order.
    ASSERT_EQ(driver.helpPages.size(), 2u);
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("Book/selection_feather.html")));
    EXPECT_TRUE(driver.helpPages[1].toLocalFile().endsWith(
        QStringLiteral("Book/selection_modify_trace_contour.html")));
    EXPECT_EQ(driver.unansweredModals, 0);
}
