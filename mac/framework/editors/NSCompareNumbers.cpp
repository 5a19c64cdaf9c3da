/*
 * Shows the numbers of two elements in a modal table. The tags are stored first and reach the
 * table when the window loads, so a pair set after that is not shown.
 */
#include "NSCompareNumbers.h"

#include "NSApplication.h"
#include "NSTableView.h"

#include <QPushButton>

NSCompareNumbers::NSCompareNumbers(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSCompareNumbers::setTag1_and2(CDicomTag* tag1, CDicomTag* tag2)
{
    pTag1 = tag1;
    pTag2 = tag2;
}

NSTableView* NSCompareNumbers::tableView() const
{
    return outlet<NSTableView>("tableView");
}

void NSCompareNumbers::windowDidLoad()
{
    // The tags go in before the data source is attached and reloaded, so the first reload already
    // has its rows.
    m_table.setTag1_and2(pTag1, pTag2);
    if (NSTableView* table = tableView())
    {
        table->setDataSource(&m_table);
        table->setDelegate(&m_table);
        table->reloadData();
    }
    if (auto* button = outlet<QPushButton>("buttonClose"))
        QObject::connect(button, &QPushButton::clicked, this, [this] { onButtonClose(); });
}

void NSCompareNumbers::onButtonClose()
{
    close();
}

void NSCompareNumbers::windowWillClose()
{
    // Another window's modal loop must not be ended by this close.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

NSModalResponse NSCompareNumbers::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApplication::sharedApplication()->runModalForWindow(w);
}
