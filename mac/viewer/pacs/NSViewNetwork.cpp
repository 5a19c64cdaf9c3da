#include "NSViewNetwork.h"

#include "DicomNetLib.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSNetworkSetup.h"
#include "NSNib.h"
#include "NSUserDefaults.h"
#include "NSWaitMessage.h"
#include "NetworkFolders.h"
#include "ServerListFile.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

namespace
{
const NSString kSelectedAETitle = QStringLiteral("Selected AE Title");
const NSString kRetrieveProtocol = QStringLiteral("Retrieve Protocol");
const NSString kOpenTransferred = QStringLiteral("Open Transferred Series");
const NSString kLogFolderKey = QStringLiteral("Kelmo Log Files Folder");

// One tick at a time in the whole program, whichever view's timer fires.
bool g_bTickRunning = false;

std::vector<_SERVERLIST> ServerList()
{
    std::vector<_SERVERLIST> list;
    DNL_GetServerList(list);
    return list;
}

// An absent or empty value counts as on.
bool OpenTransferredSeries()
{
    const QJsonValue value = NSUserDefaults::standardUserDefaults().objectForKey(kOpenTransferred);
    if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty())) return true;
    return NSUserDefaults::standardUserDefaults().integerForKey(kOpenTransferred) != 0;
}

void CopyText(char (&out)[256], const char* text)
{
    std::memset(out, 0, sizeof out);
    std::strncpy(out, text, sizeof out - 1);
}
} // namespace

NSViewNetwork::NSViewNetwork(QWidget* parent, NSViewNetworkDelegate* delegate) : m_delegate(delegate)
{
    m_view = NSNib::instantiate(QStringLiteral("NSViewNetwork"), parent);
    if (parent && m_view)
    {
        if (!parent->layout()) new QVBoxLayout(parent);
        parent->layout()->addWidget(m_view);
    }
    timerNetwork.setSingleShot(true);
    timerNetwork.setInterval(250);
    QObject::connect(&timerNetwork, &QTimer::timeout, this, [this] { networkTimer(); });

    // initWithFrame:
    if (m_delegate) m_delegate->setNetworkView(this);
    setupConfigurationFolder();
    setupLogFilesFolder();
    setupServerList();
    setTimer();

    // awakeFromNib
    m_activity.awakeFromNib(outlet<NSTableView>("tableNetworkActivity"));
    isWorking = false;
    currentAETitle = 0;
    const std::pair<const char*, void (NSViewNetwork::*)()> buttons[] = {
        {"buttonEcho", &NSViewNetwork::buttonEcho},
        {"buttonSettings", &NSViewNetwork::buttonSettings},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    if (NSComboBox* combo = comboAETitleControl()) combo->setAction([this] { comboAETitle(); });
    if (NSComboBox* combo = comboRetrieveProtocolControl())
    {
        combo->setAction([this] { comboRetrieveProtocol(); });
        const NSInteger stored = NSUserDefaults::standardUserDefaults().integerForKey(kRetrieveProtocol);
        combo->selectItemAtIndex(stored >= 0 && stored < combo->numberOfItems() ? stored : 0);
    }
    buttonRefreshAETitles();
    if (auto* box = outlet<QCheckBox>("checkOpenTransferred"))
    {
        box->setChecked(OpenTransferredSeries());
        QObject::connect(box, &QCheckBox::clicked, this, [this] { checkOpenTransferred(); });
    }
    enableButtons();
    enableSCPButtons();
}

NSViewNetwork::~NSViewNetwork()
{
    killTimer();
}

NSComboBox* NSViewNetwork::comboAETitleControl() const
{
    return outlet<NSComboBox>("comboAETitle");
}

NSComboBox* NSViewNetwork::comboRetrieveProtocolControl() const
{
    return outlet<NSComboBox>("comboRetrieveProtocol");
}

void NSViewNetwork::Alert(const NSString& message, const NSString& informative) const
{
    NSAlert alert;
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.runModal();
}

bool NSViewNetwork::setupConfigurationFolder()
{
    if (EnsureConfigurationFolder()) return true;
    Alert(QStringLiteral("The configuration folder could not be created!"), QString());
    return false;
}

bool NSViewNetwork::setupLogFilesFolder()
{
    if (!EnsureNetworkFolder(kLogFolderKey, QStringLiteral("Log Files")))
    {
        Alert(QStringLiteral("The log files folder could not be created!"), QString());
        return false;
    }
    DNL_SetLogFolder(CStringA(NetworkFolderPath(kLogFolderKey).toUtf8().constData()));
    return true;
}

void NSViewNetwork::setupServerList()
{
    SetupServerListFromFolder(ConfigurationFolderPath().toStdString());
}

void NSViewNetwork::buttonRefreshAETitles()
{
    NSComboBox* combo = comboAETitleControl();
    const std::vector<_SERVERLIST> list = ServerList();
    const NSInteger n = NSInteger(list.size());
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    if (list.empty())
    {
        if (combo)
        {
            combo->selectItemAtIndex(-1);
            combo->removeAllItems();
        }
        enableSCPButtons();
        defaults.setInteger_forKey(0, kSelectedAETitle);
        return;
    }
    if (combo)
    {
        combo->removeAllItems();
        for (const _SERVERLIST& node : list)
            combo->addItemWithObjectValue(QStringLiteral("%1@%2").arg(QString::fromLocal8Bit(node.m_szAETitle),
                                                                      QString::fromLocal8Bit(node.m_szHost)));
        combo->addItemWithObjectValue(QStringLiteral("All Above"));
    }
    currentAETitle = defaults.integerForKey(kSelectedAETitle);
    if (currentAETitle > n || currentAETitle < 0)
    {
        for (NSInteger i = 0; i < n; ++i)
        {
            const _SERVERLIST& node = list[size_t(i)];
            if (std::strcmp(node.m_szAETitle, szAETitle) == 0 && std::strcmp(node.m_szHost, szHost) == 0 &&
                (long long)node.m_nPort == nPort)
            {
                currentAETitle = i;
                defaults.setInteger_forKey(i, kSelectedAETitle);
                break;
            }
        }
    }
    if (currentAETitle >= 0 && currentAETitle < n)
    {
        const _SERVERLIST& node = list[size_t(currentAETitle)];
        CopyText(szAETitle, node.m_szAETitle);
        CopyText(szHost, node.m_szHost);
        nPort = node.m_nPort;
    }
    enableSCPButtons();
    if (combo) combo->selectItemAtIndex(currentAETitle >= 0 && currentAETitle <= n ? currentAETitle : -1);
}

void NSViewNetwork::comboAETitle()
{
    const NSComboBox* combo = comboAETitleControl();
    currentAETitle = combo ? combo->indexOfSelectedItem() : -1;
    const std::vector<_SERVERLIST> list = ServerList();
    if (currentAETitle < 0 || size_t(currentAETitle) >= list.size()) return;
    const _SERVERLIST& node = list[size_t(currentAETitle)];
    CopyText(szAETitle, node.m_szAETitle);
    CopyText(szHost, node.m_szHost);
    nPort = node.m_nPort;
    vcFindResStudy.clear();
    enableButtons();
    NSUserDefaults::standardUserDefaults().setInteger_forKey(currentAETitle, kSelectedAETitle);
}

void NSViewNetwork::buttonEcho()
{
    if (isWorking) return;
    isWorking = true;
    const std::vector<_SERVERLIST> list = ServerList();
    const NSInteger n = NSInteger(list.size());
    if (currentAETitle > n)
    {
        isWorking = false;
        return;
    }
    const NSComboBox* combo = comboAETitleControl();
    currentAETitle = combo ? combo->indexOfSelectedItem() : -1;
    const auto echo = [](const _SERVERLIST& node)
    {
        const bool ok = DNL_RequestCEcho(CStringA(node.m_szAETitle), CStringA(node.m_szHost), node.m_nPort, false);
        return QStringLiteral("%1: %2\r\n").arg(QString::fromLocal8Bit(node.m_szAETitle),
                                              ok ? QStringLiteral("Successful") : QStringLiteral("Failed"));
    };
    NSString results;
    if (currentAETitle >= 0 && currentAETitle < n)
        results = echo(list[size_t(currentAETitle)]);
    else
    {
        NSWaitMessage wait;
        wait.setMessageString(QStringLiteral("Sending C-ECHO to DICOM nodes"));
        NSModalSession session = nullptr;
        if (QWidget* window = wait.window())
        {
            session = NSApp->beginModalSessionForWindow(window);
            NSApp->runModalSession(session);
        }
        for (const _SERVERLIST& node : list)
        {
            wait.updateMessageString(QStringLiteral("Sending C-ECHO to %1").arg(QString::fromLocal8Bit(node.m_szAETitle)));
            results += echo(node);
        }
        if (session) NSApp->endModalSession(session);
        wait.close();
    }
    isWorking = false;
    Alert(QStringLiteral("C-ECHO Results"), results);
}

void NSViewNetwork::buttonSettings()
{
    if (m_delegate)
        m_delegate->onMenuNetworkSetup();
    else
    {
        NSNetworkSetup setup;
        if (setup.runModal() == 1) setupServerList();
        setup.close();
    }
    buttonRefreshAETitles();
}

void NSViewNetwork::checkOpenTransferred()
{
    const auto* box = outlet<QCheckBox>("checkOpenTransferred");
    NSUserDefaults::standardUserDefaults().setInteger_forKey(box && box->isChecked() ? 1 : 0, kOpenTransferred);
}

void NSViewNetwork::comboRetrieveProtocol()
{
    const NSComboBox* combo = comboRetrieveProtocolControl();
    NSUserDefaults::standardUserDefaults().setInteger_forKey(combo ? combo->indexOfSelectedItem() : 0,
                                                             kRetrieveProtocol);
}

void NSViewNetwork::setTimer()
{
    timerNetwork.start();
}

void NSViewNetwork::killTimer()
{
    timerNetwork.stop();
}

void NSViewNetwork::networkTimer()
{
    if (m_delegate) m_delegate->setNetworkView(this);
    killTimer();
    if (g_bTickRunning)
    {
        setTimer();
        return;
    }
    g_bTickRunning = true;
    // Services the last tick saw ended move to the finished list now, so an ended service stays
    // visible for one tick.
    for (const MCServiceData& data : vcServiceData)
        if (data.GetConnectionStatus() == "Disconnected") DNL_RemoveServiceData(data);
    vcServiceData.clear();
    unsigned long n = 0;
    DNL_GetServiceDataSize(n);
    for (unsigned long i = 0; i < n; ++i)
    {
        MCServiceData data;
        if (DNL_GetServiceData(i, data)) vcServiceData.push_back(data);
    }
    m_activity.insertData(&vcServiceData);
    if (NSTableView* table = m_activity.getTableView()) table->viewport()->update();
    DNL_NextNetJob();
    std::vector<std::vector<MCTransferredSeries>> groups;
    if (DNL_GetNextTransferredSeries(groups) && !groups.empty() && OpenTransferredSeries() && m_delegate)
        m_delegate->openTransferredSeries(groups);
    g_bTickRunning = false;
    setTimer();
}

bool NSViewNetwork::existResults() const
{
    const auto* table = outlet<NSTableView>("tableQueryStudy");
    return table && table->numberOfSelectedRows() > 0;
}

void NSViewNetwork::enableButtons()
{
    const bool results = existResults();
    for (const char* name : {"buttonGetStudy", "buttonExport", "buttonAttach"})
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(results);
    if (m_delegate) m_delegate->setNetworkHasSelectedResults(results);
}

void NSViewNetwork::enableSCPButtons()
{
    const bool nodes = !ServerList().empty();
    for (const char* name : {"buttonToday", "buttonYesterday", "buttonLast7Days", "buttonSearchAll", "buttonEcho",
                             "buttonSendFolder"})
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(nodes);
    for (NSComboBox* combo : {comboAETitleControl(), comboRetrieveProtocolControl()})
        if (combo) combo->setEnabled(nodes);
    const QColor colour = nodes ? QColor::fromRgbF(0, 0, 0, 1) : QColor::fromRgbF(0.66f, 0.66f, 0.66f, 1);
    for (const char* name : {"staticAETitle", "staticRetrieveProtocol"})
        if (auto* label = outlet<QLabel>(name))
        {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, colour);
            label->setPalette(palette);
        }
}
