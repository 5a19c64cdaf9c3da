// A combo box: a list of items, the selected index, and, when editable, text the user may type.
// The action follows the user's choices; the delegate hears of every change of the selected item,
// the program's included, and of every edit of the text.
#pragma once

#include "NSControlAction.h"
#include "NSNotification.h"

#include <QComboBox>

class NSComboBoxDelegate : public NSTextFieldDelegate
{
  public:
    virtual void comboBoxSelectionDidChange(const NSNotification& notification) { (void)notification; }
};

class NSComboBox : public QComboBox, public NSControlAction
{
  public:
    explicit NSComboBox(QWidget* parent = nullptr);

    void addItemWithObjectValue(const NSString& value);
    void addItemsWithObjectValues(const QStringList& values);
    void insertItemWithObjectValue_atIndex(const NSString& value, NSInteger index);
    void removeItemAtIndex(NSInteger index);
    void removeAllItems();
    NSInteger numberOfItems() const { return count(); }
    // Empty past the end.
    NSString itemObjectValueAtIndex(NSInteger index) const;
    // -1 when no item is selected.
    NSInteger indexOfSelectedItem() const { return currentIndex(); }
    void selectItemAtIndex(NSInteger index);
    void deselectItemAtIndex(NSInteger index);
    void setNumberOfVisibleItems(NSInteger count) { setMaxVisibleItems(int(count)); }

    // The text shown: the typed text when editable, else the selected item's.
    NSString stringValue() const { return currentText(); }
    void setStringValue(const NSString& value);
    double doubleValue() const;
    NSInteger integerValue() const;
    int intValue() const { return int(integerValue()); }

    void setDelegate(NSComboBoxDelegate* delegate) { m_delegate = delegate; }
    NSComboBoxDelegate* delegate() const { return m_delegate; }

    // Picks the item as the user's click in the list does (action and delegate). For tests.
    void clickItemAtIndex(NSInteger index);

  private:
    NSComboBoxDelegate* m_delegate = nullptr;
};
