#include "TableCompareNumbers.h"

#include "CompareRows.h"
#include "NSAppearance.h"
#include "NSTableColumn.h"

void TableCompareNumbers::awakeFromNib()
{
    pTag1 = pTag2 = nullptr;
    theArray = NSMutableArrayNew<NSCompareItem>();
}

void TableCompareNumbers::setTag1_and2(CDicomTag* tag1, CDicomTag* tag2)
{
    pTag1 = tag1;
    pTag2 = tag2;
    theArray = NSMutableArrayNew<NSCompareItem>();
    for (const CompareRows::NumberRow& r : CompareRows::NumberRows(pTag1, pTag2))
    {
        NSCompareItem item;
        item.pTag1 = r.first ? pTag1 : nullptr;
        item.pTag2 = r.second ? pTag2 : nullptr;
        if (r.first) item.firstValue = QString::fromStdString(*r.first);
        if (r.second) item.secondValue = QString::fromStdString(*r.second);
        item.result = r.result;
        theArray->push_back(std::move(item));
    }
}

QVariant TableCompareNumbers::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                      NSInteger row)
{
    const NSCompareItem* item = getSelectedItem(row);
    if (!item || !column) return {};
    const NSString& id = column->identifier();
    if (id == QLatin1String("#")) return QString::number(row + 1);
    const NSString* text = id == QLatin1String("Left")    ? &item->firstValue
                           : id == QLatin1String("Right") ? &item->secondValue
                                                          : nullptr;
    if (!text || text->isNull()) return {};
    return *text;
}

void TableCompareNumbers::tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell,
                                                                       NSTableColumn*, NSInteger row)
{
    const NSCompareItem* item = getSelectedItem(row);
    const bool dark = NSAppearance::isDark();
    const CompareRows::Colour rgb = CompareRows::NumberRowColour(item ? item->result : int(TagMergeResult::Equal), dark);
    cell.drawsBackground = true;
    cell.backgroundColor = QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
    cell.textColor = dark ? QColor(Qt::white) : QColor(Qt::black);
}
