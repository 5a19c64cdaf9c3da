/*
 * Adapts a Qt combo box to an action and a delegate. Qt's signals, connected in the constructor,
 * do the reporting: a changed index goes to the delegate whoever changed it, an activated item
 * sends the action, and typed text goes to the delegate. Setters mark their changes with a Setting
 * scope, which holds the action back.
 */
#include "NSComboBox.h"

#include <QLineEdit>
#include <cmath>
#include <cstdlib>

NSComboBox::NSComboBox(QWidget* parent) : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert); // typed text never becomes an item by itself
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int)
            {
                if (m_delegate)
                    m_delegate->comboBoxSelectionDidChange(
                        NSNotification(NSComboBoxSelectionDidChangeNotification, this));
            });
    // Qt emits activated for the user's choice, even of the item already selected, and not for
    // setCurrentIndex().
    connect(this, &QComboBox::activated, this, [this](int) { sendAction(); });
    connect(this, &QComboBox::editTextChanged, this,
            [this](const QString&)
            {
                // Only the user's typing; the line edit is made when the box becomes editable.
                if (m_delegate && lineEdit() && lineEdit()->isModified())
                    m_delegate->controlTextDidChange(
                        NSNotification(NSControlTextDidChangeNotification, this));
            });
}

void NSComboBox::addItemWithObjectValue(const NSString& value)
{
    addItem(value);
}

void NSComboBox::addItemsWithObjectValues(const QStringList& values)
{
    addItems(values);
}

void NSComboBox::insertItemWithObjectValue_atIndex(const NSString& value, NSInteger index)
{
    insertItem(int(index), value);
}

void NSComboBox::removeItemAtIndex(NSInteger index)
{
    removeItem(int(index));
}

void NSComboBox::removeAllItems()
{
    clear();
}

NSString NSComboBox::itemObjectValueAtIndex(NSInteger index) const
{
    return index >= 0 && index < count() ? itemText(int(index)) : QString();
}

void NSComboBox::selectItemAtIndex(NSInteger index)
{
    // The action is blocked until the function returns, also for a delegate that calls
    // sendAction() while hearing of the new index.
    Setting setting(*this);
    // An index outside the list clears the selection instead of being ignored.
    setCurrentIndex(index >= 0 && index < count() ? int(index) : -1);
}

void NSComboBox::deselectItemAtIndex(NSInteger index)
{
    if (index == currentIndex()) selectItemAtIndex(-1);
}

void NSComboBox::setStringValue(const NSString& value)
{
    Setting setting(*this);
    // An editable box takes any text. A fixed list selects the item equal to the value, and a
    // value not in it gives -1, so nothing stays selected.
    if (isEditable())
    {
        setEditText(value);
        // The change handler takes a modified line edit as the user's typing, so text set by the
        // program must leave the flag off.
        if (lineEdit()) lineEdit()->setModified(false);
    }
    else
        setCurrentIndex(findText(value));
}

double NSComboBox::doubleValue() const
{
    // strtod reads the number at the start and ignores the rest: "12 pt" gives 12, and "abc" or an
    // empty text gives 0.
    const QByteArray bytes = currentText().trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

NSInteger NSComboBox::integerValue() const
{
    // Cuts towards zero, so "-3.7" gives -3. Infinity, NaN and sizes the cast could not hold give
    // 0.
    const double v = std::trunc(doubleValue());
    return std::isfinite(v) && std::fabs(v) < 9.2e18 ? NSInteger(v) : 0;
}

void NSComboBox::clickItemAtIndex(NSInteger index)
{
    if (!isEnabled() || index < 0 || index >= count()) return;
    // The index changes first, so the delegate hears before the action is sent. Clicking the
    // selected item again sends the action alone.
    setCurrentIndex(int(index));
    emit activated(int(index));
}
