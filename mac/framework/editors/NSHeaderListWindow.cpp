/*
 * Fills a header window's controls and keeps the listing in step with them. loadHeaderList hands
 * the header to the data source behind m_list, which is the window's own or one a derived window
 * passed in, and wires the tabs and check boxes. Each handler then follows one path: it passes the
 * control's state to m_list, reloads the table and calls headerListChanged. The export and the
 * copy stand apart from that path and change neither list nor filters. Controls are looked up by
 * outlet name on each use and tested for null, so a window may do without some of them.
 */
#include "NSHeaderListWindow.h"

#include "CDicomFile.h"
#include "NSDicomString.h"
#include "NSPasteboard.h"
#include "NSSavePanel.h"
#include "NSSegmentedControl.h"
#include "NSTableColumn.h"
#include "NSTableView.h"

#include <QCheckBox>

NSSegmentedControl* NSHeaderListWindow::tabContent() const
{
    return outlet<NSSegmentedControl>("tabContent");
}

NSTableView* NSHeaderListWindow::tableView() const
{
    return outlet<NSTableView>("tableView");
}

QCheckBox* NSHeaderListWindow::hideZeroLengthFields() const
{
    return outlet<QCheckBox>("hideZeroLengthFields");
}

QCheckBox* NSHeaderListWindow::hidePrivateFields() const
{
    return outlet<QCheckBox>("hidePrivateFields");
}

void NSHeaderListWindow::loadHeaderList(CDicomHeader* header)
{
    m_list->setHeader(header);
    if (NSSegmentedControl* tabs = tabContent())
    {
        // The header editor's subsets, in the order of their numbers.
        const char* labels[] = {"All", "Patient", "Study", "Physician", "Image"};
        // The segments have to exist before the loop can label them; the count must match the
        // number of labels.
        tabs->setSegmentCount(5);
        for (long i = 0; i < 5; ++i)
            tabs->setLabel_forSegment(QString::fromLatin1(labels[i]), i);
        // Selected before the action is attached, so setting the first tab here does not go
        // through onButtonTabChanged.
        tabs->setSelectedSegment(0);
        tabs->setAction([this] { onButtonTabChanged(); });
    }
    if (NSTableView* table = tableView())
    {
        table->setAllowsMultipleSelection(true);
        // Long values (a 46-character UID) are shown whole wherever the window leaves room.
        table->setSizesColumnsToFitContents(true);
        table->setDataSource(m_list);
    }
    // clicked comes from the user's clicks and not from setChecked, so code that sets the box has
    // to update the list itself. Passing this as context drops the connection when the window is
    // destroyed.
    if (QCheckBox* box = hideZeroLengthFields())
        QObject::connect(box, &QCheckBox::clicked, this, [this] { onButtonHideZeroLengthFields(); });
    if (QCheckBox* box = hidePrivateFields())
        QObject::connect(box, &QCheckBox::clicked, this, [this] { onButtonHidePrivateFields(); });
}

void NSHeaderListWindow::onButtonTabChanged()
{
    // The segment's index is passed on as the subset number, so reordering the labels in
    // loadHeaderList would show the wrong elements under a tab.
    if (NSSegmentedControl* tabs = tabContent()) m_list->setHeaderContent(tabs->selectedSegment());
    if (NSTableView* table = tableView()) table->reloadData();
    headerListChanged();
}

void NSHeaderListWindow::onButtonHideZeroLengthFields()
{
    if (QCheckBox* box = hideZeroLengthFields()) m_list->setHideZeroLengthFields(box->isChecked());
    if (NSTableView* table = tableView()) table->reloadData();
    headerListChanged();
}

void NSHeaderListWindow::onButtonHidePrivateFields()
{
    if (QCheckBox* box = hidePrivateFields()) m_list->setHidePrivateFields(box->isChecked());
    if (NSTableView* table = tableView()) table->reloadData();
    headerListChanged();
}

void NSHeaderListWindow::exportHeaderAsText(CDicomHeader* header)
{
    if (!header) return;
    // Only a header that is also a CDicomFile has a title to offer; for any other the cast gives
    // null and the fixed name is used.
    const auto* file = dynamic_cast<const CDicomFile*>(header);
    const CStringA title = file ? file->GetFileTitle() : CStringA("Anonymous");
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setAllowedFileTypes({QStringLiteral("txt")});
    // The title's bytes are read as UTF-8, and a title of CT1 proposes CT1.txt.
    panel.setNameFieldStringValue(QString::fromUtf8(title.GetString()) + QStringLiteral(".txt"));
    if (panel.runModal() != NSModalResponseOK) return;
    panel.close();
    panel.orderOut();
    const QString path = panel.URL().toLocalFile();
    // toLocalFile gives an empty string for a URL that names no local file, and then nothing is
    // written.
    if (path.isEmpty()) return;
    // The export writes beside the target and renames, so a failed write keeps an older file.
    NSDicomString::saveAsText_withName(header, CStringA(path.toUtf8().constData()));
}

void NSHeaderListWindow::copyFirstSelectedValue()
{
    NSTableView* table = tableView();
    if (!table) return;
    const NSIndexSet rows = table->selectedRowIndexes();
    if (rows.count() == 0) return;
    // The value column is the sixth; the data source answers for it by its identifier.
    NSTableColumn* column = table->tableColumnWithIdentifier(QStringLiteral("Value"));
    if (!column) return;
    // With rows 3 and 7 selected, row 3 is copied. The text is asked of the data source and not
    // read from the drawn cell, so the column's width plays no part.
    const NSString value =
        m_list->tableView_objectValueForTableColumn_row(table, column, NSInteger(rows.firstIndex())).toString();
    NSPasteboard& pasteboard = NSPasteboard::generalPasteboard();
    // Cleared only after every early return, so a copy that finds nothing leaves the pasteboard's
    // earlier content in place.
    pasteboard.clearContents();
    pasteboard.writeObjects({value});
}
