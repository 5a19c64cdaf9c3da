#include "PanelPreview.h"

#include "NSImage.h"
#include "NSTableView.h"

#include <QLabel>
#include <QPixmap>

void ShowTableFromFirstRow(NSTableView* table, NSTableViewDataSource* source,
                           std::function<void()> selectionChanged)
{
    if (!table) return;
    table->setDataSource(source);
    table->setSelectionDidChangeAction(std::move(selectionChanged));
    table->reloadData();
    table->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
}

std::vector<unsigned long> SelectedTableRows(const NSTableView* table)
{
    std::vector<unsigned long> rows;
    if (table)
        for (NSUInteger r : table->selectedRowIndexes())
            rows.push_back((unsigned long)r);
    return rows;
}

void ShowFittedPicture(QLabel* view, const NSImage* picture)
{
    if (!view) return;
    if (picture && picture->isValid())
        view->setPixmap(QPixmap::fromImage(picture->CGImage())
                            .scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        view->clear();
}
