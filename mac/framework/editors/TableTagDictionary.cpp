/*
 * Lists entries of the global DICOM dictionary for a table view. The rows member decides which
 * entries are shown and answers the callbacks, while count() and the selection are asked of the
 * view and are 0 and empty without one.
 */
#include "TableTagDictionary.h"

#include "NSTableColumn.h"

#include <algorithm>
#include <climits>

TableTagDictionary::TableTagDictionary() : rows(g_clDicomDictionary) {}

void TableTagDictionary::setTableView(NSTableView* view)
{
    // The old view is disconnected only while it still uses this object, so a source set by
    // someone else is left alone.
    if (tableView && tableView != view && tableView->dataSource() == this) tableView->setDataSource(nullptr);
    tableView = view;
    if (tableView) tableView->setDataSource(this);
}

void TableTagDictionary::setGroup(long group)
{
    // The group changes before the reload, because the view then asks for the new count and
    // entries.
    rows.setGroup(group);
    if (tableView) tableView->reloadData();
}

NSIndexSet TableTagDictionary::selectedRowIndexes() const
{
    return tableView ? tableView->selectedRowIndexes() : NSIndexSet();
}

unsigned long TableTagDictionary::count() const
{
    // This is the view's own number. A negative one is raised to 0, as the cast would otherwise
    // make it huge.
    return tableView ? (unsigned long)std::max<NSInteger>(0, tableView->numberOfRows()) : 0;
}

void TableTagDictionary::ensureVisibleRow(unsigned long row)
{
    // A row above LONG_MAX would turn negative in the cast, so it is ignored.
    if (tableView && row <= (unsigned long)LONG_MAX) tableView->scrollRowToMiddle(NSInteger(row));
}

QVariant TableTagDictionary::objectValueForTableColumn_row(NSTableColumn* column, long row)
{
    return tableView_objectValueForTableColumn_row(tableView, column, row);
}

NSInteger TableTagDictionary::numberOfRowsInTableView(NSTableView*)
{
    return NSInteger(rows.count());
}

QVariant TableTagDictionary::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                     NSInteger row)
{
    if (!column || row < 0) return {};
    const CDicomDictionary::CDictionaryData* entry = rows.entry((unsigned long)row);
    if (!entry) return {};
    const NSString& id = column->identifier();
    if (id == QLatin1String("Group")) return QString::asprintf("0x%04X", entry->m_nGroup);
    if (id == QLatin1String("Element")) return QString::asprintf("0x%04X", entry->m_nElement);
    if (id == QLatin1String("Description")) return QString::fromUtf8(entry->m_szDescription);
    if (id == QLatin1String("VR")) return QString::fromLatin1(entry->m_szVR1);
    return {};
}
