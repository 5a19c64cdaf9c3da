#include "DatabaseImport.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DicomNetSettings.h"
#include "FolderCopy.h"
#include "MakeValidFileName.h"
#include "NSApplication.h"
#include "NSDicomString.h"
#include "NSSQLServer.h"
#include "NSUserDefaults.h"
#include "NSUtilities.h"
#include "NSWaitProgressCancel.h"
#include "Utility.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace
{
CStringA Bytes(const NSString& text)
{
    return CStringA(QFile::encodeName(text).constData());
}

NSString Text(const CStringA& bytes)
{
    return QFile::decodeName(QByteArray(bytes.GetString()));
}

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
        : NSWaitProgressSession(QStringLiteral("Adding folder %1 from %2").arg(1).arg(folders), folders)
    {
    }
    void Step(size_t i, size_t n) { step(QStringLiteral("Adding folder %1 from %2").arg(i).arg(n), double(i)); }
    bool IsCanceled() const { return isCanceled(); }
};

// One folder's files as a file set of their own.
void BuildFolderSet(CDicomDir& set, const NSString& folder)
{
    set.CreateFromPath(Bytes(folder), false, CStringA(), false);
}

bool OpenDatabase(NSSQLServer& sql)
{
    if (sql.Open(DNL_GetDBFile(), DNL_GetImageFolder())) return true;
    NSUtilities::showWarningMessage(QStringLiteral("Cannot connect with sql database!"));
    return false;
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

// Both counts of a series row come from the rows of its images, which hold what was really filed.
void Recount(NSSQLServer& sql, long long seriesKey, long long studyKey)
{
    sql.UpdateImagesInSeries(seriesKey);
    sql.UpdateSeriesInStudy(studyKey);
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
        CStringA path = Bytes(folder) + "/" + name;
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
        WriteSeriesToFolder(series, Text(folder),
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
    const CStringA target = WithSlash(Bytes(folder));
    for (unsigned long k = 0; k < series->GetFileCount(); ++k)
    {
        const CStringA source = FileSetPath(series, k);
        CStringA uid = series->GetSOPInstanceUID(k);
        if (uid.IsEmpty())
            if (auto header = ReadHeaderOf(source)) uid = header->GetSOPInstanceUID();
        uid.Trim();
        if (uid.IsEmpty() || source.IsEmpty()) continue;
        // The old copy stays until the new one is complete.
        if (!CopyFileReplacing(source.GetString(), (target + NSSQLServer::GetSafeUIDName(uid)).GetString()))
            return false;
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
    const size_t n = folders.size();
    FolderProgress progress(n);
    bool result = true;
    for (size_t i = 0; i < n && !progress.IsCanceled(); ++i)
    {
        progress.Step(i + 1, n);
        NSApp->sendPendingEvents();
        CDicomDir set;
        BuildFolderSet(set, folders[i]);
        // After a failure the walk goes on and files the remaining folders too.
        if (set.GetPatientCount() > 0 && !ImportFileSetToDatabase(set, copy)) result = false;
    }
    return result;
}

bool ImportFileSetToDatabase(CDicomDir& set, bool copy)
{
    NSSQLServer sql;
    if (!OpenDatabase(sql)) return false;
    const unsigned long readable = CountReadableSeries(set);
    unsigned long filed = 0;
    for (unsigned long p = 0; p < set.GetPatientCount(); ++p)
    {
        CDicomDirPatient* patient = set.GetPatient(p);
        CStringA patientFolder, studyFolder, seriesFolder, error;
        if (!patient || !sql.CreatePatientDBFolder(patient, true, patientFolder, error)) continue;
        for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            if (!study || !sql.CreateStudyDBFolder(study, patientFolder, studyFolder, error)) continue;
            for (unsigned long r = 0; r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                if (!series || !sql.CreateSeriesDBFolder(series, studyFolder, seriesFolder, error)) continue;
                if (copy && !CopyFileSetSeriesToFolder(series, Text(WithSlash(seriesFolder)))) continue;
                auto first = series->GetFileCount() ? ReadHeaderOf(FileSetPath(series, 0)) : nullptr;
                if (!first) continue;
                long long patientKey = 0, studyKey = 0, seriesKey = 0;
                if (!sql.CreatePatientDBRecord(first.get(), patientFolder, patientKey) ||
                    !sql.CreateStudyDBRecord(first.get(), studyFolder, patientKey, studyKey) ||
                    !sql.CreateSeriesDBRecord(first.get(), seriesFolder, studyKey, series->GetFileCount(),
                                              (unsigned long)series->GetFrameCount(), false, seriesKey))
                    continue;
                for (unsigned long k = 0; k < series->GetFileCount(); ++k)
                {
                    auto file = ReadHeaderOf(FileSetPath(series, k));
                    if (!file) continue;
                    CStringA uid = file->GetSOPInstanceUID();
                    uid.Trim();
                    // The row keeps the UID; the file is named by its safe form, as it was copied.
                    file->SetFileName(NSSQLServer::GetSafeUIDName(uid));
                    long long imageKey = 0;
                    sql.CreateImageDBRecord(file.get(), seriesFolder, seriesKey, imageKey);
                }
                Recount(sql, seriesKey, studyKey);
                ++filed;
            }
        }
    }
    sql.Close();
    return filed == readable;
}

bool ImportDICOMDIRFileToDatabase(const NSString& path, bool copy)
{
    const QFileInfo info(path);
    CDicomDir set;
    if (!set.CreateFromDICOMDIR(Bytes(info.absolutePath() + QLatin1Char('/')), Bytes(info.fileName())))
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
