// Panels driven as a user drives them in the mac tests: their controls found by name, buttons pressed,
// fields read, and the row of an element selected in a header table.
#pragma once

#include "NSIndexSet.h"
#include "NSMacTestDriver.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NSWindowController.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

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

// Clicks the panel's button of the name.
inline void Click(NSWindowController& panel, const char* name)
{
    NSMacTestDriver::click(panel.outlet<QAbstractButton>(name));
}

// The text of the panel's field of the name; "<missing>" when it has none.
inline QString Text(NSWindowController& panel, const char* name)
{
    const auto* field = panel.outlet<NSTextField>(name);
    return field ? field->stringValue() : QStringLiteral("<missing>");
}

// Whether the panel's fields show the texts, by field name.
inline void ExpectTexts(NSWindowController& panel,
                        std::initializer_list<std::pair<const char*, const char*>> fields)
{
    for (const auto& [name, text] : fields)
        EXPECT_EQ(Text(panel, name), QString::fromUtf8(text)) << name;
}

// Whether the panel has the control of the name and it is enabled.
inline bool Enabled(NSWindowController& panel, const char* name)
{
    const auto* control = panel.outlet<QWidget>(name);
    return control && control->isEnabled();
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
