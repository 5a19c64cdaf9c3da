/*
 * Runs the PACS page: it queries the chosen DICOM node for studies and series, queues retrieves
 * and attached reports, exports answers as CSV and shows the running network services. A search
 * button makes a study date key, findStudies sends it with the form's fields and fills
 * vcFindResStudy, and the selected study goes on to findSeries, which fills vcFindResSeries.
 * currentAETitle is an index into the server list, where the position just past the last node
 * means "All Above". isWorking stops one query from starting inside another, which matters because
 * a study query dispatches events while it waits. Beside this, a single-shot timer refreshes the
 * activity table, calls the job queue and hands on received series.
 */
#include "NSViewNetwork.h"

#include "DicomNetLib.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSNetworkSetup.h"
#include "NSNib.h"
#include "NSSavePanel.h"
#include "NSOpenPanel.h"
#include "FolderSender.h"
#include "ModalWaitSession.h"
#include "AttachedReport.h"
#include "PDFAttachment.h"
#include "CDicomFile.h"
#include "NSUserOptions.h"
#include "CsvWriter.h"
#include "RetrieveJob.h"
#include "NSUtilities.h"
#include "NSWaitCancel.h"
#include "NSUserDefaults.h"
#include "NSUserNotification.h"
#include "Utility.h"
#include "NSWaitMessage.h"
#include "NetworkFolders.h"
#include "ServerListFile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <atomic>
#include <optional>
#include <chrono>
#include <thread>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <fstream>

namespace
{
// A retrieve of ours that ended, told to the user outside the window: the PACS page may be hidden.
void NotifyRetrieveEnded(const MCServiceData& data)
{
    const CStringA service = data.GetService();
    // Services in which we are not the requesting side, and our own requests other than the two
    // retrieve kinds, end without a notification.
    if (data.GetRole() != "SCU" || (service != "C-MOVE" && service != "C-GET")) return;
    NSUserNotification notification;
    notification.title = LoadLocaleText(QStringLiteral("Retrieve finished"));
    const CStringA result = data.GetServiceResult();
    notification.informativeText = LoadLocaleText(QStringLiteral("%1 from %2"))
                                       .arg(QString::fromLatin1(service.GetString()),
                                            QString::fromLatin1(data.GetAETitle().GetString()));
    if (!result.IsEmpty())
        notification.informativeText += QStringLiteral(": ") + QString::fromLatin1(result.GetString());
    NSUserNotificationCenter::defaultUserNotificationCenter().deliverNotification(notification);
}

// Counts series across the groups, so two groups of 2 and 3 series give one notification saying 5.
// Groups that are all empty give none.
void NotifyReceivedSeries(const std::vector<std::vector<MCTransferredSeries>>& groups)
{
    size_t count = 0;
    for (const auto& group : groups)
        count += group.size();
    if (count == 0) return;
    NSUserNotification notification;
    notification.title = LoadLocaleText(QStringLiteral("Series received"));
    notification.informativeText = count == 1
                                       ? LoadLocaleText(QStringLiteral("1 series was received"))
                                       : LoadLocaleText(QStringLiteral("%1 series were received")).arg(count);
    NSUserNotificationCenter::defaultUserNotificationCenter().deliverNotification(notification);
}

// Keys in the user defaults. The text is the stored key, so changing it loses the setting the user
// already has.
const NSString kSelectedAETitle = QStringLiteral("Selected AE Title");
const NSString kRetrieveProtocol = QStringLiteral("Retrieve Protocol");
const NSString kOpenTransferred = QStringLiteral("Open Transferred Series");
const NSString kLogFolderKey = QStringLiteral("Kelmo Log Files Folder");

// Replaces the clock for every view in the program when set; while it is empty, TodayNow uses the
// real date.
std::function<CivilDate()> g_today;

CivilDate TodayNow()
{
    return g_today ? g_today() : Today();
}

QDate ToQDate(const CivilDate& d)
{
    return QDate(d.year, d.month, d.day);
}

CivilDate FromQDate(const QDate& d)
{
    return {d.year(), d.month(), d.day()};
}

// The study date edits show "Any" at their lowest date: no bound at that end. They show the range the
// last query sent, so that the form never shows a date a query did not carry.
const QDate kAnyDate(1800, 1, 1);

void PrepareStudyDate(QDateEdit* edit)
{
    if (!edit) return;
    // Qt shows the special text only while the edit stands at its minimum, so the minimum and the
    // "Any" date have to be the same value.
    edit->setMinimumDate(kAnyDate);
    edit->setSpecialValueText(LoadLocaleText(QStringLiteral("Any")));
    edit->setDate(kAnyDate);
}

// Expects eight digits, year first. Text that is no real date, such as "20240230", comes back as
// "Any" instead of an invalid date.
QDate ParsedDicomDate(const std::string& text)
{
    const QDate date = QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyyMMdd"));
    return date.isValid() ? date : kAnyDate;
}

// A Study Date key ("", a date, or a range with either end open) shown in the two edits.
void ShowStudyDate(QDateEdit* from, QDateEdit* to, const std::string& value)
{
    // "20240105-" splits into "20240105" and an empty end, shown as "Any". A value without a dash,
    // such as "20240105", goes into both edits, and an empty value sets both to "Any".
    const size_t dash = value.find('-');
    const std::string first = dash == std::string::npos ? value : value.substr(0, dash);
    const std::string last = dash == std::string::npos ? value : value.substr(dash + 1);
    if (from) from->setDate(first.empty() ? kAnyDate : ParsedDicomDate(first));
    if (to) to->setDate(last.empty() ? kAnyDate : ParsedDicomDate(last));
}

// findStudies pairs these boxes with FilterModalities() by index, so both lists must keep the same
// order, and this one must be at least as long as the other.
constexpr const char* kModalityBoxes[] = {"checkCT", "checkMR", "checkUS", "checkNM", "checkXA", "checkCR",
                                          "checkMG", "checkDX", "checkSC", "checkOT", "checkPT"};
constexpr const char* kFormTexts[] = {"textFieldPatientName", "textFieldPatientID", "textFieldAccessionNumber",
                                      "textFieldInstitutionName", "textFieldReferringPhysician"};

// One tick at a time in the whole program, whichever view's timer fires.
bool g_bTickRunning = false;

// Returns a fresh copy on each call. References and indexes taken from one copy say nothing about
// a later one, so callers check currentAETitle against the copy they hold.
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
    // The integer read below cannot tell a missing value from a stored 0, so the missing and empty
    // cases are settled first.
    if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty())) return true;
    return NSUserDefaults::standardUserDefaults().integerForKey(kOpenTransferred) != 0;
}

void CopyText(char (&out)[256], const char* text)
{
    // At most 255 bytes, the rest zeroed: the node records keep a terminated text.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, text, strnlen(text, sizeof out - 1));
}
} // namespace

// Loads the nib, prepares folders and server list, then connects the controls. Each outlet is
// tested for null, so a nib without one of the controls still gives a working page.
NSViewNetwork::NSViewNetwork(QWidget* parent, NSViewNetworkDelegate* delegate) : m_delegate(delegate)
{
    m_view = NSNib::instantiate(QStringLiteral("NSViewNetwork"), parent);
    if (parent && m_view)
    {
        if (!parent->layout()) new QVBoxLayout(parent);
        parent->layout()->addWidget(m_view);
    }
    // The timer does not repeat: networkTimer starts it again when its work is done, so a long
    // tick is followed by a full 250 ms pause and never by a backlog.
    timerNetwork.setSingleShot(true);
    timerNetwork.setInterval(250);
    QObject::connect(&timerNetwork, &QTimer::timeout, this, [this] { networkTimer(); });

    // initWithFrame:
    if (m_delegate) m_delegate->setNetworkView(this);
    // The server list is read from the configuration folder, so that folder has to be made first.
    setupConfigurationFolder();
    setupLogFilesFolder();
    setupServerList();
    setTimer();

    // awakeFromNib
    m_activity.awakeFromNib(outlet<NSTableView>("tableNetworkActivity"));
    isWorking = false;
    currentAETitle = 0;
    m_studies.awakeFromNib(outlet<NSTableView>("tableQueryStudy"));
    m_series.awakeFromNib(outlet<NSTableView>("tableQuerySeries"));
    // Each column as wide as its title in the user's language, as the database tab's columns are.
    for (const char* name : {"tableNetworkActivity", "tableQueryStudy", "tableQuerySeries"})
        if (auto* table = outlet<NSTableView>(name)) table->sizeColumnsToFitTitles();
    if (NSTableView* table = m_studies.getTableView())
        table->setSelectionDidChangeAction([this] { tableStudySelectionChanged(); });
    if (NSTableView* table = m_series.getTableView())
        table->setSelectionDidChangeAction([this] { tableSeriesSelectionChanged(); });
    if (auto* date = outlet<QDateEdit>("dateBirthDate")) date->setDate(ToQDate(TodayNow()));
    for (const char* name : {"dateStudyDateFrom", "dateStudyDateTo"})
        PrepareStudyDate(outlet<QDateEdit>(name));
    // Either box runs both handlers. This is harmless, since each handler only reads its own box
    // and sets the enabled state to match.
    for (const char* name : {"checkBoxBirthDate", "checkModalityFilter"})
        if (auto* box = outlet<QCheckBox>(name))
            QObject::connect(box, &QCheckBox::toggled, this, [this] { onCheckBirthDate(); checkModalityFilter(); });
    onCheckBirthDate();
    checkModalityFilter();
    const std::pair<const char*, void (NSViewNetwork::*)()> buttons[] = {
        {"buttonGetStudy", &NSViewNetwork::buttonGetStudy},
        {"buttonExport", &NSViewNetwork::buttonExportSearch},
        {"buttonSendFolder", &NSViewNetwork::buttonSendFolderToCStoreSCP},
        {"buttonAttach", &NSViewNetwork::buttonAttach},
        {"buttonEcho", &NSViewNetwork::buttonEcho},
        {"buttonSettings", &NSViewNetwork::buttonSettings},
        {"buttonToday", &NSViewNetwork::buttonSearchToday},
        {"buttonYesterday", &NSViewNetwork::buttonSearchYesterday},
        {"buttonLast7Days", &NSViewNetwork::buttonSearchLast7Days},
        {"buttonSearchAll", &NSViewNetwork::buttonSearchAll},
        {"buttonSearchDates", &NSViewNetwork::buttonSearchDates},
        {"buttonClearFields", &NSViewNetwork::buttonClearFields},
    };
    // The handler is copied into the lambda by name because a structured binding cannot be
    // captured directly before C++20.
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    if (NSComboBox* combo = comboAETitleControl()) combo->setAction([this] { comboAETitle(); });
    if (NSComboBox* combo = comboRetrieveProtocolControl())
    {
        combo->setAction([this] { comboRetrieveProtocol(); });
        const NSInteger stored = NSUserDefaults::standardUserDefaults().integerForKey(kRetrieveProtocol);
        // A stored index outside the combo's items falls back to the first protocol.
        combo->selectItemAtIndex(stored >= 0 && stored < combo->numberOfItems() ? stored : 0);
    }
    buttonRefreshAETitles();
    if (auto* box = outlet<QCheckBox>("checkOpenTransferred"))
    {
        box->setChecked(OpenTransferredSeries());
        // Connected to clicked, not toggled, so that only the user's click stores the preference.
        // Code that calls setChecked must call checkOpenTransferred itself, as buttonGetStudy
        // does.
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
    Alert(LoadLocaleText(QStringLiteral("The configuration folder could not be created!")), QString());
    return false;
}

// The library is told of the log folder only once the folder exists; on failure the user is
// alerted and the library's setting is left alone.
bool NSViewNetwork::setupLogFilesFolder()
{
    if (!EnsureNetworkFolder(kLogFolderKey, QStringLiteral("Log Files")))
    {
        Alert(LoadLocaleText(QStringLiteral("The log files folder could not be created!")), QString());
        return false;
    }
    DNL_SetLogFolder(CStringA(NetworkFolderPath(kLogFolderKey).toUtf8().constData()));
    return true;
}

void NSViewNetwork::setupServerList()
{
    SetupServerListFromFolder(ConfigurationFolderPath().toStdString());
}

// Rebuilds the node combo from the server list and restores the selection. With 3 nodes, indexes 0
// to 2 are nodes and 3 is "All Above", so n itself is a valid stored value. An empty list clears
// the combo and resets the stored index to 0.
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
        combo->addItemWithObjectValue(LoadLocaleText(QStringLiteral("All Above")));
    }
    currentAETitle = defaults.integerForKey(kSelectedAETitle);
    // With 3 nodes a stored 4 or -1 points at nothing. The node last chosen is then looked up by
    // title, host and port together, because one title may occur on several hosts. If no node
    // matches, currentAETitle stays out of range and the combo ends up with no selection.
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
    // The node's identity is remembered beside its index, for the lookup above at a later refresh.
    // "All Above" has no identity and leaves the remembered one as it was.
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

// Runs when the user picks an entry. "All Above" or no selection changes only currentAETitle; the
// steps after the range check are for a single node.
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
    // The listed studies came from the node chosen before. Retrieve and attach act on the listed
    // rows with the current node, so keeping the rows would send one node's studies to another.
    vcFindResStudy.clear();
    m_studies.setResults(&vcFindResStudy);
    enableButtons();
    NSUserDefaults::standardUserDefaults().setInteger_forKey(currentAETitle, kSelectedAETitle);
}

// Tests the connection to one node or to all of them and shows a line of result for each. The
// echoes run on the calling thread, so the page waits until the last one returns.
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
        const bool ok = DNL_RequestCEcho(CStringA(node.m_szAETitle), CStringA(node.m_szHost), node.m_nPort,
                                         node.m_bTLS != 0);
        return QStringLiteral("%1: %2\r\n")
            .arg(QString::fromLocal8Bit(node.m_szAETitle),
                 ok ? QStringLiteral("Successful") : QStringLiteral("Failed"));
    };
    NSString results;
    // With 3 nodes, index 1 echoes the second node alone, while 3 ("All Above") and -1 (nothing
    // selected) go through the whole list.
    if (currentAETitle >= 0 && currentAETitle < n)
        results = echo(list[size_t(currentAETitle)]);
    else
    {
        // The wait window and its session live only in this block, so both are gone before the
        // results alert opens.
        NSWaitMessage wait;
        wait.setMessageString(QStringLiteral("Sending C-ECHO to DICOM nodes"));
        ModalWaitSession session(wait);
        for (const _SERVERLIST& node : list)
        {
            wait.updateMessageString(LoadLocaleText(QStringLiteral("Sending C-ECHO to %1"))
                                         .arg(QString::fromLocal8Bit(node.m_szAETitle)));
            results += echo(node);
        }
    }
    isWorking = false;
    Alert(LoadLocaleText(QStringLiteral("C-ECHO Results")), results);
}

// The delegate, if there is one, takes over the whole setup. Without it the setup panel runs here,
// and the server list is read again only if the panel ends with 1.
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
    // The list may have changed on either path, so the combo and the index into it are brought up
    // to date.
    buttonRefreshAETitles();
}

void NSViewNetwork::checkOpenTransferred()
{
    const auto* box = outlet<QCheckBox>("checkOpenTransferred");
    NSUserDefaults::standardUserDefaults().setInteger_forKey(box && box->isChecked() ? 1 : 0, kOpenTransferred);
}

// Stores the combo's index itself, which the constructor selects again. The order of the combo's
// items is therefore part of the saved setting: 0 is one protocol, and buttonGetStudy takes any
// other index as a get.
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

// One round of background work: clear away ended services, take a new snapshot of the running
// ones, call the job queue, then announce and open received series.
void NSViewNetwork::networkTimer()
{
    if (m_delegate) m_delegate->setNetworkView(this);
    killTimer();
    // Another view's tick can be running when this one fires, if that tick dispatches events. This
    // view then skips its round and tries again after the usual interval.
    if (g_bTickRunning)
    {
        setTimer();
        return;
    }
    g_bTickRunning = true;
    // Services the last tick saw ended move to the finished list now, so an ended service stays
    // visible for one tick.
    for (const MCServiceData& data : vcServiceData)
        if (data.GetConnectionStatus() == "Disconnected")
        {
            // vcServiceData still holds the last tick's snapshot here. A service first seen as
            // disconnected in one tick is shown by that tick, and announced and removed by the
            // next.
            NotifyRetrieveEnded(data);
            DNL_RemoveServiceData(data);
        }
    vcServiceData.clear();
    unsigned long n = 0;
    DNL_GetServiceDataSize(n);
    for (unsigned long i = 0; i < n; ++i)
    {
        MCServiceData data;
        // An index that yields no data is left out, so the list may have become shorter since its
        // size was read.
        if (DNL_GetServiceData(i, data)) vcServiceData.push_back(data);
    }
    m_activity.insertData(&vcServiceData);
    if (NSTableView* table = m_activity.getTableView()) table->viewport()->update();
    DNL_NextNetJob();
    std::vector<std::vector<MCTransferredSeries>> groups;
    // A success with no groups counts as nothing received.
    const bool received = DNL_GetNextTransferredSeries(groups) && !groups.empty();
    if (received) NotifyReceivedSeries(groups);
    // The notification above is shown whatever the preference says; only the opening depends on
    // it. The tick flag is still set here, so a timer that fires while the series are being opened
    // does not start a second round.
    if (received && OpenTransferredSeries() && m_delegate) m_delegate->openTransferredSeries(groups);
    // Every path that sets the flag must get here. A return in between would leave the flag set
    // and stop the ticks of all views, and this view's timer would not be started again.
    g_bTickRunning = false;
    setTimer();
}

bool NSViewNetwork::existResults() const
{
    const NSIndexSet rows = m_studies.selectedRowIndexes();
    // A selection may outlast the rows it was made on. With 3 results and row 4 still selected the
    // answer is false, so the buttons do not offer rows that are gone.
    return rows.count() != 0 && rows.lastIndex() < m_studies.results().size();
}

// ---- retrieve and export ----

void NSViewNetwork::buttonGetStudy()
{
    if (isWorking) return;
    const std::vector<_SERVERLIST> list = ServerList();
    // "All Above" is refused here too, because its index equals the list's size: a retrieve needs
    // one node.
    if (currentAETitle < 0 || size_t(currentAETitle) >= list.size()) return;
    const _SERVERLIST& node = list[size_t(currentAETitle)];
    std::vector<const MCNetFieldArray*> studies;
    // The pointers refer to elements of the results vector, so the results must not be replaced
    // before the jobs below are made.
    for (const NSUInteger row : m_studies.selectedRowIndexes())
        if (row < m_studies.results().size()) studies.push_back(&m_studies.results()[row]);
    // Many studies at once are opened as they arrive.
    if (studies.size() >= 3)
        if (auto* box = outlet<QCheckBox>("checkOpenTransferred"))
        {
            box->setChecked(true);
            checkOpenTransferred();
        }
    const NSComboBox* protocol = comboRetrieveProtocolControl();
    const bool get = protocol && protocol->indexOfSelectedItem() != 0;
    // release() gives up ownership of each job to the queue; nothing here may use or delete it
    // afterwards.
    for (const MCNetFieldArray* study : studies) DNL_AddNetJob(MakeRetrieveJob(node, *study, get).release());
}

void NSViewNetwork::buttonExportSearch()
{
    const std::vector<MCNetFieldArray>& rows = m_studies.results();
    if (rows.empty())
    {
        NSUtilities::showWarningMessage(QStringLiteral("There are not results!"));
        return;
    }
    // The width of the largest row number, so that the numbers sort as text: 9 rows give 1 digit,
    // 10 give 2, and 250 give 3, which writes the seventh row as 007. The check for empty rows
    // above is needed, as the logarithm of 0 is not finite.
    const int digits = int(std::log10(double(rows.size()))) + 1;
    struct Value
    {
        unsigned short group, element;
        const char* vr;
    };
    // The order here is the order of the CSV columns after "Study #". A value added or moved needs
    // the same change in the header line below.
    constexpr Value kValues[] = {{0x0010, 0x0010, "PN"}, {0x0010, 0x0020, "LO"}, {0x0010, 0x0040, "CS"},
                                 {0x0010, 0x0030, "DA"}, {0x0008, 0x0080, "LO"}, {0x0008, 0x0090, "PN"},
                                 {0x0008, 0x0050, "SH"}, {0x0020, 0x0010, "SH"}, {0x0008, 0x0020, "DA"},
                                 {0x0008, 0x0030, "TM"}, {0x0008, 0x1030, "LO"}, {0x0008, 0x0061, "CS"},
                                 {0x0020, 0x1208, "IS"}};
    // The byte order mark lets spreadsheet programs recognise the text as UTF-8.
    std::string text(CsvWriter::kByteOrderMark);
    text += CsvWriter::Line({"Study #", "Patient Name", "Patient ID", "Sex", "Birth Date", "Institution",
                             "Referring Physician", "Accession Number", "Study ID", "Study Date", "Study Time",
                             "Study Description", "Modalities", "Files"});
    for (const NSUInteger row : m_studies.selectedRowIndexes())
    {
        if (row >= rows.size()) continue;
        const MCNetFieldArray& answer = rows[row];
        std::vector<std::string> fields = {QString::number(row + 1).rightJustified(digits, QLatin1Char('0')).toStdString()};
        for (const Value& v : kValues)
        {
            CStringA value = TableQueryResults::ValueText(answer, v.group, v.element);
            // Study date and study time are put into readable form first, while the value is still
            // the answer's own bytes; decoding with the answer and its value representation comes
            // after.
            if (v.group == 0x0008 && v.element == 0x0020) value = DateAddDelimiters(value);
            if (v.group == 0x0008 && v.element == 0x0030) value = FormatTime(value, false);
            fields.push_back(TableQueryResults::Decoded(answer, value, v.vr).toUtf8().toStdString());
        }
        text += CsvWriter::Line(fields);
    }
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setAllowedFileTypes({QStringLiteral("csv")});
    panel.setNameFieldStringValue(QStringLiteral("network search results"));
    if (panel.runModal() == NSModalResponseOK && !panel.URL().toLocalFile().isEmpty())
    {
        // An existing file is replaced. Binary mode keeps the line ends exactly as CsvWriter made
        // them.
        std::ofstream out(panel.URL().toLocalFile().toStdString(), std::ios::binary | std::ios::trunc);
        if (!out)
            NSUtilities::showWarningMessage(QStringLiteral("The file could not be created!"));
        else
            out << text;
    }
    // Runs after a cancelled panel as well, to bring the viewer window back to the front.
    if (m_view && m_view->window())
    {
        m_view->window()->raise();
        m_view->window()->activateWindow();
    }
}

// Builds one report object from the chosen PDF for each selected study and queues them all for the
// current node in a single job. A study that fails is reported and counted, and the others go on.
void NSViewNetwork::buttonAttach()
{
    if (isWorking) return;
    const std::vector<_SERVERLIST> list = ServerList();
    if (currentAETitle < 0 || size_t(currentAETitle) >= list.size()) return;
    _SERVERLIST node = list[size_t(currentAETitle)];
    std::vector<const MCNetFieldArray*> studies;
    for (const NSUInteger row : m_studies.selectedRowIndexes())
        if (row < m_studies.results().size()) studies.push_back(&m_studies.results()[row]);
    std::vector<uint8_t> pdf;
    if (!ChooseAttachmentPDF(m_studies.selectedRowIndexes().count(), pdf)) return;
    int errors = 0;
    std::vector<MCNetFile> files;
    for (const MCNetFieldArray* study : studies)
    {
        // The last argument is one more than the number of series now listed: 5 when 4 are listed.
        std::unique_ptr<CDicomFile> object = MakeAttachedReport(*study, pdf, int(vcFindResSeries.size()) + 1);
        if (!object)
        {
            ShowAttachmentAlert(QStringLiteral("Study Instance UID not found"));
            ++errors;
            continue;
        }
        MCNetFile entry;
        entry.m_strSOPClassUID = object->GetSOPClassUID();
        entry.m_strSOPInstanceUID = object->GetSOPInstanceUID();
        entry.m_strTransferSyntax = object->GetTransferSyntax();
        // Both UIDs are required before the object is queued. On this path the unique_ptr still
        // owns the object and frees it.
        if (entry.m_strSOPClassUID.IsEmpty() || entry.m_strSOPInstanceUID.IsEmpty())
        {
            ShowAttachmentAlert(QStringLiteral("The file could not be sent"));
            ++errors;
            continue;
        }
        // From here the raw pointer in files is the only owner, because MCNetFile is copied into
        // the vector without freeing anything. The object belongs to this method until the queue
        // accepts the list.
        entry.m_pFile = object.release();
        files.push_back(entry);
    }
    // Swapping with an empty vector gives the PDF's memory back at once, where clear() would keep
    // the capacity.
    std::vector<uint8_t>().swap(pdf);
    if (!DNL_AddFilesToNetJob(node, files))
    {
        // The queue did not take the files, so they are deleted here. After a success they must
        // not be touched.
        for (MCNetFile& f : files) delete f.m_pFile;
        ShowAttachmentAlert(QStringLiteral("The file could not be sent"));
        return;
    }
    ShowAttachmentAlert(
        errors ? QStringLiteral("The procedure finished with errors")
               : LoadLocaleText(QStringLiteral("The file is inserted in the queue for sending")));
}

void NSViewNetwork::buttonSendFolderToCStoreSCP()
{
    const std::vector<_SERVERLIST> list = ServerList();
    if (currentAETitle < 0 || size_t(currentAETitle) >= list.size()) return;
    RunSendFolderCommand(list[size_t(currentAETitle)], pathURL, m_view ? m_view->window() : nullptr);
}

// ---- study and series query ----

void NSViewNetwork::setTodaySource(std::function<CivilDate()> today)
{
    // An empty function brings back the real date. The source is shared, so it changes the date
    // for every view.
    g_today = std::move(today);
}

void NSViewNetwork::buttonSearchToday()
{
    findStudies(StudyDateToday(TodayNow()));
    enableButtons();
}

void NSViewNetwork::buttonSearchYesterday()
{
    findStudies(StudyDateYesterday(TodayNow()));
    enableButtons();
}

void NSViewNetwork::buttonSearchLast7Days()
{
    findStudies(StudyDateLast7Days(TodayNow()));
    enableButtons();
}

// An empty study date means no limit on the date, and both date edits then show "Any".
void NSViewNetwork::buttonSearchAll()
{
    findStudies(std::string());
    enableButtons();
}

void NSViewNetwork::buttonSearchDates()
{
    const auto* from = outlet<QDateEdit>("dateStudyDateFrom");
    const auto* to = outlet<QDateEdit>("dateStudyDateTo");
    // An end at "Any" leaves that end of the range open; both at "Any" ask for no date.
    const bool anyFrom = !from || from->date() == kAnyDate, anyTo = !to || to->date() == kAnyDate;
    const std::string first = anyFrom ? std::string() : DicomDate(FromQDate(from->date()));
    const std::string last = anyTo ? std::string() : DicomDate(FromQDate(to->date()));
    // From 1 March 2024 with an open end gives "20240301-", and an open start up to 31 March gives
    // "-20240331". With both ends open the key must be empty, since a lone dash is not a date
    // range.
    findStudies(anyFrom && anyTo ? std::string() : first + "-" + last);
    enableButtons();
}

// Collects the form's fields without the study date, which each search button supplies, and
// without the modalities, which findStudies applies to the answers.
StudyQueryForm NSViewNetwork::searchForm() const
{
    StudyQueryForm form;
    const auto text = [this](const char* name)
    {
        const auto* field = outlet<QLineEdit>(name);
        // At most 255 bytes of each text, cut at a character's start.
        QString value = field ? field->text() : QString();
        while (value.toUtf8().size() > 255) value.chop(1);
        return value.toUtf8().toStdString();
    };
    form.patientName = text("textFieldPatientName");
    form.patientID = text("textFieldPatientID");
    form.accessionNumber = text("textFieldAccessionNumber");
    form.institutionName = text("textFieldInstitutionName");
    form.referringPhysician = text("textFieldReferringPhysician");
    if (const auto* sex = outlet<NSComboBox>("comboSex")) form.sex = int(sex->indexOfSelectedItem());
    const auto* birth = outlet<QCheckBox>("checkBoxBirthDate");
    const auto* birthDate = outlet<QDateEdit>("dateBirthDate");
    // The date edit always holds some date, so the tick box alone decides whether a birth date is
    // part of the query.
    if (birth && birth->isChecked() && birthDate) form.birthDate = DicomDate(FromQDate(birthDate->date()));
    return form;
}

// Copies the selected node into the argument and returns true, or returns false and leaves the
// argument as it was. currentAETitle is taken again from the combo, so it can change even when the
// result is false.
bool NSViewNetwork::ChosenNode(_SERVERLIST& node)
{
    const std::vector<_SERVERLIST> list = ServerList();
    if (currentAETitle < 0 || size_t(currentAETitle) >= list.size()) return false;
    const NSComboBox* combo = comboAETitleControl();
    currentAETitle = combo ? combo->indexOfSelectedItem() : -1;
    if (currentAETitle < 0 || size_t(currentAETitle) >= list.size()) return false;
    node = list[size_t(currentAETitle)];
    return true;
}

// Runs the study query on a worker thread while the calling thread keeps the wait window alive.
// The worker uses this method's locals and the caller's arguments by reference, so it has to be
// joined before the method returns, and results must not be read until then.
bool NSViewNetwork::RequestCFindOnThread(const _SERVERLIST& node, const MCNetFieldArray& identifier,
                                         std::vector<MCNetFieldArray>& results)
{
    NSWaitCancel wait;
    wait.setMessageString(QStringLiteral("Query C-STORE SCP"));
    std::optional<ModalWaitSession> session(std::in_place, wait);
    // The services stop the query's own association when the flag is set; the socket is theirs.
    bool cancel = false;
    // Set by the worker after the result is stored, so the loop below ends only when succeeded and
    // results are complete.
    std::atomic<bool> done{false};
    bool succeeded = false;
    std::thread worker(
        [&]
        {
            succeeded = DNL_RequestCFindCancel(&cancel, CStringA(node.m_szAETitle), CStringA(node.m_szHost),
                                               node.m_nPort, node.m_bTLS != 0, "STUDY", identifier, results);
            done = true;
        });
    while (!done)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Delivers the click on the cancel button, and with it timers and other input. Other
        // methods of this view can therefore run in the middle of a query, which is why the
        // callers hold isWorking.
        NSApp->sendPendingEvents();
        // The library takes a plain bool pointer that another thread is reading, hence the atomic
        // store. Cancelling only asks the query to stop; the loop goes on until the worker has
        // returned.
        if (wait.isCanceled()) __atomic_store_n(&cancel, true, __ATOMIC_RELAXED);
    }
    worker.join();
    const bool canceled = wait.isCanceled();
    session.reset();
    // A cancelled query counts as failed even if answers had already arrived, so the caller throws
    // them away.
    return succeeded && !canceled;
}

// Sends one study query with the given date key, filters the answers and loads the series of the
// selected study. Each early return has to clear isWorking, or later queries would be refused.
void NSViewNetwork::findStudies(const std::string& studyDate)
{
    if (isWorking) return;
    isWorking = true;
    ShowStudyDate(outlet<QDateEdit>("dateStudyDateFrom"), outlet<QDateEdit>("dateStudyDateTo"), studyDate);
    _SERVERLIST node{};
    const std::vector<_SERVERLIST> list = ServerList();
    if (currentAETitle < 0 || size_t(currentAETitle) >= list.size())
    {
        isWorking = false;
        return;
    }
    // The old rows go before the query starts, so they cannot be picked while events are
    // dispatched during the wait.
    vcFindResStudy.clear();
    m_studies.setResults(&vcFindResStudy);
    if (!ChosenNode(node))
    {
        isWorking = false;
        return;
    }
    // The worker fills this local vector and not vcFindResStudy, which the table on this thread
    // may be using at the same time.
    std::vector<MCNetFieldArray> answers;
    const bool ok = RequestCFindOnThread(node, BuildStudyIdentifier(searchForm(), studyDate), answers);
    std::vector<std::string> chosen;
    const auto* filter = outlet<QCheckBox>("checkModalityFilter");
    // Index i names the same modality in both lists, so a ticked box adds the modality at its own
    // position.
    for (size_t i = 0; i < FilterModalities().size(); ++i)
        if (const auto* box = outlet<QCheckBox>(kModalityBoxes[i]); box && box->isChecked())
            chosen.push_back(FilterModalities()[i]);
    for (MCNetFieldArray& answer : answers)
        if (PassesModalityFilter(answer, filter && filter->isChecked(), chosen)) vcFindResStudy.push_back(std::move(answer));
    // Must come before the results are set and before findSeries is called: findSeries returns at
    // once while the flag is set, and the first study's series would not be loaded.
    isWorking = false;
    if (!ok)
    {
        // Answers that arrived before a failure or a cancel are dropped, so the page never shows
        // part of a result as if it were whole.
        vcFindResStudy.clear();
        NSUtilities::showWarningMessage(QStringLiteral("Failed operation"));
        return;
    }
    m_studies.setResults(&vcFindResStudy);
    if (const MCNetFieldArray* study = m_studies.getSelectedItem()) findSeries(study);
}

// Queries the series of one study on the calling thread, so unlike the study query it blocks the
// page and cannot be cancelled. A null study, or a query already running, makes it do nothing.
void NSViewNetwork::findSeries(const MCNetFieldArray* study)
{
    if (!study || isWorking) return;
    isWorking = true;
    // Works on a copy, because the pointer refers to a row of the study results, and the study's
    // elements are needed again after the query.
    const MCNetFieldArray answer = *study;
    _SERVERLIST node{};
    vcFindResSeries.clear();
    if (!ChosenNode(node))
    {
        isWorking = false;
        return;
    }
    const bool ok =
        DNL_RequestCFind(CStringA(node.m_szAETitle), CStringA(node.m_szHost), node.m_nPort, node.m_bTLS != 0,
                         "SERIES", SeriesQueryIdentifier(answer), vcFindResSeries);
    if (ok) AddStudyElementsToSeries(answer, vcFindResSeries);
    isWorking = false;
    // Done after a failure too, and before the warning opens, so the series of the study selected
    // before do not stay on view.
    m_series.setResults(&vcFindResSeries);
    if (!ok)
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("Failed operation: %1")).arg(QString()));
}

// While findStudies is still working, findSeries ignores this call, and findStudies makes its own
// call at the end. The buttons are updated even when no study is selected.
void NSViewNetwork::tableStudySelectionChanged()
{
    if (const MCNetFieldArray* study = m_studies.getSelectedItem()) findSeries(study);
    enableButtons();
}

void NSViewNetwork::tableSeriesSelectionChanged()
{
    enableButtons();
}

void NSViewNetwork::onCheckBirthDate()
{
    const auto* box = outlet<QCheckBox>("checkBoxBirthDate");
    if (auto* date = outlet<QDateEdit>("dateBirthDate")) date->setEnabled(box && box->isChecked());
}

void NSViewNetwork::checkModalityFilter()
{
    const auto* filter = outlet<QCheckBox>("checkModalityFilter");
    for (const char* name : kModalityBoxes)
        if (auto* box = outlet<QCheckBox>(name)) box->setEnabled(filter && filter->isChecked());
}

// Puts the form back to its starting state, without sending a query or touching the listed
// results.
void NSViewNetwork::buttonClearFields()
{
    for (const char* name : kFormTexts)
        if (auto* field = outlet<QLineEdit>(name)) field->clear();
    if (auto* sex = outlet<NSComboBox>("comboSex")) sex->selectItemAtIndex(0);
    if (auto* box = outlet<QCheckBox>("checkBoxBirthDate")) box->setChecked(false);
    // setChecked signals only when the state changes, so the handler is called directly to make
    // the date edit's state right in either case.
    onCheckBirthDate();
    for (const char* name : kModalityBoxes)
        if (auto* box = outlet<QCheckBox>(name)) box->setChecked(false);
    if (auto* box = outlet<QCheckBox>("checkModalityFilter")) box->setChecked(false);
    checkModalityFilter();
    // The next query carries no date unless one is chosen again.
    ShowStudyDate(outlet<QDateEdit>("dateStudyDateFrom"), outlet<QDateEdit>("dateStudyDateTo"), std::string());
}

// Must be called after each change to the study rows or their selection. The delegate gets the
// same answer as the buttons, so its own controls can agree with them.
void NSViewNetwork::enableButtons()
{
    const bool results = existResults();
    for (const char* name : {"buttonGetStudy", "buttonExport", "buttonAttach"})
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(results);
    if (m_delegate) m_delegate->setNetworkHasSelectedResults(results);
}

// Enables the controls that need at least one configured node, whatever is selected in the tables.
// It reads the list anew, so it has to run after the list changes, as buttonRefreshAETitles does.
void NSViewNetwork::enableSCPButtons()
{
    const bool nodes = !ServerList().empty();
    for (const char* name : {"buttonToday", "buttonYesterday", "buttonLast7Days", "buttonSearchAll", "buttonEcho",
                             "buttonSendFolder"})
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(nodes);
    for (NSComboBox* combo : {comboAETitleControl(), comboRetrieveProtocolControl()})
        if (combo) combo->setEnabled(nodes);
    // The labels stay enabled and are only recoloured, black or grey, to match the combos beside
    // them.
    const QColor colour = nodes ? QColor::fromRgbF(0, 0, 0, 1) : QColor::fromRgbF(0.66f, 0.66f, 0.66f, 1);
    for (const char* name : {"staticAETitle", "staticRetrieveProtocol"})
        if (auto* label = outlet<QLabel>(name))
        {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, colour);
            label->setPalette(palette);
        }
}
