#include "NSViewFileHeader.h"

#include "CDicomFile.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSPasteboard.h"
#include "NSTableColumn.h"
#include "NSTableView.h"

#include <QPushButton>

NSViewFileHeader::NSViewFileHeader(NSString nibName) : NSHeaderListWindow(std::move(nibName)) {}

QPushButton* NSViewFileHeader::buttonCopyValue() const
{
    return outlet<QPushButton>("buttonCopyValue");
}

void NSViewFileHeader::windowDidLoad()
{
    closeCode = 1;
    loadHeaderList(pFile);
    const std::pair<const char*, void (NSViewFileHeader::*)()> buttons[] = {
        {"buttonCopyValue", &NSViewFileHeader::onButtonCopyValue},
        {"buttonExport", &NSViewFileHeader::onButtonExport},
        {"buttonHelp", &NSViewFileHeader::onButtonHelp},
        {"buttonOK", &NSViewFileHeader::onButtonOK},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, handler = handler] { (this->*handler)(); });
    if (NSTableView* table = tableView())
    {
        table->reloadData();
        // Selections made by keys or by program update the button as clicks do.
        table->setAction([this] { enableButton(); });
        table->setSelectionDidChangeAction([this] { enableButton(); });
    }
    enableButton();
}

void NSViewFileHeader::enableButton()
{
    NSTableView* table = tableView();
    if (QPushButton* copy = buttonCopyValue()) copy->setEnabled(table && table->selectedRow() >= 0);
}

void NSViewFileHeader::onButtonCopyValue()
{
    NSTableView* table = tableView();
    if (!table) return;
    const NSIndexSet rows = table->selectedRowIndexes();
    if (rows.count() == 0) return;
    // The value column is the sixth; the data source answers for it by its identifier.
    NSTableColumn* column = table->tableColumnWithIdentifier(QStringLiteral("Value"));
    if (!column) return;
    const NSString value =
        m_tableHeader.tableView_objectValueForTableColumn_row(table, column, NSInteger(rows.firstIndex()))
            .toString();
    NSPasteboard& pasteboard = NSPasteboard::generalPasteboard();
    pasteboard.clearContents();
    pasteboard.writeObjects({value});
}

void NSViewFileHeader::onButtonExport()
{
    exportHeaderAsText(pFile);
}

void NSViewFileHeader::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("view_file_header"));
}

void NSViewFileHeader::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSViewFileHeader::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSViewFileHeader::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
