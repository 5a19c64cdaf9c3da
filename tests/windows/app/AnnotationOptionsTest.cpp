// The annotation option commands through the application: font setup, other options and the default
// annotations editor with its dictionary browser; what reaches the user options, the core's switches and
// the profile, read back by Python's INI parser and across a restart.
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDisplaySwitches.h"
#include "CDlgAnnotationFontSetup.h"
#include "CDlgDefaultAnnotations.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CSpinButtonCtrl.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "MCDlgTagDictionary.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace
{
// Puts the static and global switches back when a test ends. They outlive the application object,
// so a changed value would leak into the next test. Being a destructor, it also runs when an
// ASSERT leaves the test early.
struct SwitchesGuard
{
    ~SwitchesGuard()
    {
        CDicomDir::m_bOneSeriesPerMGFile = true;
        CDicomDir::m_bOneSeriesPerUSFile = false;
        CDicomFile::SetDisableUndoInUS(false);
        g_DisplaySwitches = CDisplaySwitches();
    }
};

// Sends the click as a command message straight to the dialog and does not touch the widget. This
// works for a label as well as a button, but it does not flip a check box; Toggle is for that.
void Press(CDialog& d, int id)
{
    d.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED));
}

// The control must be a line edit: for another kind of widget the cast gives null.
QString Text(CDialog& d, int id)
{
    return qobject_cast<QLineEdit*>(d.GetDlgItem(id)->GetWidget())->text();
}

void SetText(CDialog& d, int id, const QString& text)
{
    qobject_cast<QLineEdit*>(d.GetDlgItem(id)->GetWidget())->setText(text);
}

// Steps one arrow click at a time, so a count larger than the range shows where the value stops.
// The id is that of the arrows, not of the edit field beside them.
void Spin(CDialog& d, int id, bool up, int times)
{
    for (int i = 0; i < times; ++i)
        CSpinButtonCtrl::Step(d.GetDlgItem(id)->GetWidget(), up);
}

bool Checked(CDialog& d, int id)
{
    return qobject_cast<QAbstractButton*>(d.GetDlgItem(id)->GetWidget())->isChecked();
}

// Clicks the widget itself, so that its check state changes along with the notification.
void Toggle(CDialog& d, int id)
{
    qobject_cast<QAbstractButton*>(d.GetDlgItem(id)->GetWidget())->click();
}

// The profile as an object of sections, each an object of keys. Values are strings, so numbers are
// compared as text. A missing section or key reads as an empty string and fails the comparison
// without stopping the test.
QJsonObject Ini(const ProfileScope& scope)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadIniWithPython(scope.IniPath()))).object();
}
} // namespace

TEST(AnnotationFontSetupCommand, EditsColoursFontsAndFactorsAndRefusesAFactorOutOfRange)
{
    // Scope, driver and guard stand outside the inner block so that they outlive the application;
    // the profile is read back after it has gone.
    ProfileScope scope;
    CWinTestDriver driver;
    SwitchesGuard guard;
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        driver.colorAnswer = [](COLORREF, COLORREF*, COLORREF& chosen)
        {
            chosen = RGB(1, 2, 3);
            return IDOK;
        };
        driver.fontAnswer = [](LOGFONT& f, DWORD)
        {
            // The face name is cleared first because only five letters are copied over it:
            // "Verdana" would otherwise turn into "Arialna".
            std::fill(std::begin(f.lfFaceName), std::end(f.lfFaceName), u'\0');
            std::u16string arial = u"Arial";
            std::copy(arial.begin(), arial.end(), f.lfFaceName);
            f.lfWeight = 700;
            f.lfHeight = -19; // 14 points at 96 pixels per inch
            return IDOK;
        };
        auto check = [&](CDlgAnnotationFontSetup& e)
        {
            // Fresh options.
            EXPECT_EQ(Text(e, 7025), "Verdana");
            EXPECT_EQ(Text(e, 7024), "Verdana");
            EXPECT_EQ(e.m_fontAnnotationSample.Spec().face, u"Verdana");
            EXPECT_EQ(e.m_fontAnnotationSample.Spec().height, -13);
            // Colours are stored with red in the lowest byte, so 0x0080FF is red 255, green 128,
            // blue 0. It is the same value as the decimal 33023 used further down.
            EXPECT_EQ(e.m_btnAnnotationColor.m_crColor, 0x0080FFu);
            EXPECT_EQ(e.m_btnROIColor.m_crColor, 0xFFE0A4u);
            EXPECT_EQ(e.m_btnOverlayColor.m_crColor, 0xFF80FFu);
            EXPECT_EQ(Text(e, 7027), "40");
            EXPECT_EQ(Text(e, 7028), "40");
            EXPECT_EQ(Text(e, 7026), "1");
            // The line width's arrows stop at 3 and at 1, the factors' at 80.
            Spin(e, 6008, true, 5);
            EXPECT_EQ(Text(e, 7026), "3");
            Spin(e, 6008, false, 5);
            EXPECT_EQ(Text(e, 7026), "1");
            // Leaves the width at 2, so that the stored value can be told from the fresh 1.
            Spin(e, 6008, true, 1);
            Spin(e, 6010, true, 50);
            EXPECT_EQ(Text(e, 7028), "80");
            // The label beside a colour chooses it as its button does.
            Press(e, 2015);
            EXPECT_EQ(e.m_btnPolylineColor.m_crColor, RGB(1, 2, 3));
            Press(e, 8039);
            ASSERT_EQ(driver.fontRequests.size(), 1u);
            // The font dialog opens with the stored size, here 12 points: 12 x 96 / 72 = 16
            // pixels, negative because it is a character height.
            EXPECT_EQ(driver.fontRequests[0].font.lfHeight, -16);
            EXPECT_EQ(CString(driver.fontRequests[0].font.lfFaceName), u"Verdana");
            EXPECT_EQ(Text(e, 7025), "Arial");
            EXPECT_EQ(e.m_fontAnnotationSample.Spec().weight, 700);
            // The sample takes over face and weight but keeps its own height, whatever size was
            // chosen.
            EXPECT_EQ(e.m_fontAnnotationSample.Spec().height, -13);
            // 90 is refused with the range prompt and the dialog stays.
            SetText(e, 7027, "90");
            Press(e, IDOK);
            EXPECT_TRUE(e.IsModal());
            ASSERT_EQ(driver.messages.size(), 1u);
            EXPECT_EQ(driver.messages[0].text, u"Please enter an integer between 12 and 80.");
            // The dialog already shows the new colour, yet the refused OK has stored nothing, not
            // even the fields that were valid.
            EXPECT_EQ(g_pUserOptions->m_clrPolyline, 33023u);
            SetText(e, 7027, "55");
            Press(e, IDOK);
        };
        // The answer has to be in place before the command runs, because the dialog is modal and
        // RunCommand returns only after it has closed.
        AnswerModalAs(driver, check);
        app.GetMainFrame()->RunCommand(ID_ANNOTATION_FONT_SETUP);
        const CUserOptions& o = *g_pUserOptions;
        EXPECT_EQ(o.m_clrPolyline, RGB(1, 2, 3));
        EXPECT_EQ(o.m_fontAnnotation.strFace, u"Arial");
        EXPECT_EQ(o.m_fontAnnotation.nWeight, 700);
        // The options keep points, not pixels: 19 x 72 / 96 = 14.25, stored as 14.
        EXPECT_EQ(o.m_fontAnnotation.nHeight, 14);
        EXPECT_EQ(o.m_fontMeasurement.strFace, u"Verdana");
        EXPECT_EQ(o.m_nAnnotationFontFactor, 55);
        EXPECT_EQ(o.m_nMeasurementFontFactor, 80);
        EXPECT_EQ(o.m_nLineWidth, 2);
        EXPECT_EQ(g_DisplaySwitches.clrPolyline, RGB(1, 2, 3));

        // Cancel stores nothing.
        driver.AnswerModal(
            [&](CDialog& d)
            {
                EXPECT_EQ(Text(d, 7025), "Arial");
                // Each of these three edits has its own check after the command: the annotation
                // colour, the annotation factor and the measurement font.
                Press(d, 2009);
                SetText(d, 7027, "20");
                Press(d, 8048);
                Press(d, IDCANCEL);
            });
        app.GetMainFrame()->RunCommand(ID_ANNOTATION_FONT_SETUP);
        EXPECT_EQ(o.m_clrAnnotation, 33023u);
        EXPECT_EQ(o.m_nAnnotationFontFactor, 55);
        EXPECT_EQ(o.m_fontMeasurement.strFace, u"Verdana");
        app.ExitInstance();
    }
    EXPECT_EQ(driver.unansweredModals, 0);
    const QJsonObject options = Ini(scope).value("UserOptions").toObject();
    EXPECT_EQ(options.value("AnnoCharFont").toString(), "Arial");
    EXPECT_EQ(options.value("AnnoWeight").toString(), "700");
    EXPECT_EQ(options.value("Annotation Font Factor").toString(), "55");
    // RGB(1, 2, 3) is written as one decimal number: 1 + 2 x 256 + 3 x 65536 = 197121.
    EXPECT_EQ(options.value("PolylineColor").toString(), QString::number(RGB(1, 2, 3)));
    EXPECT_EQ(options.value("DAnnoColor").toString(), "33023");
}

TEST(OtherOptionsCommand, SwitchesReachTheCoreAndTheProfileAndOnlyTheFirstWindowAsksForARestart)
{
    ProfileScope scope;
    CWinTestDriver driver;
    SwitchesGuard guard;
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        driver.AnswerModal(
            [&](CDialog& d)
            {
                EXPECT_TRUE(Checked(d, 6579));
                EXPECT_TRUE(Checked(d, 6522));
                EXPECT_FALSE(Checked(d, 6567));
                EXPECT_FALSE(Checked(d, 6523));
                EXPECT_TRUE(Checked(d, 6524));
                EXPECT_FALSE(Checked(d, 6543));
                EXPECT_TRUE(Checked(d, 6544));
                EXPECT_TRUE(Checked(d, 6536));
                EXPECT_FALSE(Checked(d, 6532));
                // Two clicks bring the box back to where it was. OK must therefore compare the
                // value with the stored one: no restart prompt may come, and the profile must
                // still say 1.
                Toggle(d, 6579);
                Toggle(d, 6579);
                Toggle(d, 6524);
                Toggle(d, 6532);
                Toggle(d, 6522);
                Press(d, IDOK);
            });
        app.GetMainFrame()->RunCommand(ID_OTHER_OPTIONS);
        EXPECT_TRUE(driver.messages.empty());
        // The core's switches follow at once, in the running application, as do the display
        // switches and the user options.
        EXPECT_FALSE(CDicomDir::m_bOneSeriesPerMGFile);
        EXPECT_FALSE(CDicomFile::GetDisableUndoInUS());
        EXPECT_TRUE(g_DisplaySwitches.bDrawShapeCenter);
        EXPECT_TRUE(g_pUserOptions->m_bDrawShapeCenter);
        EXPECT_FALSE(g_pUserOptions->m_bUseOptimizedMemory);

        // Cancel changes nothing.
        driver.AnswerModal(
            [&](CDialog& d)
            {
                EXPECT_FALSE(Checked(d, 6524));
                Toggle(d, 6524);
                Toggle(d, 6579);
                Press(d, IDCANCEL);
            });
        app.GetMainFrame()->RunCommand(ID_OTHER_OPTIONS);
        EXPECT_FALSE(CDicomDir::m_bOneSeriesPerMGFile);
        app.ExitInstance();
    }
    const QJsonObject ini = Ini(scope);
    EXPECT_EQ(ini.value("Settings").toObject().value("Create one series per MG file").toString(), "0");
    EXPECT_EQ(ini.value("Settings").toObject().value("Use Series Window As First").toString(), "1");
    EXPECT_EQ(ini.value("UserOptions").toObject().value("Draw Shape Center").toString(), "1");

    // A restart keeps them; changing the first window now asks for the next one.
    CDicomDir::m_bOneSeriesPerMGFile = true;
    // The switches survive the first application, so they are set back to their built-in values
    // here. The checks after the restart can then pass only if the values were loaded from the
    // profile.
    g_DisplaySwitches = CDisplaySwitches();
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_FALSE(CDicomDir::m_bOneSeriesPerMGFile);
        EXPECT_TRUE(g_DisplaySwitches.bDrawShapeCenter);
        driver.AnswerModal(
            [&](CDialog& d)
            {
                EXPECT_FALSE(Checked(d, 6524));
                EXPECT_FALSE(Checked(d, 6522));
                Toggle(d, 6579);
                Press(d, IDOK);
            });
        app.GetMainFrame()->RunCommand(ID_OTHER_OPTIONS);
        // The driver is shared by both runs, so a count of one also shows that the cancelled
        // dialog, where the same box had been clicked, did not ask for a restart.
        ASSERT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(driver.messages[0].text, u"You must restart the application for the changes to take effect.");
        EXPECT_EQ(driver.messages[0].type, UINT(MB_OK | MB_ICONINFORMATION));
        // The fallback passed is 1, so a 0 can only come from a stored value.
        EXPECT_EQ(app.GetProfileInt(u"Settings", u"Use Series Window As First", 1), 0u);
        app.ExitInstance();
    }
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(DefaultAnnotationsCommand, TagListPicksFromTheDictionaryAndFirstOkWritesTheSection)
{
    ProfileScope scope;
    CWinTestDriver driver;
    SwitchesGuard guard;
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        auto check = [&](CDlgDefaultAnnotations& e)
        {
            // Rows count from 0, so this is the fifth one, which the profile keeps under the key
            // "5".
            e.m_list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
            // The browser opens on the row's element and hands back the one chosen there.
            auto browse = [&](MCDlgTagDictionary& browser)
            {
                const int row = browser.m_list.GetNextItem(-1, LVNI_SELECTED);
                ASSERT_GE(row, 0);
                EXPECT_EQ(browser.m_list.GetItemText(row, 2), u"KVP");
                qobject_cast<QLineEdit*>(browser.GetDlgItem(2715)->GetWidget())->setText("modality");
                browser.SendMessage(WM_COMMAND, MAKELONG(2715, EN_CHANGE), 0);
                // The search runs on from the selected row.
                browser.m_list.SetItemState(-1, 0, LVIS_SELECTED);
                // Typing "modality" in lower case has to find "Modality", so the search ignores
                // case.
                Press(browser, 3365);
                EXPECT_EQ(browser.m_list.GetItemText(browser.m_list.GetNextItem(-1, LVNI_SELECTED), 2),
                          u"Modality");
                Press(browser, IDOK);
            };
            // Queued while the editor is already open: the next button opens the browser as a
            // second modal dialog inside the first.
            AnswerModalAs(driver, browse);
            Press(e, 8045);
            // Columns 2 and 3 show group and element as four hexadecimal digits.
            EXPECT_EQ(e.m_list.GetItemText(4, 2), u"0008");
            EXPECT_EQ(e.m_list.GetItemText(4, 3), u"0060");
            Press(e, IDOK);
        };
        AnswerModalAs(driver, check);
        app.GetMainFrame()->RunCommand(ID_DEFAULT_ANNOTATIONS);
        app.ExitInstance();
    }
    EXPECT_EQ(driver.unansweredModals, 0);
    const QJsonObject ct = Ini(scope).value("CTDetails").toObject();
    // The whole section is written, though only one row was changed.
    EXPECT_EQ(ct.size(), 13);
    EXPECT_EQ(ct.value("1").toString(), "|8|128|");
    EXPECT_EQ(ct.value("4").toString(), "|0|0|");
    // The profile holds the tag in decimal, so element 0x0060 is 96. The text before the tag stays
    // "kV: " because the browser replaces the element only and not the row's label.
    EXPECT_EQ(ct.value("5").toString(), "kV: |8|96|");
}
