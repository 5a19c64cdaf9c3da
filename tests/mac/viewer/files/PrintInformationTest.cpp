// The paper print options window: what it shows on first use and from stored choices, how scope and
// range choices move, and what OK and Cancel leave in the user defaults.
#include "FilesTestSupport.h"

#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSPrintInformation.h"
#include "NSUserDefaults.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// The name must be that of a button the window has, since the result is used without a null check.
bool On(NSPrintInformation& w, const char* radio)
{
    return w.radioButton(radio)->isChecked();
}

// A key that was not stored gives an empty array, so a comparison with the expected choices fails
// cleanly instead of reading an empty optional.
QJsonArray Stored(const char* key)
{
    return NSUserDefaults::standardUserDefaults()
        .arrayForKey(QString::fromLatin1(key))
        .value_or(QJsonArray());
}
} // namespace

TEST(PrintInformation, FirstUseShowsTheDefaultsAndCancelStoresNothing)
{
    MacHomeScope home;
    QTemporaryDir dir;
    WriteImage(dir.filePath("A.dcm"), {"frames=12"});
    const auto series = ReadSeries({dir.filePath("A.dcm")});
    NSPrintInformation w;
    w.setSeries(series.get());
    // The range is set by setSeries, before the window is asked for. It is zero-based with both
    // ends included, so 12 frames give 0 to 11.
    EXPECT_EQ(w.getImageFrom(), 0);
    EXPECT_EQ(w.getImageTo(), 11);
    ASSERT_NE(w.window(), nullptr);
    EXPECT_TRUE(w.checkBoxPrintCompanyInfo()->isChecked());
    EXPECT_TRUE(On(w, "radioPrintCurrentSeries"));
    EXPECT_FALSE(On(w, "radioPrintCurrentStudy"));
    EXPECT_TRUE(On(w, "radioPrintAllImages"));
    EXPECT_EQ(w.comboImagesPerPageBox()->indexOfSelectedItem(), 0);
    EXPECT_EQ(w.comboImagesPerPageBox()->itemObjectValueAtIndex(0), QStringLiteral("1"));
    EXPECT_EQ(w.comboPrintImageFrom()->numberOfItems(), 12);
    // The item index is the image number itself. The label has leading spaces, so a comparison
    // with a plain "11" would fail.
    EXPECT_EQ(w.comboPrintImageTo()->itemObjectValueAtIndex(11), QStringLiteral("  11"));
    EXPECT_EQ(w.comboPrintImageTo()->indexOfSelectedItem(), 11);
    EXPECT_EQ(w.textFieldCompanyName()->text(), QStringLiteral("Foo Imaging Co."));
    EXPECT_EQ(w.textFieldPhone()->text(), QStringLiteral("Tel: 801-555-5555, FAX: 801-555-5556"));

    NSMacTestDriver driver;
    // The answer is queued first because runModal returns only once a button has ended the dialog.
    driver.answerModal(
        [&w](QWidget*)
        {
            // Both edits come before Cancel, so a window that stored its choices as they change
            // would be caught by the hasKey checks below.
            w.textFieldCompanyName()->setText(QStringLiteral("Changed"));
            w.radioButton("radioPrintCurrentStudy")->click();
            w.radioButton("buttonCancel")->click();
        });
    EXPECT_EQ(w.runModal(), 0);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().hasKey(QStringLiteral("Print Content")));
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().hasKey(QStringLiteral("Company Info")));
}

TEST(PrintInformation, ScopeAndRangeChoicesAndWhatOKStores)
{
    MacHomeScope home;
    // The items are, in order, company block, scope, images-per-page index and image choice. Here
    // that is off, current series, index 2 and the image range, as the checks after the window
    // opens show.
    NSUserDefaults::standardUserDefaults().setObject_forKey(QJsonArray{0, 0, 2, 2},
                                                            QStringLiteral("Print Content"));
    QTemporaryDir dir;
    WriteImage(dir.filePath("A.dcm"), {"frames=8"});
    const auto series = ReadSeries({dir.filePath("A.dcm")});
    NSPrintInformation w;
    w.setSeries(series.get());
    ASSERT_NE(w.window(), nullptr);
    EXPECT_FALSE(w.checkBoxPrintCompanyInfo()->isChecked());
    EXPECT_TRUE(On(w, "radioPrintImageRange"));
    EXPECT_EQ(w.comboImagesPerPageBox()->indexOfSelectedItem(), 2);

    // The study scope clears and disables the image choices; the series scope brings the range back.
    w.radioButton("radioPrintCurrentStudy")->click();
    EXPECT_EQ(w.getPrintType(), 1);
    for (const char* radio : {"radioPrintAllImages", "radioPrintCurrentImage", "radioPrintImageRange"})
    {
        EXPECT_FALSE(On(w, radio)) << radio;
        EXPECT_FALSE(w.radioButton(radio)->isEnabled()) << radio;
    }
    EXPECT_FALSE(w.comboPrintImageFrom()->isEnabled());
    EXPECT_EQ(w.comboPrintImageFrom()->indexOfSelectedItem(), -1);
    EXPECT_FALSE(w.textFieldTo()->isEnabled());
    w.radioButton("radioPrintCurrentSeries")->click();
    EXPECT_TRUE(On(w, "radioPrintImageRange"));
    EXPECT_TRUE(w.comboPrintImageTo()->isEnabled());
    // With 8 frames the last index is 7, so the end of the range is selected again after the study
    // scope had set its combo boxes to no selection.
    EXPECT_EQ(w.comboPrintImageTo()->indexOfSelectedItem(), 7);

    // From above To pulls To up; To below From pulls From down: the range never reverses.
    w.comboPrintImageTo()->clickItemAtIndex(5);
    // To stands at 5, so choosing 6 for From moves To to 6 as well. Choosing 3 for To afterwards
    // lowers From from 6 to 3.
    w.comboPrintImageFrom()->clickItemAtIndex(6);
    EXPECT_EQ(w.getImageFrom(), 6);
    EXPECT_EQ(w.getImageTo(), 6);
    EXPECT_EQ(w.comboPrintImageTo()->indexOfSelectedItem(), 6);
    w.comboPrintImageTo()->clickItemAtIndex(3);
    EXPECT_EQ(w.getImageFrom(), 3);
    EXPECT_EQ(w.comboPrintImageFrom()->indexOfSelectedItem(), 3);

    NSMacTestDriver driver;
    driver.answerModal(
        [&w](QWidget*)
        {
            // A click toggles the box. It starts unchecked from the stored 0, so this turns it on
            // and a 1 is stored.
            w.checkBoxPrintCompanyInfo()->click();
            w.comboImagesPerPageBox()->clickItemAtIndex(4);
            w.radioButton("radioPrintCurrentImage")->click();
            w.textFieldEmail()->setText(QStringLiteral("desk@example.org"));
            w.radioButton("buttonOK")->click();
        });
    EXPECT_EQ(w.runModal(), 1);
    // Company block on, scope still the series, index 4 from the combo box, and 1 for the current
    // image. The range chosen earlier is not among the stored items.
    EXPECT_EQ(Stored("Print Content"), (QJsonArray{1, 0, 4, 1}));
    const QJsonArray company = Stored("Company Info");
    // The size is asserted before items 0 and 4 are read. The untouched name is stored along with
    // the edited e-mail line, so OK writes the whole block and not just the changes.
    ASSERT_EQ(company.size(), 5);
    EXPECT_EQ(company[0].toString(), QStringLiteral("Foo Imaging Co."));
    EXPECT_EQ(company[4].toString(), QStringLiteral("desk@example.org"));
}
