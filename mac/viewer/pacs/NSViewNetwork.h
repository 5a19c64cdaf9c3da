// The PACS page of the second window: the node chooser over the services' node list, C-ECHO to one
// node or to all, the retrieve settings, and the 0.25-second activity tick that retires ended
// services, refreshes the activity table, starts queued jobs and opens series that arrived.
#pragma once

#include "DicomNetSettings.h"
#include "MCNetFieldArray.h"
#include "MCServiceData.h"
#include "MCTransferredSeries.h"
#include "MacTypes.h"
#include "StudyQuery.h"
#include "TableNetworkActivity.h"
#include "TableQueryStudy.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <vector>

class NSComboBox;
class NSViewNetwork;
class QCheckBox;
class QPushButton;
class QLabel;

// What the page asks of the application.
class NSViewNetworkDelegate
{
  public:
    virtual ~NSViewNetworkDelegate() = default;
    virtual void setNetworkView(NSViewNetwork* view) = 0;
    virtual void setNetworkHasSelectedResults(bool value) = 0;
    // Runs the network setup window; after OK the application reads the node list again and
    // restarts its listener.
    virtual void onMenuNetworkSetup() = 0;
    virtual void openTransferredSeries(const std::vector<std::vector<MCTransferredSeries>>& groups) = 0;
};

class NSViewNetwork : public QObject
{
  public:
    // Loads the page into the parent, sets up the folders and the node list and starts the tick
    // (initWithFrame: and awakeFromNib).
    explicit NSViewNetwork(QWidget* parent = nullptr, NSViewNetworkDelegate* delegate = nullptr);
    ~NSViewNetwork() override;

    QWidget* view() const { return m_view; }

    bool setupConfigurationFolder();
    bool setupLogFilesFolder();
    void setupServerList();
    void buttonRefreshAETitles();
    void comboAETitle();
    void buttonEcho();
    void buttonSettings();
    void checkOpenTransferred();
    void comboRetrieveProtocol();

    void setTimer();
    void killTimer();
    bool isTimerRunning() const { return timerNetwork.isActive(); }
    void networkTimer();

    // ---- study and series query ----
    void buttonSearchToday();
    void buttonSearchYesterday();
    void buttonSearchLast7Days();
    void buttonSearchAll();
    void buttonSearchDates();
    // The study query with the Study Date matching value (empty: none).
    void findStudies(const std::string& studyDate);
    // The series query of one study answer; nothing for none.
    void findSeries(const MCNetFieldArray* study);
    void tableStudySelectionChanged();
    void tableSeriesSelectionChanged();
    void onCheckBirthDate();
    void checkModalityFilter();
    void buttonClearFields();
    // The search form as it stands.
    StudyQueryForm searchForm() const;
    // The calendar's today for the date buttons and controls (tests); null restores the clock.
    static void setTodaySource(std::function<CivilDate()> today);
    TableQueryStudy& tableQueryStudy() { return m_studies; }
    TableQuerySeries& tableQuerySeries() { return m_series; }
    const std::vector<MCNetFieldArray>& studyResults() const { return vcFindResStudy; }
    const std::vector<MCNetFieldArray>& seriesResults() const { return vcFindResSeries; }

    // ---- retrieve and export ----
    // One C-MOVE or C-GET job per selected study, by the retrieve protocol chosen.
    void buttonGetStudy();
    // The selected answers as a CSV file chosen in a save panel.
    void buttonExportSearch();

    // An Encapsulated PDF object of a chosen PDF file for each selected study, queued for the node.
    void buttonAttach();
    // The DICOM files under a chosen folder to the chosen node, after a C-ECHO.
    void buttonSendFolderToCStoreSCP();

    bool existResults() const;
    void enableButtons();
    void enableSCPButtons();

    // The node index of the chooser: 0 to n-1 a node, n "All Above", anything else none.
    NSInteger getCurrentAETitle() const { return currentAETitle; }
    const char* chosenAETitle() const { return szAETitle; }
    const char* chosenHost() const { return szHost; }
    long long chosenPort() const { return nPort; }
    const std::vector<MCServiceData>& serviceSnapshot() const { return vcServiceData; }
    TableNetworkActivity& tableNetworkActivity() { return m_activity; }

    template <class T> T* outlet(const char* name) const
    {
        return m_view ? m_view->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    NSComboBox* comboAETitleControl() const;
    NSComboBox* comboRetrieveProtocolControl() const;

  private:
    void Alert(const NSString& message, const NSString& informative) const;
    // The chosen node from a fresh node list after taking the chooser's item; false for none.
    bool ChosenNode(_SERVERLIST& node);
    bool RequestCFindOnThread(const _SERVERLIST& node, const MCNetFieldArray& identifier,
                              std::vector<MCNetFieldArray>& results);

    QPointer<QWidget> m_view;
    NSViewNetworkDelegate* m_delegate = nullptr;
    QTimer timerNetwork;
    bool isWorking = false;
    char szAETitle[256] = {};
    char szHost[256] = {};
    long long nPort = 0;
    NSInteger currentAETitle = 0;
    std::vector<MCServiceData> vcServiceData;
    std::vector<MCNetFieldArray> vcFindResStudy;
    std::vector<MCNetFieldArray> vcFindResSeries;
    QUrl pathURL;
    TableNetworkActivity m_activity;
    TableQueryStudy m_studies;
    TableQuerySeries m_series;
};
