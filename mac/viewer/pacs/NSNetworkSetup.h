// The modal window that sets this node up (AE title, listening port, running jobs per kind, service
// time-out, associations served at once and per peer address, association request time-out, the bytes
// of transcripts kept, TLS), shows the local IPv4 address and keeps the list of remote nodes. OK stores
// the settings, writes the node list and hands it to the network services; Cancel and the close box
// store nothing.
#pragma once

#include "MacTypes.h"
#include "NSDicomNodeListWindow.h"
#include "TableDICOMServers.h"

#include <functional>
#include <ifaddrs.h>
#include <vector>

class NSComboBox;
class NSTextField;
class QCheckBox;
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

    // The user defaults of TLS: whether the listener speaks TLS only, and the PEM files of this node's
    // certificate, its private key (unencrypted: no passphrase is asked for or kept) and the CA
    // certificates a peer must chain to. Nodes marked for TLS and a TLS-only listener need all three.
    static constexpr const char* kListenerTLSKey = "TLS Listener";
    static constexpr const char* kCertificateKey = "TLS Certificate File";
    static constexpr const char* kPrivateKeyKey = "TLS Private Key File";
    static constexpr const char* kCAFileKey = "TLS CA File";
    // Hands the stored TLS settings to the network services (before the listener starts).
    static void applyTLSSettings();
    // The user default of how many associations the listener serves at once (peers beyond it are
    // refused), its value when none is stored, and the largest the window takes.
    static constexpr const char* kMaxAssociationsKey = "Maximum Associations";
    static constexpr int kDefaultMaxAssociations = 32;
    static constexpr int kLargestMaxAssociations = 1000;
    // The stored limit (the default when none or an unusable one is stored).
    static int maximumAssociations();
    // The user default of how many of those one peer address may hold (0, the default, for three
    // quarters of them), and of the seconds a new connection has to send its association request (10).
    static constexpr const char* kAssociationsPerPeerKey = "Associations Per Peer";
    static constexpr const char* kRequestTimeOutKey = "Association Request Timeout";
    static constexpr int kDefaultRequestTimeOut = 10;
    static constexpr int kLargestRequestTimeOut = 120;
    // The stored values (the defaults when none or an unusable one is stored).
    static int associationsPerPeer();
    static int associationRequestTimeOut();
    // The user default of the megabytes the finished transcripts of one day's log folder may take.
    static constexpr const char* kTranscriptMegabytesKey = "Transcript Folder Megabytes";
    static constexpr int kDefaultTranscriptMegabytes = 200;
    static constexpr int kLargestTranscriptMegabytes = 100000;
    static int transcriptMegabytes();
    // Hands the stored association limits and the transcript bound to the network services.
    static void applyAssociationSettings();

    void buttonEcho();
    void buttonOK();
    // Puts the file chosen in an open panel into the field.
    void chooseFile(NSTextField* field, const NSString& title);

    TableDICOMServers& tableDICOMServers() { return m_servers; }
    NSTextField* textFieldAETitle() const;
    NSTextField* textFieldPort() const;
    NSTextField* textFieldIPAddress() const;
    NSComboBox* comboMaximumConnections() const;
    NSComboBox* comboServiceTimeOut() const;
    NSTextField* textFieldMaxAssociations() const;
    NSTextField* textFieldAssociationsPerPeer() const;
    NSTextField* textFieldRequestTimeOut() const;
    NSTextField* textFieldTranscriptMegabytes() const;
    QCheckBox* checkListenerTLS() const;
    NSTextField* textFieldCertificate() const;
    NSTextField* textFieldPrivateKey() const;
    NSTextField* textFieldCAFile() const;

  protected:
    void windowDidLoad() override;
    DicomNodeTable& nodeTable() override { return m_servers; }
    bool keepsTLS() const override { return true; }

  private:
    TableDICOMServers m_servers;
};
