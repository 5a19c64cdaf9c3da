#include "DatabaseImport.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CFileNames.h"
#include "DicomNetSettings.h"
#include "FolderCopy.h"
#include "MakeValidFileName.h"
#include "NSApplication.h"
#include "NSDicomString.h"
#include "NSFileManager.h"
#include "NSSQLServer.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWaitProgressCancel.h"
#include "Utility.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace
{
CStringA WithSlash(const CStringA& folder)
{
    return folder.IsEmpty() || folder[folder.GetLength() - 1] != '/' ? folder + "/" : folder;
}

// The header of a file, or null when it does not read.
std::unique_ptr<CDicomFile> ReadHeaderOf(const CStringA& path)
{
    if (path.IsEmpty()) return nullptr;
    auto file = std::make_unique<CDicomFile>();
    if (!file->ReadHeader(path, true)) return nullptr;
    file->CreatePathStrings(path);
    return file;
}

// The full path of file k of a file-set series; empty when its name would leave the file set.
CStringA FileSetPath(CDicomDirSeries* series, unsigned long k)
{
    return CDicomSeries::GetRecordFilePath(series, series->GetPath(), k);
}

// The progress window of a folder walk.
class FolderProgress : public NSWaitProgressSession
{
  public:
    explicit FolderProgress(size_t folders)
        : NSWaitProgressSession(
              LoadLocaleText(QStringLiteral("Adding folder %1 from %2")).arg(1).arg(folders), folders)
    {
    }
    void Step(size_t i, size_t n)
    {
        step(LoadLocaleText(QStringLiteral("Adding folder %1 from %2")).arg(i).arg(n), double(i));
    }
    bool IsCanceled() const { return isCanceled(); }
};

// What the import of a tree shares between the thread that files and the window that shows it: files
// read and files filed, out of all the tree's files, and the user's Cancel.
struct ImportCounters
{
    std::atomic<size_t> read{0};
    std::atomic<size_t> filed{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<bool> cannotConnect{false};
    size_t total = 0;
};

// Called after each file filed; false stops the filing there.
using FiledStep = std::function<bool()>;

// One folder's files as a file set of their own.
void BuildFolderSet(CDicomDir& set, const NSString& folder)
{
    set.CreateFromPath(NSPathBytes(folder), false, CStringA(), false);
}

bool OpenDatabase(NSSQLServer& sql)
{
    if (sql.Open(DNL_GetDBFile(), DNL_GetImageFolder())) return true;
    NSUtilities::showWarningMessage(QStringLiteral("Cannot connect with sql database!"));
    return false;
}

// Both counts of a series row come from the rows of its images, which hold what was really filed.
void Recount(NSSQLServer& sql, long long seriesKey, long long studyKey)
{
    sql.UpdateImagesInSeries(seriesKey);
    sql.UpdateSeriesInStudy(studyKey);
}

// Copies one file of a file-set series into the series folder (ending in "/") under its UID's safe
// name; the name, or empty when the file has no UID (passed over). False when the copy failed.
bool CopyFileSetFile(CDicomDirSeries* series, unsigned long k, const CStringA& target, CStringA& name)
{
    name.Empty();
    const CStringA source = FileSetPath(series, k);
    CStringA uid = series->GetSOPInstanceUID(k);
    if (uid.IsEmpty())
        if (auto header = ReadHeaderOf(source)) uid = header->GetSOPInstanceUID();
    uid.Trim();
    if (uid.IsEmpty() || source.IsEmpty()) return true;
    name = NSSQLServer::GetSafeUIDName(uid);
    // The old copy stays until the new one is complete.
    return CopyFileReplacing(source.GetString(), (target + name).GetString());
}

// The filing of ImportFileSetToDatabase on an open connection: per series its folders and rows, then
// each file copied (with copy) and given its image row in turn, so a stop between two files leaves
// every row naming a file that is there. `filedSeries` counts the series filed whole.
void FileSetToDatabase(CDicomDir& set, bool copy, NSSQLServer& sql, const FiledStep& filedStep,
                       unsigned long& filedSeries, bool& stopped)
{
    for (unsigned long p = 0; p < set.GetPatientCount() && !stopped; ++p)
    {
        CDicomDirPatient* patient = set.GetPatient(p);
        CStringA patientFolder, studyFolder, seriesFolder, error;
        if (!patient || !sql.CreatePatientDBFolder(patient, true, patientFolder, error)) continue;
        for (unsigned long s = 0; s < patient->GetStudyCount() && !stopped; ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            if (!study || !sql.CreateStudyDBFolder(study, patientFolder, studyFolder, error)) continue;
            for (unsigned long r = 0; r < study->GetSeriesCount() && !stopped; ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                if (!series || !sql.CreateSeriesDBFolder(series, studyFolder, seriesFolder, error)) continue;
                auto first = series->GetFileCount() ? ReadHeaderOf(FileSetPath(series, 0)) : nullptr;
                if (!first) continue;
                long long patientKey = 0, studyKey = 0, seriesKey = 0;
                if (!sql.CreatePatientDBRecord(first.get(), patientFolder, patientKey) ||
                    !sql.CreateStudyDBRecord(first.get(), studyFolder, patientKey, studyKey) ||
                    !sql.CreateSeriesDBRecord(first.get(), seriesFolder, studyKey, series->GetFileCount(),
                                              (unsigned long)series->GetFrameCount(), false, seriesKey))
                    continue;
                const CStringA target = WithSlash(seriesFolder);
                bool whole = true;
                for (unsigned long k = 0; k < series->GetFileCount(); ++k)
                {
                    CStringA copied;
                    // A failed copy leaves the rest of the series out; what went in keeps its rows.
                    if (copy && !CopyFileSetFile(series, k, target, copied))
                    {
                        whole = false;
                        break;
                    }
                    auto file = copy && copied.IsEmpty() ? nullptr : ReadHeaderOf(FileSetPath(series, k));
                    if (file)
                    {
                        CStringA uid = file->GetSOPInstanceUID();
                        uid.Trim();
                        // The row keeps the UID; the file is named by its safe form, as it was copied.
                        file->SetFileName(NSSQLServer::GetSafeUIDName(uid));
                        long long imageKey = 0;
                        sql.CreateImageDBRecord(file.get(), seriesFolder, seriesKey, imageKey);
                    }
                    if (filedStep && !filedStep())
                    {
                        stopped = true;
                        whole = k + 1 == series->GetFileCount();
                        break;
                    }
                }
                if (copy && DNL_GetCreateDICOMDIR())
                {
                    const NSString copies = NSPathFromBytes(target);
                    NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(copies, false, false);
                }
                Recount(sql, seriesKey, studyKey);
                if (whole) ++filedSeries;
            }
        }
    }
}

// The files a folder's file set is built from, without reading them.
size_t CountFolderFiles(const NSString& folder)
{
    CFileNames names;
    names.Collect(NSPathBytes(folder), false);
    return names.GetFileCount();
}

// Series whose first file's header reads.
unsigned long CountReadableSeries(CDicomDir& set)
{
    unsigned long readable = 0;
    for (unsigned long p = 0; p < set.GetPatientCount(); ++p)
    {
        CDicomDirPatient* patient = set.GetPatient(p);
        for (unsigned long s = 0; patient && s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            for (unsigned long r = 0; study && r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                if (series && series->GetFileCount() > 0 && ReadHeaderOf(FileSetPath(series, 0))) ++readable;
            }
        }
    }
    return readable;
}

void CollectInto(const NSString& path, std::vector<NSString>& folders,
                 std::set<std::pair<dev_t, ino_t>>& entered)
{
    const NSString absolute = QFileInfo(path).absoluteFilePath();
    struct stat st;
    if (::stat(QFile::encodeName(absolute).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // A folder reached again (through a link) is not walked twice, so link loops end.
    if (!entered.insert({st.st_dev, st.st_ino}).second) return;
    const QDir dir(absolute);
    if (!dir.isReadable()) return;
    folders.push_back(absolute.endsWith(QLatin1Char('/')) ? absolute : absolute + QLatin1Char('/'));
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        CollectInto(dir.filePath(name), folders, entered);
}
} // namespace

NSString MakeValidFileNameText(const NSString& text)
{
    NSString name = text;
    for (QChar& c : name)
        if (QStringLiteral("^\\/:<>*\"?|").contains(c)) c = QLatin1Char(' ');
    qsizetype start = 0, end = name.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(name[start]))
        ++start;
    while (end > start && blank(name[end - 1]))
        --end;
    name = name.mid(start, end - start);
    if (name == QStringLiteral(".") || name == QStringLiteral("..")) name.clear();
    return name;
}

NSString GetFolderNameText(const CStringA& value, const CStringA& characterSet, const char* vr,
                           const NSString& fallback)
{
    const CStringA clean(MakeValidFileName(value.GetString()).c_str());
    const NSString text = QString::fromUtf8(
        NSDicomString::getString_ofCodepage(clean.GetString(), characterSet.GetString(), vr).GetString());
    const NSString trimmed = MakeValidFileNameText(text);
    return trimmed.isEmpty() ? fallback : trimmed;
}

NSString GetPatientNameText(const CStringA& name, const CStringA& characterSet)
{
    return GetFolderNameText(name, characterSet, "PN", QStringLiteral("No patient name"));
}

NSString GetDatabaseFolder()
{
    const QUrl url =
        NSUserDefaults::standardUserDefaults().URLForKey(QStringLiteral("Kelmo Database Folder"));
    return url.isLocalFile() ? url.toLocalFile() : NSString(QStringLiteral(""));
}

bool WriteSeriesToFolder(CDicomSeries* series, const NSString& folder, const WrittenFileHandler& written)
{
    if (!series) return false;
    for (unsigned long n = 0; n < series->GetDicomFileCount(); ++n)
    {
        CDicomFile* file = series->GetDicomFile(n);
        CStringA uid = file ? file->GetSOPInstanceUID() : CStringA();
        uid.Trim();
        if (uid.IsEmpty()) continue;
        // A received UID is no file name: one that is not a plain UID gets the database's safe name.
        const CStringA name = NSSQLServer::GetSafeUIDName(uid);
        CStringA path = NSPathBytes(folder) + "/" + name;
        std::unique_ptr<CDicomFile> copy(series->CreateTempFile(n, false));
        if (!copy) continue;
        if (!copy->WriteFile(path)) return false;
        if (written && !written(*copy, name)) return false;
    }
    NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(folder, false, false);
    return true;
}

SeriesFiling FileOpenSeriesToDatabase(CDicomSeries* series, NSSQLServer& sql)
{
    CDicomFile* first = series && series->GetDicomFileCount() > 0 ? series->GetDicomFile(0ul) : nullptr;
    if (!first) return SeriesFiling::NotFiled;
    CStringA patientFolder, studyFolder, seriesFolder, error;
    if (!sql.CreatePatientDBFolder(first, patientFolder, error)) return SeriesFiling::PatientFolder;
    if (!sql.CreateStudyDBFolder(first, patientFolder, studyFolder, error)) return SeriesFiling::StudyFolder;
    if (!sql.CreateSeriesDBFolder(first, studyFolder, seriesFolder, error)) return SeriesFiling::SeriesFolder;
    long long patientKey = 0, studyKey = 0, seriesKey = 0;
    if (!sql.CreatePatientDBRecord(first, patientFolder, patientKey)) return SeriesFiling::PatientRecord;
    if (!sql.CreateStudyDBRecord(first, studyFolder, patientKey, studyKey)) return SeriesFiling::StudyRecord;
    if (!sql.CreateSeriesDBRecord(first, seriesFolder, studyKey, series->GetDicomFileCount(),
                                  (unsigned long)series->GetFrameCount(), false, seriesKey))
        return SeriesFiling::SeriesRecord;
    // A series with a file missing is not written at all: its image rows would name files never stored.
    for (unsigned long k = 0; k < series->GetDicomFileCount(); ++k)
        if (!series->GetDicomFile(k)) return SeriesFiling::NotFiled;
    const CStringA folder = WithSlash(seriesFolder);
    const bool written =
        WriteSeriesToFolder(series, NSPathFromBytes(folder),
                            [&](CDicomFile& copy, const CStringA& name)
                            {
                                // The row keeps the UID and names the file as it lies.
                                copy.SetFileName(name);
                                long long imageKey = 0;
                                return sql.CreateImageDBRecord(&copy, folder, seriesKey, imageKey);
                            });
    // The counts follow the image rows, which name only files that were written.
    Recount(sql, seriesKey, studyKey);
    return written ? SeriesFiling::Filed : SeriesFiling::NotFiled;
}

bool CopyFileSetSeriesToFolder(CDicomDirSeries* series, const NSString& folder)
{
    if (!series) return false;
    const CStringA target = WithSlash(NSPathBytes(folder));
    for (unsigned long k = 0; k < series->GetFileCount(); ++k)
    {
        CStringA name;
        if (!CopyFileSetFile(series, k, target, name)) return false;
    }
    if (DNL_GetCreateDICOMDIR())
        NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(folder, false, false);
    return true;
}

void CollectFolders(const NSString& path, std::vector<NSString>& folders)
{
    std::set<std::pair<dev_t, ino_t>> entered;
    CollectInto(path, folders, entered);
}

bool ImportFolderTreeToDatabase(const NSString& folder, bool copy)
{
    std::vector<NSString> folders;
    CollectFolders(folder, folders);
    ImportCounters counters;
    std::vector<size_t> files;
    for (const NSString& one : folders)
    {
        files.push_back(CountFolderFiles(one));
        counters.total += files.back();
    }
    // Each file is read once and filed once: the bar shows the count its text names, reading first, then
    // adding, each out of all the files.
    NSWaitProgressSession progress(
        LoadLocaleText(QStringLiteral("Reading file %1 from %2")).arg(0).arg(counters.total), counters.total);
    std::atomic<size_t> folderIndex{0};
    bool result = true;
    // The files are read, copied and filed on a thread of their own; this thread keeps the window
    // answering and tells the thread when the user cancelled, which it heeds between two files.
    std::thread worker(
        [&]
        {
            for (size_t i = 0; i < folders.size() && !counters.stop; ++i)
            {
                folderIndex = i;
                CDicomDir set;
                const size_t before = counters.read;
                set.SetFileProgress(
                    [&](unsigned long tried, unsigned long)
                    {
                        counters.read = before + tried;
                        return !counters.stop;
                    });
                BuildFolderSet(set, folders[i]);
                counters.read = before + files[i];
                if (counters.stop) break;
                if (set.GetPatientCount() == 0) continue;
                NSSQLServer sql;
                if (!sql.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
                {
                    counters.cannotConnect = true;
                    result = false;
                    continue;
                }
                const unsigned long readable = CountReadableSeries(set);
                unsigned long filed = 0;
                bool stopped = false;
                FileSetToDatabase(
                    set, copy, sql,
                    [&]
                    {
                        ++counters.filed;
                        return !counters.stop;
                    },
                    filed, stopped);
                sql.Close();
                // After a failure the walk goes on and files the remaining folders too.
                if (filed != readable && !stopped) result = false;
            }
            counters.done = true;
        });
    while (!counters.done)
    {
        const size_t read = counters.read, filed = counters.filed;
        const bool reading = filed == 0 && read < counters.total;
        const NSString text =
            reading ? LoadLocaleText(QStringLiteral("Reading file %1 from %2")).arg(read).arg(counters.total)
                    : LoadLocaleText(QStringLiteral("Adding file %1 from %2")).arg(filed).arg(counters.total);
        progress.step(text, double(reading ? read : filed));
        progress.runStep();
        if (progress.isCanceled()) counters.stop = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    progress.step(LoadLocaleText(QStringLiteral("Adding file %1 from %2"))
                      .arg(counters.filed.load())
                      .arg(counters.total),
                  double(counters.filed));
    progress.runStep();
    if (counters.cannotConnect)
        NSUtilities::showWarningMessage(QStringLiteral("Cannot connect with sql database!"));
    return result;
}

bool ImportFileSetToDatabase(CDicomDir& set, bool copy)
{
    NSSQLServer sql;
    if (!OpenDatabase(sql)) return false;
    const unsigned long readable = CountReadableSeries(set);
    unsigned long filed = 0;
    bool stopped = false;
    FileSetToDatabase(set, copy, sql, {}, filed, stopped);
    sql.Close();
    return filed == readable;
}

bool ImportDICOMDIRFileToDatabase(const NSString& path, bool copy)
{
    const QFileInfo info(path);
    CDicomDir set;
    if (!set.CreateFromDICOMDIR(NSPathBytes(info.absolutePath() + QLatin1Char('/')),
                                NSPathBytes(info.fileName())))
        return false;
    return set.GetPatientCount() == 0 || ImportFileSetToDatabase(set, copy);
}

void ImportDICOMDIRsUnderFolder(const NSString& folder, int& failed, int& imported)
{
    std::vector<NSString> folders;
    CollectFolders(folder, folders);
    for (const NSString& entered : folders)
    {
        const NSString path = entered + QStringLiteral("DICOMDIR");
        if (!QFileInfo(path).isFile()) continue;
        // A DICOMDIR that cannot be read failed to import like one whose series could not be filed.
        ImportDICOMDIRFileToDatabase(path, true) ? ++imported : ++failed;
    }
}

bool LinkFolderTreeToDatabase(const NSString& folder)
{
    std::vector<NSString> folders;
    CollectFolders(folder, folders);
    const size_t n = folders.size();
    FolderProgress progress(n);
    bool result = true;
    for (size_t i = 0; i < n && !progress.IsCanceled(); ++i)
    {
        progress.Step(i + 1, n);
        CDicomDir set;
        BuildFolderSet(set, folders[i]);
        if (!LinkFileSetToDatabase(set)) result = false;
    }
    return result;
}

bool LinkFileSetToDatabase(CDicomDir& set)
{
    NSSQLServer sql;
    if (!OpenDatabase(sql)) return false;
    const unsigned long readable = CountReadableSeries(set);
    unsigned long recorded = 0;
    for (unsigned long p = 0; p < set.GetPatientCount(); ++p)
    {
        CDicomDirPatient* patient = set.GetPatient(p);
        CDicomDirStudy* firstStudy = patient ? patient->GetStudy(0) : nullptr;
        CDicomDirSeries* firstSeries = firstStudy ? firstStudy->GetSeries(0) : nullptr;
        if (!firstSeries || firstSeries->GetFileCount() == 0) continue;
        auto probe = ReadHeaderOf(FileSetPath(firstSeries, 0));
        if (!probe || (probe->GetStudyInstanceUID().IsEmpty() && probe->GetSeriesInstanceUID().IsEmpty()))
            continue;
        for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            for (unsigned long r = 0; study && r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                if (!series || series->GetFileCount() == 0) continue;
                const CStringA firstPath = FileSetPath(series, 0);
                CStringA folder = series->GetPath();
                if (folder.IsEmpty()) folder = GetPathFromFullName(firstPath);
                CStringA top, patientPath, studyPath, seriesPath;
                AnalizePath(WithSlash(folder), top, patientPath, studyPath, seriesPath);
                auto first = ReadHeaderOf(firstPath);
                if (!first) continue;
                long long patientKey = 0, studyKey = 0, seriesKey = 0;
                if (!sql.CreatePatientDBRecord(first.get(), patientPath, patientKey) ||
                    !sql.CreateStudyDBRecord(first.get(), studyPath, patientKey, studyKey) ||
                    !sql.CreateSeriesDBRecord(first.get(), seriesPath, studyKey, series->GetFileCount(),
                                              (unsigned long)series->GetFrameCount(), true, seriesKey))
                    continue;
                for (unsigned long k = 0; k < series->GetFileCount(); ++k)
                {
                    auto file = ReadHeaderOf(FileSetPath(series, k));
                    if (!file) continue;
                    // Linked files keep the names they have.
                    file->SetFileName(series->GetFileName(k));
                    long long imageKey = 0;
                    sql.CreateImageDBRecord(file.get(), seriesPath, seriesKey, imageKey);
                }
                Recount(sql, seriesKey, studyKey);
                ++recorded;
            }
        }
    }
    sql.Close();
    return recorded == readable;
}
