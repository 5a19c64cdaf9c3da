/*
 * Drives the database page: it prepares the database folder and file, turns the form into searches
 * and joins the patients and studies found into the result list. The constructor loads the view
 * first, since every control is looked up in it by name, and then sets up the store and wires the
 * handlers. Each date button ends in find, which remembers the patient search and date range in
 * strFind and passes them to Search; refind repeats them. Searches open the database by the paths
 * that setupLocalStoreFolder registered through DNL_InitDBase, so that step has to come first.
 */
#include "NSViewDatabase.h"

#include "DatabaseImport.h"
#include "DatabaseSchema.h"
#include "DicomNetSettings.h"
#include "NSBundle.h"
#include "NSComboBox.h"
#include "NSFileManager.h"
#include "NSImage.h"
#include "NSNib.h"
#include "NSUserOptions.h"
#include "NSSQLServer.h"
#include "NSUserDefaults.h"
#include "NSUtilities.h"
#include "StudyQuery.h"
#include "Utility.h"

#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdlib>
#include <unordered_map>

namespace
{
const NSString kDatabaseFolderKey = QStringLiteral("Kelmo Database Folder");
const NSString kCannotConnect = LocaleKey(QStringLiteral("Cannot connect with sql database!"));

// Shared by all pages of the process; while it is empty, TodayNow asks the real calendar.
std::function<CivilDate()> g_today;

CivilDate TodayNow()
{
    return g_today ? g_today() : Today();
}

QDate ToQDate(const CivilDate& d)
{
    return QDate(d.year, d.month, d.day);
}

CStringA DateOf(const QDateEdit* edit)
{
    // A missing date control gives an empty text instead of a made-up date.
    if (!edit) return CStringA();
    const QDate d = edit->date();
    return CStringA(DicomDate({d.year(), d.month(), d.day()}).c_str());
}

CStringA Bytes(const NSString& text)
{
    return CStringA(text.toUtf8().constData());
}

// The eleven boxes by outlet name in the library's flag order (OT before DX differs from the form).
constexpr const char* kModalityBoxes[NSSQLServer::kModalityFlagCount] = {
    "checkCT", "checkMR", "checkUS", "checkNM", "checkXA", "checkCR", "checkMG", "checkDX", "checkSC", "checkOT", "checkPT"};
// The text fields emptied by the clear button; a new text condition on the form needs its name
// here as well.
constexpr const char* kTextFields[] = {"editPatientName", "editPatientID", "editAccessionNumber",
                                       "editInstitutionName", "editReferringPhysician"};

// Joins the studies to their patients by PATIENT_PRKEY through a hash of the patients: in patient order,
// each patient's studies in study order; a study whose patient was not found is left out.
std::vector<NSDBStudy> JoinStudies(std::vector<NSDBPatient>& patients, std::vector<NSDBStudy>& studies)
{
    // Example: patients with keys 7 and 3, and studies 0 to 3 with patient keys 3, 7, 3 and 9. The
    // lists become {1} and {0, 2}, study 3 is dropped, and the result is studies 1, 0, 2. The hash
    // keeps this to one pass over each list.
    std::unordered_map<int32_t, size_t> byKey;
    byKey.reserve(patients.size());
    // emplace keeps the first entry, so if a key came twice, the studies would go to the earlier
    // patient.
    for (size_t i = 0; i < patients.size(); ++i)
        byKey.emplace(patients[i].record.nPatientPrKey, i);
    std::vector<std::vector<size_t>> owned(patients.size());
    for (size_t s = 0; s < studies.size(); ++s)
    {
        const auto found = byKey.find(studies[s].record.nPatientPrKey);
        if (found == byKey.end()) continue;
        // The study gets its own copy of the patient record, so the results do not depend on the
        // patient list after the search.
        studies[s].record.patient = patients[found->second].record;
        owned[found->second].push_back(s);
    }
    std::vector<NSDBStudy> joined;
    // Each study index stands in one list at most, so no study is moved from twice.
    for (const std::vector<size_t>& list : owned)
        for (size_t s : list)
            joined.push_back(std::move(studies[s]));
    return joined;
}
} // namespace

NSViewDatabase::NSViewDatabase(QWidget* parent, NSViewDatabaseDelegate* delegate) : m_delegate(delegate)
{
    m_view = NSNib::instantiate(QStringLiteral("NSViewDatabase"), parent);
    if (parent && m_view)
    {
        // addWidget needs a layout; one that the parent already has is kept and shared.
        if (!parent->layout()) new QVBoxLayout(parent);
        parent->layout()->addWidget(m_view);
    }

    // initWithFrame:
    imageStop = loadStopImage(m_plainStop);
    // Must be set before setupLocalStoreFolder, which builds both the target path and the bundle
    // path from it.
    strDBName = QStringLiteral("KelmoDBv3.db");
    if (m_delegate) m_delegate->setDatabaseView(this);
    // The result is not checked here: a failed set-up still leaves a page with its controls wired,
    // and a search then warns if the database does not open.
    setupLocalStoreFolder();

    // awakeFromNib
    if (auto* table = outlet<QWidget>("tableStudy")) table->show();
    // The table wrapper gets its view first; getTableView below depends on it.
    m_table.awakeFromNib(outlet<NSTableView>("tableDBStudy"));
    if (NSTableView* table = m_table.getTableView())
    {
        // Column titles in the user's language; cells find their columns by identifier.
        for (NSTableColumn* column : table->tableColumns()) column->setTitle(LoadLocaleText(column->title()));
        table->sizeColumnsToFitTitles();
        table->setSelectionDidChangeAction([this] { tableDBStudySelectionChanged(); });
        table->setDoubleAction([this] { openSelected(); });
    }
    ShowImage(imageStop);
    // Nothing is selected yet, so the commands that work on results start disabled.
    for (const char* name : resultButtons())
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(false);
    if (auto* image = outlet<QLabel>("viewImage")) image->setEnabled(false);
    if (auto* combo = outlet<NSComboBox>("comboSeries"))
    {
        combo->setEnabled(false);
        combo->setAction([this] { onComboSeries(); });
    }
    // Goes through TodayNow, so a replaced calendar must be in place before the page is made to
    // affect these fields.
    for (const char* name : {"dateBirthdate", "dateStudyFrom", "dateStudyTo"})
        if (auto* date = outlet<QDateEdit>(name)) date->setDate(ToQDate(TodayNow()));
    // Read once by hand, because the toggled signal connected below reports changes only, not the
    // state the nib starts with.
    bUnreadStudies = Checked("checkUnreadStudies");

    const std::pair<const char*, void (NSViewDatabase::*)()> buttons[] = {
        {"buttonToday", &NSViewDatabase::onButtonToday},
        {"buttonYesterday", &NSViewDatabase::onButtonYesterday},
        {"buttonLast7Days", &NSViewDatabase::onButtonLats7Days},
        {"buttonSearchAll", &NSViewDatabase::onButtonSearchAll},
        {"buttonSearchDates", &NSViewDatabase::onButtonSearchDates},
        {"buttonClearFields", &NSViewDatabase::onButtonClearFields},
        {"buttonSelectedPatientStudies", &NSViewDatabase::onButtonSelectedPatientStudies},
        {"buttonOpen", &NSViewDatabase::onButtonOpen},
        {"buttonDelete", &NSViewDatabase::onButtonDelete},
        {"buttonSetStudyStatus", &NSViewDatabase::onButtonSetStudyStatus},
        {"buttonExport", &NSViewDatabase::onButtonExportSearchResults},
        {"buttonAttachPDF", &NSViewDatabase::onButtonAttachPDFFile},
        {"buttonCreateCD", &NSViewDatabase::onButtonCreateCD},
        {"buttonCreateZip", &NSViewDatabase::onButtonCreateZipFile},
        {"buttonCopyToFolder", &NSViewDatabase::onButtonCopyToFolder},
        {"buttonSendToCSTORE", &NSViewDatabase::onButtonSendToCSTORE},
        {"buttonViewAllSeriesOfStudy", &NSViewDatabase::onButtonViewAllSeriesOfStufy},
    };
    // Passing this as the context object makes Qt drop the connection when the page is destroyed,
    // even if the view, owned by the parent, lives on.
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    // toggled also fires when code changes a box, unlike clicked, so unticking from
    // onButtonClearFields runs these handlers too.
    const std::pair<const char*, void (NSViewDatabase::*)()> boxes[] = {
        {"checkUnreadStudies", &NSViewDatabase::onCheckUnreadStudies},
        {"checkModalityFilter", &NSViewDatabase::onCheckModalityFilter},
        {"checkBirthdate", &NSViewDatabase::onCheckDateBirthdate},
    };
    for (const auto& [name, handler] : boxes)
        if (auto* box = outlet<QCheckBox>(name))
            QObject::connect(box, &QCheckBox::toggled, this, [this, handler = handler] { (this->*handler)(); });
}

// The delegate outlives the page (the page is its second window's), and may be half torn down when the
// page goes: it is not called here.
NSViewDatabase::~NSViewDatabase() = default;

const std::vector<const char*>& NSViewDatabase::resultButtons()
{
    static const std::vector<const char*> buttons{
        "buttonOpen",   "buttonCreateCD", "buttonCreateZip",      "buttonCopyToFolder", "buttonSendToCSTORE",
        "buttonExport", "buttonDelete",   "buttonSetStudyStatus", "buttonAttachPDF",    "buttonViewAllSeriesOfStudy"};
    return buttons;
}

void NSViewDatabase::setTodaySource(std::function<CivilDate()> today)
{
    g_today = std::move(today);
}

CStringA NSViewDatabase::Text(const char* edit) const
{
    const auto* field = outlet<QLineEdit>(edit);
    return field ? Bytes(field->text()) : CStringA();
}

bool NSViewDatabase::Checked(const char* box) const
{
    const auto* check = outlet<QCheckBox>(box);
    return check && check->isChecked();
}

// ---------------------------------------------------------------- set-up

bool NSViewDatabase::setupLocalStoreFolder()
{
    NSFileManager& fm = NSFileManager::defaultManager();
    // From here on folder has no slash at its end, except when it is the root itself; the joins
    // below add their own.
    NSString folder = GetDatabaseFolder();
    // Stored with one '/' at its end: taken off before it is stored again, so it does not grow one more
    // at every start (and a path that already did is mended).
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // First start, or no usable setting: the default folder is built under the Documents folder.
    if (folder.isEmpty())
    {
        const NSString data = NSFileManager::pathForDirectory(NSDocumentDirectory) + QStringLiteral("/Kelmo Data");
        if (!fm.fileExistsAtPath(data)) fm.createDirectoryAtPath_withIntermediateDirectories(data, true);
        folder = data + QStringLiteral("/Database");
    }
    bool isFolder = false;
    if (!fm.fileExistsAtPath(folder, &isFolder)) fm.createDirectoryAtPath_withIntermediateDirectories(folder, true);
    // Asked again after the creation attempt, since it may have failed, and an ordinary file of
    // that name also passes the first test.
    if (!fm.fileExistsAtPath(folder, &isFolder) || !isFolder)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The database folder could not be created!"));
        return false;
    }
    NSUserDefaults::standardUserDefaults().setURL_forKey(QUrl::fromLocalFile(folder + QStringLiteral("/")),
                                                         kDatabaseFolderKey);

    // Example: a stored "/data/db//" is cut to "/data/db", stored again as "/data/db/", and gives
    // the file "/data/db/KelmoDBv3.db".
    const NSString file = folder + QStringLiteral("/") + strDBName;
    // An existing database is never overwritten here; only a missing one is created.
    if (!fm.fileExistsAtPath(file))
    {
        const NSString empty = NSBundle::mainBundle().resourcePath() + QStringLiteral("/") + strDBName;
        unsigned char* data = nullptr;
        unsigned long size = 0;
        if (QFileInfo(empty).isFile())
        {
            // The empty database the application carries, written in one piece.
            const bool read = ReadBinaryFile(empty.toUtf8().constData(), data, size) && size > 0;
            // An unreadable or empty template writes nothing, so no zero-length database file
            // comes from it.
            const bool written = read && WriteBinaryFile(Bytes(file), data, size);
            // The buffer from ReadBinaryFile is released on every path, before the early return;
            // free accepts the null pointer left when nothing was read.
            free(data);
            if (!written) return false;
        }
        // Without one in the bundle the library's own creator makes the empty tables.
        else if (!DatabaseSchema::CreateMainDatabase(Bytes(file)))
            return false;
    }

    // The image folder is handed over with a slash at its end; the test avoids doubling it for the
    // root folder.
    NSString root = folder;
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    // Registers the paths that DNL_GetDBFile and DNL_GetImageFolder give back, so it has to
    // precede the trial opening below and all searches.
    DNL_InitDBase(Bytes(file), Bytes(root));
    NSSQLServer server;
    // A trial opening, closed again at once, so that a database that cannot be opened is reported
    // at set-up and not first at a search.
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
    {
        NSUtilities::showWarningMessage(QStringLiteral("SQLite database could not be opened!"));
        return false;
    }
    server.Close();
    return true;
}

// ---------------------------------------------------------------- form

DatabaseSearch NSViewDatabase::getPatientQueryString() const
{
    CStringA sex;
    if (const auto* combo = outlet<NSComboBox>("comboSex"))
    {
        static const char* const kSex[] = {"", "M", "F", "O"};
        const NSInteger item = combo->indexOfSelectedItem();
        // Item 1 gives "M", 2 "F" and 3 "O". The first item, or no selection, leaves the sex
        // empty.
        if (item >= 1 && item <= 3) sex = kSex[item];
    }
    // The date control always holds some date, so only the tick decides whether it counts as a
    // condition.
    const CStringA born = Checked("checkBirthdate") ? DateOf(outlet<QDateEdit>("dateBirthdate")) : CStringA();
    return NSSQLServer::GetPatientQueryString(Text("editPatientName"), Text("editPatientID"), born, sex);
}

DatabaseSearch NSViewDatabase::getStudyQueryString(const CStringA& studyDate) const
{
    return getStudyQueryString_withKey(studyDate, 0);
}

DatabaseSearch NSViewDatabase::getStudyQueryString_withKey(const CStringA& studyDate, long long patientKey) const
{
    // Reads bUnreadStudies, not the box, so the handler of that box has to keep the field current.
    return NSSQLServer::GetStudyQueryString(bUnreadStudies ? 1 : 0, CStringA(), studyDate, Text("editInstitutionName"),
                                            Text("editReferringPhysician"), Text("editAccessionNumber"), CStringA(),
                                            patientKey);
}

std::vector<signed char> NSViewDatabase::modalityFlags() const
{
    // Entry i belongs to box i and to kModalityFlagCodes[i]; a change of order in one of them has
    // to be made in all.
    std::vector<signed char> flags(NSSQLServer::kModalityFlagCount, 0);
    for (int i = 0; i < NSSQLServer::kModalityFlagCount; ++i)
        flags[size_t(i)] = Checked(kModalityBoxes[i]) ? 1 : 0;
    return flags;
}

DatabaseSearch NSViewDatabase::getModalityFilter(const NSDBStudy& study) const
{
    DatabaseSearch search = DatabaseSearch::SeriesOfStudy(study.record.nStudyPrKey, study.record.strStudyInstanceUID);
    if (!Checked("checkModalityFilter")) return search;
    std::vector<CStringA> codes;
    const std::vector<signed char> flags = modalityFlags();
    // With only the first two boxes ticked, the flags start 1, 1 and the rest are 0, so codes
    // receives the first two entries of kModalityFlagCodes.
    for (int i = 0; i < NSSQLServer::kModalityFlagCount; ++i)
        if (flags[size_t(i)] == 1) codes.push_back(NSSQLServer::kModalityFlagCodes[i]);
    if (!codes.empty()) search.HasCode(DatabaseSearch::Column::Modality, codes);
    return search;
}

void NSViewDatabase::onCheckUnreadStudies()
{
    bUnreadStudies = Checked("checkUnreadStudies");
}

void NSViewDatabase::onCheckModalityFilter()
{
    // The boxes keep their ticks while disabled, so switching the filter back on restores the
    // earlier choice.
    const bool on = Checked("checkModalityFilter");
    for (const char* name : kModalityBoxes)
        if (auto* box = outlet<QCheckBox>(name)) box->setEnabled(on);
}

void NSViewDatabase::onCheckDateBirthdate()
{
    if (auto* date = outlet<QDateEdit>("dateBirthdate")) date->setEnabled(Checked("checkBirthdate"));
}

void NSViewDatabase::onButtonClearFields()
{
    for (const char* name : kTextFields)
        if (auto* field = outlet<QLineEdit>(name)) field->clear();
    if (auto* combo = outlet<NSComboBox>("comboSex")) combo->selectItemAtIndex(0);
    if (auto* box = outlet<QCheckBox>("checkBirthdate")) box->setChecked(false);
    // Done directly, because an already unticked box sends no toggled signal when it is unticked
    // again.
    if (auto* date = outlet<QDateEdit>("dateBirthdate")) date->setEnabled(false);
    if (auto* box = outlet<QCheckBox>("checkModalityFilter")) box->setChecked(false);
    for (const char* name : kModalityBoxes)
        if (auto* box = outlet<QCheckBox>(name)) box->setChecked(false);
    // Called outright for the same reason: the modality boxes must end disabled even if the filter
    // was already off.
    onCheckModalityFilter();
}

// The date buttons' ranges are made here from the calendar, never typed.
void NSViewDatabase::onButtonToday()
{
    find(CStringA(StudyDateToday(TodayNow()).c_str()));
}

void NSViewDatabase::onButtonYesterday()
{
    find(CStringA(StudyDateYesterday(TodayNow()).c_str()));
}

void NSViewDatabase::onButtonLats7Days()
{
    find(CStringA(StudyDateLast7Days(TodayNow()).c_str()));
}

void NSViewDatabase::onButtonSearchAll()
{
    // An empty range sets no date condition, but the other fields of the form still apply.
    find(CStringA());
}

void NSViewDatabase::onButtonSearchDates()
{
    // The two dates go as they stand: a "from" after the "to" finds nothing.
    find(DateOf(outlet<QDateEdit>("dateStudyFrom")) + "-" + DateOf(outlet<QDateEdit>("dateStudyTo")));
}

// ---------------------------------------------------------------- searches

void NSViewDatabase::find(const CStringA& studyDate)
{
    // Stored before the search runs, so refind can repeat it even when this attempt could not open
    // the database.
    strFind.strPatientQueryString = getPatientQueryString();
    strFind.strStudyDate = studyDate;
    Search(strFind.strPatientQueryString, strFind.strStudyDate);
}

void NSViewDatabase::refind()
{
    // Later edits to the patient fields have no effect here, while a changed institution,
    // referring physician, accession number, unread mark or modality does.
    Search(strFind.strPatientQueryString, strFind.strStudyDate);
}

void NSViewDatabase::Search(const DatabaseSearch& patientSearch, const CStringA& studyDate)
{
    // Old results go first, so a failed opening leaves an empty list and not the rows of an
    // earlier search. The parameters may refer to strFind itself, so nothing called from here may
    // rewrite it before the queries are done.
    clearSearchResults();
    NSSQLServer server;
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
    {
        NSUtilities::showWarningMessage(kCannotConnect);
        return;
    }
    std::vector<NSDBPatient> patients;
    // Patients and studies are searched separately, each by its own conditions; only the join
    // below brings them together, so a study is listed when it meets its own and its patient also
    // matched.
    server.FindPatient(patientSearch, patients);
    const std::vector<signed char> flags = modalityFlags();
    std::vector<NSDBStudy> studies;
    // The flags are passed in every case; the 1 or 0 before them tells whether the filter box is
    // ticked.
    server.FindStudy(getStudyQueryString(studyDate), Checked("checkModalityFilter") ? 1 : 0, flags.data(), studies);
    vcResultsStudy = JoinStudies(patients, studies);
    // The connection is closed before the list is filled, so none of this search stays open while
    // the table and the controls update.
    server.Close();
    fillList();
}
