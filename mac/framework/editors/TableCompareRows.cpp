/*
 * Turns merged element lists into rows of ready text and serves them to the table view. setRows
 * converts every merged row once into an NSCompareItem, so the cell callbacks read stored strings
 * and the stored result and decode nothing. Both cell callbacks reach their row through
 * getSelectedItem, whose null stands for a row out of range.
 */
#include "TableCompareRows.h"

#include "CompareRows.h"
#include "NSAppearance.h"
#include "NSTableColumn.h"

namespace
{
NSString Text(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A missing text becomes a null string, while a present but empty one becomes an empty, non-null
// string. The cell lookup below depends on that difference.
NSString Text(const std::optional<std::string>& text)
{
    return text ? Text(*text) : NSString();
}
} // namespace

void TableCompareRows::setRows(const std::vector<TagMergeRow>& rows, const CStringA& charset1,
                               const CStringA& charset2)
{
    clearRows();
    for (const CompareRows::Texts& t : CompareRows::Describe(rows, charset1, charset2))
    {
        NSCompareItem item;
        item.pTag1 = t.first;
        item.pTag2 = t.second;
        item.tag = Text(t.tag);
        item.vr = Text(t.vr);
        item.description = Text(t.description);
        item.firstLength = Text(t.firstLength);
        item.firstValue = Text(t.firstValue);
        item.secondLength = Text(t.secondLength);
        item.secondValue = Text(t.secondValue);
        item.result = t.result;
        theArray->push_back(std::move(item));
    }
}

NSCompareItem* TableCompareRows::getSelectedItem(NSInteger row) const
{
    if (row < 0 || size_t(row) >= theArray->size()) return nullptr;
    // The pointer leads into the current array. It must not be kept across setRows or clearRows,
    // which put a new array in its place.
    return &(*theArray)[size_t(row)];
}

NSInteger TableCompareRows::numberOfRowsInTableView(NSTableView*)
{
    return NSInteger(theArray->size());
}

QVariant TableCompareRows::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                   NSInteger row)
{
    const NSCompareItem* item = getSelectedItem(row);
    if (!item || !column) return {};
    const NSString& id = column->identifier();
    const NSString* text = nullptr;
    if (id == QLatin1String("Tag"))
        text = &item->tag;
    else if (id == QLatin1String("VR"))
        text = &item->vr;
    else if (id == QLatin1String("Description"))
        text = &item->description;
    else if (id == QLatin1String("First Length"))
        text = &item->firstLength;
    else if (id == QLatin1String("First Value"))
        text = &item->firstValue;
    else if (id == QLatin1String("Second Length"))
        text = &item->secondLength;
    else if (id == QLatin1String("Second Value"))
        text = &item->secondValue;
    // Null covers both an identifier that matched nothing and a side that lacks the element. An
    // empty value is not null and goes out as an empty text.
    if (!text || text->isNull()) return {};
    return *text;
}

void TableCompareRows::tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell,
                                                                    NSTableColumn* column, NSInteger row)
{
    const NSCompareItem* item = getSelectedItem(row);
    // A row without an item is painted as an equal one, and a missing column is passed on as an
    // empty name.
    paintCell(cell, item ? item->result : int(TagMergeResult::Equal), column ? column->identifier() : NSString());
}

void TableCompareRows::paintCell(NSCellAppearance& cell, int result, const NSString& column)
{
    const bool dark = NSAppearance::isDark();
    // The three parts are used as fractions from 0 to 1, the range fromRgbF takes. The text colour
    // below follows the appearance alone, so the background for every result has to contrast with
    // white when dark and with black when light.
    const CompareRows::Colour rgb = CompareRows::CellColour(result, column.toStdString(), dark);
    cell.drawsBackground = true;
    cell.backgroundColor = QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
    cell.textColor = dark ? QColor(Qt::white) : QColor(Qt::black);
}
