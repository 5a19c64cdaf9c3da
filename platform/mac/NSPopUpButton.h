// A pop-up button: a list of titled items, each with an integer tag, one of them selected.
#pragma once

#include "NSControlAction.h"

#include <QComboBox>

class NSPopUpButton : public QComboBox, public NSControlAction
{
  public:
    explicit NSPopUpButton(QWidget* parent = nullptr);

    void addItemWithTitle_tag(const QString& title, long tag);
    // -1 when no item has the tag.
    long indexOfItemWithTag(long tag) const;
    // False, and the selection unchanged, when no item has the tag.
    bool selectItemWithTag(long tag);
    // The selected item's tag; -1 when none is selected.
    long selectedTag() const;
    void selectItemAtIndex(long index);
    long indexOfSelectedItem() const { return currentIndex(); }
};
