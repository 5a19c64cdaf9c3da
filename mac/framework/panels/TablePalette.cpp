/*
 * Serves a borrowed palette to a Qt table view as a read-only model with one row per entry. The
 * view asks through data(), which turns the column number into its title and passes that to the
 * text or the colour method, so columnTitles() fixes both the order of the columns and the names
 * those methods compare. The entries are not copied and must outlive their use here.
 */
#include "TablePalette.h"

#include "NSColor.h"

TablePalette::TablePalette() = default;

void TablePalette::setPalette_ofSize(const tagINVRGBQUAD* palette, NSUInteger size)
{
    // The reset brackets the change of pointer and size, so attached views drop their old rows and
    // indexes and ask again.
    beginResetModel();
    pPalette = palette;
    nPaletteSize = palette ? size : 0;
    endResetModel();
}

const QStringList& TablePalette::columnTitles()
{
    static const QStringList titles = {QStringLiteral("#"), QStringLiteral("Red"), QStringLiteral("Green"),
                                       QStringLiteral("Blue"), QStringLiteral("Color")};
    return titles;
}

NSString TablePalette::tableView_objectValueForTableColumn_row(const NSString& column, NSInteger row) const
{
    // The sign is tested before the cast, which would turn -1 into a huge number. With 256
    // entries, row 255 passes and is numbered 256; row 256 gives an empty string.
    if (row < 0 || NSUInteger(row) >= nPaletteSize) return {};
    const tagINVRGBQUAD& e = pPalette[row];
    if (column == QLatin1String("#")) return QString::asprintf("%4ld", long(row + 1));
    if (column == QLatin1String("Red")) return QString::asprintf("%4d", e.rgbRed);
    if (column == QLatin1String("Green")) return QString::asprintf("%4d", e.rgbGreen);
    if (column == QLatin1String("Blue")) return QString::asprintf("%4d", e.rgbBlue);
    return {};
}

QColor TablePalette::tableView_willDisplayCell_forTableColumn_row(const NSString& column, NSInteger row) const
{
    if (column != QLatin1String("Color") || row < 0 || NSUInteger(row) >= nPaletteSize) return {};
    const tagINVRGBQUAD& e = pPalette[row];
    // Components from 0 to 255 become fractions: 255 gives 1.0 and 51 gives 0.2.
    return NSColor::colorWithCalibratedRed_green_blue_alpha(e.rgbRed / 255.0, e.rgbGreen / 255.0,
                                                            e.rgbBlue / 255.0, 1)
        .toQColor();
}

int TablePalette::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(nPaletteSize);
}

int TablePalette::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnTitles().size());
}

QVariant TablePalette::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columnTitles().size()) return {};
    const NSString& column = columnTitles()[index.column()];
    if (role == Qt::DisplayRole) return tableView_objectValueForTableColumn_row(column, index.row());
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole)
    {
        const QColor colour = tableView_willDisplayCell_forTableColumn_row(column, index.row());
        // An invalid colour falls through to an empty value, so the other columns keep the view's
        // normal background.
        if (colour.isValid()) return colour;
    }
    return {};
}

QVariant TablePalette::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columnTitles().size())
        return columnTitles()[section];
    return {};
}
