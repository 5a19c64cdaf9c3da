/*
 * Shows and stores this node's network settings, and passes stored settings on to the network
 * library. The window side reads the defaults into its fields at load, and OK checks the fields
 * before it writes any of them back. The static getters bring missing or out-of-range stored
 * numbers back to usable values, and both the window and applyAssociationSettings go through them.
 * The two apply methods read the defaults, not the fields, so a change must be stored before they
 * can pass it on. The node table is saved by OK as well.
 */
#include "NSNetworkSetup.h"

#include "DicomNetLib.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSNumberFormatter.h"
#include "NSOpenPanel.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"

#include <QCheckBox>
#include <QPushButton>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace
{
// Shared by the whole process. While a lister is set, getIPv4Addresses uses this pair in place of
// the system calls.
NSNetworkSetup::InterfaceLister g_listInterfaces;
NSNetworkSetup::InterfaceFreer g_freeInterfaces;

// Loopback and link-local addresses reach no other machine, so they are no address to tell a peer.
bool IsLocalOnly(uint32_t hostOrder)
{
    return (hostOrder >> 24) == 127 || (hostOrder >> 16) == 0xA9FE;
}

// Stored choices are positions plus 1, so 0 means nothing is stored. A stored 3 selects position
// 2, if the box has that many items; a value outside the list selects the fallback, which is
// itself a position.
void SelectStoredChoice(NSComboBox* combo, const NSString& key, NSInteger fallback)
{
    if (!combo) return;
    const NSInteger stored = NSUserDefaults::standardUserDefaults().integerForKey(key);
    const NSInteger choice = stored != 0 ? stored - 1 : fallback;
    combo->selectItemAtIndex(choice >= 0 && choice < combo->numberOfItems() ? choice : fallback);
}
} // namespace

NSNetworkSetup::NSNetworkSetup() : NSDicomNodeListWindow(QStringLiteral("NSNetworkSetup"), "tableDICOMServers") {}

// The two belong together: a list made by the lister goes to the freer, never to freeifaddrs. An
// empty lister brings the system calls back.
void NSNetworkSetup::setInterfaceSource(InterfaceLister list, InterfaceFreer free)
{
    g_listInterfaces = std::move(list);
    g_freeInterfaces = std::move(free);
}

// Gives the addresses as text in the order the system lists them, without the local-only ones. A
// failed listing gives an empty result.
std::vector<NSString> NSNetworkSetup::getIPv4Addresses()
{
    std::vector<NSString> addresses;
    ifaddrs* interfaces = nullptr;
    // Decided once, so that the list is freed by the same side that made it.
    const bool injected = bool(g_listInterfaces);
    if ((injected ? g_listInterfaces(&interfaces) : getifaddrs(&interfaces)) != 0) return addresses;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
    {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        // The address arrives in network byte order and is converted for the test alone; inet_ntop
        // takes it unconverted.
        if (IsLocalOnly(ntohl(address.s_addr))) continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address, text, sizeof text)) addresses.push_back(QString::fromLatin1(text));
    }
    if (injected)
    {
        // Without a freer the injected list is left to whoever supplied it.
        if (g_freeInterfaces) g_freeInterfaces(interfaces);
    }
    else
        freeifaddrs(interfaces);
    return addresses;
}

NSTextField* NSNetworkSetup::textFieldAETitle() const
{
    return outlet<NSTextField>("textFieldAETitle");
}

NSTextField* NSNetworkSetup::textFieldPort() const
{
    return outlet<NSTextField>("textFieldPort");
}

NSTextField* NSNetworkSetup::textFieldIPAddress() const
{
    return outlet<NSTextField>("textFieldIPAddress");
}

NSComboBox* NSNetworkSetup::comboMaximumConnections() const
{
    return outlet<NSComboBox>("comboMaximumConnections");
}

NSComboBox* NSNetworkSetup::comboServiceTimeOut() const
{
    return outlet<NSComboBox>("comboServiceTimeOut");
}

NSTextField* NSNetworkSetup::textFieldMaxAssociations() const
{
    return outlet<NSTextField>("textFieldMaxAssociations");
}

int NSNetworkSetup::maximumAssociations()
{
    // A missing key reads as 0, falls below 1 and so gives the default, just as a value that is
    // too large does.
    const NSInteger stored =
        NSUserDefaults::standardUserDefaults().integerForKey(QString::fromLatin1(kMaxAssociationsKey));
    return stored >= 1 && stored <= kLargestMaxAssociations ? int(stored) : kDefaultMaxAssociations;
}

NSTextField* NSNetworkSetup::textFieldAssociationsPerPeer() const
{
    return outlet<NSTextField>("textFieldAssociationsPerPeer");
}

NSTextField* NSNetworkSetup::textFieldRequestTimeOut() const
{
    return outlet<NSTextField>("textFieldRequestTimeOut");
}

int NSNetworkSetup::associationsPerPeer()
{
    const NSInteger stored =
        NSUserDefaults::standardUserDefaults().integerForKey(QString::fromLatin1(kAssociationsPerPeerKey));
    // Here 0 is a valid answer and means that no share is set; the window then works out a share
    // from the total. Stored values out of range count as not set too.
    return stored >= 0 && stored <= kLargestMaxAssociations ? int(stored) : 0;
}

int NSNetworkSetup::associationRequestTimeOut()
{
    const NSInteger stored =
        NSUserDefaults::standardUserDefaults().integerForKey(QString::fromLatin1(kRequestTimeOutKey));
    // Seconds; 0, as read from a missing key, and values beyond the limit give the default.
    return stored >= 1 && stored <= kLargestRequestTimeOut ? int(stored) : kDefaultRequestTimeOut;
}

NSTextField* NSNetworkSetup::textFieldTranscriptMegabytes() const
{
    return outlet<NSTextField>("textFieldTranscriptMegabytes");
}

int NSNetworkSetup::transcriptMegabytes()
{
    const NSInteger stored =
        NSUserDefaults::standardUserDefaults().integerForKey(QString::fromLatin1(kTranscriptMegabytesKey));
    return stored >= 1 && stored <= kLargestTranscriptMegabytes ? int(stored) : kDefaultTranscriptMegabytes;
}

// Hands over the checked values from the getters, so a damaged or missing default cannot reach the
// library as it stands.
void NSNetworkSetup::applyAssociationSettings()
{
    DNL_SetMaxAssociations(maximumAssociations());
    DNL_SetMaxAssociationsPerPeer(associationsPerPeer());
    DNL_SetAssociationRequestTimeOut(associationRequestTimeOut());
    // Megabytes to bytes: 2 << 20 is 2097152. The cast comes before the shift, because a 32-bit
    // int would overflow from 2048 MB on.
    DNL_SetLogFolderByteLimit(uint64_t(transcriptMegabytes()) << 20);
}

QCheckBox* NSNetworkSetup::checkListenerTLS() const
{
    return outlet<QCheckBox>("checkListenerTLS");
}

NSTextField* NSNetworkSetup::textFieldCertificate() const
{
    return outlet<NSTextField>("textFieldCertificate");
}

NSTextField* NSNetworkSetup::textFieldPrivateKey() const
{
    return outlet<NSTextField>("textFieldPrivateKey");
}

NSTextField* NSNetworkSetup::textFieldCAFile() const
{
    return outlet<NSTextField>("textFieldCAFile");
}

void NSNetworkSetup::applyTLSSettings()
{
    const NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    auto path = [&](const char* key)
    { return CStringA(defaults.stringForKey(QString::fromLatin1(key)).toUtf8().constData()); };
    // The three paths are handed over before the listener's TLS flag, so they are in place when it
    // is switched on.
    DNL_SetTLSCertificateFile(path(kCertificateKey));
    DNL_SetTLSPrivateKeyFile(path(kPrivateKeyKey));
    DNL_SetTLSCAFile(path(kCAFileKey));
    DNL_SetListenerTLS(defaults.boolForKey(QString::fromLatin1(kListenerTLSKey)));
}

// Changes the field alone; the path is stored when OK is pressed.
void NSNetworkSetup::chooseFile(NSTextField* field, const NSString& title)
{
    if (!field) return;
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setTitle(title);
    // Starts the panel from the path already in the field, if there is one.
    if (!field->stringValue().isEmpty()) panel.setDirectoryURL(QUrl::fromLocalFile(field->stringValue()));
    // Cancelling, or a URL that is no local file and so has an empty path, keeps the field's old
    // text.
    if (panel.runModal() != NSModalResponseOK || panel.URL().toLocalFile().isEmpty()) return;
    field->setStringValue(panel.URL().toLocalFile());
}

// Fills the fields from the defaults first, then sets up the node table and the buttons. Each
// control is looked up and skipped when the window lacks it.
void NSNetworkSetup::windowDidLoad()
{
    closeCode = 0;
    isWorking = false;
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    if (NSTextField* title = textFieldAETitle())
    {
        const NSString stored = defaults.stringForKey(QStringLiteral("Client AE Title"));
        title->setStringValue(stored.isEmpty() ? QStringLiteral("KELMOMAC1") : stored);
    }
    if (NSTextField* port = textFieldPort())
    {
        // Whole numbers without grouping, so that a port reads 11112 and not 11,112.
        auto whole = std::make_shared<NSNumberFormatter>();
        whole->setNumberStyle(NSNumberFormatterNoStyle);
        whole->setAllowsFloats(false);
        port->setFormatter(std::move(whole));
        const NSInteger stored = defaults.integerForKey(QStringLiteral("Client Port"));
        // A missing port reads as 0 and is replaced by 11112.
        port->setIntegerValue(stored != 0 ? stored : 11112);
    }
    if (NSTextField* address = textFieldIPAddress())
    {
        // Shows the first usable address of this machine. OK does not store it, so each opening
        // looks it up again; without an address the field keeps its text.
        const std::vector<NSString> addresses = getIPv4Addresses();
        if (!addresses.empty()) address->setStringValue(addresses.front());
    }
    // The fallbacks are positions: 1 selects the second item here, and 5 the sixth one below.
    SelectStoredChoice(comboMaximumConnections(), QStringLiteral("Maximum Connections"), 1);
    SelectStoredChoice(comboServiceTimeOut(), QStringLiteral("Service Timeout"), 5);
    if (NSTextField* associations = textFieldMaxAssociations())
    {
        auto whole = std::make_shared<NSNumberFormatter>();
        whole->setNumberStyle(NSNumberFormatterNoStyle);
        whole->setAllowsFloats(false);
        associations->setFormatter(std::move(whole));
        // Shows the value in force, so an unusable stored number appears as the default.
        associations->setIntegerValue(maximumAssociations());
    }
    // The share of one address shows the value it stands for when none is set.
    const std::pair<NSTextField*, int> numbers[] = {
        {textFieldAssociationsPerPeer(),
         associationsPerPeer() > 0 ? associationsPerPeer() : (3 * maximumAssociations() + 3) / 4},
        {textFieldRequestTimeOut(), associationRequestTimeOut()},
        {textFieldTranscriptMegabytes(), transcriptMegabytes()}};
    for (const auto& [field, value] : numbers)
    {
        if (!field) continue;
        // Every field gets a formatter of its own, since the pointer is moved into it.
        auto whole = std::make_shared<NSNumberFormatter>();
        whole->setNumberStyle(NSNumberFormatterNoStyle);
        whole->setAllowsFloats(false);
        field->setFormatter(std::move(whole));
        field->setIntegerValue(value);
    }
    if (QCheckBox* tls = checkListenerTLS())
        tls->setChecked(defaults.boolForKey(QString::fromLatin1(kListenerTLSKey)));
    const std::pair<NSTextField*, const char*> files[] = {{textFieldCertificate(), kCertificateKey},
                                                          {textFieldPrivateKey(), kPrivateKeyKey},
                                                          {textFieldCAFile(), kCAFileKey}};
    for (const auto& [field, key] : files)
        if (field) field->setStringValue(defaults.stringForKey(QString::fromLatin1(key)));
    const std::tuple<const char*, NSTextField*, NSString> choosers[] = {
        {"buttonChooseCertificate", textFieldCertificate(),
         LoadLocaleText(QStringLiteral("Certificate of This Node"))},
        {"buttonChoosePrivateKey", textFieldPrivateKey(),
         LoadLocaleText(QStringLiteral("Private Key of This Node"))},
        {"buttonChooseCAFile", textFieldCAFile(), LoadLocaleText(QStringLiteral("Trusted CA Certificates"))}};
    for (const auto& [name, field, title] : choosers)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, field = field, title = title] { chooseFile(field, title); });

    m_servers.awakeFromNib(tableView(), [this] { editSelected(); });
    connectNodeList();
    const std::pair<const char*, void (NSNetworkSetup::*)()> buttons[] = {
        {"buttonEcho", &NSNetworkSetup::buttonEcho},
        {"buttonOK", &NSNetworkSetup::buttonOK},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    // Follows the table setup, as the button states come from the selected row.
    enableButtons();
}

void NSNetworkSetup::buttonEcho()
{
    NSString title, address;
    NSInteger port = 0;
    CStringA failure;
    const std::optional<bool> verified = echoSelectedNode(title, address, port, &failure);
    // No echo ran, either because one is still running or because no row is selected, so there is
    // nothing to report.
    if (!verified) return;
    NSAlert alert;
    alert.setMessageText(*verified ? QStringLiteral("Successful C-ECHO request")
                                   : LoadLocaleText(QStringLiteral("Failed C-ECHO request")));
    NSString details =
        LoadLocaleText(QStringLiteral("AE Title: %1\nIP: %2\nPort: %3")).arg(title, address).arg(port);
    // The reason is added for a failed echo alone, and only when the library gave one.
    if (!*verified && !failure.IsEmpty()) details += QStringLiteral("\n\n") + QString::fromUtf8(failure.GetString());
    alert.setInformativeText(details);
    alert.setAlertStyle(*verified ? NSAlertStyleInformational : NSAlertStyleWarning);
    // A sheet on this window with no handler, since nothing waits for the answer.
    alert.beginSheetModalForWindow_completionHandler(window(), nullptr);
}

// Makes all its checks before the first write, so a refused value leaves the stored settings and
// the node list as they were. A refusal shows one message and returns with the window still open.
void NSNetworkSetup::buttonOK()
{
    // A TLS-only listener without its files would refuse every peer: the window stays open to say so.
    const QCheckBox* listenerTLS = checkListenerTLS();
    // Spaces alone count as an empty path, matching the trimming done when the paths are stored.
    // The test asks for a path, not for a file that exists.
    if (listenerTLS && listenerTLS->isChecked())
        for (const NSTextField* field : {textFieldCertificate(), textFieldPrivateKey(), textFieldCAFile()})
            if (field && field->stringValue().trimmed().isEmpty())
            {
                NSAlert alert;
                alert.setMessageText(QStringLiteral("TLS needs the certificate, private key and CA files"));
                alert.setAlertStyle(NSAlertStyleWarning);
                alert.beginSheetModalForWindow_completionHandler(window(), nullptr);
                return;
            }
    // A limit of none would refuse every peer, and a huge one is no limit: the window says so.
    const NSTextField* associations = textFieldMaxAssociations();
    // Checked ahead of the share per address, whose upper limit is this total.
    if (associations &&
        (associations->integerValue() < 1 || associations->integerValue() > kLargestMaxAssociations))
    {
        NSAlert alert;
        alert.setMessageText(
            LoadLocaleText(QStringLiteral("The maximum associations must be between 1 and %1"))
                .arg(kLargestMaxAssociations));
        alert.setAlertStyle(NSAlertStyleWarning);
        alert.beginSheetModalForWindow_completionHandler(window(), nullptr);
        return;
    }
    // One address may hold at most every association, and a request has up to two minutes. A share the
    // user left as the window showed it follows a lowered total down instead of holding the window.
    const NSTextField* perPeer = textFieldAssociationsPerPeer();
    // Without the field, the total already in force is the limit.
    const NSInteger total = associations ? associations->integerValue() : maximumAssociations();
    // Repeats the sum used when the window loaded, so an untouched field can be recognised. Three
    // quarters of the total, rounded up: a total of 10 gives 33 / 4 = 8. The two sums must stay
    // equal.
    const NSInteger shownShare = associationsPerPeer() > 0 ? associationsPerPeer() : (3 * maximumAssociations() + 3) / 4;
    NSInteger share = perPeer ? perPeer->integerValue() : 0;
    // With a stored total of 8 and no stored share, the window showed 6. Lowering the total to 4
    // makes the share (12 + 3) / 4 = 3; had the 6 been stored as a share, it would become 4. A
    // different number typed by the user is not adjusted and meets the check below.
    if (perPeer && share == shownShare && share > total)
        share = associationsPerPeer() > 0 ? total : (3 * total + 3) / 4;
    const NSTextField* requestTimeOut = textFieldRequestTimeOut();
    QString text;
    // The tests form one chain, so the first value out of range gives the message and the others
    // wait for the next OK.
    if (perPeer && (share < 1 || share > total))
        text = LoadLocaleText(QStringLiteral("The associations per peer address must be between 1 and %1"))
                   .arg(total);
    else if (requestTimeOut &&
             (requestTimeOut->integerValue() < 1 || requestTimeOut->integerValue() > kLargestRequestTimeOut))
        text =
            LoadLocaleText(QStringLiteral("The association request timeout must be between 1 and %1 seconds"))
                .arg(kLargestRequestTimeOut);
    else if (const NSTextField* megabytes = textFieldTranscriptMegabytes();
             megabytes &&
             (megabytes->integerValue() < 1 || megabytes->integerValue() > kLargestTranscriptMegabytes))
        text = LoadLocaleText(QStringLiteral("The transcript folder size must be between 1 and %1 MB"))
                   .arg(kLargestTranscriptMegabytes);
    if (!text.isEmpty())
    {
        NSAlert alert;
        alert.setMessageText(text);
        alert.setAlertStyle(NSAlertStyleWarning);
        alert.beginSheetModalForWindow_completionHandler(window(), nullptr);
        return;
    }
    // From here on nothing is refused. A missing field is skipped, which keeps its stored value.
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    if (associations)
        defaults.setInteger_forKey(associations->integerValue(), QString::fromLatin1(kMaxAssociationsKey));
    // Stores the share as adjusted above, which can differ from the number in the field.
    if (perPeer)
        defaults.setInteger_forKey(share, QString::fromLatin1(kAssociationsPerPeerKey));
    if (requestTimeOut)
        defaults.setInteger_forKey(requestTimeOut->integerValue(), QString::fromLatin1(kRequestTimeOutKey));
    if (const NSTextField* megabytes = textFieldTranscriptMegabytes())
        defaults.setInteger_forKey(megabytes->integerValue(), QString::fromLatin1(kTranscriptMegabytesKey));
    if (NSTextField* title = textFieldAETitle())
        defaults.setObject_forKey(title->stringValue(), QStringLiteral("Client AE Title"));
    if (NSTextField* port = textFieldPort()) defaults.setInteger_forKey(port->integerValue(), QStringLiteral("Client Port"));
    const NSComboBox* connections = comboMaximumConnections();
    // Position plus 1, the form SelectStoredChoice expects. No selection is -1 and becomes 0, as
    // does a missing box, so the next opening uses the fallback.
    defaults.setInteger_forKey(connections ? connections->indexOfSelectedItem() + 1 : 0,
                               QStringLiteral("Maximum Connections"));
    const NSComboBox* timeout = comboServiceTimeOut();
    defaults.setInteger_forKey(timeout ? timeout->indexOfSelectedItem() + 1 : 0,
                               QStringLiteral("Service Timeout"));
    if (listenerTLS) defaults.setBool_forKey(listenerTLS->isChecked(), QString::fromLatin1(kListenerTLSKey));
    const std::pair<NSTextField*, const char*> files[] = {{textFieldCertificate(), kCertificateKey},
                                                          {textFieldPrivateKey(), kPrivateKeyKey},
                                                          {textFieldCAFile(), kCAFileKey}};
    // Trimmed, since a space around a path would become part of the file name.
    for (const auto& [field, key] : files)
        if (field) defaults.setObject_forKey(field->stringValue().trimmed(), QString::fromLatin1(key));
    // Writes the node list together with the settings; inserted, edited or moved nodes are not
    // saved by this window before this point.
    m_servers.saveServers();
    // Set ahead of close, because the modal run answers with closeCode when the window closes.
    closeCode = 1;
    close();
}
