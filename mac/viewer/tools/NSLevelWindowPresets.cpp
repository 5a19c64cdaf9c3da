/*
 * Edits the shared preset list g_arLevelWindows through a table and applies a chosen entry to the
 * active series. Insert, edit and delete change the list in memory at once, then reload the table
 * and pick a row, so list and table stay in step. Rows are addressed by index, checked by
 * SelectedRow before the list is touched. runModal blocks until windowWillClose ends the modal
 * session with closeCode; unless that is 1, the stored list is read back over the edits.
 */
#include "NSLevelWindowPresets.h"

#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSInsertLevelWindow.h"
#include "NSUserOptions.h"
#include "ViewerDelegate.h"

#include <QPushButton>
#include <QWidget>

namespace
{
// Runs the dialog on the values; true when it ended with OK and a usable preset. A width of 0 would
// show nothing, so it is refused; a level of 0 is a real centre (water on CT) and kept.
bool AskPreset(const NSString& title, NSInteger level, NSInteger width, NSLevelWindow& result)
{
    // The dialog is a local object, so its title, level and window fields can still be read after
    // its window has closed.
    NSInsertLevelWindow dialog;
    dialog.title = title;
    dialog.level = level;
    dialog.window = width;
    const NSModalResponse response = dialog.runModal();
    if (dialog.isWindowLoaded()) dialog.close();
    // Both the modal result and the dialog's own closeCode must report OK. Level 40 with width 0
    // returns false, level 0 with width 80 returns true. On refusal result keeps what the caller
    // passed in.
    if (response != 1 || dialog.closeCode != 1 || dialog.window == 0) return false;
    result = NSLevelWindow(dialog.title, dialog.level, dialog.window);
    return true;
}
} // namespace

NSLevelWindowPresets::NSLevelWindowPresets(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSTableView* NSLevelWindowPresets::tableView() const
{
    return outlet<NSTableView>("tableView");
}

void NSLevelWindowPresets::windowDidLoad()
{
    // Starts as cancelled, so a close that doesn't come from onButtonOK drops the edits.
    closeCode = 0;
    // The series is looked up once, at load. It stays null when there is no shell, document or
    // active series, and enableButtons then keeps Apply off.
    pSeries = nullptr;
    if (ViewerDelegate* shell = ViewerDelegate::current())
        if (DICOMDocument* doc = shell->getDocument())
            if (DICOMSeries* active = doc->getSeries()) pSeries = active->getDICOMSeries();
    // The handlers below dereference the list without a check of their own, so it has to exist
    // before a button can be clicked.
    if (!g_arLevelWindows) g_arLevelWindows = NSMutableArrayNew<NSLevelWindow>();
    tableLevelWindow.awakeFromNib(tableView());
    if (NSTableView* table = tableView()) table->setSelectionDidChangeAction([this] { onSelectionChanged(); });
    // Pairs each outlet name with its handler. A name that finds no button in the window is
    // skipped by the loop.
    const std::pair<const char*, void (NSLevelWindowPresets::*)()> buttons[] = {
        {"buttonFirst", &NSLevelWindowPresets::onButtonMoveFirst},
        {"buttonPrevious", &NSLevelWindowPresets::onButtonMoveUp},
        {"buttonNext", &NSLevelWindowPresets::onButtonMoveDown},
        {"buttonLast", &NSLevelWindowPresets::onButtonMoveLast},
        {"buttonInsertRow", &NSLevelWindowPresets::onButtonInsertRow},
        {"buttonEditRow", &NSLevelWindowPresets::onButtonEditRow},
        {"buttonDeleteRow", &NSLevelWindowPresets::onButtonDeleteRow},
        {"buttonApplyWindow", &NSLevelWindowPresets::onButtonApplyWindow},
        {"buttonHelp", &NSLevelWindowPresets::onButtonHelp},
        {"buttonOK", &NSLevelWindowPresets::onButtonOK},
        {"buttonCancel", &NSLevelWindowPresets::onButtonCancel},
    };
    // The member pointer is copied into the lambda because the table is a local that is gone when
    // a click arrives; the init-capture is needed since a structured binding can't be captured by
    // name before C++20.
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    enableButtons();
}

NSInteger NSLevelWindowPresets::SelectedRow() const
{
    const NSIndexSet rows = tableLevelWindow.selectedRowIndexes();
    if (rows.count() == 0) return -1;
    const NSInteger s = NSInteger(rows.firstIndex());
    // A selection may point past the list: with 3 presets, index 3 gives -1. Callers need only
    // test for a negative result before indexing.
    return s < NSInteger(tableLevelWindow.count()) ? s : -1;
}

void NSLevelWindowPresets::enableButtons()
{
    const NSInteger n = NSInteger(tableLevelWindow.count());
    const NSIndexSet rows = tableLevelWindow.selectedRowIndexes();
    // No selection counts as a row past every other.
    const bool selected = rows.count() != 0;
    const NSInteger s = selected ? NSInteger(rows.firstIndex()) : 0;
    // With 4 presets and row 0 selected, after(0) is false and before(3) true, so only the
    // downward moves are on. Row 3 turns that round. With no selection after(0) is true and
    // before(3) false, so only the upward moves are on.
    const auto after = [&](NSInteger row) { return !selected || s > row; };
    const auto before = [&](NSInteger row) { return selected && s < row; };
    // Edit, Delete and Apply depend on the list not being empty, not on a selection; their
    // handlers return early when SelectedRow gives -1.
    const std::pair<const char*, bool> states[] = {
        {"buttonFirst", n > 0 && after(0)},           {"buttonPrevious", n > 0 && after(0)},
        {"buttonNext", n > 0 && before(n - 1)},       {"buttonLast", n > 0 && before(n - 1)},
        {"buttonEditRow", n > 0},                     {"buttonDeleteRow", n > 0},
        {"buttonApplyWindow", n > 0 && pSeries},
    };
    for (const auto& [name, enabled] : states)
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(enabled);
}

void NSLevelWindowPresets::onSelectionChanged()
{
    enableButtons();
}

void NSLevelWindowPresets::onButtonMoveFirst()
{
    // The table object finds the new row; the buttons are refreshed afterwards because the
    // selection may now sit at an end of the list.
    tableLevelWindow.moveSelectionFirst();
    enableButtons();
}

void NSLevelWindowPresets::onButtonMoveUp()
{
    tableLevelWindow.moveSelectionUp();
    enableButtons();
}

void NSLevelWindowPresets::onButtonMoveDown()
{
    tableLevelWindow.moveSelectionDown();
    enableButtons();
}

void NSLevelWindowPresets::onButtonMoveLast()
{
    tableLevelWindow.moveSelectionLast();
    enableButtons();
}

void NSLevelWindowPresets::onButtonInsertRow()
{
    NSLevelWindow preset;
    // Nothing is added when the dialog is cancelled or refuses the values. The new preset goes to
    // the end, which is why the last row is selected after the reload.
    if (!AskPreset(QString(), 0, 0, preset)) return;
    g_arLevelWindows->push_back(preset);
    tableLevelWindow.reloadData();
    tableLevelWindow.selectLastRow();
    enableButtons();
}

void NSLevelWindowPresets::onButtonEditRow()
{
    const NSInteger s = SelectedRow();
    if (s < 0) return;
    // A reference into the list, used to fill the dialog; the entry is overwritten only once the
    // dialog has accepted the new values.
    const NSLevelWindow& old = (*g_arLevelWindows)[size_t(s)];
    NSLevelWindow preset;
    if (!AskPreset(old.title, old.level, old.window, preset)) return;
    (*g_arLevelWindows)[size_t(s)] = preset;
    // The row is selected again by its index, which an edit doesn't change.
    tableLevelWindow.reloadData();
    if (NSTableView* table = tableView())
        table->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(s)), false);
}

void NSLevelWindowPresets::onButtonDeleteRow()
{
    const NSInteger s = SelectedRow();
    if (s < 0) return;
    // Later presets move up by one, so s now names the preset that followed the deleted one, or
    // the end of the list. selectPreviousOfRow is given the row number from before the erase.
    g_arLevelWindows->erase(g_arLevelWindows->begin() + long(s));
    tableLevelWindow.reloadData();
    tableLevelWindow.selectPreviousOfRow(s);
    enableButtons();
}

void NSLevelWindowPresets::onButtonApplyWindow()
{
    const NSInteger s = SelectedRow();
    if (s < 0 || !pSeries) return;
    const NSLevelWindow& preset = (*g_arLevelWindows)[size_t(s)];
    // Changes the series straight away, apart from the list: a later Cancel reloads the presets
    // but doesn't put the former window back.
    pSeries->UpdateWindow(int(preset.level), int(preset.window), GetApplyWindowToRange(), false);
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawViews();
}

void NSLevelWindowPresets::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("level_window_presets"));
}

void NSLevelWindowPresets::onButtonOK()
{
    // Saved first, then marked as accepted, then closed: windowWillClose reads closeCode to decide
    // whether to reload the stored list.
    SaveLevelWindows();
    closeCode = 1;
    close();
}

void NSLevelWindowPresets::onButtonCancel()
{
    LoadLevelWindows();
    closeCode = 0;
    close();
}

void NSLevelWindowPresets::windowWillClose()
{
    // The close box cancels like the button: what the table shows is not what is stored.
    if (closeCode != 1) LoadLevelWindows();
    // Ends the modal session only when it belongs to this window, so closing it outside runModal
    // leaves another window's session running.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSLevelWindowPresets::runModal()
{
    QWidget* w = window();
    // Without a window nothing is run and the result is 0, the same as Cancel.
    return w ? NSApp->runModalForWindow(w) : 0;
}
