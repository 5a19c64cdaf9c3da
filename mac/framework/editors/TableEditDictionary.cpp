/*
 * Shows a borrowed data set as dictionary entries, one row per element. Nothing is cached: each
 * call reads the data set as it is then.
 */
#include "TableEditDictionary.h"

#include "CDicomTag.h"
#include "CTagArray.h"
#include "DictionaryFile.h"
#include "NSTableColumn.h"

unsigned long TableEditDictionary::count() const
{
    return pHeader ? pHeader->GetTagCount() : 0;
}

NSInteger TableEditDictionary::numberOfRowsInTableView(NSTableView*)
{
    return NSInteger(count());
}

QVariant TableEditDictionary::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                      NSInteger row)
{
    // count() is 0 without a data set, so this test also keeps a null pHeader from being used
    // below.
    if (!column || row < 0 || (unsigned long)row >= count()) return {};
    const CDicomTag* entry = pHeader->GetTag((unsigned long)row);
    if (!entry) return {};
    const NSString& id = column->identifier();
    // Hex padded to four digits: group 16 reads "0x0010".
    if (id == QLatin1String("Group")) return QString::asprintf("0x%04X", entry->GetGroup());
    if (id == QLatin1String("Element")) return QString::asprintf("0x%04X", entry->GetElement());
    if (id == QLatin1String("VR")) return QString::fromUtf8(entry->GetVR().GetString());
    if (id == QLatin1String("Description")) return QString::fromUtf8(DictionaryEntryDescription(*entry).GetString()); // the file's own, maybe empty
    return {};
}
