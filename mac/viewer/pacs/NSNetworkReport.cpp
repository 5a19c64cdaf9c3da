/*
 * Copies the finished services from the network library into a table and a parallel list, so that
 * the selected row finds the service whose log is shown.
 */
#include "NSNetworkReport.h"

#include "DicomNetLib.h"
#include "NSApplication.h"

#include <QPushButton>

NSTableView* NSNetworkReport::tableView() const
{
    return outlet<NSTableView>("tableNetworkReport");
}

void NSNetworkReport::windowDidLoad()
{
    m_report.awakeFromNib(tableView());
    if (NSTableView* table = tableView())
    {
        table->setSelectionDidChangeAction([this] { enableButton(); });
        table->setDoubleAction([this] { buttonDetails(); });
    }
    const std::pair<const char*, void (NSNetworkReport::*)()> buttons[] = {
        {"buttonRefresh", &NSNetworkReport::buttonRefresh},
        {"buttonDetails", &NSNetworkReport::buttonDetails},
        {"buttonOK", &NSNetworkReport::buttonOK},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    // Fills the report at opening, after the table is ready, and sets the Details button through
    // enableButton.
    buttonRefresh();
}

void NSNetworkReport::buttonRefresh()
{
    unsigned long n = 0;
    DNL_GetFinishedServiceDataSize(n);
    // Reads from the first service each time; known services are replaced rather than added twice,
    // and one that cannot be read is skipped.
    for (unsigned long i = 0; i < n; ++i)
    {
        MCServiceData data;
        if (!DNL_GetFinishedServiceData(i, data)) continue;
        // Both lists follow one rule, so row i of the table is entry i here.
        ReplaceOrAppendService(vcData, data);
        m_report.insertData(data);
    }
    enableButton();
}

void NSNetworkReport::enableButton()
{
    if (auto* details = outlet<QPushButton>("buttonDetails")) details->setEnabled(m_report.selectedRowIndexes().count() != 0);
}

void NSNetworkReport::buttonDetails()
{
    const NSIndexSet rows = m_report.selectedRowIndexes();
    // A double click also leads here without passing the button's enabled state, so the selection
    // is checked again. With several rows selected, the first one counts.
    if (rows.count() == 0 || rows.firstIndex() >= vcData.size()) return;
    RunServiceLogWindow(vcData[rows.firstIndex()].GetServiceID());
}

void NSNetworkReport::buttonOK()
{
    close();
}

void NSNetworkReport::windowWillClose()
{
    // Leaves the modal run of another window alone.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

NSModalResponse NSNetworkReport::runModal()
{
    QWidget* w = window();
    return w ? NSApp->runModalForWindow(w) : 0;
}
