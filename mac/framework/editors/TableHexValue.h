// The readout list beside a byte grid: the byte under the cursor and the bytes from it on read as
// hex, character, signed and unsigned 8-, 16- and 32-bit numbers, float, double and text, and the
// cursor's position.
#pragma once

#include "NSHexView.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <QPointer>

class TableHexValue : public NSTreeController, public NSTableViewDataSource, public NSTableViewDelegate
{
  public:
    void setHexView(NSHexView* hexView) { theHexView = hexView; }
    NSHexView* hexView() const { return theHexView; }

    // Always 13.
    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // "Type": the row's name; any other column: the grid's readout (nothing where it has none).
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    // Alternating row backgrounds, dark while the appearance is.
    void tableView_willDisplayCell_forTableColumn_row(NSTableView* tableView, NSCellAppearance& cell,
                                                      NSTableColumn* column, NSInteger row) override;

    // The row colours both hex lists paint.
    static void paintRow(NSCellAppearance& cell, NSInteger row);

  private:
    QPointer<NSHexView> theHexView;
};
