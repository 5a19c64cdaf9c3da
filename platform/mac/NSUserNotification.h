// Messages to the user outside the program's windows (a finished retrieve, received series): the
// notification, the delegate role that decides whether one is shown while the program is active, and
// the centre that delivers them to the desktop's notification service or to the program's status area.
#pragma once

#include "MacTypes.h"

#include <functional>
#include <vector>

class NSUserNotification
{
  public:
    NSString title;
    NSString informativeText;
};

class NSUserNotificationCenterDelegate
{
  public:
    virtual ~NSUserNotificationCenterDelegate() = default;
    // Whether a notification is shown while the program is the active one; without a delegate it is not.
    virtual bool userNotificationCenter_shouldPresentNotification(const NSUserNotification& notification)
    {
        (void)notification;
        return false;
    }
};

class NSUserNotificationCenter
{
  public:
    static NSUserNotificationCenter& defaultUserNotificationCenter();

    void setDelegate(NSUserNotificationCenterDelegate* delegate) { m_delegate = delegate; }
    NSUserNotificationCenterDelegate* delegate() const { return m_delegate; }

    // Keeps the notification among the delivered ones and shows it, unless the program is active and
    // its delegate declines: through the test sink when one is set, else the desktop's notification
    // service when one runs, else the fallback.
    void deliverNotification(const NSUserNotification& notification);
    const std::vector<NSUserNotification>& deliveredNotifications() const { return m_delivered; }
    void removeAllDeliveredNotifications() { m_delivered.clear(); }

    // Where notifications go when no desktop service takes them (the main window's status area); null
    // drops them.
    void setFallback(std::function<void(const NSUserNotification&)> fallback)
    {
        m_fallback = std::move(fallback);
    }
    // Tests take the shown notifications in place of the desktop; null restores it.
    static void setSinkForTesting(std::function<void(const NSUserNotification&)> sink);

  private:
    NSUserNotificationCenterDelegate* m_delegate = nullptr;
    std::vector<NSUserNotification> m_delivered;
    std::function<void(const NSUserNotification&)> m_fallback;
};
