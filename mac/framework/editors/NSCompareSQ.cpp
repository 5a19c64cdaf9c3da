/*
 * Compares two sequences item by item in a modal panel and decides which further comparison a
 * table row opens. The combo box leads to showItem, which gives the table the chosen item of each
 * sequence. A double-click leads to openComparison, which may run another NSCompareSQ, so panels
 * nest as deep as the sequences do. The files and tags are borrowed and must be set before the
 * window loads, since windowDidLoad fills the combo box from them.
 */
#include "NSCompareSQ.h"

#include "CDicomTag.h"
#include "CTagArray.h"
#include "CompareRows.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSCompareNumbers.h"
#include "NSHelpManager.h"
#include "NSTableView.h"
#include "NSWindow.h"

#include <QPushButton>

NSCompareSQ::NSCompareSQ(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSCompareSQ::setTag1_and2(CDicomTag* sequence1, CDicomTag* sequence2)
{
    pTag1 = sequence1;
    pTag2 = sequence2;
}

NSComboBox* NSCompareSQ::comboBlock() const
{
    return outlet<NSComboBox>("comboBlock");
}

NSTableView* NSCompareSQ::tableView() const
{
    return outlet<NSTableView>("tableView");
}

CDicomTag* NSCompareSQ::Item(CDicomTag* sequence, long k)
{
    // k counts from 0. With two items, k = 1 gives the second and k = 2 gives null, which is how
    // the shorter sequence gets an empty side.
    if (!sequence || k < 0 || (unsigned long)k >= sequence->GetSQTagCount()) return nullptr;
    return sequence->GetSQTag((unsigned long)k);
}

CStringA NSCompareSQ::CodePage(CTagArray* file, CDicomTag* sequence)
{
    CStringA codePage = file ? file->GetCodePageString() : CStringA();
    // Element (0008,0005) names the character set. If item 0 has one it replaces the file's, and
    // it then holds for whichever item is shown.
    if (CDicomTag* item = Item(sequence, 0))
        if (CDicomTag* charset = item->GetSQTag((unsigned short)0x0008, (unsigned short)0x0005))
            codePage = charset->DataToCString(CStringA("ISO_IR 100"));
    return codePage;
}

void NSCompareSQ::windowDidLoad()
{
    NSComboBox* combo = comboBlock();
    NSTableView* table = tableView();
    if (combo) combo->removeAllItems();
    if (table)
    {
        table->setDataSource(&m_table);
        table->setDelegate(&m_table);
    }
    if (auto* button = outlet<QPushButton>("buttonHelp"))
        QObject::connect(button, &QPushButton::clicked, this, [this] { onButtonHelp(); });
    if (auto* button = outlet<QPushButton>("buttonClose"))
        QObject::connect(button, &QPushButton::clicked, this, [this] { onButtonClose(); });
    // Without both files and both tags the panel still opens with working Help and Close buttons,
    // but lists nothing.
    if (!pFile1 || !pFile2 || !pTag1 || !pTag2) return;
    // The longer sequence sets the number of entries: 2 items against 3 give entries 1 to 3, and
    // entry 3 has no item on the first side.
    const unsigned long n = std::max(pTag1->GetSQTagCount(), pTag2->GetSQTagCount());
    if (combo)
    {
        for (unsigned long i = 1; i <= n; ++i)
            combo->addItemWithObjectValue(QString::number(i));
        if (n) combo->selectItemAtIndex(0);
        // Set after the first entry is selected, so the first item is shown by the explicit
        // showItem(0) below and not through this action.
        combo->setAction([this] { onComboBlockChanged(); });
    }
    showItem(0);
    if (table) table->setDoubleAction([this] { onViewTag(); });
}

void NSCompareSQ::showItem(long k)
{
    // The code pages are set first, so they are in place when the tags arrive.
    m_table.setCodePage1(CodePage(pFile1, pTag1));
    m_table.setCodePage2(CodePage(pFile2, pTag2));
    m_table.setTag1_and2(Item(pTag1, k), Item(pTag2, k));
    if (NSTableView* table = tableView()) table->reloadData();
}

void NSCompareSQ::onComboBlockChanged()
{
    NSComboBox* combo = comboBlock();
    if (!combo || !pTag1 || !pTag2) return;
    // The index counts from 0 like the items: entry "3" has index 2 and shows item 2. A negative
    // index means no selection and keeps the current item.
    const NSInteger k = combo->indexOfSelectedItem();
    if (k >= 0) showItem(long(k));
}

void NSCompareSQ::openComparison(QWidget* parent, CTagArray* file1, CTagArray* file2, CDicomTag* tag1,
                                 CDicomTag* tag2)
{
    if (!tag1 || !tag2) return;
    if (tag1->GetVR() == "SQ")
    {
        NSCompareSQ nested;
        nested.setFirstFile(file1);
        nested.setSecondFile(file2);
        nested.setTag1_and2(tag1, tag2);
        QWidget* sheet = nested.window();
        if (!sheet) return;
        if (parent) NSWindow::beginSheet(parent, sheet);
        // Run directly and not through runModal(), because the sheet has to be attached before the
        // loop and detached after it. nested lives on the stack and stays valid, as this call
        // returns only when the loop has ended.
        NSApp->runModalForWindow(sheet);
        if (parent) NSWindow::endSheet(parent, sheet);
        NSWindow::orderOut(sheet);
    }
    else if (CompareRows::IsNumberVR(tag1->GetVR().GetString()) && CompareRows::IsNumberVR(tag2->GetVR().GetString()))
    {
        NSCompareNumbers numbers;
        numbers.setTag1_and2(tag1, tag2);
        numbers.runModal();
    }
}

void NSCompareSQ::openSelectedComparison(QWidget* parent, NSTableView* view, const TableCompareRows& table,
                                         CTagArray* file1, CTagArray* file2)
{
    if (!view) return;
    const NSIndexSet rows = view->selectedRowIndexes();
    if (rows.count() == 0) return;
    const NSCompareItem* item = table.getSelectedItem(NSInteger(rows.firstIndex()));
    if (!item) return;
    // A row found on one side only has a null tag on the other; openComparison returns at once for
    // it.
    openComparison(parent, file1, file2, item->pTag1, item->pTag2);
}

void NSCompareSQ::onViewTag()
{
    openSelectedComparison(window(), tableView(), m_table, pFile1, pFile2);
}

void NSCompareSQ::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("utilities_compare_files"));
}

void NSCompareSQ::onButtonClose()
{
    close();
}

void NSCompareSQ::windowWillClose()
{
    // Panels can be nested, so only the one that is currently modal may stop the loop.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

NSModalResponse NSCompareSQ::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApplication::sharedApplication()->runModalForWindow(w);
}
