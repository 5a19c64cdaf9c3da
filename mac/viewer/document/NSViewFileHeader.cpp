#include "NSViewFileHeader.h"

#include "CDicomFile.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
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
    copyFirstSelectedValue();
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
