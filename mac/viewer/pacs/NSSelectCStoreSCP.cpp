/*
 * Fills a combo box with the complete nodes of the network services' list, lets one be checked
 * with a C-ECHO, and reports the choice as a modal code plus a position. runModal refills the
 * combo through refreshAETitles, then blocks until windowWillClose stops the modal loop with
 * closeCode. arServerInfo, the combo's items and GetCompleteServerList run in the same order, so
 * one index serves all three. selectedNode relies on this and needs the list unchanged since the
 * last refresh.
 */
#include "NSSelectCStoreSCP.h"

#include "DicomNetLib.h"
#include "NSActionTarget.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSNumberFormatter.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "ServerListFile.h"

#include <QPushButton>

NSSelectCStoreSCP::NSSelectCStoreSCP() : NSWindowController(QStringLiteral("NSSelectCStoreSCP")) {}

NSComboBox* NSSelectCStoreSCP::comboAETitle() const
{
    return outlet<NSComboBox>("comboAETitle");
}

NSTextField* NSSelectCStoreSCP::textFieldIPAddress() const
{
    return outlet<NSTextField>("textFieldIPAddress");
}

NSTextField* NSSelectCStoreSCP::textFieldPort() const
{
    return outlet<NSTextField>("textFieldPort");
}

void NSSelectCStoreSCP::windowDidLoad()
{
    closeCode = 0;
    isWorking = false;
    currentAETitle = 0;
    if (NSTextField* port = textFieldPort())
    {
        // Ports are whole numbers without digit grouping: 11112 shows as 11112, not as 11,112.
        auto whole = std::make_shared<NSNumberFormatter>();
        whole->setNumberStyle(NSNumberFormatterNoStyle);
        whole->setAllowsFloats(false);
        port->setFormatter(std::move(whole));
    }
    if (NSComboBox* combo = comboAETitle()) combo->setAction([this] { onComboAETitle(); });
    const std::pair<const char*, void (NSSelectCStoreSCP::*)()> buttons[] = {
        {"buttonEcho", &NSSelectCStoreSCP::onButtonEcho},
        {"buttonOK", &NSSelectCStoreSCP::onButtonOK},
        {"buttonCancel", &NSSelectCStoreSCP::onButtonCancel},
    };
    // handler is copied by an init-capture because a C++17 lambda cannot capture a structured
    // binding by name. Buttons absent from the window are skipped.
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    refreshAETitles();
}

// An index outside arServerInfo, such as -1 for no selection, leaves both fields as they are.
void NSSelectCStoreSCP::ShowCurrent()
{
    if (currentAETitle < 0 || size_t(currentAETitle) >= arServerInfo.size()) return;
    const _SERVER_INFO& info = arServerInfo[size_t(currentAETitle)];
    if (NSTextField* host = textFieldIPAddress()) host->setStringValue(info.strIPAddress);
    if (NSTextField* port = textFieldPort()) port->setIntegerValue(NSInteger(info.nPort));
}

// The choice is carried over by value, since positions shift when the list changes: with B chosen
// in A, B, C and A then removed, B is found again at 0. When the chosen node is gone, the first
// node is taken.
void NSSelectCStoreSCP::refreshAETitles()
{
    _SERVER_INFO chosen;
    if (currentAETitle >= 0 && size_t(currentAETitle) < arServerInfo.size())
        chosen = arServerInfo[size_t(currentAETitle)];
    NSComboBox* combo = comboAETitle();
    if (combo) combo->removeAllItems();
    arServerInfo.clear();
    currentAETitle = 0;
    for (const _SERVERLIST& node : GetCompleteServerList())
    {
        arServerInfo.push_back({QString::fromLocal8Bit(node.m_szAETitle),
                                QString::fromLocal8Bit(node.m_szHost), (long long)node.m_nPort,
                                node.m_bTLS != 0});
        if (combo) combo->addItemWithObjectValue(arServerInfo.back().strAETitle);
    }
    for (size_t i = 0; i < arServerInfo.size(); ++i)
    {
        const _SERVER_INFO& info = arServerInfo[i];
        // The TLS mark is left out of the match, so a node whose mark alone changed stays chosen;
        // of equal entries the first wins.
        if (info.strAETitle == chosen.strAETitle && info.strIPAddress == chosen.strIPAddress &&
            info.nPort == chosen.nPort)
        {
            currentAETitle = NSInteger(i);
            break;
        }
    }
    if (arServerInfo.empty())
    {
        if (combo) combo->selectItemAtIndex(-1);
        return;
    }
    if (combo) combo->selectItemAtIndex(currentAETitle);
    ShowCurrent();
}

void NSSelectCStoreSCP::onComboAETitle()
{
    const NSComboBox* combo = comboAETitle();
    currentAETitle = combo ? combo->indexOfSelectedItem() : -1;
    ShowCurrent();
}

void NSSelectCStoreSCP::onButtonEcho()
{
    // A click that arrives while an echo is still running is dropped.
    if (isWorking) return;
    isWorking = true;
    const NSComboBox* combo = comboAETitle();
    currentAETitle = combo ? combo->indexOfSelectedItem() : -1;
    if (currentAETitle < 0 || size_t(currentAETitle) >= arServerInfo.size())
    {
        isWorking = false;
        return;
    }
    // Copied, so the request and the alert name the same node even if arServerInfo is refilled in
    // between.
    const _SERVER_INFO info = arServerInfo[size_t(currentAETitle)];
    const bool verified = DNL_RequestCEcho(CStringA(info.strAETitle.toUtf8().constData()),
                                           CStringA(info.strIPAddress.toUtf8().constData()),
                                           (unsigned int)info.nPort, info.bTLS);
    isWorking = false;
    NSAlert alert;
    alert.setMessageText(verified ? QStringLiteral("Successful operation") : QStringLiteral("Failed operation"));
    alert.setInformativeText(LoadLocaleText(QStringLiteral("C-ECHO AE:%1 IP:%2 Port:%3"))
                                 .arg(info.strAETitle, info.strIPAddress)
                                 .arg(info.nPort));
    alert.runModal();
}

NSInteger NSSelectCStoreSCP::getSelectedSCP() const
{
    const NSComboBox* combo = comboAETitle();
    return combo ? combo->indexOfSelectedItem() : -1;
}

std::optional<_SERVERLIST> NSSelectCStoreSCP::selectedNode() const
{
    const NSInteger index = getSelectedSCP();
    const std::vector<_SERVERLIST> nodes = GetCompleteServerList();
    // Catches both no selection (-1) and a list that has become shorter since the combo was
    // filled.
    if (index < 0 || size_t(index) >= nodes.size()) return std::nullopt;
    return nodes[size_t(index)];
}

// OK closes with 1 even when nothing is selected, so the caller still has to test selectedNode for
// nullopt.
void NSSelectCStoreSCP::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSSelectCStoreSCP::onButtonCancel()
{
    closeCode = 0;
    close();
}

// The close box sets no code, so the 0 from runModal stands and counts as cancel. The test keeps
// this close from ending a modal run that belongs to another window.
void NSSelectCStoreSCP::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSelectCStoreSCP::runModal()
{
    // With no node there is nothing to pick: the picker's fields would stand empty and read-only. Say so
    // and offer the node setup (the application's own command, so its views follow), then pick from
    // what was set up.
    if (GetCompleteServerList().empty())
    {
        NSAlert alert;
        alert.setMessageText(QStringLiteral("No DICOM node is set up."));
        alert.setInformativeText(QStringLiteral("Add the node to send to in Network Setup."));
        alert.addButtonWithTitle(QStringLiteral("Network Setup..."));
        alert.addButtonWithTitle(QStringLiteral("Cancel"));
        if (alert.runModal() != NSAlertFirstButtonReturn) return 0;
        auto* shell = dynamic_cast<NSActionTarget*>(NSApp->delegate());
        // Without a delegate that takes the command the answer is 0, the same as cancel. The list
        // is then read again, because the setup can be left without adding a complete node.
        if (!shell || !shell->performAction(QStringLiteral("onMenuNetworkSetup:"), nullptr)) return 0;
        if (GetCompleteServerList().empty()) return 0;
    }
    QWidget* w = window();
    if (!w) return 0;
    // The window may be loaded already from an earlier run, so the items are refilled and a
    // leftover code of 1 is cleared before the loop starts.
    refreshAETitles();
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
