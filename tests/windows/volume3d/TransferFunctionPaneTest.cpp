// The transfer-function pane: its list of built-in and user functions, the tool strip's buttons and
// sliders, the name prompt, and the user's functions in their file, read back by an independent script.
#include "CTransferFunctionPane.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "ITransferFunctionView.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Operates the pane through its tool strip, with the same messages that its combo box, buttons and
// sliders send, and compares the function list, the editor's copy and the values that reach a fake
// view. Built-in functions come first in the list and the user's follow, so an index tells whether
// Save and Delete are allowed. The editor works on a copy, and the list entry changes only on
// Save. The name prompt is modal, so its answer has to be queued before New is pressed. User
// functions reach their file by the time the pane is gone, and the last test reads it back with a
// script and with a second pane.
class FakeView : public ITransferFunctionView
{
  public:
    MCWnd3D* GetTransferFunctionWindow() override { return nullptr; }
    const MCVolume* GetVolume() const override { return nullptr; }
    int GetIsovaluePosition() const override { return 50; }
    void SetOpacityStrength(float v) override { strengths.push_back(v); }
    void SetSmoothness(int v) override { smoothness.push_back(v); }
    std::vector<float> strengths;
    std::vector<int> smoothness;
};

class PaneTest : public ::testing::Test
{
  protected:
    std::unique_ptr<CTransferFunctionPane> MakePane()
    {
        auto pane = std::make_unique<CTransferFunctionPane>();
        // Set before Create, so the view can already be reached while the pane fills itself. The
        // source refers to the fixture, so a pane must not outlive its test.
        pane->Set3DViewSource([this] { return &m_view; });
        // Not fatal, because an ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(
            pane->Create(u"Transfer Function Pane", nullptr, CRect(0, 0, 420, 400), TRUE, 33130, WS_CHILD));
        return pane;
    }
    static CString Selected(CTransferFunctionPane& pane)
    {
        CComboBox& combo = pane.GetToolStrip().m_comboFunctions;
        CString text;
        // With nothing selected the index is negative and the text stays empty.
        if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), text);
        return text;
    }
    static bool Enabled(CWnd& button) { return button.IsWindowEnabled() != FALSE; }
    static void Select(CTransferFunctionPane& pane, int index)
    {
        CDlgTransferFunction& strip = pane.GetToolStrip();
        // SetCurSel does not notify the parent, so the selection change is sent separately.
        // Without it the pane would keep its old function while the combo box shows the new one.
        strip.m_comboFunctions.SetCurSel(index);
        strip.SendMessage(WM_COMMAND, MAKELONG(CDlgTransferFunction::IDC_FUNCTION, CBN_SELCHANGE), 0);
    }
    static void Press(CTransferFunctionPane& pane, int id)
    {
        // Goes to the strip and not to the button, so a disabled button would not stop it; tests
        // check the enabled state on its own.
        pane.GetToolStrip().SendMessage(WM_COMMAND, MAKELONG(id, BN_CLICKED), 0);
    }
    // Answers the next name prompt with the text, then OK.
    void AnswerName(const CString& name)
    {
        // Only queues the answer; the handler runs later, inside Press. The name is therefore
        // captured by value.
        m_driver.AnswerModal(
            [name](CDialog& dlg)
            {
                // Makes sure that it is the name prompt being answered and not some other dialog.
                EXPECT_EQ(dlg.GetTemplateId(), 1058u);
                dlg.SetDlgItemText(7094, name);
                dlg.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
            });
    }

    ProfileScope m_profile;
    CWinTestDriver m_driver;
    FakeView m_view;
};

TEST_F(PaneTest, StartsWithTheBuiltInFunctionsAndTheFirstSelected)
{
    auto pane = MakePane();
    // Built-in functions take the indices 0 to 17, so the first user function is always at 18.
    EXPECT_EQ(pane->m_nBuiltIn, 18);
    EXPECT_EQ(pane->GetToolStrip().m_comboFunctions.GetCount(), 18);
    EXPECT_EQ(Selected(*pane), CString(u"CT - Bones and Lungs"));
    // A built-in function can be neither overwritten nor deleted, but New may start from it.
    EXPECT_FALSE(Enabled(pane->GetToolStrip().m_btnSave));
    EXPECT_FALSE(Enabled(pane->GetToolStrip().m_btnDelete));
    EXPECT_TRUE(Enabled(pane->GetToolStrip().m_btnNew));
    EXPECT_EQ(pane->GetEditedFunction().m_strName, CString(u"CT - Bones and Lungs"));
    // The strip counts strength in tenths, so 50 stands for 5.0.
    EXPECT_EQ(pane->GetToolStrip().m_sliderOpacityStrength.GetRangeMax(), 50);
    EXPECT_EQ(pane->GetToolStrip().m_sliderSmoothness.GetRangeMin(), 1);
    auto* pNew = qobject_cast<QPushButton*>(pane->GetToolStrip().m_btnNew.GetWidget());
    ASSERT_NE(pNew, nullptr);
    EXPECT_FALSE(pNew->icon().isNull());
    EXPECT_EQ(pNew->toolTip(), QStringLiteral("Create a new transfer function"));
    // The pane starts hidden; its command shows and hides it.
    EXPECT_FALSE(pane->IsVisible());
    pane->TogglePane();
    EXPECT_TRUE(pane->IsVisible());
    pane->TogglePane();
    EXPECT_FALSE(pane->IsVisible());
}

TEST_F(PaneTest, NewOnAChangedBuiltInMakesAUserFunction)
{
    auto pane = MakePane();
    // A copy taken before the edit, to show afterwards that the list entry did not change.
    const CTransferFunction builtIn = pane->m_vFunctions[0];
    // A reference to the editor's own copy, not to the entry in the list.
    CTransferFunction& edited = pane->GetEditor().GetTransferFunction();
    // With three points or more, index 1 is an inner point.
    ASSERT_GE(edited.m_vPoints.size(), 3u);
    edited.m_vPoints[1].opacity = 0.9f;
    // Points changed directly leave the table behind, so it is rebuilt by hand here.
    edited.BuildTable();
    AnswerName(u"Mine");
    Press(*pane, CDlgTransferFunction::IDC_NEW);
    ASSERT_EQ(pane->m_vFunctions.size(), 19u);
    EXPECT_EQ(pane->m_vFunctions[18].m_strName, CString(u"Mine"));
    EXPECT_EQ(pane->m_vFunctions[18].m_vPoints[1].opacity, 0.9f);
    // The change went into the new entry only, and the built-in one keeps its old opacity.
    EXPECT_EQ(pane->m_vFunctions[0].m_vPoints[1].opacity, builtIn.m_vPoints[1].opacity);
    EXPECT_EQ(Selected(*pane), CString(u"Mine"));
    EXPECT_EQ(pane->m_nCurrent, 18);
    EXPECT_TRUE(Enabled(pane->GetToolStrip().m_btnSave));
    EXPECT_TRUE(Enabled(pane->GetToolStrip().m_btnDelete));

    // Save writes the editor's copy back into the user function only.
    pane->GetEditor().GetTransferFunction().m_vPoints[1].opacity = 0.1f;
    // No prompt is queued, because Save keeps the name and overwrites the current entry.
    Press(*pane, CDlgTransferFunction::IDC_SAVE);
    EXPECT_EQ(pane->m_vFunctions[18].m_vPoints[1].opacity, 0.1f);
    // Choosing a built-in drops the editor's changes and disables Save and Delete again.
    Select(*pane, 3);
    EXPECT_EQ(pane->m_nCurrent, 3);
    // The editor now holds function 3, so changes that were not saved are gone.
    EXPECT_EQ(pane->GetEditedFunction().m_strName, pane->m_vFunctions[3].m_strName);
    EXPECT_FALSE(Enabled(pane->GetToolStrip().m_btnSave));
    Select(*pane, 18);
    EXPECT_TRUE(Enabled(pane->GetToolStrip().m_btnDelete));
}

TEST_F(PaneTest, EmptyNameIsRefusedAndTheDialogStays)
{
    auto pane = MakePane();
    m_driver.AnswerModal(
        [this](CDialog& dlg)
        {
            // The function file keeps names of up to 255 characters.
            auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(7094)->GetWidget());
            // Fatal only for this handler: it returns from the lambda, not from the test.
            ASSERT_NE(pEdit, nullptr);
            EXPECT_EQ(pEdit->maxLength(), 255);
            // The name is still empty, so OK must bring up the error and leave the dialog open.
            dlg.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
            ASSERT_EQ(m_driver.messages.size(), 1u);
            EXPECT_EQ(m_driver.messages[0].text, CString(u"Please enter a name"));
            EXPECT_TRUE(m_driver.messages[0].type & MB_ICONERROR);
            // Ends the modal dialog. Without it the call to Press below would not return.
            dlg.SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
        });
    Press(*pane, CDlgTransferFunction::IDC_NEW);
    EXPECT_EQ(pane->m_vFunctions.size(), 18u);
    // A second prompt without a queued answer would be counted here.
    EXPECT_EQ(m_driver.unansweredModals, 0);
}

TEST_F(PaneTest, DeletingTheFirstUserFunctionSelectsTheLastBuiltIn)
{
    auto pane = MakePane();
    AnswerName(u"One");
    Press(*pane, CDlgTransferFunction::IDC_NEW);
    AnswerName(u"Two");
    Press(*pane, CDlgTransferFunction::IDC_NEW);
    ASSERT_EQ(pane->m_vFunctions.size(), 20u);
    // A built-in one is never deleted.
    Select(*pane, 5);
    // Called directly, since the strip's Delete button is disabled for a built-in function: the
    // method has to refuse by itself.
    pane->DeleteFunction();
    EXPECT_EQ(pane->m_vFunctions.size(), 20u);

    Select(*pane, 18);
    Press(*pane, CDlgTransferFunction::IDC_DELETE);
    // "One" at 18 is removed and "Two" moves down from 19 to 18. The selection goes to the entry
    // before the deleted one, which is 17.
    ASSERT_EQ(pane->m_vFunctions.size(), 19u);
    EXPECT_EQ(pane->m_vFunctions[18].m_strName, CString(u"Two"));
    EXPECT_EQ(pane->m_nCurrent, 17);
    EXPECT_EQ(pane->GetToolStrip().m_comboFunctions.GetCurSel(), 17);
    EXPECT_EQ(pane->GetEditedFunction().m_strName, pane->m_vFunctions[17].m_strName);
    EXPECT_FALSE(Enabled(pane->GetToolStrip().m_btnDelete));
}

TEST_F(PaneTest, SlidersSetTheModelsValues)
{
    auto pane = MakePane();
    CDlgTransferFunction& strip = pane->GetToolStrip();
    // The two values differ, so a slider wired to the wrong setting would be noticed.
    const struct
    {
        CSliderCtrl* slider;
        int value;
    } moves[] = {{&strip.m_sliderOpacityStrength, 25}, {&strip.m_sliderSmoothness, 5}};
    for (const auto& m : moves)
    {
        m.slider->SetPos(m.value);
        // The position is sent as well as set, because setting it alone tells the strip nothing.
        strip.SendMessage(WM_HSCROLL, MAKELONG(TB_THUMBTRACK, m.value),
                          reinterpret_cast<LPARAM>(m.slider->GetWidget()));
    }
    ASSERT_FALSE(m_view.strengths.empty());
    // 25 tenths become 2.5 for the view, while the edited function keeps the whole number 25.
    // Smoothness is not scaled.
    EXPECT_FLOAT_EQ(m_view.strengths.back(), 2.5f);
    EXPECT_EQ(m_view.smoothness.back(), 5);
    EXPECT_EQ(pane->GetEditedFunction().m_nOpacityStrength, 25);
    EXPECT_EQ(pane->GetEditedFunction().m_nSmoothness, 5);
    // The list entry keeps its values until Save.
    EXPECT_NE(pane->m_vFunctions[0].m_nOpacityStrength, 25);

    // Without a 3D view only the function changes.
    pane->Set3DViewSource(nullptr);
    // The number of recorded calls is compared, since an unwanted call could repeat the last
    // value.
    const size_t before = m_view.strengths.size();
    strip.m_sliderOpacityStrength.SetPos(40);
    strip.SendMessage(WM_HSCROLL, MAKELONG(TB_THUMBTRACK, 40),
                      reinterpret_cast<LPARAM>(strip.m_sliderOpacityStrength.GetWidget()));
    EXPECT_EQ(m_view.strengths.size(), before);
    EXPECT_EQ(pane->GetEditedFunction().m_nOpacityStrength, 40);
}

QString DumpFile(const std::string& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/windows/volume3d/model/tfunctions.py"),
             QStringLiteral("dump"), QString::fromStdString(path)});
    p.waitForFinished(30000);
    // The script's error output goes into the failure message, because the returned text holds
    // only its standard output.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PaneTest, UserFunctionsLiveInTheirFileAcrossRuns)
{
    const std::string path = CTransferFunctionPane::GetTransferFunctionsPath();
    // An empty path would make the checks on the file meaningless, so the test stops here.
    ASSERT_FALSE(path.empty());
    {
        // The block destroys the pane before the file is looked at, as closing the program would.
        auto pane = MakePane();
        AnswerName(u"Kept");
        Press(*pane, CDlgTransferFunction::IDC_NEW);
    }
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    const QString dump = DumpFile(path);
    EXPECT_TRUE(dump.contains(QStringLiteral("Kept"))) << dump.toStdString();
    // Only the user's functions are stored; the built-in ones are not written along with them.
    EXPECT_FALSE(dump.contains(QStringLiteral("CT - Bones"))) << dump.toStdString();
    {
        auto pane = MakePane();
        // 18 built-in functions and the one from the file, which is read while the second pane is
        // made.
        ASSERT_EQ(pane->m_vFunctions.size(), 19u);
        EXPECT_EQ(pane->m_vFunctions[18].m_strName, CString(u"Kept"));
        EXPECT_EQ(pane->GetToolStrip().m_comboFunctions.GetCount(), 19);
        Select(*pane, 18);
        Press(*pane, CDlgTransferFunction::IDC_DELETE);
    }
    // No user functions left: the file goes.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}
} // namespace
