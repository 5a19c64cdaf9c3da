// A notification as a delegate receives it: its name and the object it is about (the control).
#pragma once

#include "MacTypes.h"

class QObject;

class NSNotification
{
  public:
    NSNotification(NSString name, QObject* object) : m_name(std::move(name)), m_object(object) {}
    const NSString& name() const { return m_name; }
    QObject* object() const { return m_object; }

  private:
    NSString m_name;
    QObject* m_object;
};

inline const NSString NSControlTextDidChangeNotification =
    QStringLiteral("NSControlTextDidChangeNotification");
inline const NSString NSControlTextDidEndEditingNotification =
    QStringLiteral("NSControlTextDidEndEditingNotification");
inline const NSString NSComboBoxSelectionDidChangeNotification =
    QStringLiteral("NSComboBoxSelectionDidChangeNotification");

// What a text control tells its delegate while the user edits it. Window controllers implement the
// calls they need; the control holds the delegate without owning it.
class NSControlTextEditingDelegate
{
  public:
    virtual ~NSControlTextEditingDelegate() = default;
    // After every edit the user makes (typing, deleting, pasting), never for text the program sets.
    virtual void controlTextDidChange(const NSNotification& notification) { (void)notification; }
    // When the user ends editing with Return or by leaving the field.
    virtual void controlTextDidEndEditing(const NSNotification& notification) { (void)notification; }
};

using NSTextFieldDelegate = NSControlTextEditingDelegate;
