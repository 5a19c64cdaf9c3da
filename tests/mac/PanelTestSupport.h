// Panels driven as a user drives them in the mac tests: their controls found by name, buttons pressed,
// and the row of an element selected in a header table.
#pragma once

#include "NSIndexSet.h"
#include "NSMacTestDriver.h"
#include "NSTableView.h"

#include <QAbstractButton>
#include <QWidget>
#include <gtest/gtest.h>

template <class T> T* Child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

inline void Press(QWidget* w, const char* name)
{
    auto* button = Child<QAbstractButton>(w, name);
    ASSERT_NE(button, nullptr) << name;
    NSMacTestDriver::click(button);
}

// Selects the row that lists the element in the window's table.
inline void SelectElement(QWidget* w, unsigned short group, unsigned short element)
{
    auto* table = Child<NSTableView>(w, "tableView");
    for (NSInteger row = 0; row < table->numberOfRows(); ++row)
        if (table->textAtColumn_row(0, row) == QString::asprintf("0x%04X", group) &&
            table->textAtColumn_row(1, row) == QString::asprintf("0x%04X", element))
        {
            table->selectRowIndexes_byExtendingSelection(NSIndexSet({NSUInteger(row)}), false);
            return;
        }
    ADD_FAILURE() << std::hex << group << "," << element << " not listed";
}
