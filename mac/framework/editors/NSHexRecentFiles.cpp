#include "NSHexRecentFiles.h"

#include "NSComboBox.h"
#include "NSUserDefaults.h"

#include <QJsonArray>

QStringList NSHexRecentFiles::load(const NSString& key)
{
    QStringList list;
    if (const auto stored = NSUserDefaults::standardUserDefaults().arrayForKey(key))
        for (const QJsonValue& value : *stored)
            if (value.isString()) list.push_back(value.toString());
    return list;
}

bool NSHexRecentFiles::add(QStringList& list, const NSString& path, const NSString& key)
{
    if (path.isEmpty() || list.contains(path)) return false;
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
