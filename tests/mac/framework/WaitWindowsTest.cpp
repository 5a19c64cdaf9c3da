// The wait, progress and message windows, driven offscreen.
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSOperationQueue.h"
#include "NSPopUpHUD.h"
#include "NSPopUpView.h"
#include "NSWaitCancel.h"
#include "NSWaitMessage.h"
#include "NSWaitProgressCancel.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

TEST(NSWaitProgressCancelTest, CancelInsideAModalWindowSetsTheFlagOnceAndDisablesTheButton)
{
    NSMacTestDriver driver;
    QWidget owner;
    int pressedAt = -1;
    int steps = 0;
    int presses = 0;
    NSModalResponse ownerResult = 0;
    // The progress window shows over a modal window; the user presses Cancel twice at the third step.
    QWidget* sessionWindow = nullptr;
    driver.onSession = [&](QWidget* window) { sessionWindow = window; };
    driver.answerModal(
        [&](QWidget*)
        {
            NSWaitProgressCancel progress;
            progress.setMessageString(QStringLiteral("Copying..."));
            progress.setProgressMaxValue(10);
            QWidget* window = progress.window();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(progress.outlet<QLabel>("textFieldMessage")->text(), QStringLiteral("Copying..."));
            EXPECT_EQ(progress.outlet<QProgressBar>("progressBar")->maximum(), 10);
            NSModalSession session = NSApp->beginModalSessionForWindow(window);
            NSApp->runModalSession(session);
            EXPECT_EQ(sessionWindow, window);
            auto* cancel = progress.outlet<QPushButton>("buttonCancel");
            QObject::connect(cancel, &QPushButton::clicked, [&] { ++presses; });
            for (int i = 0; i < 10 && !progress.isCanceled(); ++i, ++steps)
            {
                if (i == 2)
                {
                    NSMacTestDriver::postClick(cancel);
                    NSMacTestDriver::postClick(cancel);
                }
                progress.setMessageString(QStringLiteral("File %1").arg(i));
                progress.setProgressPosition(i + 1);
                if (progress.isCanceled() && pressedAt < 0) pressedAt = i;
            }
            EXPECT_TRUE(progress.isCanceled());
            EXPECT_FALSE(progress.outlet<QPushButton>("buttonCancel")->isEnabled());
            progress.setProgressPosition(50); // past the end: full, same maximum
            EXPECT_EQ(progress.outlet<QProgressBar>("progressBar")->value(), 10);
            EXPECT_EQ(progress.outlet<QProgressBar>("progressBar")->maximum(), 10);
            NSApp->endModalSession(session);
            progress.close();
            // Closing the progress window did not end the window it was shown over.
            EXPECT_EQ(NSApp->modalWindow(), &owner);
            NSApp->stopModalWithCode(5);
        });
    ownerResult = NSApp->runModalForWindow(&owner);
    EXPECT_EQ(ownerResult, 5);
    EXPECT_EQ(pressedAt, 2);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(presses, 1); // the second press met a disabled button
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(NSWaitProgressCancelTest, SettingsTakeEffectAtLoadAndARunEndsWithOneOnClose)
{
    NSWaitProgressCancel progress;
    progress.setProgressMaxValue(3);
    progress.window();
    progress.hideCancelButton(); // after the load: no effect until the next load
    EXPECT_FALSE(progress.outlet<QPushButton>("buttonCancel")->isHidden());
    EXPECT_EQ(progress.outlet<QProgressBar>("progressBar")->value(), 0);

    NSWaitProgressCancel hidden;
    hidden.hideCancelButton();
    QTimer::singleShot(0, [&] { hidden.close(); });
    EXPECT_EQ(NSApp->runModalForWindow(hidden.window()), 1);
    EXPECT_TRUE(hidden.outlet<QPushButton>("buttonCancel")->isHidden());
}

TEST(NSWaitMessageTest, SetOnlyStoresWhileUpdateShows)
{
    NSWaitMessage wait;
    wait.setMessageString(QStringLiteral("Reading"));
    wait.showWindow();
    auto* label = wait.outlet<QLabel>("textFieldMessage");
    EXPECT_EQ(label->text(), QStringLiteral("Reading"));
    wait.setMessageString(QStringLiteral("Writing"));
    EXPECT_EQ(label->text(), QStringLiteral("Reading"));
    wait.updateMessageString(QStringLiteral("Writing"));
    EXPECT_EQ(label->text(), QStringLiteral("Writing"));
    wait.close();

    NSWaitCancel cancel;
    cancel.setMessageString(QStringLiteral("Searching"));
    cancel.window();
    EXPECT_FALSE(cancel.isCanceled());
    EXPECT_EQ(cancel.outlet<QLabel>("textFieldMessage")->text(), QStringLiteral("Searching"));
    NSMacTestDriver::click(cancel.outlet<QPushButton>("buttonCancel"));
    NSMacTestDriver::click(cancel.outlet<QPushButton>("buttonCancel"));
    EXPECT_TRUE(cancel.isCanceled());
    EXPECT_FALSE(cancel.outlet<QPushButton>("buttonCancel")->isEnabled());
}

TEST(NSPopUpHUDTest, ShowsWhiteTextInAGreyRoundedRectangleForTheDelay)
{
    NSMacTestDriver driver;
    QImage shot;
    QWidget* hudWindow = nullptr;
    double opacity = 0;
    driver.onWait = [&](double)
    {
        hudWindow = NSApp->modalWindow();
        ASSERT_NE(hudWindow, nullptr);
        opacity = hudWindow->windowOpacity();
        auto* view = hudWindow->findChild<NSPopUpView*>(QStringLiteral("popUpView"));
        ASSERT_NE(view, nullptr);
        shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The file was saved successfully"), 1.0);
    EXPECT_TRUE(driver.waits.empty()); // queued, not yet shown
    NSApp->sendPendingEvents();
    ASSERT_EQ(driver.waits, std::vector<double>{2.0});
    EXPECT_NEAR(opacity, 1.0, 0.01);
    EXPECT_EQ(thePopUpMessage, QStringLiteral("The file was saved successfully"));
    EXPECT_EQ(NSApp->modalWindow(), nullptr);
    ASSERT_FALSE(shot.isNull());
    int white = 0, grey = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
        {
            const QRgb p = shot.pixel(x, y);
            if (qAlpha(p) < 255) continue;
            if (qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240) ++white;
            if (qRed(p) == 128 && qGreen(p) == 128 && qBlue(p) == 128) ++grey;
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(grey, shot.width() * shot.height() / 2);
    // The corners lie outside the rounded rectangle.
    EXPECT_NE(shot.pixel(0, 0), qRgb(128, 128, 128));
    // White text sits in the middle band only.
    const QRgb centreRow = shot.pixel(0, shot.height() / 2);
    EXPECT_EQ(centreRow, qRgb(128, 128, 128));

    // Two calls show one after the other.
    NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("A"), 0.75);
    NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("B"), 0.75);
    NSApp->sendPendingEvents();
    EXPECT_EQ(driver.waits.size(), 3u);
    EXPECT_NEAR(opacity, 0.75, 0.01); // kept as a byte
    EXPECT_EQ(thePopUpMessage, QStringLiteral("B"));
}

TEST(NSPopUpHUDTest, AMessageATestLeftQueuedIsShownBeforeItsDriverGoes)
{
    {
        NSMacTestDriver driver;
        NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("Left behind"), 1.0);
    }
    EXPECT_EQ(thePopUpMessage, QStringLiteral("Left behind"));
    // The next test's driver finds nothing of it: no session opens over its first modal run.
    NSMacTestDriver next;
    QWidget* opened = nullptr;
    next.onSession = [&](QWidget* window) { opened = window; };
    NSApp->sendPendingEvents();
    EXPECT_EQ(opened, nullptr);
    EXPECT_TRUE(next.waits.empty());
}
