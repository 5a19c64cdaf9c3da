/*
 * Shows the shared list g_arLevelWindows and reorders it in place, so a move changes the list for
 * all who use it. awakeFromNib ties the object to its view and must come before selections can be
 * read or set; without a view those calls do nothing or report no selection. Each move asks
 * FirstSelected for a valid row, exchanges values in the list, then reloads the table and selects
 * the row where the preset landed.
 */
#include "TableLevelWindow.h"

#include "NSTableColumn.h"
#include "NSUserOptions.h"

#include <algorithm>

namespace
{
// Null while no list exists. count then answers 0, and the other methods rely on that, or on
// FirstSelected, before they dereference the list.
std::vector<NSLevelWindow>* Presets()
{
    return g_arLevelWindows.get();
}

// Moves the preset at `from` to `to`, the ones between shifting by one, by exchanging values so that
// the list keeps its objects.
void MoveValues(std::vector<NSLevelWindow>& list, size_t from, size_t to)
{
    // The range covers only the rows between the two places, both included. With A B C D, moving 1
    // to 3 gives A C D B and moving 3 to 1 gives A D B C; equal places change nothing.
    if (from < to)
        std::rotate(list.begin() + long(from), list.begin() + long(from) + 1, list.begin() + long(to) + 1);
    else if (to < from)
        std::rotate(list.begin() + long(to), list.begin() + long(from), list.begin() + long(from) + 1);
}
} // namespace

void TableLevelWindow::awakeFromNib(NSTableView* view)
{
    tableView = view;
    if (!tableView) return;
    // Set before the reload, which has the table ask its source for the rows.
    tableView->setDataSource(this);
    tableView->setAllowsMultipleSelection(false);
    reloadData();
    if (count() > 0) tableView->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(0), false);
}

void TableLevelWindow::reloadData()
{
    if (tableView) tableView->reloadData();
}

NSUInteger TableLevelWindow::count() const
{
    return Presets() ? NSUInteger(Presets()->size()) : 0;
}

NSIndexSet TableLevelWindow::selectedRowIndexes() const
{
    return tableView ? tableView->selectedRowIndexes() : NSIndexSet();
}

void TableLevelWindow::selectLastRow()
{
    if (tableView && count() > 0)
        tableView->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(count() - 1)), false);
}

void TableLevelWindow::selectPreviousOfRow(NSInteger row)
{
    if (!tableView || count() == 0) return;
    // Row 3 selects row 2, while rows 1 and 0 and a negative row all select row 0.
    const NSInteger target = row < 2 ? 0 : row - 1;
    tableView->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(target)), false);
}

NSInteger TableLevelWindow::FirstSelected() const
{
    const NSIndexSet rows = selectedRowIndexes();
    if (rows.count() == 0) return -1;
    const NSInteger first = NSInteger(rows.firstIndex());
    // The table may still hold a selection beyond the end of a list that has become shorter, which
    // counts as none. A result of 0 or more thus proves that the list exists and has that row.
    return first < NSInteger(count()) ? first : -1;
}

void TableLevelWindow::ReloadSelecting(NSInteger row)
{
    // Reloads before selecting, so that the table knows the current rows when the selection is
    // set.
    reloadData();
    if (tableView) tableView->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
}

void TableLevelWindow::moveSelectionFirst()
{
    const NSInteger s = FirstSelected();
    if (s < 0) return;
    // With the first row selected this moves nothing, and the table is merely reloaded.
    MoveValues(*Presets(), size_t(s), 0);
    ReloadSelecting(0);
}

void TableLevelWindow::moveSelectionUp()
{
    const NSInteger s = FirstSelected();
    if (s <= 0) return;
    std::swap((*Presets())[size_t(s - 1)], (*Presets())[size_t(s)]);
    ReloadSelecting(s - 1);
}

void TableLevelWindow::moveSelectionDown()
{
    const NSInteger s = FirstSelected();
    // The count is made signed before 1 is taken off, since an unsigned 0 would wrap to a huge
    // number.
    if (s < 0 || s >= NSInteger(count()) - 1) return;
    std::swap((*Presets())[size_t(s)], (*Presets())[size_t(s + 1)]);
    ReloadSelecting(s + 1);
}

void TableLevelWindow::moveSelectionLast()
{
    const NSInteger s = FirstSelected();
    const NSInteger last = NSInteger(count()) - 1;
    if (s < 0 || s >= last) return;
    MoveValues(*Presets(), size_t(s), size_t(last));
    ReloadSelecting(last);
}

NSInteger TableLevelWindow::numberOfRowsInTableView(NSTableView*)
{
    return NSInteger(count());
}

QVariant TableLevelWindow::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column, NSInteger row)
{
    if (!column || row < 0 || row >= NSInteger(count())) return {};
    const NSLevelWindow& preset = (*Presets())[size_t(row)];
    // Columns are recognised by their visible header, so changing a header text leaves that
    // column's cells without a value.
    const NSString title = column->title();
    if (title == QLatin1String("Title")) return QString(preset.title);
    if (title == QLatin1String("Level")) return QString::number(long(preset.level));
    if (title == QLatin1String("Window")) return QString::number(long(preset.window));
    return {};
}

QVariant TableLevelWindow::objectValueForTableColumn_row(NSTableColumn* column, NSInteger row)
{
    return tableView_objectValueForTableColumn_row(tableView, column, row);
}
