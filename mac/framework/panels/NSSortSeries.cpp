/*
 * Lets the user reorder vcSeries in place through a table and reports how the window ended.
 * Loading hands the table the address of that list, so the panel and its move buttons work on one
 * vector with nothing to copy back. Each move and each selection change ends in enableButtons,
 * which derives the button states afresh from the table. OK and Cancel set closeCode and then
 * close; the closing hook passes the code to the modal loop in which runModal waits.
 */
#include "NSSortSeries.h"

#include "NSApplication.h"
#include "NSPreviewSeries.h"

#include <QPushButton>

NSSortSeries::NSSortSeries(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSortSeries::windowDidLoad()
{
    closeCode = 0;
    auto* view = outlet<NSTableView>("tableView");
    m_table.setTableView(view);
    if (view) view->setSelectionDidChangeAction([this] { onTableSelectionChanged(); });
    const std::pair<const char*, void (NSSortSeries::*)()> actions[] = {
        {"buttonFirst", &NSSortSeries::buttonMoveFirst},
        {"buttonPrevious", &NSSortSeries::buttonMovePrevious},
        {"buttonNext", &NSSortSeries::buttonMoveNext},
        {"buttonLast", &NSSortSeries::buttonMoveLast},
        {"buttonPreview", &NSSortSeries::onButtonPreview},
        {"buttonOK", &NSSortSeries::onButtonOK},
        {"buttonCancel", &NSSortSeries::onButtonCancel},
    };
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
    m_table.setSeries(&vcSeries);
    enableButtons();
}

void NSSortSeries::buttonMoveFirst()
{
    m_table.moveSelectionFirst();
    enableButtons();
}

void NSSortSeries::buttonMovePrevious()
{
    m_table.moveSelectionUp();
    enableButtons();
}

void NSSortSeries::buttonMoveNext()
{
    m_table.moveSelectionDown();
    enableButtons();
}

void NSSortSeries::buttonMoveLast()
{
    m_table.moveSelectionLast();
    enableButtons();
}

void NSSortSeries::enableButtons()
{
    const NSInteger n = m_table.count();
    const NSIndexSet selected = m_table.selectedRowIndexes();
    const bool none = selected.count() == 0;
    const NSInteger f = none ? -1 : NSInteger(selected.firstIndex());
    // Without a selection the upward moves stay enabled (and do nothing), the downward ones not.
    const bool up = n > 0 && f != 0;
    // Of several selected rows the first one decides. With three rows, f = 0 turns the upward
    // moves off and the downward ones on; f = 2 fails 2 < 2, so the downward ones go off.
    const bool down = n > 0 && !none && f < n - 1;
    const std::pair<const char*, bool> states[] = {
        {"buttonFirst", up}, {"buttonPrevious", up}, {"buttonNext", down}, {"buttonLast", down}};
    for (const auto& [name, on] : states)
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(on);
}

void NSSortSeries::onTableSelectionChanged()
{
    if (auto* preview = outlet<QPushButton>("buttonPreview")) preview->setEnabled(!vcSeries.empty());
    enableButtons();
}

void NSSortSeries::onButtonPreview()
{
    const NSIndexSet selected = m_table.selectedRowIndexes();
    // An empty selection has no first index, so the count is tested before the index is used.
    if (selected.count() == 0 || selected.firstIndex() >= vcSeries.size()) return;
    CDicomSeries* series = vcSeries[selected.firstIndex()];
    NSPreviewSeries::runAsSheet(window(), CStringA(),
                                [series](NSPreviewSeries& preview) { preview.initWithDicomSeries(series); });
}

void NSSortSeries::onButtonOK()
{
    // Set before close(), because windowWillClose reads it.
    closeCode = 1;
    close();
}

void NSSortSeries::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSSortSeries::windowWillClose()
{
    // Ends the modal run only if it belongs to this window, so closing it leaves another window's
    // run alone.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSortSeries::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
