#include "NSTagDictionary.h"

#include "EditorPanelSupport.h"
#include "NSComboBox.h"
#include "NSHelpManager.h"
#include "NSTableView.h"
#include "NSTextField.h"

#include <QCheckBox>
#include <QLabel>

NSTagDictionary::NSTagDictionary(NSString nibName) : NSWindowController(std::move(nibName)) {}

QCheckBox* NSTagDictionary::checkBoxShowGroup() const
{
    return outlet<QCheckBox>("checkShowGroup");
}
NSComboBox* NSTagDictionary::comboGroup() const
{
    return outlet<NSComboBox>("comboGroup");
}
QAbstractButton* NSTagDictionary::buttonFindNextControl() const
{
    return outlet<QAbstractButton>("buttonFindNext");
}
QAbstractButton* NSTagDictionary::buttonFindPreviousControl() const
{
    return outlet<QAbstractButton>("buttonFindPrevious");
}
QLabel* NSTagDictionary::labelNotFount() const
{
    return outlet<QLabel>("labelNotFount");
}
NSTextField* NSTagDictionary::editDescription() const
{
    return outlet<NSTextField>("editDescription");
}
QAbstractButton* NSTagDictionary::buttonOKControl() const
{
    return outlet<QAbstractButton>("buttonOK");
}
QAbstractButton* NSTagDictionary::buttonCancelControl() const
{
    return outlet<QAbstractButton>("buttonCancel");
}
NSTableView* NSTagDictionary::tableView() const
{
    return outlet<NSTableView>("tableView");
}

void NSTagDictionary::setSelectedGroup_andElement(long newGroup, long newElement)
{
    group = newGroup;
    element = newElement;
    preselected = true;
    ensureVisible();
}

void NSTagDictionary::setViewMode(bool view)
{
    viewMode = view;
    if (QAbstractButton* cancel = buttonCancelControl()) cancel->setVisible(!viewMode);
}

void NSTagDictionary::windowDidLoad()
{
    closeCode = 0;
    m_table.awakeFromNib();
    if (NSTableView* table = tableView())
    {
        m_table.setTableView(table);
        table->setSelectionDidChangeAction([this] { tableSelectionChanged(); });
    }
    if (NSComboBox* combo = comboGroup())
    {
        EditorPanel::ChoiceOnly(combo);
        combo->setEnabled(false);
        combo->setAction([this] { comboSelectionChanged(); });
    }
    fillGroupCombo();
    if (QCheckBox* box = checkBoxShowGroup())
        QObject::connect(box, &QCheckBox::clicked, this, [this] { checkShowGroup(); });
    if (NSTextField* field = editDescription()) field->setDelegate(this);
    if (QLabel* label = labelNotFount()) label->setVisible(false);
    for (QAbstractButton* b : {buttonFindNextControl(), buttonFindPreviousControl()})
        if (b) b->setEnabled(false);
    if (QAbstractButton* cancel = buttonCancelControl()) cancel->setVisible(!viewMode);
    EditorPanel::Wire(*this, "buttonFindNext", [this] { buttonFindNext(); });
    EditorPanel::Wire(*this, "buttonFindPrevious", [this] { buttonFindPrevious(); });
    EditorPanel::Wire(*this, "buttonHelp", [this] { buttonHelp(); });
    EditorPanel::Wire(*this, "buttonOK", [this] { buttonOK(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { buttonCancel(); });
    checkOKButton();
    ensureVisible();
}

void NSTagDictionary::fillGroupCombo()
{
    NSComboBox* combo = comboGroup();
    if (!combo) return;
    combo->removeAllItems();
    QStringList items;
    for (unsigned short g : m_table.dictionaryRows().groups())
        items << QString::asprintf("%04X", g);
    combo->addItemsWithObjectValues(items);
    if (combo->numberOfItems() > 0) combo->selectItemAtIndex(0);
}

namespace
{
long ComboGroup(const NSComboBox* combo)
{
    bool ok = false;
    const long g = combo ? combo->stringValue().toLong(&ok, 16) : 0;
    return ok ? g : 0;
}
} // namespace

void NSTagDictionary::checkShowGroup()
{
    const QCheckBox* box = checkBoxShowGroup();
    const bool on = box && box->isChecked();
    NSComboBox* combo = comboGroup();
    if (combo) combo->setEnabled(on);
    m_table.setGroup(on ? ComboGroup(combo) : -1);
}

void NSTagDictionary::comboSelectionChanged()
{
    m_table.setGroup(ComboGroup(comboGroup()));
    checkOKButton();
}

void NSTagDictionary::tableSelectionChanged()
{
    checkOKButton();
}

long NSTagDictionary::CellNumber(const char* identifier, long row)
{
    const NSTableView* table = tableView();
    NSTableColumn* column =
        table ? table->tableColumnWithIdentifier(QString::fromLatin1(identifier)) : nullptr;
    QString text = m_table.objectValueForTableColumn_row(column, row).toString();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) text = text.mid(2);
    bool ok = false;
    const long value = text.toLong(&ok, 16);
    return ok ? value : -1;
}

void NSTagDictionary::checkOKButton()
{
    QAbstractButton* ok = buttonOKControl();
    const NSIndexSet rows = m_table.selectedRowIndexes();
    if (rows.count() == 0)
    {
        if (viewMode && ok) ok->setEnabled(true);
        return;
    }
    if (viewMode)
    {
        if (ok) ok->setEnabled(true);
        return;
    }
    const long row = long(rows.firstIndex());
    group = CellNumber("Group", row);
    element = CellNumber("Element", row);
    if (ok) ok->setEnabled(group >= 0 && element >= 0);
}

void NSTagDictionary::ensureVisible()
{
    NSTableView* table = tableView();
    if (!table || !isWindowLoaded() || !preselected) return;
    const long n = long(m_table.count());
    for (long row = 0; row < n; ++row)
        if (CellNumber("Group", row) == group && CellNumber("Element", row) == element)
        {
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(row)}, false);
            m_table.ensureVisibleRow((unsigned long)row);
            return;
        }
}

void NSTagDictionary::controlTextDidChange(const NSNotification&)
{
    if (QLabel* label = labelNotFount()) label->setVisible(false);
    const NSTextField* field = editDescription();
    const bool any = field && !field->stringValue().isEmpty();
    for (QAbstractButton* b : {buttonFindNextControl(), buttonFindPreviousControl()})
        if (b) b->setEnabled(any);
}

void NSTagDictionary::Found(long row)
{
    NSTableView* table = tableView();
    if (row < 0 || !table)
    {
        if (QLabel* label = labelNotFount()) label->setVisible(true);
        return;
    }
    if (QLabel* label = labelNotFount()) label->setVisible(false);
    table->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(row)}, false);
    m_table.ensureVisibleRow((unsigned long)row);
    table->setFocus();
    checkOKButton();
}

void NSTagDictionary::Find(bool forward)
{
    const NSIndexSet rows = m_table.selectedRowIndexes();
    const long start = rows.count() ? long(rows.firstIndex()) : -1;
    const NSTextField* field = editDescription();
    const std::string text = field ? field->stringValue().toStdString() : std::string();
    Found(m_table.dictionaryRows().find(text, start, forward));
}

void NSTagDictionary::buttonFindNext()
{
    Find(true);
}

void NSTagDictionary::buttonFindPrevious()
{
    Find(false);
}

void NSTagDictionary::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(
        QStringLiteral("utilities_view_dicom_dictionary"));
}

void NSTagDictionary::buttonOK()
{
    closeCode = 1;
    close();
}

void NSTagDictionary::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSTagDictionary::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
}

NSModalResponse NSTagDictionary::runModal()
{
    return EditorPanel::Run(*this);
}
