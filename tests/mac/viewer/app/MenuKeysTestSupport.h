// Checks of the menu bar that both viewers share: the commands a desktop's application menu carries sit
// where a Linux user looks for them, the usual keys reach the items, and no two items share a key.
#pragma once

#include "NSMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

namespace menukeys
{
inline NSMenu* Menu(NSMenu* bar, const char* title)
{
    NSMenuItem* item = bar ? bar->itemWithTitle(QString::fromLatin1(title)) : nullptr;
    return item ? item->submenu() : nullptr;
}

inline NSMenuItem* LastItem(NSMenu* menu)
{
    return menu && menu->numberOfItems() > 0 ? menu->itemAtIndex(menu->numberOfItems() - 1) : nullptr;
}

struct Key
{
    const char* menu;
    const char* item;
    const char* keys; // in QKeySequence's portable text
};

// Both viewers' items with their keys; `full` adds the full viewer's own (Save).
inline std::vector<Key> SharedKeys(bool full)
{
    std::vector<Key> keys = {
        {"File", "Open File...", "Ctrl+O"},
        {"File", "Close", "Ctrl+W"},
        {"File", "Print Series...", "Ctrl+P"},
        {"File", "Quit", "Ctrl+Q"},
        {"Edit", "Undo", "Ctrl+Z"},
        {"Edit", "Redo", "Ctrl+Shift+Z"},
        {"Edit", "Copy Image", "Ctrl+C"},
        {"Edit", "Preferences...", "Ctrl+,"},
        {"Image", "First Image", "Home"},
        {"Image", "Previous Image", "PgUp"},
        {"Image", "Next Image", "PgDown"},
        {"Image", "Last Image", "End"},
        {"Window", "Minimize", "Ctrl+M"},
        {"Window", "Full Screen", "F11"},
    };
    if (full) keys.push_back({"File", "Save", "Ctrl+S"});
    return keys;
}

// Quit ends the File menu, About the Help menu and Preferences the Edit menu, each item carries its key
// (in the full viewer the level/window presets Ctrl+1 to Ctrl+9), and every key of the bar fires one
// item only.
inline void ExpectDesktopMenus(NSMenu* bar, const QString& about, bool full)
{
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(LastItem(Menu(bar, "File")), nullptr);
    EXPECT_EQ(LastItem(Menu(bar, "File"))->title(), QStringLiteral("Quit"));
    EXPECT_EQ(LastItem(Menu(bar, "Help"))->title(), about);
    EXPECT_EQ(LastItem(Menu(bar, "Edit"))->title(), QStringLiteral("Preferences..."));
    for (const Key& key : SharedKeys(full))
    {
        NSMenu* menu = Menu(bar, key.menu);
        NSMenuItem* item = menu ? menu->itemWithTitle(QString::fromLatin1(key.item)) : nullptr;
        ASSERT_NE(item, nullptr) << key.item;
        EXPECT_EQ(item->qAction()->shortcut(),
                  QKeySequence(QString::fromLatin1(key.keys), QKeySequence::PortableText))
            << key.item << ": " << item->qAction()->shortcut().toString().toStdString();
    }
    if (full)
    {
        // The level/window presets (nine by default): Ctrl with the preset's number.
        NSMenu* image = Menu(bar, "Image");
        NSMenuItem* levels = image ? image->itemWithTitle(QStringLiteral("Level-Window")) : nullptr;
        NSMenu* presets = levels ? levels->submenu() : nullptr;
        ASSERT_NE(presets, nullptr);
        int listed = 0;
        for (NSMenuItem* item : presets->itemArray())
        {
            if (item->action() != QLatin1String("onMenuImageLevelWindow:")) continue;
            if (++listed > 9) break;
            EXPECT_EQ(item->qAction()->shortcut(),
                      QKeySequence(QStringLiteral("Ctrl+%1").arg(listed), QKeySequence::PortableText))
                << item->title().toStdString() << ": " << item->qAction()->shortcut().toString().toStdString();
        }
        EXPECT_GE(listed, 9);
    }
    QMap<QKeySequence, QString> owners;
    std::function<void(NSMenu*)> walk = [&](NSMenu* menu)
    {
        for (NSMenuItem* item : menu->itemArray())
        {
            if (item->submenu())
            {
                walk(item->submenu());
                continue;
            }
            if (item->isSeparatorItem() || item->qAction()->shortcut().isEmpty()) continue;
            const QKeySequence keys = item->qAction()->shortcut();
            EXPECT_FALSE(owners.contains(keys))
                << keys.toString().toStdString() << ": " << owners.value(keys).toStdString() << " and "
                << item->title().toStdString();
            owners.insert(keys, item->title());
        }
    };
    walk(bar);
}
} // namespace menukeys
