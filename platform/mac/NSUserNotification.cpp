#include "NSUserNotification.h"

#include <QCoreApplication>
#include <QGuiApplication>
#ifdef QM_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace
{
std::function<void(const NSUserNotification&)> g_sink;

// The desktop's notification service over the session bus; false when none runs (or no bus).
bool ShowOnDesktop(const NSUserNotification& notification)
{
#ifdef QM_HAVE_DBUS
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/Notifications"), service, QStringLiteral("Notify"));
    // Application, id to replace (none), icon, summary, body, actions, hints, timeout (the server's).
    call << QCoreApplication::applicationName() << uint(0) << QString() << notification.title
         << notification.informativeText << QStringList() << QVariantMap() << int(-1);
    // Sent without waiting for the answer: the desktop must never hold up the program.
    return bus.send(call);
#else
    (void)notification;
    return false;
#endif
}
} // namespace

NSUserNotificationCenter& NSUserNotificationCenter::defaultUserNotificationCenter()
{
    static NSUserNotificationCenter centre;
    return centre;
}

void NSUserNotificationCenter::setSinkForTesting(std::function<void(const NSUserNotification&)> sink)
{
    g_sink = std::move(sink);
}

void NSUserNotificationCenter::deliverNotification(const NSUserNotification& notification)
{
    m_delivered.push_back(notification);
    const bool active = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                        QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (active && !(m_delegate && m_delegate->userNotificationCenter_shouldPresentNotification(notification)))
        return;
    if (g_sink)
        g_sink(notification);
    else if (!ShowOnDesktop(notification) && m_fallback)
        m_fallback(notification);
}
