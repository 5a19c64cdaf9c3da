/*
 * Runs one modal panel for two series choosers, which differ in the table object that each derived
 * class hands to the constructor. windowDidLoad joins that table to the view and then gives it the
 * caller's list, so setSeries must come before the window loads. OK puts the chosen rows into
 * vSelected, and the close that follows ends the run with closeCode.
 */
#include "NSSelectSeries.h"

#include "NSApplication.h"
#include "NSPreviewSeries.h"

#include <QPushButton>

// The table must not be null, as loading the window and OK use it directly.
NSSeriesChoicePanel::NSSeriesChoicePanel(NSString nibName, std::unique_ptr<TableSeriesList> table)
    : NSWindowController(std::move(nibName)), m_table(std::move(table))
{
}

void NSSeriesChoicePanel::windowDidLoad()
{
    closeCode = 0;
    auto* view = outlet<NSTableView>("tableView");
    m_table->setTableView(view);
    if (view)
    {
        view->setSelectionDidChangeAction([this] { onTableSelectionChanged(); });
        // Every column title stays whole; the values use the room that is left.
        view->setSizesColumnsToFitContents(true);
    }
    const std::pair<const char*, void (NSSeriesChoicePanel::*)()> actions[] = {
        {"buttonOK", &NSSeriesChoicePanel::onButtonOK},
        {"buttonCancel", &NSSeriesChoicePanel::onButtonCancel},
        {"buttonPreview", &NSSeriesChoicePanel::onButtonPreview},
    };
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
    // Comes after setTableView, so the table has its view when the series arrive.
    m_table->setSeries(pvSeries);
}

void NSSeriesChoicePanel::onTableSelectionChanged()
{
    // This depends on the list and not on the selection: Preview stays enabled with no row
    // selected, and onButtonPreview does that check itself.
    const bool any = pvSeries && !pvSeries->empty();
    if (auto* preview = outlet<QPushButton>("buttonPreview")) preview->setEnabled(any);
    if (auto* all = outlet<QPushButton>("buttonSelectAll")) all->setEnabled(any);
}

void NSSeriesChoicePanel::onButtonOK()
{
    closeCode = 1;
    // A row number is also an index into pvSeries, as onButtonPreview uses it.
    for (NSUInteger row : m_table->selectedRowIndexes())
        vSelected.push_back(long(row));
    close();
}

void NSSeriesChoicePanel::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSSeriesChoicePanel::onButtonPreview()
{
    const NSIndexSet selected = m_table->selectedRowIndexes();
    // Only the first selected row counts: with rows 2 and 5 selected, the series at index 2 opens.
    // Without a list or a selection, or with a row past the list, nothing opens.
    if (!pvSeries || selected.count() == 0 || selected.firstIndex() >= pvSeries->size()) return;
    CDicomSeries* series = (*pvSeries)[selected.firstIndex()];
    // The lambda holds its own copy of the pointer, so it does not depend on this function's
    // locals.
    NSPreviewSeries::runAsSheet(window(), CStringA(),
                                [series](NSPreviewSeries& preview) { preview.initWithDicomSeries(series); });
}

void NSSeriesChoicePanel::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSeriesChoicePanel::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}

NSSelectSeries::NSSelectSeries(NSString nibName)
    : NSSeriesChoicePanel(std::move(nibName), std::make_unique<TableSelectSeries>())
{
}

void NSSelectSeries::windowDidLoad()
{
    // The base class fills the table, so it must run before everything is selected.
    NSSeriesChoicePanel::windowDidLoad();
    if (auto* all = outlet<QPushButton>("buttonSelectAll"))
        QObject::connect(all, &QPushButton::clicked, this, [this] { onButtonSelectAll(); });
    tableSelectSeries()->selectAll();
    // Sets the buttons even if selecting all reported no change; an empty list disables them.
    onTableSelectionChanged();
}

void NSSelectSeries::onButtonSelectAll()
{
    tableSelectSeries()->selectAll();
}

// Loading is the base panel's alone, so no Select All button is connected here.
NSImportSeries::NSImportSeries(NSString nibName)
    : NSSeriesChoicePanel(std::move(nibName), std::make_unique<TableImportSeries>())
{
}
