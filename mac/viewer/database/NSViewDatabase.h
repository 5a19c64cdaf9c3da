// The database page of the second window: the search form over the local study database, the studies
// found, the series of the selected studies with a preview, and the commands on the selected studies
// (open, delete, read status). The database is opened for each step and closed before it returns.
#pragma once

#include "CStringA.h"
#include "DatabaseSearch.h"
#include "MacTypes.h"
#include "NSDBPatient.h"
#include "TableDBStudy.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CDicomDir;
class NSComboBox;
class NSImage;
class NSViewDatabase;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
struct CivilDate;

// What the page asks of the application.
class NSViewDatabaseDelegate
{
  public:
    virtual ~NSViewDatabaseDelegate() = default;
    virtual void setDatabaseView(NSViewDatabase* view) = 0;
    virtual void setDBHasSelectedResults(bool value) = 0;
    // Opens every series of the directory object in the viewer; the core's application object owns it.
    virtual void openDatabaseDICOMDIR(CDicomDir* dir) = 0;
    // Whether a database window lists results (the series-of-study window tells while it is up).
    virtual void setDBHasResults(bool) {}
    // Staging folders that outlive their command are removed when the application quits.
    virtual void addPathToRemove(const NSString& path) { (void)path; }
};

// The last search started from a date button: its patient search and its study-date range (a DICOM
// date or range text made by the program, "" for every date).
struct _FINDSTRING
{
    DatabaseSearch strPatientQueryString{DatabaseSearch::Table::Patient};
    CStringA strStudyDate;
};

class NSViewDatabase : public QObject
{
  public:
    // Loads the page into the parent, finds or makes the database folder and file and sets the
    // controls' first states (initWithFrame: and awakeFromNib).
    explicit NSViewDatabase(QWidget* parent = nullptr, NSViewDatabaseDelegate* delegate = nullptr);
    ~NSViewDatabase() override;

    QWidget* view() const { return m_view; }
    template <class T> T* outlet(const char* name) const
    {
        return m_view ? m_view->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    // ---- set-up, form and searches ----
    // The database folder (user default "Kelmo Database Folder", else "Kelmo Data/Database" in the
    // Documents folder) and its database file, copied from the application's empty one when missing;
    // both handed to the network library. NO with the Part's warning when a step fails.
    bool setupLocalStoreFolder();
    NSString getDBName() const { return strDBName; }

    // A new search with the study-date range text ("" for every date).
    void find(const CStringA& studyDate);
    // The last find again, with the study conditions read afresh from the form.
    void refind();
    DatabaseSearch getPatientQueryString() const;
    DatabaseSearch getStudyQueryString(const CStringA& studyDate) const;
    DatabaseSearch getStudyQueryString_withKey(const CStringA& studyDate, long long patientKey) const;
    // The series of a study, narrowed to the ticked modalities (whole codes) while the filter is on and
    // at least one is ticked.
    DatabaseSearch getModalityFilter(const NSDBStudy& study) const;
    // The eleven modality boxes in the library's flag order (1 ticked, 0 not).
    std::vector<signed char> modalityFlags() const;

    void onCheckUnreadStudies();
    void onCheckModalityFilter();
    void onCheckDateBirthdate();
    void onButtonClearFields();
    void onButtonToday();
    void onButtonYesterday();
    void onButtonLats7Days();
    void onButtonSearchAll();
    void onButtonSearchDates();

    // The calendar's today for the date buttons (tests); null restores the clock.
    static void setTodaySource(std::function<CivilDate()> today);

    // ---- result lists and preview ----
    void fillList();
    void fillSeriesList();
    void fillSeriesCombo();
    void enableButtons();
    void clearSearchResults();
    void onButtonSelectedPatientStudies();
    void onComboSeries();
    void adjustPreview();
    void tableDBStudySelectionChanged();

    // ---- output of the selected studies' series (NSViewDatabaseOutput.cpp) ----
    // Every listed series of each selected study row, rows ascending.
    std::vector<NSDBSeries> gatherSelectedSeries() const;
    // Every listed series of the selected studies on a patient disc (NSViewDatabaseDisc.cpp).
    void onButtonCreateCD();
    // The disc of a series list (the media check first); also the series-of-study window's disc.
    void createDiscOfSeries(const std::vector<NSDBSeries>& series);
    void onButtonCreateZipFile();
    void onButtonCopyToFolder();
    void onButtonSendToCSTORE();
    void sendSeriesToCStoreSCP(const std::vector<NSDBSeries>* series);
    bool getSeriesFileNames_ofSeriesID(std::vector<CStringA>& names, long long seriesKey);
    // The series-of-study window over copies of the selected studies, run modally.
    void onButtonViewAllSeriesOfStufy();
    NSViewDatabaseDelegate* delegate() const { return m_delegate; }
    // The preview picture of a stored file's first frame; null when it is no readable image.
    static std::unique_ptr<NSImage> previewOfFile(const CStringA& path);
    // The same of a stored series' first file (null without one); false, after the warning, when the
    // database does not open.
    static bool previewOfSeries(long long seriesKey, std::unique_ptr<NSImage>& picture);
    // The application's "stop" picture, else a plain grey one kept in `plain`.
    static NSImage* loadStopImage(std::unique_ptr<NSImage>& plain);
    // "Are you sure?" with "YES" and "CANCEL"; true for "YES".
    static bool confirmDelete();
    // Hands staging folders to the delegate's list of paths removed at quit.
    std::function<void(const NSString&)> removeAtQuit() const;

    // ---- commands on the selected studies ----
    void openSelected();
    void onButtonOpen();
    void openSeries(NSDBSeries& series);
    void onButtonDelete();
    void deleteSeries(NSDBSeries& series);
    void onButtonSetStudyStatus();

    // ---- text export and PDF attachment (NSViewDatabaseResults.cpp) ----
    void onButtonExportSearchResults();
    void exportToCSVFile() { onButtonExportSearchResults(); }
    void exportToXLSFile();
    void onButtonAttachPDFFile() { attachPDFToStudy(); }
    void attachPDFToStudy();
    bool findSeriesOfStudy(NSDBStudy* study);
    bool getFileNames_ofSeries(std::vector<CStringA>& names, long long seriesKey);

    // The selected rows of the study table, ascending.
    NSIndexSet selectedRowIndexes() const { return m_table.selectedRowIndexes(); }
    TableDBStudy& tableDBStudy() { return m_table; }
    const std::vector<NSDBStudy>& studyResults() const { return vcResultsStudy; }
    const std::vector<NSDBSeries>& seriesResults() const { return vcResultsSeries; }
    const _FINDSTRING& lastFind() const { return strFind; }
    bool unreadStudies() const { return bUnreadStudies; }
    // The picture shown in the preview: the stop picture or the chosen series' first image.
    const NSImage* shownImage() const { return m_shown; }
    const NSImage* stopImage() const { return imageStop; }
    // The result buttons, by outlet name, in the order they are enabled.
    static const std::vector<const char*>& resultButtons();

  private:
    // One search: the patients and studies, joined, in patient order, then the list shown.
    void Search(const DatabaseSearch& patients, const CStringA& studyDate);
    void ShowImage(const NSImage* image);
    CStringA Text(const char* edit) const;
    bool Checked(const char* box) const;

    QPointer<QWidget> m_view;
    NSViewDatabaseDelegate* m_delegate = nullptr;
    std::unique_ptr<NSImage> imageDicom;
    // The program's "stop" picture (kept by the image cache), else a plain one of our own.
    NSImage* imageStop = nullptr;
    std::unique_ptr<NSImage> m_plainStop;
    const NSImage* m_shown = nullptr;
    NSString strDBName;
    bool bUnreadStudies = false;
    _FINDSTRING strFind;
    std::vector<NSDBStudy> vcResultsStudy;
    std::vector<NSDBSeries> vcResultsSeries;
    TableDBStudy m_table;
    bool m_bFilling = false;
};
