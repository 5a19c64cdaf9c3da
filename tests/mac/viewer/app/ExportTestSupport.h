// The export tests' press of a File, Edit or Image menu item that writes files: the annotation panel
// answered with OK where it opens, then the folder or save panel answered with the path given.
#pragma once

#include "AppTestSupport.h"
#include "NSPopUpView.h"

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace apptest
{
// Presses the item of the menu with the tag, its panels, alerts and pop-up message cleared first; says
// whether the annotation panel opened, and expects that it did exactly when `annotationPanel`. Call it in
// ASSERT_NO_FATAL_FAILURE.
inline void PressExportItem(Shell& shell, const QStringList& menu, NSInteger tag, bool annotationPanel,
                            const QString& answer)
{
    const std::string what = QString::number(tag).toStdString();
    NSMenuItem* item = MenuItem(menu, tag);
    ASSERT_NE(item, nullptr) << what;
    shell.driver.panels.clear();
    shell.driver.alerts.clear();
    thePopUpMessage.clear();
    bool panelShown = false;
    if (annotationPanel)
        shell.driver.answerModal(
            [&panelShown](QWidget* w)
            {
                panelShown = true;
                w->findChild<QPushButton*>("buttonOK")->click();
            });
    shell.driver.panelAnswers.push_back(QStringList{answer});
    EXPECT_TRUE(item->sendAction()) << what;
    NSApp->sendPendingEvents();
    EXPECT_EQ(panelShown, annotationPanel) << what;
}
} // namespace apptest
