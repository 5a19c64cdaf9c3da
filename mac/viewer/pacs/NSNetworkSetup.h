// The modal window that sets this node up (AE title, listening port, running jobs per kind, service
// time-out), shows the local IPv4 address and keeps the list of remote nodes. OK stores the settings,
// writes the node list and hands it to the network services; Cancel and the close box store nothing.
#pragma once

#include "MacTypes.h"
#include "NSDicomNodeListWindow.h"
#include "TableDICOMServers.h"

#include <functional>
#include <ifaddrs.h>
#include <vector>

class NSComboBox;
class NSTextField;
class QPushButton;

class NSNetworkSetup : public NSDicomNodeListWindow
{
  public:
    NSNetworkSetup();

    // The machine's IPv4 addresses as dotted texts in the order the system lists its interfaces,
    // duplicates kept; loopback (127.0.0.0/8) and link-local (169.254.0.0/16) addresses left out.
    // Empty when the interfaces cannot be read.
    static std::vector<NSString> getIPv4Addresses();
    // Replaces the system's interface listing (tests); null functions restore it.
    using InterfaceLister = std::function<int(ifaddrs**)>;
    using InterfaceFreer = std::function<void(ifaddrs*)>;
    static void setInterfaceSource(InterfaceLister list, InterfaceFreer free);

    void buttonEcho();
    void buttonOK();

    TableDICOMServers& tableDICOMServers() { return m_servers; }
    NSTextField* textFieldAETitle() const;
    NSTextField* textFieldPort() const;
    NSTextField* textFieldIPAddress() const;
    NSComboBox* comboMaximumConnections() const;
    NSComboBox* comboServiceTimeOut() const;

  protected:
    void windowDidLoad() override;
    DicomNodeTable& nodeTable() override { return m_servers; }

  private:
    TableDICOMServers m_servers;
};
