/*
 * Presents one element's properties as a fixed list of rows. TagPropertyRows works out names and
 * values from the two borrowed pointers at each call, so both must stay valid while cells are
 * asked for.
 */
#include "TableTagData.h"

#include "TableHexValue.h"
#include "TagPropertyRows.h"

void TableTagData::awakeFromNib()
{
    pDicomFile = nullptr;
    pDicomTag = nullptr;
}

void TableTagData::setDicomFile_andTag(CTagArray* dataSet, CDicomTag* element)
{
    pDicomFile = dataSet;
    pDicomTag = element;
}

NSInteger TableTagData::numberOfRowsInTableView(NSTableView*)
{
    return TagPropertyRows::kRows;
}

QVariant TableTagData::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                               NSInteger row)
{
    if (row < 0 || row >= TagPropertyRows::kRows) return {};
    if (column && column->identifier() == QLatin1String("Property"))
        return QString::fromStdString(TagPropertyRows::Name(long(row)));
    // A call without a column is answered like one for the value column.
    const NSString value = getValueOfRow(row);
    return value.isNull() ? QVariant() : QVariant(value);
}

NSString TableTagData::getValueOfRow(NSInteger row) const
{
    const auto value = TagPropertyRows::Value(pDicomFile, pDicomTag, long(row));
    if (!value) return {};
    // An empty value has to stay different from no value: the literal is empty but not null, so
    // the callback returns a text and not an invalid QVariant.
    return value->empty() ? QStringLiteral("") : QString::fromStdString(*value);
}

void TableTagData::tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell,
                                                                NSTableColumn*, NSInteger row)
{
    TableHexValue::paintRow(cell, row);
}
