/*
 * Keeps a list of file paths in step with its stored copy and with a combo box. A panel loads the
 * list, fills the box from it, and after opening a file calls remember, which stores a new path
 * and selects it. The caller owns the list, and nothing is cached here.
 */
#include "NSHexRecentFiles.h"

#include "NSComboBox.h"
#include "NSOpenPanel.h"
#include "NSUserDefaults.h"

#include <QJsonArray>

QStringList NSHexRecentFiles::load(const NSString& key)
{
    QStringList list;
    // A key that was never stored leaves the list empty.
    if (const auto stored = NSUserDefaults::standardUserDefaults().arrayForKey(key))
        for (const QJsonValue& value : *stored)
            if (value.isString()) list.push_back(value.toString());
    return list;
}

bool NSHexRecentFiles::add(QStringList& list, const NSString& path, const NSString& key)
{
    if (path.isEmpty() || list.contains(path)) return false;
    // Appending keeps the indexes of the earlier paths, which the combo box shares.
    list.push_back(path);
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject_forKey(QJsonArray::fromStringList(list), key);
    defaults.synchronize();
    return true;
}

void NSHexRecentFiles::fill(NSComboBox* combo, const QStringList& list)
{
    if (!combo) return;
    combo->removeAllItems();
    combo->addItemsWithObjectValues(list);
}

NSString NSHexRecentFiles::chooseFile()
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    if (panel.runModal() != NSModalResponseOK || panel.URLs().empty()) return NSString();
    return panel.URLs().front().toLocalFile();
}

void NSHexRecentFiles::remember(QStringList& list, NSComboBox* combo, const NSString& path, const NSString& key)
{
    if (add(list, path, key) && combo) combo->addItemWithObjectValue(path);
    // The list's index serves as the box's index, which holds only while the box was filled from
    // this same list. A path that was already known is selected too.
    if (combo) combo->selectItemAtIndex(list.indexOf(path));
}
