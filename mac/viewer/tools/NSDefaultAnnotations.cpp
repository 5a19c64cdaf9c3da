/*
 * Drives the annotation editor: a table shows the lines of one modality, the combo box picks the
 * modality, and the buttons move, clear or replace the selected lines. Button handlers pass the
 * work to m_table and then refresh the move buttons where the position may have changed. The lists
 * being edited are shared program state, so closing decides their fate: buttonOK saves them and
 * sets closeCode to 1, and windowWillClose reloads the stored lists for another code. runModal
 * hands that code to its caller.
 */
#include "NSDefaultAnnotations.h"

#include "ControllerButtons.h"

#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSDefaultAnnotation.h"
#include "NSHelpManager.h"
#include "NSTableView.h"
#include "NSTagDictionary.h"
#include "NSUserOptions.h"

#include <QAbstractButton>

NSDefaultAnnotations::NSDefaultAnnotations(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSDefaultAnnotations::~NSDefaultAnnotations()
{
    // The window may outlive the table source's member.
    if (isWindowLoaded() && m_table.tableView) m_table.tableView->setDataSource(nullptr);
}

void NSDefaultAnnotations::windowDidLoad()
{
    closeCode = 0;
    m_table.tableView = outlet<NSTableView>("tableView");
    if (m_table.tableView)
    {
        // The table view keeps a pointer to m_table, so the destructor has to detach it.
        m_table.tableView->setDataSource(&m_table);
        m_table.tableView->setSelectionDidChangeAction([this] { tableSelectionChanged(); });
    }
    ConnectButton(*this, "buttonFirst", [this] { onButtonMoveFirst(); });
    ConnectButton(*this, "buttonPrevious", [this] { onButtonMoveUp(); });
    ConnectButton(*this, "buttonNext", [this] { onButtonMoveDown(); });
    ConnectButton(*this, "buttonLast", [this] { onButtonMoveLast(); });
    ConnectButton(*this, "buttonClear", [this] { buttonClear(); });
    ConnectButton(*this, "buttonTagList", [this] { buttonTagList(); });
    ConnectButton(*this, "buttonLoadDefaults", [this] { buttonLoadDefaults(); });
    ConnectButton(*this, "buttonOK", [this] { buttonOK(); });
    ConnectButton(*this, "buttonCancel", [this] { buttonCancel(); });
    ConnectButton(*this, "buttonHelp", [this] { buttonHelp(); });
    if (auto* combo = outlet<NSComboBox>("comboModality"))
    {
        // Items are added in the order of modality_names, so a combo index serves directly as the
        // modality index for setModality.
        for (const char* name : modality_names)
            combo->addItemWithObjectValue(QString::fromLatin1(name));
        combo->setAction([this] { modalityChanged(); });
        combo->selectItemAtIndex(0);
    }
    // Set directly as well, so the table has a modality even when the combo box is missing.
    m_table.setModality(0);
    if (auto* button = outlet<QAbstractButton>("buttonTagList")) button->setEnabled(false);
    if (auto* button = outlet<QAbstractButton>("buttonClear")) button->setEnabled(false);
    enableButtons();
}

// The first selected row decides, with -1 standing for no selection. With 13 rows, row 0 allows
// only the downward moves, row 12 only the upward ones, and row 5 both; -1 disables all four
// buttons.
void NSDefaultAnnotations::enableButtons()
{
    const NSIndexSet rows = m_table.selectedRowIndexes();
    const NSInteger a = rows.count() == 0 ? -1 : NSInteger(rows.firstIndex());
    const NSInteger n = m_table.count();
    const bool up = a > 0, down = a >= 0 && a < n - 1;
    if (auto* button = outlet<QAbstractButton>("buttonFirst")) button->setEnabled(up);
    if (auto* button = outlet<QAbstractButton>("buttonPrevious")) button->setEnabled(up);
    if (auto* button = outlet<QAbstractButton>("buttonNext")) button->setEnabled(down);
    if (auto* button = outlet<QAbstractButton>("buttonLast")) button->setEnabled(down);
}

// Clear and the tag list need just a selection, while the move buttons also depend on where it
// lies.
void NSDefaultAnnotations::tableSelectionChanged()
{
    const bool selected = m_table.selectedRowIndexes().count() > 0;
    if (auto* button = outlet<QAbstractButton>("buttonClear")) button->setEnabled(selected);
    if (auto* button = outlet<QAbstractButton>("buttonTagList")) button->setEnabled(selected);
    enableButtons();
}

// The buttons are refreshed after the move, because the selection may now be at an end of the
// table.
void NSDefaultAnnotations::onButtonMoveFirst()
{
    m_table.moveSelectionFirst();
    enableButtons();
}

void NSDefaultAnnotations::onButtonMoveUp()
{
    m_table.moveSelectionUp();
    enableButtons();
}

void NSDefaultAnnotations::onButtonMoveDown()
{
    m_table.moveSelectionDown();
    enableButtons();
}

void NSDefaultAnnotations::onButtonMoveLast()
{
    m_table.moveSelectionLast();
    enableButtons();
}

void NSDefaultAnnotations::modalityChanged()
{
    // A combo box without a selected item reports a negative index, which must not be cast to
    // unsigned; the table then keeps its modality.
    if (auto* combo = outlet<NSComboBox>("comboModality"))
        if (combo->indexOfSelectedItem() >= 0) m_table.setModality(NSUInteger(combo->indexOfSelectedItem()));
    enableButtons();
}

void NSDefaultAnnotations::buttonClear()
{
    m_table.clearSelection();
}

// Opens the tag browser at the element the first selected row shows and writes the choice back to
// the selected row. A result of 0 leaves the row untouched.
void NSDefaultAnnotations::buttonTagList()
{
    NSTableView* table = m_table.tableView;
    const NSIndexSet rows = m_table.selectedRowIndexes();
    if (!table || rows.count() == 0) return;
    // Read before the browser runs, so the preselection comes from the row as it stands now.
    const NSInteger row = NSInteger(rows.firstIndex());
    // What the row shows: an empty cell preselects nothing.
    const auto shown = [&](const char* identifier) -> long
    {
        const NSString text = m_table
                                  .objectValueForTableColumn_row(
                                      table->tableColumnWithIdentifier(QString::fromLatin1(identifier)), row)
                                  .toString()
                                  .trimmed();
        // The cells hold hexadecimal text: 0010 gives 16, while an empty cell gives -1, which no
        // real group or element number can be.
        return text.isEmpty() ? -1 : long(TableDefaultAnnotations::parseHexadecimal(text));
    };
    NSTagDictionary browser;
    browser.setSelectedGroup_andElement(shown("Group"), shown("Element"));
    browser.setViewMode(false);
    if (browser.runModal() != 0)
    {
        m_table.setRowGroup_andElement(browser.getGroup(), browser.getElement());
        table->setFocus();
    }
}

// The lists are replaced behind the table's back, so it has to be told to reload.
void NSDefaultAnnotations::buttonLoadDefaults()
{
    LoadDefaultAnnotations();
    if (m_table.tableView) m_table.tableView->reloadData();
    enableButtons();
}

// Saving comes before close, and closeCode of 1 stops windowWillClose from reading the stored
// lists back.
void NSDefaultAnnotations::buttonOK()
{
    SaveDefaultAnnotations();
    closeCode = 1;
    close();
}

void NSDefaultAnnotations::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSDefaultAnnotations::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(
        QStringLiteral("options_default_annotations"));
}

void NSDefaultAnnotations::windowWillClose()
{
    // Cancel and the close box alike: every modality goes back to its stored list.
    if (closeCode != 1) LoadDefaultAnnotations();
    // Ends the modal run only if it belongs to this window; the code becomes the result of
    // runModal.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

// Without a window there is nothing to run, and the result is 0, the same as for Cancel.
NSModalResponse NSDefaultAnnotations::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
