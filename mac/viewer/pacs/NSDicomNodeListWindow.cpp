#include "NSDicomNodeListWindow.h"

#include "DicomNetLib.h"
#include "NSApplication.h"
#include "NSEditDicomSCP.h"
#include "NSInsertDicomSCP.h"

#include <QPushButton>

NSDicomNodeListWindow::NSDicomNodeListWindow(NSString nibName, const char* tableName)
    : NSWindowController(std::move(nibName)), m_tableName(tableName)
{
}

NSTableView* NSDicomNodeListWindow::tableView() const
{
    return outlet<NSTableView>(m_tableName);
}

void NSDicomNodeListWindow::connectNodeList()
{
    if (NSTableView* table = tableView()) table->setSelectionDidChangeAction([this] { tableSelectionChanged(); });
    const std::pair<const char*, void (NSDicomNodeListWindow::*)()> buttons[] = {
        {"buttonInsert", &NSDicomNodeListWindow::buttonInsert},
        {"buttonEdit", &NSDicomNodeListWindow::buttonEdit},
        {"buttonDelete", &NSDicomNodeListWindow::buttonDelete},
        {"buttonFirst", &NSDicomNodeListWindow::buttonMoveFirst},
        {"buttonPrevious", &NSDicomNodeListWindow::buttonMovePrevious},
        {"buttonNext", &NSDicomNodeListWindow::buttonMoveNext},
        {"buttonLast", &NSDicomNodeListWindow::buttonMoveLast},
        {"buttonCancel", &NSDicomNodeListWindow::buttonCancel},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
}

NSInteger NSDicomNodeListWindow::FirstSelectedRow() const
{
    const NSTableView* table = tableView();
    if (!table || table->numberOfRows() == 0) return -1;
    const NSIndexSet rows = table->selectedRowIndexes();
    return rows.count() == 0 ? -1 : NSInteger(rows.firstIndex());
}

void NSDicomNodeListWindow::enableButtons()
{
    const NSTableView* table = tableView();
    const NSInteger n = table ? table->numberOfRows() : 0;
    const NSInteger s = FirstSelectedRow();
    const bool inHand = n > 0 && s >= 0;
    const std::pair<const char*, bool> states[] = {
        {"buttonEdit", inHand},         {"buttonDelete", inHand},          {"buttonEcho", inHand},
        {"buttonFirst", inHand && s > 0}, {"buttonPrevious", inHand && s > 0}, {"buttonNext", inHand && s < n - 1},
        {"buttonLast", inHand && s < n - 1},
    };
    for (const auto& [name, enabled] : states)
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(enabled);
}

void NSDicomNodeListWindow::buttonInsert()
{
    if (isWorking) return;
    NSInsertDicomSCP insert;
    insert.setOffersTLS(keepsTLS());
    if (insert.runModal() == 1)
    {
        nodeTable().insertNode(insert.aeTitle(), insert.ipAddress(), insert.port());
        if (insert.useTLS()) nodeTable().setNodeTLS(NSInteger(nodeTable().entryCount()) - 1, true);
    }
    insert.close();
    enableButtons();
}

void NSDicomNodeListWindow::buttonEdit()
{
    const NSInteger row = FirstSelectedRow();
    NSString title, address;
    NSInteger port = 0;
    nodeTable().getNode(row, title, address, port);
    if (row >= 0)
    {
        NSEditDicomSCP edit;
        edit.insertServer_withIP_andPort(title, address, port);
        edit.setOffersTLS(keepsTLS());
        edit.bTLS = nodeTable().getNodeTLS(row);
        if (edit.runModal() == 1)
        {
            nodeTable().updateNode(row, edit.strAETitle, edit.strIPAddress, edit.nPort);
            if (keepsTLS()) nodeTable().setNodeTLS(row, edit.bTLS);
        }
        edit.close();
    }
    enableButtons();
}

void NSDicomNodeListWindow::buttonDelete()
{
    nodeTable().deleteNode(FirstSelectedRow());
    enableButtons();
}

void NSDicomNodeListWindow::buttonMoveFirst()
{
    nodeTable().moveSelectionFirst();
    enableButtons();
}

void NSDicomNodeListWindow::buttonMovePrevious()
{
    nodeTable().moveSelectionUp();
    enableButtons();
}

void NSDicomNodeListWindow::buttonMoveNext()
{
    nodeTable().moveSelectionDown();
    enableButtons();
}

void NSDicomNodeListWindow::buttonMoveLast()
{
    nodeTable().moveSelectionLast();
    enableButtons();
}

std::optional<bool> NSDicomNodeListWindow::echoSelectedNode(NSString& title, NSString& address, NSInteger& port,
                                                            CStringA* failure)
{
    if (isWorking) return std::nullopt;
    isWorking = true;
    const NSInteger row = FirstSelectedRow();
    if (row < 0)
    {
        isWorking = false;
        return std::nullopt;
    }
    nodeTable().getNode(row, title, address, port);
    // The calling title is the one the services run with.
    const bool verified =
        DNL_RequestCEcho(CStringA(title.toUtf8().constData()), CStringA(address.toUtf8().constData()),
                         (unsigned int)port, keepsTLS() && nodeTable().getNodeTLS(row), failure);
    isWorking = false;
    return verified;
}

void NSDicomNodeListWindow::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSDicomNodeListWindow::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSDicomNodeListWindow::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
