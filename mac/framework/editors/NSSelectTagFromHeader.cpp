/*
 * Lists the elements of one header and runs modally until the user picks a row or gives up. The
 * header has to be set before the window loads, because windowDidLoad fills the list from it. OK
 * turns the selected row back into a group and element number, looks the element up and keeps it
 * in pTag. OK, Cancel and the close box all end in windowWillClose, which stops the modal run with
 * closeCode.
 */
#include "NSSelectTagFromHeader.h"

#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSTableView.h"

#include <QPushButton>

NSSelectTagFromHeader::NSSelectTagFromHeader(NSString nibName) : NSHeaderListWindow(std::move(nibName)) {}

void NSSelectTagFromHeader::windowDidLoad()
{
    closeCode = 0;
    pTag = nullptr;
    loadHeaderList(pFile);
    const std::pair<const char*, void (NSSelectTagFromHeader::*)()> buttons[] = {
        {"buttonOK", &NSSelectTagFromHeader::onButtonOK},
        {"buttonCancel", &NSSelectTagFromHeader::onButtonCancel},
        {"buttonHelp", &NSSelectTagFromHeader::onButtonHelp},
        {"buttonExport", &NSSelectTagFromHeader::onButtonExport},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, handler = handler] { (this->*handler)(); });
}

void NSSelectTagFromHeader::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("view_file_header"));
}

void NSSelectTagFromHeader::onButtonExport()
{
    exportHeaderAsText(pFile);
}

void NSSelectTagFromHeader::onButtonOK()
{
    NSTableView* table = tableView();
    if (!table || !pFile) return;
    const NSIndexSet rows = table->selectedRowIndexes();
    // OK without a selected row does nothing and the panel stays open; with several rows the first
    // one counts.
    if (rows.count() == 0) return;
    const NSInteger row = NSInteger(rows.firstIndex());
    // The element is found by the numbers its row shows, as the list presents it.
    bool okGroup = false, okElement = false;
    // Columns 0 and 1 are read as hexadecimal, so "0010" gives 16. The flags tell a real 0 from
    // text that is no number, for which toUInt also answers 0.
    const unsigned group = table->textAtColumn_row(0, row).toUInt(&okGroup, 16);
    const unsigned element = table->textAtColumn_row(1, row).toUInt(&okElement, 16);
    if (!okGroup || !okElement) return;
    pTag = pFile->GetTag((unsigned short)group, (unsigned short)element);
    closeCode = 1;
    close();
}

void NSSelectTagFromHeader::onButtonCancel()
{
    closeCode = 0;
    pTag = nullptr;
    close();
}

void NSSelectTagFromHeader::windowWillClose()
{
    NSApplication::sharedApplication()->stopModalWithCode(closeCode);
}

NSModalResponse NSSelectTagFromHeader::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApplication::sharedApplication()->runModalForWindow(w);
}
