// The notification centre: while the program is active only what its delegate lets through is shown,
// everything delivered is kept, and without a desktop service the fallback shows it.
#include "NSUserNotification.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace
{
struct Answering : NSUserNotificationCenterDelegate
{
    explicit Answering(bool present) : present(present) {}
    bool userNotificationCenter_shouldPresentNotification(const NSUserNotification&) override
    {
        ++asked;
        return present;
    }
    bool present;
    int asked = 0;
};

// The centre as the test leaves it: no delegate, no fallback, nothing delivered, the desktop in place.
struct CentreScope
{
    CentreScope() { centre().removeAllDeliveredNotifications(); }
    ~CentreScope()
    {
        NSUserNotificationCenter::setSinkForTesting(nullptr);
        centre().setDelegate(nullptr);
        centre().setFallback(nullptr);
        centre().removeAllDeliveredNotifications();
    }
    CentreScope(const CentreScope&) = delete;
    CentreScope& operator=(const CentreScope&) = delete;
    static NSUserNotificationCenter& centre()
    {
        return NSUserNotificationCenter::defaultUserNotificationCenter();
    }
};

NSUserNotification Note(const char* title)
{
    NSUserNotification n;
    n.title = QString::fromLatin1(title);
    n.informativeText = QStringLiteral("C-MOVE from ARCHIVE");
    return n;
}

// Makes the program the active one; false when the platform does not say so.
bool MakeActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    for (int i = 0; i < 50 && QGuiApplication::applicationState() != Qt::ApplicationActive; ++i)
        QApplication::processEvents();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}
} // namespace

TEST(UserNotificationCenter, WhileActiveTheDelegateDecidesWhatIsShownAndEverythingIsKept)
{
    QWidget window;
    if (!MakeActive(window)) GTEST_SKIP() << "the platform never makes the program active";
    struct Case
    {
        const char* name;
        std::optional<bool> present; // no delegate when empty
        bool shown;
    };
    const Case cases[] = {
        {"no delegate", std::nullopt, false},
        {"a delegate that declines", false, false},
        {"a delegate that presents", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CentreScope scope;
        std::vector<NSString> shown;
        NSUserNotificationCenter::setSinkForTesting([&](const NSUserNotification& n)
                                                    { shown.push_back(n.title); });
        std::optional<Answering> delegate;
        if (c.present)
        {
            delegate.emplace(*c.present);
            scope.centre().setDelegate(&*delegate);
        }
        scope.centre().deliverNotification(Note("Retrieve finished"));
        EXPECT_EQ(shown.size(), c.shown ? 1u : 0u);
        if (delegate)
        {
            EXPECT_EQ(delegate->asked, 1);
        }
        ASSERT_EQ(scope.centre().deliveredNotifications().size(), 1u);
        EXPECT_EQ(scope.centre().deliveredNotifications()[0].title, QStringLiteral("Retrieve finished"));
    }
}

TEST(UserNotificationCenter, WithoutADesktopServiceTheFallbackShowsTheNotification)
{
    // No session bus to reach: the desktop takes nothing.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    CentreScope scope;
    Answering presenting(true);
    scope.centre().setDelegate(&presenting);
    std::vector<NSUserNotification> fallen;
    scope.centre().setFallback([&](const NSUserNotification& n) { fallen.push_back(n); });
    scope.centre().deliverNotification(Note("Series received"));
    ASSERT_EQ(fallen.size(), 1u);
    EXPECT_EQ(fallen[0].title, QStringLiteral("Series received"));
    EXPECT_EQ(fallen[0].informativeText, QStringLiteral("C-MOVE from ARCHIVE"));
    // A test sink takes the place of desktop and fallback alike.
    std::vector<NSUserNotification> sunk;
    NSUserNotificationCenter::setSinkForTesting([&](const NSUserNotification& n) { sunk.push_back(n); });
    scope.centre().deliverNotification(Note("Retrieve finished"));
    EXPECT_EQ(sunk.size(), 1u);
    EXPECT_EQ(fallen.size(), 1u);
}
