/*
 * Keeps each item's tag as the combo box's item data and finds items by searching for it.
 * Selecting by tag goes through selecting by index.
 */
#include "NSPopUpButton.h"

NSPopUpButton::NSPopUpButton(QWidget* parent) : QComboBox(parent)
{
    // Qt emits activated only for a choice by the user, not for setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this](int) { sendAction(); });
}

void NSPopUpButton::addItemWithTitle_tag(const QString& title, long tag)
{
    Setting setting(*this);
    addItem(title, QVariant::fromValue<qlonglong>(tag));
}

// Items without data are skipped, since they would otherwise read as tag 0. With duplicate tags
// the first item wins.
long NSPopUpButton::indexOfItemWithTag(long tag) const
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i).isValid() && itemData(i).toLongLong() == tag) return i;
    return -1;
}

bool NSPopUpButton::selectItemWithTag(long tag)
{
    const long index = indexOfItemWithTag(tag);
    if (index < 0) return false;
    selectItemAtIndex(index);
    return true;
}

long NSPopUpButton::selectedTag() const
{
    const int i = currentIndex();
    return i < 0 || !itemData(i).isValid() ? -1 : long(itemData(i).toLongLong());
}

void NSPopUpButton::selectItemAtIndex(long index)
{
    Setting setting(*this);
    setCurrentIndex(int(index));
}
