// The annotation entry dialog: the text in the file's character set, "From Header..." and its link, the
// length limit, the frame-range box and the font chooser.
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CDlgAddAnnotation.h"
#include "CFontDialog.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
// Opens a generated file as a series, which the caller owns and keeps alive while a dialog holds
// its raw pointer. A failed open is recorded with EXPECT, because ASSERT cannot be used in a
// function that returns a value, so the test runs on with the series it got.
std::unique_ptr<CDicomSeries> OpenFixture(const char* name)
{
    const QString dir = ScriptFiles("tests/windows/views/make_annotation_files.py");
    auto pSeries = std::make_unique<CDicomSeries>();
    CStringA path((dir + "/" + name).toLocal8Bit().constData());
    EXPECT_TRUE(pSeries->OpenFile(path)) << name;
    return pSeries;
}

// The cast gives null for another widget class and callers use the result unchecked, so control
// 7008 has to stay a line edit.
QLineEdit* TextBox(CDialog& d)
{
    return qobject_cast<QLineEdit*>(d.GetDlgItem(7008)->GetWidget());
}

// click() runs the connected handlers before it returns, so a test can read what the button
// changed on its next line.
void ClickButton(CDialog& d, int id)
{
    qobject_cast<QAbstractButton*>(d.GetDlgItem(id)->GetWidget())->click();
}
} // namespace

// Runs three dialogs through one fake header picker. Patient Name (0010,0010) must leave the
// annotation linked to its element, while Rows (0028,0010) must give plain text, both in an
// annotation linked before and in a new one.
TEST(CDlgAddAnnotation, FromHeaderLinksPatientNameButNotAPixelModuleElement)
{
    CWinTestDriver driver;
    auto pSeries = OpenFixture("latin1.dcm");
    CDlgAddAnnotation dlg(nullptr, pSeries.get(), 20);
    int presetGroup = 0, presetElement = 0;
    // The handler captures pick by reference, so assigning to it later changes what the following
    // dialogs receive.
    struct Pick
    {
        int group, element;
        const char16_t* value;
    } pick{0x0010, 0x0010, u"M\u00fcller^Hans"};
    dlg.m_fnPickFromHeader = [&](CDicomSeries* pShown, UINT nHelp, int& nGroup, int& nElement, CString& strValue)
    {
        EXPECT_EQ(pShown, pSeries.get());
        EXPECT_EQ(nHelp, 0x20000u + 1009u);
        // On entry the two numbers hold the element the picker should open on, -1 when nothing is
        // linked. They are saved before the lines below overwrite them with the choice.
        presetGroup = nGroup;
        presetElement = nElement;
        nGroup = pick.group;
        nElement = pick.element;
        strValue = pick.value;
        return true;
    };
    driver.AnswerModal(
        [&](CDialog& d)
        {
            ClickButton(d, 8010);
            EXPECT_EQ(TextBox(d)->text(), QString::fromUtf16(pick.value));
            d.SendMessage(WM_COMMAND, IDOK);
        });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(presetGroup, -1);
    EXPECT_EQ(std::string(dlg.m_annotation.GetText()), "M\xfcller^Hans"); // Latin-1 bytes
    ASSERT_TRUE(dlg.m_annotation.IsConnectedWithTag());
    EXPECT_EQ(dlg.m_annotation.GetTag()->GetGroup(), 0x0010);
    EXPECT_EQ(dlg.m_annotation.GetTag()->GetElement(), 0x0010);

    // Edited again: the viewer opens on the linked element; a Rows value is taken as text, unlinked.
    CDlgAddAnnotation edit(nullptr, pSeries.get(), 12);
    edit.m_annotation = dlg.m_annotation;
    // A copy of the handler keeps the same captured references, so these dialogs also read pick
    // and report into presetGroup.
    edit.m_fnPickFromHeader = dlg.m_fnPickFromHeader;
    pick = {0x0028, 0x0010, u"64"};
    CDlgAddAnnotation rows(nullptr, pSeries.get(), 12);
    rows.m_fnPickFromHeader = dlg.m_fnPickFromHeader;
    // The edited annotation presets group 0x0010 from its earlier link and the new one presets -1.
    // Both end with the text "64" and no link.
    for (auto [p, preset] : {std::pair{&edit, 0x0010}, std::pair{&rows, -1}})
    {
        driver.AnswerModal(
            [](CDialog& d)
            {
                ClickButton(d, 8010);
                d.SendMessage(WM_COMMAND, IDOK);
            });
        ASSERT_EQ(p->DoModal(), IDOK);
        EXPECT_EQ(presetGroup, preset);
        EXPECT_STREQ(p->m_annotation.GetText(), "64");
        // A text from an element that cannot be linked no longer follows the element linked before.
        EXPECT_FALSE(p->m_annotation.IsConnectedWithTag());
    }
}

// Latin-1 has no Greek letters, so OK must warn and leave the dialog running with the text still
// editable. The same Greek text goes through unchanged when the file's character set is UTF-8.
TEST(CDlgAddAnnotation, TextTheCharacterSetCannotHoldKeepsTheDialogOpen)
{
    CWinTestDriver driver;
    const QString greek = QString::fromUtf8("\xce\x93\xce\xb5\xce\xb9\xce\xac");
    {
        auto pSeries = OpenFixture("latin1.dcm");
        CDlgAddAnnotation dlg(nullptr, pSeries.get(), 12);
        bool stayed = false;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                TextBox(d)->setText(greek);
                d.SendMessage(WM_COMMAND, IDOK);
                // SendMessage returns after OK has been handled, so this tells a refused OK from
                // an accepted one. The value is kept in a local because the second OK ends the
                // dialog.
                stayed = d.IsModal();
                TextBox(d)->setText(QString::fromUtf8("Caf\xc3\xa9"));
                d.SendMessage(WM_COMMAND, IDOK);
            });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(stayed);
        ASSERT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(driver.messages[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        // The accented letter is two bytes in the UTF-8 literal typed above but the single byte E9
        // in the Latin-1 file, so this compares stored bytes, not characters.
        EXPECT_EQ(std::string(dlg.m_annotation.GetText()), "Caf\xe9");
    }
    {
        auto pSeries = OpenFixture("utf8.dcm");
        CDlgAddAnnotation dlg(nullptr, pSeries.get(), 12);
        driver.AnswerModal(
            [&](CDialog& d)
            {
                TextBox(d)->setText(greek);
                d.SendMessage(WM_COMMAND, IDOK);
            });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // The driver is shared with the block above, so a count still at 1 means that the UTF-8
        // dialog added no warning.
        EXPECT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(std::string(dlg.m_annotation.GetText()), greek.toStdString());
    }
}

// The limit works while typing, not at OK: after 65 keys the box already holds 64 characters, and
// those are what the annotation stores.
TEST(CDlgAddAnnotation, SixtyFifthCharacterCannotBeTyped)
{
    CWinTestDriver driver;
    auto pSeries = OpenFixture("utf8.dcm");
    CDlgAddAnnotation dlg(nullptr, pSeries.get(), 12);
    driver.AnswerModal(
        [](CDialog& d)
        {
            CWinTestDriver::TypeText(TextBox(d), QString(65, QChar('a')));
            EXPECT_EQ(TextBox(d)->text().size(), 64);
            d.SendMessage(WM_COMMAND, IDOK);
        });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.m_annotation.GetText()), std::string(64, 'a'));
}

// The document's switch is on for both files, yet the box is enabled and checked only for
// ct10.dcm. The switch alone must not tick a box that the series leaves disabled.
TEST(CDlgAddAnnotation, RangeBoxFollowsTheFramesAndTheDocumentSwitch)
{
    CWinTestDriver driver;
    CDicomDoc doc;
    doc.m_bApplyAnnotationsToRange = true;
    for (auto [file, enabled] : {std::pair{"latin1.dcm", false}, std::pair{"ct10.dcm", true}})
    {
        auto pSeries = OpenFixture(file);
        CDlgAddAnnotation dlg(&doc, pSeries.get(), 12);
        // Both start at the opposite of the expected value, so the test fails if the callback
        // never runs.
        bool boxEnabled = !enabled, boxChecked = !enabled;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                auto* box = qobject_cast<QAbstractButton*>(d.GetDlgItem(6503)->GetWidget());
                boxEnabled = box->isEnabled();
                boxChecked = box->isChecked();
                d.SendMessage(WM_COMMAND, IDCANCEL);
            });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(boxEnabled, enabled) << file;
        EXPECT_EQ(boxChecked, enabled) << file;
    }
}

// The chooser works in pixels and the annotation in points, so a height is converted both ways
// with the screen's resolution. The sign of the answered height is dropped, and the weight passes
// through as it is.
TEST(CDlgAddAnnotation, FontChooserSizeIsStoredInPointsWithTheWeightAsChosen)
{
    CWinTestDriver driver;
    auto pSeries = OpenFixture("utf8.dcm");
    // The font button, then OK.
    const auto chooseFontThenOk = [](CDialog& d)
    {
        ClickButton(d, 8009);
        d.SendMessage(WM_COMMAND, IDOK);
    };
    // Screen resolution, height the chooser answers, size stored.
    const struct
    {
        // Size is the height without its sign, times 72, divided by the resolution: 20 * 72 / 120
        // = 12, and 15 * 72 / 96 = 11.25, stored as 11.
        int ppi, height, size;
    } cases[] = {{96, -16, 12}, {120, -20, 12}, {96, 15, 11}, {144, -38, 19}};
    for (const auto& c : cases)
    {
        driver.pixelsPerInch = c.ppi;
        // Emptied on each pass so that the count of 1 below covers this dialog alone.
        driver.fontRequests.clear();
        driver.fontAnswer = [&](LOGFONT& f, DWORD)
        {
            f.lfHeight = c.height;
            f.lfWeight = 600;
            f.lfItalic = 1;
            std::u16string face = u"Courier New";
            std::copy(face.begin(), face.end(), f.lfFaceName);
            // std::copy writes the letters without a terminator, so the zero is added by hand.
            f.lfFaceName[face.size()] = 0;
            return IDOK;
        };
        CDlgAddAnnotation dlg(nullptr, pSeries.get(), 20);
        driver.AnswerModal(chooseFontThenOk);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        ASSERT_EQ(driver.fontRequests.size(), 1u);
        // Without CF_INITTOLOGFONTSTRUCT the Windows font chooser ignores the font passed in and
        // would not open on the current size.
        EXPECT_EQ(driver.fontRequests[0].flags, DWORD(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT));
        // The way in: 20 points at 96 pixels per inch is 26.67, rounded to 27 and passed as -27.
        // The minus sign asks for character height rather than cell height.
        EXPECT_EQ(driver.fontRequests[0].font.lfHeight, -MulDiv(20, c.ppi, 72)) << c.ppi;
        EXPECT_EQ(dlg.m_annotation.GetFontSize(), c.size) << c.ppi << " " << c.height;
        // After the dialog this height is in points too, no longer the pixels the chooser
        // answered.
        EXPECT_EQ(dlg.m_logFont.lfHeight, c.size);
        EXPECT_EQ(dlg.m_annotation.GetFontWeight(), 600); // not rounded to 400 or 800
        EXPECT_TRUE(dlg.m_annotation.GetItalics());
        EXPECT_STREQ(dlg.m_annotation.GetFontName(), "Courier New");
    }

    // Editing: the chooser starts from the edited annotation's face and size; Cancel changes nothing.
    driver.pixelsPerInch = 96;
    driver.fontRequests.clear();
    // Drops the last handler, which refers to a loop variable that no longer exists, and leaves
    // the chooser to end as cancelled.
    driver.fontAnswer = nullptr;
    CDlgAddAnnotation edit(nullptr, pSeries.get(), 12);
    edit.m_annotation.SetFontName("Courier New");
    edit.m_annotation.SetFontSize(30);
    driver.AnswerModal(chooseFontThenOk);
    ASSERT_EQ(edit.DoModal(), IDOK);
    ASSERT_EQ(driver.fontRequests.size(), 1u);
    // 30 points * 96 / 72 = 40. The 12 given to the constructor would have asked for -16, so the
    // edited annotation's own size wins.
    EXPECT_EQ(driver.fontRequests[0].font.lfHeight, -40);
    EXPECT_EQ(CString(driver.fontRequests[0].font.lfFaceName), u"Courier New");
    EXPECT_EQ(edit.m_annotation.GetFontSize(), 30);
}
