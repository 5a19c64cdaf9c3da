// Text fields with their delegates and number formatters, titled boxes and combo boxes, from code
// and from .ui files.
#include "BundleUi.h"
#include "NSBox.h"
#include "NSBundle.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSNib.h"
#include "NSNumberFormatter.h"
#include "NSTextField.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// One delegate for both kinds of control: it counts selections and ends of editing and keeps the
// text after each edit. The tests read from it which changes were reported and, just as much,
// which were not.
struct Recorder : NSComboBoxDelegate
{
    std::vector<QString> changes; // the control's text at each edit
    int selections = 0;
    int ends = 0;
    void controlTextDidChange(const NSNotification& n) override
    {
        EXPECT_EQ(n.name(), NSControlTextDidChangeNotification);
        // The notification carries only a general object, so the casts find out which control sent
        // it.
        if (auto* field = dynamic_cast<NSTextField*>(n.object()))
            changes.push_back(field->stringValue());
        else if (auto* combo = dynamic_cast<NSComboBox*>(n.object()))
            changes.push_back(combo->stringValue());
    }
    void controlTextDidEndEditing(const NSNotification&) override { ++ends; }
    void comboBoxSelectionDidChange(const NSNotification& n) override
    {
        EXPECT_EQ(n.name(), NSComboBoxSelectionDidChangeNotification);
        ++selections;
    }
};

// Decimal formatter with a point and at most the given number of fraction digits. The separator is
// set here rather than left to the default, because the tests compare texts written with a point.
std::shared_ptr<NSNumberFormatter> Decimal(NSUInteger digits)
{
    auto f = std::make_shared<NSNumberFormatter>();
    f->setNumberStyle(NSNumberFormatterDecimalStyle);
    f->setMaximumFractionDigits(digits);
    f->setDecimalSeparator(QStringLiteral("."));
    return f;
}
} // namespace

TEST(NSNumberFormatterTest, TextsOfNumbersAndWhichTextsAreNumbers)
{
    NSNumberFormatter whole; // no style: whole numbers only
    auto decimal = Decimal(9);
    NSNumberFormatter comma;
    comma.setNumberStyle(NSNumberFormatterDecimalStyle);
    comma.setDecimalSeparator(QStringLiteral(","));
    comma.setMaximumFractionDigits(2);
    // The shown texts are rounded, not cut, and 168.5 goes up to 169. Zeros at the end are
    // dropped, so 2.004 with two digits is "2", and a small negative number that rounds to zero
    // loses its minus sign.
    struct Case
    {
        const NSNumberFormatter* f;
        double number;
        const char* text;
    } shown[] = {
        {&whole, 168.5, "169"},
        {&whole, -0.2, "0"},
        {decimal.get(), 1000 / 66.7, "14.992503748"},
        {decimal.get(), 25, "25"},
        {decimal.get(), 333.33, "333.33"},
        {decimal.get(), -0.0000000001, "0"},
        {&comma, 2.5, "2,5"},
        {&comma, 2.004, "2"},
    };
    for (const Case& c : shown)
        EXPECT_EQ(c.f->stringFromNumber(c.number), QString::fromLatin1(c.text)) << c.text;

    // partial tells whether the text may stand in a field during typing, number what it is worth
    // as a finished text. The two answers are independent: "-" may stand because digits can
    // follow, yet is no number, while " 7 " is refused during typing but reads as 7.
    // "1.1234567891" fails both, having ten fraction digits where nine are allowed.
    struct Typed
    {
        const NSNumberFormatter* f;
        const char* text;
        bool partial;
        std::optional<double> number;
    } typed[] = {
        {&whole, "", true, std::nullopt},
        {&whole, "1024", true, 1024.0},
        {&whole, "-", true, std::nullopt},
        {&whole, "12.", false, std::nullopt},
        {&whole, "1a", false, std::nullopt},
        {&whole, " 7 ", false, 7.0},
        {decimal.get(), "66.", true, 66.0},
        {decimal.get(), "66.7", true, 66.7},
        {decimal.get(), ".5", true, 0.5},
        {decimal.get(), "1.1234567891", false, std::nullopt},
        {decimal.get(), "1,5", false, std::nullopt},
        {decimal.get(), "1.2.3", false, std::nullopt},
        {&comma, "1,25", true, 1.25},
        {&comma, "1.25", false, std::nullopt},
    };
    for (const Typed& t : typed)
    {
        const QString text = QString::fromLatin1(t.text);
        EXPECT_EQ(t.f->isPartialStringValid(text), t.partial) << t.text;
        EXPECT_EQ(t.f->numberFromString(text), t.number) << t.text;
    }

    NSNumberFormatter bounded;
    bounded.setMinimum(0);
    bounded.setMaximum(100);
    EXPECT_FALSE(bounded.isPartialStringValid(QStringLiteral("-1")));
    EXPECT_FALSE(bounded.isPartialStringValid(QStringLiteral("101")));
    // The maximum itself is allowed. The bounds already apply during typing, so 101 is refused
    // before the edit ends.
    EXPECT_TRUE(bounded.isPartialStringValid(QStringLiteral("100")));
    EXPECT_EQ(bounded.numberFromString(QStringLiteral("101")), std::nullopt);
}

TEST(NSTextFieldTest, EveryUserEditReachesTheDelegateAndRefusedTextNeverEntersTheField)
{
    NSTextField field;
    Recorder delegate;
    field.setDelegate(&delegate);
    auto whole = std::make_shared<NSNumberFormatter>();
    field.setFormatter(whole);
    field.setIntegerValue(512); // the program's value: no notice
    EXPECT_TRUE(delegate.changes.empty());
    EXPECT_EQ(field.integerValue(), 512);

    // With the whole text selected, the first key replaces 512 instead of adding to it.
    field.selectAll();
    NSMacTestDriver::pressKey(&field, Qt::Key_1, QStringLiteral("1"));
    NSMacTestDriver::pressKey(&field, Qt::Key_Period, QStringLiteral(".")); // refused by the formatter
    NSMacTestDriver::pressKey(&field, Qt::Key_A, QStringLiteral("a"));      // refused
    NSMacTestDriver::pressKey(&field, Qt::Key_0, QStringLiteral("0"));
    NSMacTestDriver::pressKey(&field, Qt::Key_Backspace);
    // Three notices for five keys: the two refused ones change nothing and so report nothing, and
    // the backspace turns "10" into "1".
    EXPECT_EQ(delegate.changes,
              (std::vector<QString>{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1")}));
    EXPECT_EQ(field.stringValue(), QStringLiteral("1"));

    // False means that the formatter refused the text; the field keeps what it had.
    EXPECT_FALSE(field.typeStringValue(QStringLiteral("3.5")));
    EXPECT_EQ(field.stringValue(), QStringLiteral("1"));
    EXPECT_TRUE(field.typeStringValue(QString())); // emptying is an edit like any other
    EXPECT_EQ(delegate.changes.back(), QString());
    // An empty field counts as 0, though the formatter itself finds no number in an empty text.
    EXPECT_EQ(field.integerValue(), 0);

    int actions = 0;
    field.setAction([&] { ++actions; });
    field.typeStringValue(QStringLiteral("1024"));
    // Return both ends the editing and sends the action, each once.
    NSMacTestDriver::pressKey(&field, Qt::Key_Return);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_EQ(field.intValue(), 1024);

    NSTextField times;
    times.setFormatter(Decimal(9));
    times.setDoubleValue(1000 / 66.7);
    EXPECT_EQ(times.stringValue(), QStringLiteral("14.992503748"));
    // The value comes back with the nine digits shown, not as the full quotient 14.9925037481...,
    // so setting a number and reading it again can lose digits.
    EXPECT_DOUBLE_EQ(times.doubleValue(), 14.992503748);
    // Reading as an integer cuts the fraction off: 14, where rounding would give 15.
    EXPECT_EQ(times.integerValue(), 14);
    EXPECT_TRUE(times.typeStringValue(QStringLiteral("333.33")));
    EXPECT_DOUBLE_EQ(times.doubleValue(), 333.33);

    NSTextField plain; // without a formatter the number at the start counts
    plain.setStringValue(QStringLiteral("12.7 mm"));
    EXPECT_DOUBLE_EQ(plain.doubleValue(), 12.7);
    EXPECT_EQ(plain.integerValue(), 12);
    plain.setEditable(false);
    // A field that is not editable refuses typed text, even without a formatter.
    EXPECT_FALSE(plain.typeStringValue(QStringLiteral("3")));
}

TEST(NSComboBoxTest, ItemsSelectionTextAndWhoHearsOfWhichChange)
{
    NSComboBox combo;
    Recorder delegate;
    int actions = 0;
    combo.setDelegate(&delegate);
    combo.setAction([&] { ++actions; });
    combo.addItemsWithObjectValues({QStringLiteral("Top Left"), QStringLiteral("Top")});
    combo.addItemWithObjectValue(QStringLiteral("Centre"));
    EXPECT_EQ(combo.numberOfItems(), 3);
    EXPECT_EQ(combo.itemObjectValueAtIndex(2), QStringLiteral("Centre"));
    // An index past the last item gives an empty text.
    EXPECT_EQ(combo.itemObjectValueAtIndex(3), QString());
    // Later counts are taken relative to this one, so they do not depend on how many notices the
    // filling caused.
    const int afterFill = delegate.selections; // the first item added becomes the selection

    combo.selectItemAtIndex(2); // the program: the delegate hears, the action is not sent
    EXPECT_EQ(combo.indexOfSelectedItem(), 2);
    EXPECT_EQ(delegate.selections, afterFill + 1);
    EXPECT_EQ(actions, 0);
    combo.clickItemAtIndex(1); // the user
    EXPECT_EQ(combo.indexOfSelectedItem(), 1);
    EXPECT_EQ(delegate.selections, afterFill + 2);
    EXPECT_EQ(actions, 1);
    combo.deselectItemAtIndex(1);
    // With the selection taken away, the index is -1.
    EXPECT_EQ(combo.indexOfSelectedItem(), -1);

    combo.setEditable(true);
    combo.setStringValue(QStringLiteral("  12"));
    // Text set by the program is not reported as an edit, just as with a text field.
    EXPECT_TRUE(delegate.changes.empty());
    // Leading blanks are skipped when the text is read as a number.
    EXPECT_EQ(combo.integerValue(), 12);
    combo.lineEdit()->selectAll();
    NSMacTestDriver::pressKey(combo.lineEdit(), Qt::Key_7, QStringLiteral("7"));
    // The selected text was replaced by the key, so the single notice carries "7" and not "  127".
    EXPECT_EQ(delegate.changes, std::vector<QString>{QStringLiteral("7")});
    // Typed text does not become an item of the list.
    EXPECT_EQ(combo.numberOfItems(), 3);
    combo.removeAllItems();
    EXPECT_EQ(combo.numberOfItems(), 0);
}

TEST(NSNibTest, TextFieldsBoxesAndCombosComeFromUiFiles)
{
    QTemporaryDir bundle;
    // Number style and fraction digits are given as properties of the fields, without any
    // formatter in the file; the checks below expect the fields to have one all the same.
    ASSERT_TRUE(InstallBundleUi(bundle, QStringLiteral("TextProbe"), R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>TextProbe</class>
<widget class="QWidget" name="TextProbe">
 <layout class="QVBoxLayout" name="layout">
  <item><widget class="NSBox" name="box"><property name="title"><string>Size</string></property>
   <layout class="QVBoxLayout" name="inner">
    <item><widget class="NSTextField" name="width"><property name="numberStyle" stdset="0"><string>integer</string></property></widget></item>
    <item><widget class="NSTextField" name="time"><property name="numberStyle" stdset="0"><string>decimal</string></property><property name="maximumFractionDigits" stdset="0"><number>2</number></property></widget></item>
   </layout></widget></item>
  <item><widget class="NSComboBox" name="combo"><item><property name="text"><string>One</string></property></item><item><property name="text"><string>Two</string></property></item></widget></item>
 </layout>
</widget>
<customwidgets><customwidget><class>NSBox</class><extends>QGroupBox</extends><container>1</container></customwidget>
<customwidget><class>NSTextField</class><extends>QLineEdit</extends></customwidget>
<customwidget><class>NSComboBox</class><extends>QComboBox</extends></customwidget></customwidgets>
</ui>)"));
    std::unique_ptr<QWidget> w(NSNib::instantiate(QStringLiteral("TextProbe")));
    // Comes before the assertion so that it also happens when the load failed and the test ends
    // there.
    NSBundle::setMainBundlePath(QString());
    ASSERT_NE(w, nullptr);
    // The search is by name for any widget and the cast then tests the class, so a widget made as
    // another class ends as null, just like a missing one. The assertion below covers both.
    auto* box = dynamic_cast<NSBox*>(w->findChild<QWidget*>(QStringLiteral("box")));
    auto* width = dynamic_cast<NSTextField*>(w->findChild<QWidget*>(QStringLiteral("width")));
    auto* time = dynamic_cast<NSTextField*>(w->findChild<QWidget*>(QStringLiteral("time")));
    auto* combo = dynamic_cast<NSComboBox*>(w->findChild<QWidget*>(QStringLiteral("combo")));
    ASSERT_TRUE(box && width && time && combo);
    EXPECT_EQ(box->title(), QStringLiteral("Size"));
    box->setTitle(QStringLiteral("New Size: 1.00 KB"));
    EXPECT_EQ(box->title(), QStringLiteral("New Size: 1.00 KB"));
    // Widgets of the layout inside the box are children of the box itself, not of the window.
    EXPECT_EQ(width->parentWidget(), box);
    ASSERT_NE(width->formatter(), nullptr);
    EXPECT_FALSE(width->typeStringValue(QStringLiteral("1.5")));
    ASSERT_NE(time->formatter(), nullptr);
    EXPECT_TRUE(time->typeStringValue(QStringLiteral("1.25")));
    // Two fraction digits are allowed: 1.25 fits, while 1.255 has three and is refused rather than
    // rounded.
    EXPECT_FALSE(time->typeStringValue(QStringLiteral("1.255")));
    ASSERT_EQ(combo->numberOfItems(), 2);
    EXPECT_EQ(combo->itemObjectValueAtIndex(1), QStringLiteral("Two"));
}
