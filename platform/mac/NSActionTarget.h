// The receiver of menu and toolbar actions: an action travels by its name ("onMenuFileOpenFile:") to
// the item's target, or to the application's delegate when the item names none; before a menu shows
// and whenever the toolbar refreshes, the target decides for each item whether it is enabled.
//
// NSActionRegistry keeps, per class, the names of its actions and the members that carry them, so that
// a class spread over several sources lets each source register the actions it defines:
//
//     static const NSActionRegistration<AppDelegate> s_actions{
//         {"onMenuFileOpenFile:", &AppDelegate::onMenuFileOpenFile},
//         NS_ACTION(AppDelegate, onMenuFileClose),
//     };
//
// NS_ACTION names the action after its member, so that the two cannot drift apart. Menu items whose
// commands differ only by a value (a scope, a format) share one member taking it:
//
//         NS_ACTION_WITH(AppDelegate, onMenuEditAnonymizeCurrentFile, anonymizeScope, EditScope::File),
//
// A registration runs when its source's static objects are made; a source that only registers (no other
// source calls into it) is kept in a program only when its static library is linked as a whole archive
// ($<LINK_LIBRARY:WHOLE_ARCHIVE,...>), or when the class calls a registering function of that source.
#pragma once

#include "MacTypes.h"
#include "NSObject.h"

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

class NSMenuItem;
class NSToolbarItem;

class NSActionTarget
{
  public:
    virtual ~NSActionTarget() = default;
    // Whether the target carries the action of this name.
    virtual bool respondsToAction(const NSString& action) const = 0;
    // Sends the action; false when the target does not carry it.
    virtual bool performAction(const NSString& action, NSObject* sender) = 0;
    // Asked before a menu shows (and before a key equivalent fires): whether the item is enabled; the
    // target may also set the item's state.
    virtual bool validateMenuItem(NSMenuItem* item);
    // Asked whenever the toolbar refreshes its visible items.
    virtual bool validateToolbarItem(NSToolbarItem* item);
};

// The tag of a sender that has one (menu item, toolbar item, pop-up button), else 0.
NSInteger NSTagOfSender(const NSObject* sender);

template <class T>
class NSActionRegistry
{
  public:
    using Action = std::function<void(T& target, NSObject* sender)>;

    static NSActionRegistry& shared()
    {
        static NSActionRegistry registry;
        return registry;
    }
    void add(const NSString& name, Action action) { m_actions[name] = action; }
    bool contains(const NSString& name) const { return m_actions.count(name) != 0; }
    bool perform(T& target, const NSString& name, NSObject* sender) const
    {
        const auto it = m_actions.find(name);
        if (it == m_actions.end()) return false;
        it->second(target, sender);
        return true;
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto& entry : m_actions)
            list << entry.first;
        return list;
    }

  private:
    std::map<NSString, Action> m_actions;
};

// One entry of a registration: the action "member:" carried by Class::member.
#define NS_ACTION(Class, member) std::pair(#member ":", &Class::member)
// One entry whose action "name:" calls Class::member with the given arguments (the sender is not passed).
#define NS_ACTION_WITH(Class, name, member, ...)                                                             \
    std::pair(#name ":", typename NSActionRegistry<Class>::Action([](Class& target, NSObject*)               \
                                                                  { target.member(__VA_ARGS__); }))

// Registers a source's actions of T when the source's static objects are made.
template <class T>
struct NSActionRegistration
{
    NSActionRegistration(std::initializer_list<std::pair<const char*, typename NSActionRegistry<T>::Action>> actions)
    {
        for (const auto& [name, action] : actions)
            NSActionRegistry<T>::shared().add(QString::fromLatin1(name), action);
    }
};

// A target whose actions are the registered members of its class T (T derives from it).
template <class T>
class NSRegisteredActionTarget : public NSActionTarget
{
  public:
    bool respondsToAction(const NSString& action) const override
    {
        return NSActionRegistry<T>::shared().contains(action);
    }
    bool performAction(const NSString& action, NSObject* sender) override
    {
        return NSActionRegistry<T>::shared().perform(static_cast<T&>(*this), action, sender);
    }
};
