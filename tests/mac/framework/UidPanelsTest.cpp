// The UID generator (kinds under their roots, checked by pydicom; Copy of the field's text) and the
// choice of UIDs to replace.
#include "CDicom.h"
#include "MacTestSupport.h"
#include "NSChangeUIDs.h"
#include "NSMacTestDriver.h"
#include "NSTextField.h"
#include "NSUIDGenerator.h"
#include "PanelTestSupport.h"
#include "UIDRootsScope.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <set>

namespace
{
// Clicks the controls of two UID dialogs by name and reads the results from their fields and
// answers. The helper reads the generator's text field, from which the first test collects a UID
// at opening and after each click. Where a dialog runs modally, its clicks are handed to the
// driver before runModal, because runModal returns only once the dialog has closed.
QString UID(NSUIDGenerator& panel)
{
    return panel.outlet<NSTextField>("textFieldUID")->stringValue();
}
} // namespace

TEST(NSUIDGeneratorTest, EachKindUnderItsRootValidAndNew)
{
    // The scope comes before the panel, because the panel already shows a UID when it opens and
    // that UID is checked against a root too.
    UIDRootsScope roots;
    NSUIDGenerator panel;
    ASSERT_NE(panel.window(), nullptr);
    struct Made
    {
        QString uid;
        const char* root;
    };
    std::vector<Made> made = {{UID(panel), "1.2.826.0.1.3680043.77.1"}}; // shown at opening
    // Each step pairs a control with the root expected after its click: ending in 1 for SOP
    // instances, 2 for series and 3 for studies. The generate button has to stay with the kind
    // chosen before it.
    const std::pair<const char*, const char*> steps[] = {
        {"radioSeriesInstanceUID", "1.2.826.0.1.3680043.77.2"},
        {"buttonGenerate", "1.2.826.0.1.3680043.77.2"},
        {"radioStudyInstanceUID", "1.2.826.0.1.3680043.77.3"},
        {"buttonGenerate", "1.2.826.0.1.3680043.77.3"},
        {"radioSOPInstanceUID", "1.2.826.0.1.3680043.77.1"},
        {"buttonGenerate", "1.2.826.0.1.3680043.77.1"},
        {"radioSOPInstanceUID", "1.2.826.0.1.3680043.77.1"}, // a second click keeps the kind
    };
    for (const auto& [control, root] : steps)
    {
        Click(panel, control);
        made.push_back({UID(panel), root});
    }
    std::set<QString> distinct;
    QStringList all;
    for (const Made& m : made)
    {
        SCOPED_TRACE(m.uid.toStdString());
        // The added dot keeps a root ending in 77.1 from matching a UID that goes on as 77.12.
        EXPECT_TRUE(m.uid.startsWith(QString::fromLatin1(m.root) + u'.'));
        distinct.insert(m.uid);
        all << m.uid;
    }
    // One UID at opening and seven clicks make 8, all different, so a click on the kind already
    // chosen gives a new UID as well.
    EXPECT_EQ(distinct.size(), made.size());
    for (const char* radio : {"radioSOPInstanceUID", "radioSeriesInstanceUID", "radioStudyInstanceUID"})
        EXPECT_EQ(panel.outlet<QRadioButton>(radio)->isChecked(),
                  std::string(radio) == "radioSOPInstanceUID");

    // pydicom's own check of form and length.
    EXPECT_EQ(RunPython("import sys\nfrom pydicom.uid import UID\n"
                        "print(all(UID(u).is_valid for u in sys.argv[1].split(',')))",
                        all.join(u',')),
              "True");
}

TEST(NSUIDGeneratorTest, CopyPutsTheFieldsTextOnTheClipboardAndOKAnswersOne)
{
    NSMacTestDriver driver;
    NSUIDGenerator panel;
    driver.answerModal(
        [&](QWidget*)
        {
            // The typed text replaces the generated UID, which shows that Copy takes what the
            // field holds and not the last UID made.
            ASSERT_TRUE(
                panel.outlet<NSTextField>("textFieldUID")->typeStringValue(QStringLiteral("1.2.3.44")));
            Click(panel, "buttonCopyToPasteboard");
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1.2.3.44"));
            Click(panel, "buttonOK");
        });
    EXPECT_EQ(panel.runModal(), 1);

    NSUIDGenerator closed;
    // Closing the window without a button answers 0, as Cancel does in the other dialog.
    driver.answerModal([&](QWidget*) { closed.close(); });
    EXPECT_EQ(closed.runModal(), 0);
}

TEST(NSChangeUIDsTest, AllOnAtOpeningAndTheAnswersAfterOK)
{
    NSMacTestDriver driver;
    NSChangeUIDs panel;
    const char* const boxes[] = {"checkSOPInstanceUID", "checkSeriesInstanceUID", "checkStudyInstanceUID"};
    driver.answerModal(
        [&](QWidget*)
        {
            for (const char* box : boxes)
            {
                // Each box is seen on before the click turns it off, so the three false answers
                // below must come from the clicks.
                EXPECT_TRUE(panel.outlet<QCheckBox>(box)->isChecked()) << box;
                Click(panel, box);
            }
            Click(panel, "buttonOK");
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_FALSE(panel.changeSOPInstanceUID());
    EXPECT_FALSE(panel.changeSeriesInstanceUID());
    EXPECT_FALSE(panel.changeStudyInstanceUID());

    NSChangeUIDs cancelled;
    // The getters report the boxes even after Cancel: the series box stays off although the answer
    // is 0. A caller must therefore look at the answer of runModal before using them.
    driver.answerModal(
        [&](QWidget*)
        {
            Click(cancelled, "checkSeriesInstanceUID");
            Click(cancelled, "buttonCancel");
        });
    EXPECT_EQ(cancelled.runModal(), 0);
    EXPECT_TRUE(cancelled.changeSOPInstanceUID());
    EXPECT_FALSE(cancelled.changeSeriesInstanceUID());
}
