// The mouse options command: the dialog driven offscreen, its values stored in the user options and the
// profile, read back by an independent INI parser.
#include "CKelmoDicomApp.h"
#include "CMouseOptions.h"
#include "CSpinButtonCtrl.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "MCDlgMouseOptions.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace
{
void Choose(CDialog& d, int id, int index)
{
    auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(id)->GetWidget());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

int Shown(CDialog& d, int id)
{
    return qobject_cast<QComboBox*>(d.GetDlgItem(id)->GetWidget())->currentIndex();
}

bool Checked(CDialog& d, int id)
{
    return qobject_cast<QAbstractButton*>(d.GetDlgItem(id)->GetWidget())->isChecked();
}

// On the round indicator: a radio button takes clicks on its indicator and text only.
void ClickRadio(CDialog& d, int id)
{
    QWidget* w = d.GetDlgItem(id)->GetWidget();
    CWinTestDriver::Click(w, QPoint(6, w->height() / 2));
}

QString Sensitivity(CDialog& d)
{
    return qobject_cast<QLineEdit*>(d.GetDlgItem(2770)->GetWidget())->text();
}

void Spin(CDialog& d, bool up, int times)
{
    for (int i = 0; i < times; ++i)
        CSpinButtonCtrl::Step(d.GetDlgItem(3667)->GetWidget(), up);
}
} // namespace

TEST(MouseOptionsCommand, DialogEditsEveryMainToolAndOkStoresTheOptions)
{
    ProfileScope scope;
    CWinTestDriver driver;
    {
        CKelmoDicomApp app;
        ASSERT_TRUE(app.InitInstance({}));
        driver.AnswerModal([](CDialog& d) {
            // The defaults, on Pan Hand.
            EXPECT_EQ(Shown(d, 3070), 0);
            EXPECT_EQ(Shown(d, 3071), 1);
            EXPECT_EQ(Shown(d, 3072), 5);
            EXPECT_TRUE(Checked(d, 3172));
            EXPECT_TRUE(Checked(d, 3173));
            EXPECT_EQ(Sensitivity(d), "50");
            Choose(d, 3071, 3); // Pan Hand's middle button: Zoom Window
            Choose(d, 3070, 2); // Zoom Tool shows its own values
            EXPECT_EQ(Shown(d, 3071), 1);
            EXPECT_EQ(Shown(d, 3072), 0);
            ClickRadio(d, 3170); // its wheel zooms
            Choose(d, 3070, 0);
            EXPECT_EQ(Shown(d, 3071), 3);
            EXPECT_TRUE(Checked(d, 3172));
            ClickRadio(d, 3169); // other tools scroll the image
            // The arrows stop at 100 and at 1.
            Spin(d, true, 60);
            EXPECT_EQ(Sensitivity(d), "100");
            Spin(d, false, 120);
            EXPECT_EQ(Sensitivity(d), "1");
            Spin(d, true, 4);
            EXPECT_EQ(Sensitivity(d), "5");
            d.SendMessage(WM_COMMAND, IDOK);
        });
        app.OnCmdMsg(ID_MOUSE_OPTIONS, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(driver.unansweredModals, 0);
        const CMouseOptions& o = GetMouseOptions();
        EXPECT_EQ(o.MiddleButtonTool(1), 26);
        EXPECT_EQ(o.WheelActionCode(25), 1);
        EXPECT_EQ(o.WheelActionCode(13), 0);
        EXPECT_EQ(o.m_nMouseSensitivity, 5);

        // Cancel discards every change.
        driver.AnswerModal([](CDialog& d) {
            EXPECT_EQ(Shown(d, 3071), 3);
            Choose(d, 3072, 4);
            Choose(d, 3070, 1);
            ClickRadio(d, 3168);
            Spin(d, true, 10);
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
        app.OnCmdMsg(ID_MOUSE_OPTIONS, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(GetMouseOptions().RightButtonTool(1), 2);
        EXPECT_EQ(GetMouseOptions().WheelActionCode(3), 2);
        EXPECT_EQ(GetMouseOptions().m_nMouseSensitivity, 5);
        app.ExitInstance();
    }
    const std::string ini = ReadIniWithPython(scope.IniPath());
    for (const char* pair : {"\"MiddleTool1\": \"3\"", "\"RightTool1\": \"5\"", "\"MiddleScroll3\": \"1\"",
                             "\"MiddleScroll\": \"0\"", "\"Mouse Sensitivity\": \"5\"", "\"MiddleTool2\": \"0\""})
        EXPECT_NE(ini.find(pair), std::string::npos) << pair << "\n" << ini;
}
