/*
 * Serves a fixed list of readouts for a hex view. HexValueRows supplies names, values and colours
 * by row number; this class hands it the grid's current state and converts the answers for the
 * table. No value is stored, so a cell shows the state at the time it is asked for.
 */
#include "TableHexValue.h"

#include "HexValueRows.h"
#include "NSAppearance.h"
#include "NSHexView.h"
#include "NSUserOptions.h"

NSInteger TableHexValue::numberOfRowsInTableView(NSTableView*)
{
    return HexValueRows::kRows;
}

QVariant TableHexValue::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                NSInteger row)
{
    if (row < 0 || row >= HexValueRows::kRows) return {};
    if (column && column->identifier() == QLatin1String("Type"))
    {
        const QString name = QString::fromStdString(HexValueRows::Name(long(row)));
        // An empty name is returned as it is, without a lookup in the locale texts.
        return name.isEmpty() ? name : LoadLocaleText(name);
    }
    // The QPointer becomes null when the grid is destroyed; the names then remain and the values
    // go blank.
    if (!theHexView) return {};
    const auto value = HexValueRows::Value(theHexView->state(), long(row));
    if (!value) return {};
    // Latin-1 turns each byte into exactly one character, so no byte can fail to decode.
    return QString::fromLatin1(value->data(), qsizetype(value->size()));
}

void TableHexValue::tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell,
                                                                 NSTableColumn*, NSInteger row)
{
    paintRow(cell, row);
}

void TableHexValue::paintRow(NSCellAppearance& cell, NSInteger row)
{
    const bool dark = NSAppearance::isDark();
    const auto rgb = HexValueRows::RowColour(long(row), dark);
    cell.drawsBackground = true;
    cell.backgroundColor = QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
    // Text the background leaves readable.
    cell.textColor = dark ? QColor(Qt::white) : QColor(Qt::black);
}
