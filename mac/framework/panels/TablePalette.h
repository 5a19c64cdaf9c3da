// The rows of a palette viewer's table: one per entry, with its number, its three components and a cell
// in its colour.
#pragma once

#include "DisplayColourMaps.h"
#include "MacTypes.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QVariant>

class TablePalette : public QAbstractTableModel
{
  public:
    TablePalette();

    void setPalette_ofSize(const tagINVRGBQUAD* palette, NSUInteger size);

    NSInteger numberOfRowsInTableView() const { return NSInteger(nPaletteSize); }
    // By the column's title: "#" the entry's number from 1 as "%4ld", "Red", "Green" and "Blue" its
    // component as "%4d"; nothing for other columns.
    NSString tableView_objectValueForTableColumn_row(const NSString& column, NSInteger row) const;
    // The background of the "Color" column's cell: the entry's colour; invalid for other columns.
    QColor tableView_willDisplayCell_forTableColumn_row(const NSString& column, NSInteger row) const;

    static const QStringList& columnTitles();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const tagINVRGBQUAD* pPalette = nullptr;
    NSUInteger nPaletteSize = 0;
};
