/*
 * Shows a message window for a fixed time from a block queued on the main queue. The block sets
 * the shared text, builds its own controller, opens a modal session, sleeps, then ends the session
 * and hides the window; the controller is freed when the block returns.
 */
#include "NSPopUpHUD.h"

#include "NSApplication.h"
#include "NSOperationQueue.h"
#include "NSPopUpView.h"
#include "NSThread.h"
#include "NSUserOptions.h"

#include <memory>

NSPopUpHUD::NSPopUpHUD(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSPopUpView* NSPopUpHUD::getPopUpView()
{
    window();
    return outlet<NSPopUpView>("popUpView");
}

void NSPopUpHUD::showWithDelay_andMessage_andAlpha(NSInteger seconds, const NSString& message, double alpha)
{
    // The arguments are captured by value because the block may run after the caller has returned.
    NSOperationQueue::mainQueue()->addOperationWithBlock(
        [seconds, message, alpha]
        {
            // The text is shared by all pop-up views, so it is set before this window is created
            // and can paint.
            NSPopUpView::setMessage(LoadLocaleText(message));
            auto hud = std::make_unique<NSPopUpHUD>();
            QWidget* window = hud->window();
            if (!window) return;
            NSModalSession session = NSApp->beginModalSessionForWindow(window);
            NSApp->runModalSession(session);
            window->setWindowOpacity(alpha);
            if (NSPopUpView* view = hud->getPopUpView()) view->update();
            NSThread::sleepForTimeInterval(double(seconds));
            NSApp->endModalSession(session);
            window->hide();
        });
}
