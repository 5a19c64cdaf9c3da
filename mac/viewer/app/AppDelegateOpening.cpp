// Turning paths into open series: single files through the document, DICOMDIR files read into a tree
// (asking for their password), files and folders gathered into a tree first, whole studies, chosen
// series or every series of a tree, and the series the application's own retrieves brought in. Passwords
// are asked for and series made on the main thread; single files, the gathering of files and folders into
// trees and the series the File menu's commands read from them are read by loader jobs on threads of
// their own while the main thread turns the run loop, so that the window paints and answers.
#include "AppDelegate.h"

#include "Application.h"
#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CFileNames.h"
#include "DICOMDIROpening.h"
#include "DICOMSeries.h"
#include "DicomNetSettings.h"
#include "MCTransferredSeries.h"
#include "NSApplication.h"
#include "NSFileManager.h"
#include "NSInsertPassword.h"
#include "NSOpenFolder.h"
#include "NSOpenRange.h"
#include "NSOpenPanel.h"
#include "NSSQLServer.h"
#include "NSThread.h"
#include "NSToolbar.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"
#include "OpenProblems.h"
#include "ModalWaitSession.h"
#include "NSWaitMessage.h"
#include "NSWaitProgressCancel.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <openssl/crypto.h>
#include <optional>
#include <set>

namespace
{
NSString WithSlash(const NSString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool IsDICOMDIRName(const NSString& path)
{
    return QFileInfo(path).fileName().compare(QStringLiteral("DICOMDIR"), Qt::CaseInsensitive) == 0;
}

// A zip archive starts with a local file header (or, empty, with its end record); a DICOM file named
// ".zip" does not, and opens as a file.
bool IsZipArchive(const NSString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray start = file.read(4);
    return start == QByteArray("PK\x03\x04", 4) || start == QByteArray("PK\x05\x06", 4);
}

void Wipe(CStringA& text)
{
    if (text.GetLength() > 0) OPENSSL_cleanse(text.GetBuffer(), size_t(text.GetLength()));
    text.Empty();
}

// While a tree is built here, ultrasound and mammography files become series of their own as the user
// chose; afterwards the builders' switches go back to their values elsewhere (ultrasound off,
// mammography on).
class SeriesSplitting
{
  public:
    SeriesSplitting()
    {
        CDicomDir::m_bSeriesPerUSFile = CDicomDir::m_bOneSeriesPerUSFile.load();
        CDicomDir::m_bSeriesPerMGFile = CDicomDir::m_bOneSeriesPerMGFile.load();
    }
    ~SeriesSplitting()
    {
        CDicomDir::m_bSeriesPerUSFile = false;
        CDicomDir::m_bSeriesPerMGFile = true;
    }
    SeriesSplitting(const SeriesSplitting&) = delete;
    SeriesSplitting& operator=(const SeriesSplitting&) = delete;
};

// The job that loads the series on a thread of its own and has not finished yet; null when none.
const CSeriesLoadJob* LoadingJobOf(const CDicomSeries* series)
{
    for (const auto& job : g_vcSeriesLoadJobs)
        if (job->m_pLoadSeries == series && job->m_bHasThread && !job->m_bDone) return job.get();
    return nullptr;
}

// Every series record of the tree with its indexes, in tree order.
template <typename Visit> void ForEachSeries(CDicomDir* dir, Visit&& visit)
{
    for (unsigned long p = 0; dir && p < dir->GetPatientCount(); ++p)
    {
        CDicomDirPatient* patient = dir->GetPatient(p);
        for (unsigned long s = 0; patient && s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            for (unsigned long r = 0; study && r < study->GetSeriesCount(); ++r)
                if (CDicomDirSeries* record = study->GetSeries(r)) visit(record, p, s, r);
        }
    }
}

// The files of the list no series of the tree took (full paths), in list order.
QStringList UntakenFiles(CDicomDir* dir, const std::vector<CStringA>& paths)
{
    std::set<QByteArray> taken;
    ForEachSeries(dir,
                  [&](CDicomDirSeries* record, unsigned long, unsigned long, unsigned long)
                  {
                      const CStringA folder = record->GetPath();
                      for (unsigned long i = 0; i < record->GetFileCount(); ++i)
                      {
                          taken.insert(QByteArray(record->GetPathFileName(i).GetString()));
                          taken.insert(
                              QByteArray(CDicomSeries::GetRecordFilePath(record, folder, i).GetString()));
                      }
                  });
    QStringList untaken;
    for (const CStringA& path : paths)
        if (!taken.count(QByteArray(path.GetString())))
            untaken << QFile::decodeName(QByteArray(path.GetString()));
    return untaken;
}

NSOpenPanel FolderPanel(const QUrl& start)
{
    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Folder"));
    panel.setDirectoryURL(start);
    return panel;
}
} // namespace

std::function<void(AppDelegate&, CDicomDir*)> AppDelegate::showSeriesChooser = &AppDelegate::runSeriesChooser;
std::function<void(AppDelegate&, CDicomDir*)> AppDelegate::showStudyChooser = &AppDelegate::runStudyChooser;

// ---- showing what was opened ----

void AppDelegate::showOpenedSeries(DICOMSeries* series, bool alwaysChanged)
{
    if (!series) return;
    const bool first = theDoc->getActiveSeries() == -1;
    if (first && viewSeries) viewSeries->dropSeries_RedropInNewTile(series, false);
    if (first || alwaysChanged) onSeriesChanged(true);
    if (viewPane) viewPane->updateContents(viewThumbnail);
}

void AppDelegate::showFirstOpened(DICOMSeries* first)
{
    // The series a command opened is the one the views show, also when others were open before it.
    if (first && (getSeriesTile(first) < 0 || !isTheActiveSeries(first))) showSeriesAgain(first);
}

// ---- single files ----

bool AppDelegate::application_openFile(const NSString& path)
{
    return openFile(path) != nullptr;
}

void AppDelegate::application_openFiles(const QStringList& paths)
{
    OpenProblems::Scope problems; // one message for the files that do not open
    for (const NSString& path : paths)
        openFile(path);
}

DICOMSeries* AppDelegate::openFile(const NSString& path)
{
    auto file = std::make_shared<CSingleFileRead>();
    if (!DICOMSeries::prepareFileRead(path, file->read)) return nullptr;
    // A picture is read with the series made from it; a DICOM file is parsed off this thread.
    if (!file->read.picture && !waitForFileRead(file)) return nullptr;
    DICOMSeries* series = theDoc->openReadFile(file->read);
    if (!series) return nullptr;
    if (viewSeries) viewSeries->dropSeries_RedropInNewTile(series, false);
    onSeriesChanged(true);
    if (viewPane) viewPane->updateContents(viewThumbnail);
    return series;
}

bool AppDelegate::runReadJob(std::function<void(const std::atomic<unsigned char>& run)> work,
                             const std::function<bool()>& canceled)
{
    auto job = std::make_shared<CSingleFileRead>();
    job->work = std::move(work);
    return waitForFileRead(job, canceled);
}

bool AppDelegate::waitForFileRead(const std::shared_ptr<CSingleFileRead>& file,
                                  const std::function<bool()>& canceled)
{
    // A DICOMDIR load under way keeps its progress and its Cancel; else they are this read's.
    const bool ownProgress = !(progressLoading && progressLoading->isVisible());
    if (ownProgress) bLoadingCanceled = false;
    CDICOMDIRThread::StartFileRead(file);
    // Wakes the wait below, which otherwise sleeps until the window has an event.
    QTimer tick;
    tick.start(10);
    QElapsedTimer waited;
    waited.start();
    bool shown = false;
    bool stopped = false;
    while (!file->bDone)
    {
        if (NSApp->terminateRequested())
        {
            // The job (and any DICOMDIR load) ends before the shell goes on to quit.
            clThread.StopAll();
            stopped = true;
            break;
        }
        if (bLoadingCanceled || (canceled && canceled()))
        {
            // The job stops at its next file, its parse cut short, and finishes on its own; what it read
            // goes with it.
            for (const auto& job : g_vcSeriesLoadJobs)
                if (job->m_pFileRead == file) job->m_bRun = 0;
            stopped = true;
            break;
        }
        // A read that takes a moment says so; a quick one does not flash the status area.
        if (ownProgress && !shown && waited.elapsed() >= 100)
        {
            showLoadingProgress(true);
            shown = true;
        }
        if (shown) updateLoadingProgress();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (shown)
    {
        showLoadingProgress(false);
        // The views take their size back before the series is fitted into them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Finished jobs go now (unless a DICOMDIR load still runs); a cancelled one once it is done.
    clThread.IsRunning();
    return !stopped && !NSApp->terminateRequested();
}

// ---- DICOMDIR files ----

CDicomDir* AppDelegate::readDICOMDIR(const NSString& path, bool* canceled, bool warnInvalid)
{
    if (canceled) *canceled = false;
    CDicomDir* dir = theAppl.CreateDicomDir();
    if (!dir)
    {
        NSUtilities::showWarningMessage(QStringLiteral("Memory allocation error"));
        return nullptr;
    }
    DICOMDIROpenResult result;
    {
        SeriesSplitting splitting;
        // A sealed DICOMDIR is asked for before it is read; a password that opens neither it nor its
        // protected files is asked for again.
        result = ReadDICOMDIRAskingPassword(*dir, path);
    }
    if (result == DICOMDIROpenResult::Invalid)
    {
        if (warnInvalid) NSUtilities::showWarningMessage(QStringLiteral("Invalid DICOMDIR file."));
        return nullptr;
    }
    if (result == DICOMDIROpenResult::Canceled)
    {
        if (canceled) *canceled = true;
        return nullptr;
    }
    // Records the disc was not trusted with are told once for the whole DICOMDIR, never passed over
    // without a word.
    OpenProblems::addRefusedFileIDs(*dir);
    return dir;
}

bool AppDelegate::openDICOMDIR(const NSString& path)
{
    if (QFileInfo(path).fileName().isEmpty()) return false;
    bool canceled = false;
    CDicomDir* dir = readDICOMDIR(path, &canceled);
    // A password question given up opens nothing, and the chooser is not shown.
    if (!dir) return canceled;
    if (showSeriesChooser) showSeriesChooser(*this, dir);
    return true;
}

QStringList AppDelegate::commandLinePaths(const QStringList& arguments)
{
    QStringList paths;
    bool options = true;
    for (const QString& argument : arguments)
    {
        if (options && argument == QStringLiteral("--"))
            options = false;
        else if (!options || !argument.startsWith(QLatin1Char('-')))
            paths << argument;
    }
    return paths;
}

void AppDelegate::openCommandLineFiles(const QStringList& paths)
{
    OpenProblems::Scope problems; // what did not open is told once, after the rest opened
    std::vector<CStringA> grouped;
    for (const NSString& path : paths)
    {
        const QFileInfo info(path);
        if (info.isDir())
        {
            // A folder opens every series below it, gathered as Open Folder gathers them.
            CDicomDir* dir = createDICOMDIRFromPath(path);
            if (dir && dir->GetPatientCount() > 0)
                openAllSeriesInDICOMDIR(dir);
            else if (dir)
                OpenProblems::add(info.fileName().isEmpty() ? path : info.fileName(),
                                  QStringLiteral("no DICOM file in the folder could be read"));
            continue;
        }
        // DICOMDIR files are read once the windows are up.
        if (IsDICOMDIRName(path)) continue;
        if (info.suffix().compare(QStringLiteral("zip"), Qt::CaseInsensitive) == 0 && IsZipArchive(path))
        {
            openZipFile(path);
            continue;
        }
        const CStringA full = NSPathBytes(info.absoluteFilePath());
        // A protected file asks for its password on its own; the others are grouped into their series.
        if (info.isFile() && !CDicomFile::IsEncryptedFile(full))
            grouped.push_back(full);
        else if (!openFile(path))
            OpenProblems::addFile(path);
    }
    if (grouped.empty()) return;
    CDicomDir* dir = theAppl.CreateDicomDir();
    if (!dir) return;
    // The headers are read by a job while the window answers; a quit or Cancel meanwhile opens none (a
    // quit stops the reading at the next file).
    auto hold = std::make_shared<DICOMDocument::TreeHold>(dir);
    auto names = std::make_shared<std::vector<CStringA>>(std::move(grouped));
    {
        SeriesSplitting splitting;
        const bool read = runReadJob(
            [dir, hold, names](const std::atomic<unsigned char>& run)
            {
                dir->SetFileProgress([&run](unsigned long, unsigned long) { return run != 0; });
                dir->CreateFromFileNames(*names);
                dir->SetFileProgress({});
            });
        if (!read) return;
    }
    // The files no series took were no DICOM images or documents: each is told with its reason.
    for (const QString& path : UntakenFiles(dir, *names))
        OpenProblems::addFile(path);
    if (dir->GetPatientCount() > 0) openAllSeriesInDICOMDIR(dir);
}

void AppDelegate::openCommandLineDICOMDIRs(const QStringList& paths)
{
    for (const NSString& path : paths)
    {
        if (!IsDICOMDIRName(path) || QFileInfo(path).fileName().isEmpty()) continue;
        if (CDicomDir* dir = readDICOMDIR(path)) openAllSeriesInDICOMDIR(dir);
    }
}

// ---- gathering files and folders into a tree ----

CDicomDir* AppDelegate::createDICOMDIRFromFile_withPassword(const NSString& path, NSString& password,
                                                            bool* stopped,
                                                            const std::function<bool()>& canceled)
{
    if (stopped) *stopped = false;
    CDicomDir* dir = theAppl.CreateDicomDir();
    if (!dir)
    {
        NSUtilities::showWarningMessage(QStringLiteral("Memory allocation error"));
        return nullptr;
    }
    // DICOMDIR files go through openDICOMDIR.
    if (IsDICOMDIRName(path)) return nullptr;
    const QFileInfo info(path);
    const CStringA file = NSPathBytes(info.absoluteFilePath());
    if (CDicomFile::IsEncryptedFile(file) && dir->GetPassword().IsEmpty())
    {
        if (!password.isEmpty())
        {
            // The caller's password (typed for an earlier file of the command) serves without a
            // question; one that does not open this file gives no tree.
            QByteArray utf8 = password.toUtf8();
            dir->SetPassword(CStringA(utf8.constData()));
            OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
        }
        else
        {
            // A password typed here that does not open the file is asked for again, as a disc's is,
            // until it opens the file or the question is given up.
            CStringA entered;
            do
            {
                Wipe(entered);
                if (!NSInsertPassword::askPassword(entered))
                {
                    Wipe(entered);
                    return nullptr;
                }
            } while (!PasswordOpensFile(info.absoluteFilePath(), entered));
            password = QString::fromUtf8(entered.GetString());
            dir->SetPassword(entered);
            Wipe(entered);
        }
    }
    // A protected file is read whole with the password, any other by its header, by a job while the
    // window answers; a file that does not read (a wrong password too) gives no tree.
    auto hold = std::make_shared<DICOMDocument::TreeHold>(dir);
    auto built = std::make_shared<std::atomic<bool>>(false);
    const CStringA folder = NSPathBytes(info.absolutePath() + QLatin1Char('/'));
    const CStringA name = NSPathBytes(info.fileName());
    bool read;
    {
        SeriesSplitting splitting;
        read = runReadJob([dir, hold, built, folder, name](const std::atomic<unsigned char>&)
                          { *built = dir->CreateFromFile(folder, name) && dir->GetPatientCount() > 0; },
                          canceled);
    }
    if (!read)
    {
        if (stopped) *stopped = true;
        return nullptr;
    }
    return *built ? dir : nullptr;
}

CDicomDir* AppDelegate::createDICOMDIRFromPath(const NSString& path)
{
    CDicomDir* dir = theAppl.CreateDicomDir();
    if (!dir)
    {
        NSUtilities::showWarningMessage(QStringLiteral("Memory allocation error"));
        return nullptr;
    }
    const CStringA folder = NSPathBytes(WithSlash(QFileInfo(path).absoluteFilePath()));
    // The folder is walked and its files read by jobs while the window answers; a quit or Cancel during
    // either gathers nothing.
    struct Gathered
    {
        explicit Gathered(CDicomDir* dir) : hold(dir) {}
        DICOMDocument::TreeHold hold;
        CFileNames names;
        bool anyProtected = false;
    };
    auto gathered = std::make_shared<Gathered>(dir);
    const bool walked = runReadJob(
        [folder, gathered](const std::atomic<unsigned char>& run)
        {
            CFileNames collected;
            collected.Collect(folder, true);
            collected.Sort();
            // A DICOMDIR file among them is not one of the files to gather, whatever its case.
            for (unsigned long i = 0; i < collected.GetFileCount() && run; ++i)
            {
                const CStringA name = collected.GetFileName(i);
                if (IsDICOMDIRName(QFile::decodeName(QByteArray(name.GetString())))) continue;
                gathered->names.Add(name);
                if (!gathered->anyProtected && CDicomFile::IsEncryptedFile(folder + name))
                    gathered->anyProtected = true;
            }
        });
    if (!walked) return nullptr;
    // One question serves every protected file; Cancel abandons the whole folder.
    if (gathered->anyProtected && dir->GetPassword().IsEmpty())
    {
        CStringA entered;
        if (!NSInsertPassword::askPassword(entered)) return nullptr;
        dir->SetPassword(entered);
        Wipe(entered);
    }
    SeriesSplitting splitting;
    dir->SetPath(folder);
    // Gathered by our own walk of the user's folder: its links are followed, wherever they lead.
    dir->SetFollowsLinks(true);
    // Protected files the password does not open are left out; the others are kept. A stop asked for
    // meanwhile ends the reading at the next file.
    const bool read = runReadJob(
        [dir, gathered](const std::atomic<unsigned char>& run)
        {
            dir->SetFileProgress([&run](unsigned long, unsigned long) { return run != 0; });
            dir->CreateFromFileNames(gathered->names, CStringA());
            dir->SetFileProgress({});
        });
    if (!read) return nullptr;
    // Files of the folder no series took are counted once, after the open, with a way to list them.
    std::vector<CStringA> full;
    full.reserve(gathered->names.GetFileCount());
    for (unsigned long i = 0; i < gathered->names.GetFileCount(); ++i)
        full.push_back(folder + gathered->names.GetFileName(i));
    const QFileInfo info(path);
    OpenProblems::addSkippedFiles(m_strFolderShownAs.isEmpty()
                                      ? (info.fileName().isEmpty() ? path : info.fileName())
                                      : m_strFolderShownAs,
                                  UntakenFiles(dir, full));
    return dir;
}

// ---- opening series of a tree ----

void AppDelegate::openStudyFromDICOMDIR_ofPatient_andStudy(CDicomDir* dir, unsigned long patient,
                                                           unsigned long study)
{
    CDicomDirPatient* patientRecord = dir ? dir->GetPatient(patient) : nullptr;
    CDicomDirStudy* studyRecord = patientRecord ? patientRecord->GetStudy(study) : nullptr;
    if (!studyRecord) return;
    const unsigned long count = studyRecord->GetSeriesCount();
    NSWaitProgressSession progress(
        LoadLocaleText(QStringLiteral("Loading series %1 from %2")).arg(1).arg(count), count);
    DICOMSeries* first = nullptr;
    for (unsigned long i = 0; i < count && !progress.isCanceled(); ++i)
    {
        progress.step(LoadLocaleText(QStringLiteral("Loading series %1 from %2...")).arg(i + 1).arg(count),
                      double(i + 1));
        NSApp->sendPendingEvents();
        if (progress.isCanceled()) break;
        DICOMSeries* opened =
            theDoc->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, patient, study, i);
        if (!first) first = opened;
        showOpenedSeries(opened);
    }
    showFirstOpened(first);
}

void AppDelegate::openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(CDicomDir* dir,
                                                                           unsigned long patient,
                                                                           unsigned long study,
                                                                           const NSIndexSet& indexes)
{
    if (!dir) return;
    const NSUInteger count = indexes.count();
    NSWaitProgressSession progress(
        LoadLocaleText(QStringLiteral("Loading series %1 from %2")).arg(1).arg(count), count);
    NSUInteger n = 0;
    DICOMSeries* first = nullptr;
    for (const NSUInteger index : indexes)
    {
        if (!progress.runStep() || progress.isCanceled()) break;
        ++n;
        progress.step(LoadLocaleText(QStringLiteral("Loading series file %1 from %2...")).arg(n).arg(count),
                      double(n));
        DICOMSeries* opened = theDoc->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(
            dir, patient, study, (unsigned long)index);
        if (!first) first = opened;
        showOpenedSeries(opened);
    }
    showFirstOpened(first);
}

void AppDelegate::openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir, unsigned long patient,
                                                                      unsigned long study,
                                                                      unsigned long series)
{
    CDicomDirSeries* record = dir ? dir->GetSeries(patient, study, series) : nullptr;
    if (!record) return;
    const CStringA uid = record->GetSeriesInstanceUID();
    for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
    {
        DICOMSeries* open = theDoc->getSeries(i);
        CDicomSeries* core = open ? open->getDICOMSeries() : nullptr;
        if (!core || core->GetSeriesInstanceUID() != uid) continue;
        // Open already: it is shown, not read again.
        showSeriesAgain(open);
        return;
    }
    openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(dir, patient, study,
                                                             NSIndexSet::indexSetWithIndex(series));
}

void AppDelegate::showSeriesAgain(DICOMSeries* series)
{
    CDicomSeries* core = series->getDICOMSeries();
    bool inTile = false;
    for (long tile = 0; viewSeries && tile < viewSeries->getTilesCount() && !inTile; ++tile)
        inTile = viewSeries->getDicomSeriesOfTile(tile) == core;
    for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
        if (theDoc->getSeries(i) == series)
        {
            if (!inTile && viewSeries) viewSeries->dropSeries_RedropInNewTile(series, false);
            theDoc->setActiveSeries(int32_t(i));
            onSeriesChanged(!inTile);
            return;
        }
}

void AppDelegate::openAllSeriesInDICOMDIR(CDicomDir* dir)
{
    if (!dir) return;
    OpenProblems::Scope problems; // series that give nothing are told once the pass is over
    // The first series of this tree is shown once its files are in, also when others were open before
    // (a folder handed over by a later start): listing it in the pane alone would show nothing new.
    const uint64_t before = theDoc->getSeriesCount();
    bool firstShown = false;
    // The first series of the tree whose files read, in the tree's order: one still loading is waited
    // for, one that read nothing is passed over (it is told at the end, and does not stay listed).
    const auto showFirstNew = [this, before, &firstShown]
    {
        for (uint64_t i = before; !firstShown && i < theDoc->getSeriesCount(); ++i)
        {
            DICOMSeries* series = theDoc->getSeries(i);
            CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
            if (!core) continue;
            if (LoadingJobOf(core)) return;
            if (!core->GetDicomFile(0ul)) continue;
            firstShown = true;
            if (getSeriesTile(series) < 0 || !isTheActiveSeries(series)) showSeriesAgain(series);
        }
    };
    CDICOMDIRThread::AddSeriesOfDICOMDIR(dir, *theDoc);
    onMenuWindowViewFrames(nullptr);
    bLoadingCanceled = false;
    showLoadingProgress(true);
    // The window and its empty entries paint before the first file is read.
    NSApp->sendPendingEvents();
    // A series shows as soon as its first file is in (the refresh step gives it its thumbnail); a quit or
    // the status area's Cancel ends the load at the next pass, keeping what was read.
    const auto stopWhenAsked = [this]
    {
        if (NSApp->terminateRequested() || bLoadingCanceled) clThread.StopAll();
    };
    clThread.LoadAll(
        [this, stopWhenAsked, &showFirstNew]
        {
            // Sorting may have put another file first: the thumbnail shows the finished series.
            CDicomSeries* finished = CDICOMDIRThread::GetLastLoadedSeries();
            for (uint64_t i = 0; finished && i < theDoc->getSeriesCount(); ++i)
            {
                DICOMSeries* series = theDoc->getSeries(i);
                if (!series || series->getDICOMSeries() != finished || !series->getThumbnail()) continue;
                series->deleteTumbnail();
                series->createThumbnail();
            }
            updateLoadingProgress();
            openDICOMDIRTimer();
            onSeriesChanged(true);
            showFirstNew();
            if (viewPane) viewPane->updateContents(viewThumbnail);
            NSApp->sendPendingEvents();
            stopWhenAsked();
        },
        [this, stopWhenAsked]
        {
            updateLoadingProgress();
            // Thumbnails, the first series shown, frame counts brought up to date and the run loop turned.
            openDICOMDIRTimer();
            stopWhenAsked();
        });
    showFirstNew();
    showLoadingProgress(false);
}

void AppDelegate::showLoadingProgress(bool shown)
{
    if (textFieldLoading) textFieldLoading->setVisible(shown);
    if (progressLoading) progressLoading->setVisible(shown);
    if (buttonStopLoading) buttonStopLoading->setVisible(shown);
    if (shown) updateLoadingProgress();
}

void AppDelegate::updateLoadingProgress()
{
    const unsigned long total = CDICOMDIRThread::GetFilesToLoad();
    const unsigned long loaded = std::min(CDICOMDIRThread::GetFilesLoaded(), total);
    if (textFieldLoading)
        textFieldLoading->setText(
            LoadLocaleText(QStringLiteral("Loading image %1 of %2")).arg(loaded).arg(total));
    if (progressLoading)
    {
        // The bar counts in thousandths: a count beyond the range of int still fits.
        progressLoading->setRange(0, 1000);
        progressLoading->setValue(total ? int(uint64_t(loaded) * 1000 / total) : 0);
    }
}

void AppDelegate::openSeries_ofDICOMDIR(CDicomDirSeries* record, CDicomDir* dir)
{
    if (!record || !dir) return;
    auto* series = new CDicomSeries(dir, record);
    auto* wrapper = new DICOMSeries(series);
    theDoc->addSeries(wrapper);
    wrapper->deleteTumbnail();
    g_vcSeriesLoadJobs.push_back(std::make_unique<CSeriesLoadJob>(record, series, dir->GetPassword()));
    CSeriesLoadJob* job = g_vcSeriesLoadJobs.back().get();
    onMenuWindowViewFrames(nullptr);
    // Without a thread the series loads here and now.
    if (!CDICOMDIRThread::StartJob(job)) LoadSeriesThreadProc(job);
    NSThread::sleepForTimeInterval(0.05);
    if (!timerDICOMDIR)
    {
        timerDICOMDIR = new QTimer;
        timerDICOMDIR->setInterval(10);
        QObject::connect(timerDICOMDIR, &QTimer::timeout, [this] { openDICOMDIRTimer(); });
        timerDICOMDIR->start();
    }
}

void AppDelegate::openDICOMDIRTimer()
{
    const auto showFirst = [this]
    {
        // The first series whose files are in; one that read nothing is passed over.
        DICOMSeries* first = nullptr;
        for (uint64_t i = 0; !first && i < theDoc->getSeriesCount(); ++i)
        {
            DICOMSeries* series = theDoc->getSeries(i);
            CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
            if (!core) continue;
            if (LoadingJobOf(core)) return;
            if (core->GetDicomFile(0ul)) first = series;
        }
        if (!first) return;
        if (viewSeries) viewSeries->dropSeries_RedropInNewTile(first, false);
        onSeriesChanged(true);
    };
    // Asked before the pass: a job that ends during it was skipped as loading, and the next tick must
    // still come to give its series a thumbnail and show it.
    const bool loading = clThread.IsRunning();
    for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
    {
        DICOMSeries* series = theDoc->getSeries(i);
        CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
        // A series still loading on its thread is left alone until its files are in; one whose files
        // are in without a picture (a structured report) gets the text icon, as when opened as a file.
        if (!core || series->getThumbnail() || LoadingJobOf(core) ||
            (!core->GetImage(0) && core->GetFrameCount() == 0))
            continue;
        series->createThumbnail();
        if (i == 0) showFirst();
    }
    if (viewPane) viewPane->updateContents(viewThumbnail);
    NSApp->sendPendingEvents();
    if (theDoc->getSeriesCount() > 0 && theDoc->getActiveSeries() == -1) showFirst();
    onSeriesChanged(false);
    if (!loading)
    {
        if (timerDICOMDIR)
        {
            // This may run inside the timer's own call.
            timerDICOMDIR->stop();
            timerDICOMDIR->deleteLater();
            timerDICOMDIR = nullptr;
        }
        if (toolbar) toolbar->validateVisibleItems();
        // Series none of whose files could be read would otherwise just not appear: each is told once,
        // all of them in one message.
        {
            static std::set<unsigned long> told;
            OpenProblems::Scope problems;
            // Told, and then closed: an entry that read nothing would stand empty at the head of the
            // pane, above the series that did open. A protected series kept without its password stays
            // (it shows its padlock and opens once the password is given).
            std::vector<DICOMSeries*> unread;
            unsigned long canceled = 0;
            for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
            {
                DICOMSeries* series = theDoc->getSeries(i);
                CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
                if (!core || !core->GetDicomDirSeries() || LoadingJobOf(core)) continue;
                if (core->GetDicomFileCount() == 0)
                {
                    // A quit keeps the series the load did not come to; they go with the program.
                    if (NSApp->terminateRequested()) continue;
                    if (DICOMSeries::isProtectedWithoutFiles(core))
                    {
                        if (told.insert(series->getSeriesID()).second)
                            OpenProblems::addSeries(core->GetDicomDirSeries());
                        continue;
                    }
                    // The series Cancel stopped before they were read did not fail: they are counted as
                    // cancelled, not told as unreadable, and close like the unread ones.
                    if (bLoadingCanceled)
                        ++canceled;
                    else if (told.insert(series->getSeriesID()).second)
                        OpenProblems::addSeries(core->GetDicomDirSeries());
                    unread.push_back(series);
                    continue;
                }
                // A series whose first file read but gives no image (its pixel data unusable) says the
                // core's reason, as a file opened alone does, rather than showing a bare placeholder.
                // Reports and documents hold no pixel data, and have nothing to tell.
                CDicomFile* first = core->GetDicomFile(0ul);
                if (!first || (!first->GetTag(0x7FE0, 0x0010) && !first->GetPixelDataLocation().found) ||
                    first->GetImage(0) || !told.insert(series->getSeriesID()).second)
                    continue;
                CStringA problem = first->GetDecodeProblem();
                if (problem.IsEmpty()) problem = first->UnsupportedPixelFeature();
                if (!problem.IsEmpty())
                    OpenProblems::add(OpenProblems::seriesName(core->GetDicomDirSeries()),
                                      LoadLocaleText(QStringLiteral("its image could not be made: %1"))
                                          .arg(QString::fromUtf8(problem.GetString())));
            }
            if (canceled > 0)
                OpenProblems::tell(
                    LoadLocaleText(
                        QStringLiteral("The loading was cancelled before %1 series could be read."))
                        .arg(canceled));
            const bool activeClosed =
                std::find(unread.begin(), unread.end(), theDoc->getSeries()) != unread.end();
            for (DICOMSeries* series : unread)
            {
                if (viewSeries) viewSeries->unloadSeries(series);
                theDoc->closeSeries(series);
            }
            if (!unread.empty())
            {
                if (activeClosed || theDoc->getActiveSeries() == -1)
                    for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
                        if (DICOMSeries* series = theDoc->getSeries(i);
                            series && series->getDICOMSeries() && series->getDICOMSeries()->GetDicomFile(0ul))
                        {
                            showSeriesAgain(series);
                            break;
                        }
                if (viewPane) viewPane->updateContents(viewThumbnail);
                onSeriesChanged(true);
            }
        }
    }
}

#ifndef OSTRANE
// The database page's series (the disc viewer has none).
void AppDelegate::openDatabaseDICOMDIR(CDicomDir* dir)
{
    onMenuWindowViewFrames(nullptr);
    openEverySeriesOf(dir, false);
}
#endif

void AppDelegate::openSeries_ofPatient_andStudy_andSeries(const NSString& folder, unsigned long patient,
                                                          unsigned long study, unsigned long series)
{
    CDicomDir* dir = theAppl.CreateDicomDir();
    if (!dir) return;
    bool read;
    {
        SeriesSplitting splitting;
        read = dir->CreateFromDICOMDIR(NSPathBytes(WithSlash(folder)), "DICOMDIR");
    }
    if (read)
        openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(dir, patient, study,
                                                                 NSIndexSet::indexSetWithIndex(series));
}

#ifndef OSTRANE
// Series the network retrieves brought in (the disc viewer has no network).
void AppDelegate::openTransferredSeries(const std::vector<std::vector<MCTransferredSeries>>& groups)
{
    bool asked = false;
    for (const auto& group : groups)
        for (const MCTransferredSeries& series : group)
            asked = asked || series.m_nIsFromCMove != 0;
    // Series that other nodes sent unasked are filed, not opened.
    if (!asked) return;
    NSSQLServer sql;
    if (!sql.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
    {
        NSUtilities::showWarningMessage(QStringLiteral("Cannot connect with sql database!"));
        return;
    }
    DICOMSeries* first = nullptr;
    for (const auto& group : groups)
    {
        std::vector<CStringA> names;
        for (const MCTransferredSeries& series : group)
            if (series.m_nIsFromCMove == 1) sql.GetSeriesFileNames(series.m_nSeriesKey, names);
        if (names.empty()) continue;
        CDicomDir* dir = theAppl.CreateDicomDir();
        if (!dir)
        {
            sql.Close();
            return;
        }
        {
            SeriesSplitting splitting;
            dir->CreateFromFileNames(names);
        }
        ForEachSeries(dir,
                      [&](CDicomDirSeries*, unsigned long p, unsigned long s, unsigned long r)
                      {
                          DICOMSeries* opened =
                              theDoc->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, p, s, r);
                          if (opened && theDoc->getActiveSeries() == -1 && viewSeries)
                              viewSeries->dropSeries_RedropInNewTile(opened, false);
                          if (!first) first = opened;
                          if (viewPane) viewPane->updateContents(viewThumbnail);
                          NSApp->sendPendingEvents();
                      });
    }
    sql.Close();
    onSeriesChanged(true);
    showFirstOpened(first);
}
#endif

NSString AppDelegate::selectDICOMDIRFile()
{
    NSOpenPanel panel = NSUtilities::dicomdirPanel();
    panel.setPrompt(QStringLiteral("Select"));
    panel.setTitle(QStringLiteral("Select DICOMDIR File"));
    panel.setDirectoryURL(pathURL);
    const std::vector<QUrl> chosen = runOpenPanel(panel);
    if (chosen.empty()) return NSString();
    pathURL = chosen.front();
    return chosen.front().toLocalFile();
}

void AppDelegate::onMenuFileOpenZipFile(NSObject*)
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setAllowedFileTypes({QStringLiteral("zip")});
    panel.setPrompt(QStringLiteral("Select"));
    panel.setTitle(QStringLiteral("Select Compressed (Zip) File"));
    panel.setDirectoryURL(pathURL);
    const std::vector<QUrl> chosen = runOpenPanel(panel);
    if (chosen.empty()) return;
    pathURL = chosen.front();
    openZipFile(chosen.front().toLocalFile());
}

NSString AppDelegate::unpackZipFile(const NSString& archive, const NSString& folder)
{
    // Entries that would leave the folder, links and special files refuse the whole archive; one that
    // unpacks to far more than the archive holds (a zip bomb) stops the unpacking.
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    const ZipUnpackLimits limits =
        ZipUnpackLimits::WithMegabytesAndEntries(defaults.integerForKey(QStringLiteral("Zip Unpack Limit MB")),
                                                 defaults.integerForKey(QStringLiteral("Zip Entry Limit")));
    const ZipUnpackReport report =
        UnpackZip(QFile::encodeName(archive).toStdString(), QFile::encodeName(folder).toStdString(), limits);
    if (report.result == ZipUnpackResult::Unpacked) return NSString();
    if (report.result == ZipUnpackResult::TooLarge)
        switch (report.bound)
        {
        case ZipBound::Entry:
            return LoadLocaleText(QStringLiteral(
                       "The zip file could not be decompressed: its entry \"%1\" unpacks to more than %2 MB!"))
                .arg(QString::fromUtf8(report.entry.c_str()))
                .arg(qulonglong(report.limit >> 20));
        case ZipBound::Total:
            return LoadLocaleText(QStringLiteral(
                       "The zip file could not be decompressed: its entries unpack to more than %1 MB in all!"))
                .arg(qulonglong(report.limit >> 20));
        case ZipBound::Entries:
            return LoadLocaleText(
                       QStringLiteral("The zip file could not be decompressed: it holds more than %1 entries!"))
                .arg(qulonglong(report.limit));
        case ZipBound::None:
            break;
        }
    return LoadLocaleText(QStringLiteral("The zip file could not be decompressed!"));
}

void AppDelegate::openZipFile(const NSString& archive)
{
    const NSString folder = NSUtilities::getTemporaryUnzipFolder();
    if (folder.isEmpty())
    {
        NSUtilities::showWarningMessage(LoadLocaleText(
            QStringLiteral("The temporary folder for file decompression could not be created!")));
        return;
    }
    OpenProblems::Scope problems; // told after the wait message is gone
    NSWaitMessage wait;
    wait.setMessageString(QStringLiteral("Importing Zip File..."));
    std::optional<ModalWaitSession> session(std::in_place, wait);
    if (QWidget* window = wait.window()) window->raise();
    const auto endWait = [&] { session.reset(); };
    if (const NSString warning = unpackZipFile(archive, folder); !warning.isEmpty())
    {
        QDir(folder).removeRecursively();
        endWait();
        NSUtilities::showWarningMessage(warning);
        return;
    }
    // Its files are named after the archive, not the temporary folder they were unpacked to.
    m_strFolderShownAs = QFileInfo(archive).fileName();
    CDicomDir* dir = createDICOMDIRFromPath(folder);
    m_strFolderShownAs.clear();
    if (!dir || dir->GetPatientCount() == 0)
    {
        QDir(folder).removeRecursively();
        endWait();
        return;
    }
    // The open series read their files from the folder later (frames on demand, Revert), so it stays
    // until the application quits.
    addPathToRemove(folder);
    openEverySeriesOf(dir, true);
    endWait();
}

// ---- the File menu's other open commands ----

std::vector<QUrl> AppDelegate::runOpenPanel(NSOpenPanel& panel)
{
    if (QWidget* window = getMainWindow())
    {
        window->raise();
        window->activateWindow();
    }
    const NSModalResponse response = panel.runModal();
    std::vector<QUrl> chosen = panel.URLs();
    if (chosen.empty() && !panel.URL().isEmpty()) chosen.push_back(panel.URL());
    panel.orderOut();
    panel.close();
    if (response != NSModalResponseOK) chosen.clear();
    return chosen;
}

DICOMSeries* AppDelegate::openSeriesOfTree(CDicomDir* dir, unsigned long patient, unsigned long study,
                                           unsigned long series, bool* stopped,
                                           const std::function<bool()>& canceled)
{
    if (stopped) *stopped = false;
    struct Read
    {
        explicit Read(CDicomDir* dir) : hold(dir) {}
        DICOMDocument::TreeHold hold;
        std::unique_ptr<CDicomSeries> series;
    };
    auto read = std::make_shared<Read>(dir);
    if (!runReadJob([dir, read, patient, study, series](const std::atomic<unsigned char>&)
                    { read->series = DICOMSeries::readSeries(dir, patient, study, series); },
                    canceled))
    {
        if (stopped) *stopped = true;
        return nullptr;
    }
    return theDoc->openReadSeries(std::move(read->series));
}

bool AppDelegate::openEverySeriesOf(CDicomDir* dir, bool zipVariant, const std::function<bool()>& canceled)
{
    OpenProblems::Scope problems;
    // Kept also while no series of it is open yet (one that did not read lets the run loop turn).
    DICOMDocument::TreeHold hold(dir);
    DICOMSeries* first = nullptr;
    bool stopped = false;
    ForEachSeries(dir,
                  [&](CDicomDirSeries* record, unsigned long p, unsigned long s, unsigned long r)
                  {
                      if (stopped) return;
                      DICOMSeries* opened = openSeriesOfTree(dir, p, s, r, &stopped, canceled);
                      if (stopped) return;
                      if (!opened) OpenProblems::addSeries(record);
                      if (!first) first = opened;
                      showOpenedSeries(opened, false);
                      NSApp->sendPendingEvents();
                  });
    if (zipVariant)
        onSeriesChanged(true);
    else if (viewThumbnail)
    {
        // The pane shows what was opened, from its first series, wherever the others lie.
        viewThumbnail->horizontalScrollBar()->setValue(0);
        if (viewPane) viewPane->scrollToSeries(viewThumbnail, first);
    }
    // The views show it too, also when other series were open before.
    showFirstOpened(first);
    return !stopped;
}

void AppDelegate::onMenuFileOpenAllSeriesInFolder(NSObject*)
{
    NSOpenPanel panel = FolderPanel(pathURL);
    const std::vector<QUrl> chosen = runOpenPanel(panel);
    if (chosen.empty()) return;
    pathURL = chosen.front();
    OpenProblems::Scope problems;
    CDicomDir* dir = createDICOMDIRFromPath(chosen.front().toLocalFile());
    if (!dir) return;
    // An empty result would otherwise look like a command that did nothing.
    if (dir->GetPatientCount() == 0)
    {
        OpenProblems::tell(QStringLiteral("No DICOM file could be read in the folder."));
        return;
    }
    openEverySeriesOf(dir, false);
}

void AppDelegate::onMenuFileOpenFolder(NSObject*)
{
    NSOpenPanel panel = FolderPanel(pathURL);
    const std::vector<QUrl> chosen = runOpenPanel(panel);
    if (chosen.empty()) return;
    pathURL = chosen.front();
    OpenProblems::Scope problems; // skipped files are told once the window is done
    NSOpenFolder window;
    window.setFolderName(chosen.front().toLocalFile());
    window.setOpener(this);
    window.runModal();
}

void AppDelegate::onMenuFileOpenFile(NSObject*)
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setAllowsMultipleSelection(true);
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setDirectoryURL(pathURL);
    const std::vector<QUrl> chosen = runOpenPanel(panel);
    if (chosen.empty()) return;
    const unsigned long count = (unsigned long)chosen.size();
    // One password serves the whole command: what was typed for one file opens the next ones.
    NSString password;
    NSString dicomdir;
    bool stopped = false;
    OpenProblems::Scope problems; // told once the command is through
    {
        NSWaitProgressSession progress(
            LoadLocaleText(QStringLiteral("Opening file %1 from %2")).arg(1).arg(count), count);
        if (QWidget* window = progress.progressWindow().window()) window->activateWindow();
        for (unsigned long i = 0; i < count && !progress.isCanceled(); ++i)
        {
            progress.step(LoadLocaleText(QStringLiteral("Opening file %1 from %2")).arg(i + 1).arg(count),
                          double(i + 1));
            const NSString path = chosen[i].toLocalFile();
            // A DICOMDIR is read once every other file is in.
            if (QFileInfo(path).fileName() == QStringLiteral("DICOMDIR"))
            {
                dicomdir = path;
                continue;
            }
            // The progress window's Cancel also ends a read under way; what it read is dropped.
            const auto progressCanceled = [&progress] { return progress.isCanceled(); };
            bool waitStopped = false;
            CDicomDir* dir =
                createDICOMDIRFromFile_withPassword(path, password, &waitStopped, progressCanceled);
            if (waitStopped)
            {
                stopped = true;
                break;
            }
            if (!dir)
            {
                // A password question given up says nothing; anything else says why the file did not open.
                const bool locked =
                    CDicomFile::IsEncryptedFile(NSPathBytes(QFileInfo(path).absoluteFilePath()));
                if (locked && !password.isEmpty())
                    OpenProblems::add(QFileInfo(path).fileName(),
                                      QStringLiteral("the password given does not open it"));
                else if (!locked)
                    OpenProblems::addFile(path);
                stopped = true;
                break;
            }
            if (!openEverySeriesOf(dir, false, progressCanceled))
            {
                stopped = true;
                break;
            }
        }
    }
    if (!password.isEmpty())
    {
        QByteArray bytes = password.toUtf8();
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
        password.fill(QChar(0));
    }
    onSeriesChanged(true);
    if (!stopped && !dicomdir.isEmpty()) openDICOMDIR(dicomdir);
}

void AppDelegate::onMenuFileOpenSeries(NSObject*)
{
    const NSString path = selectDICOMDIRFile();
    if (!path.isEmpty()) openDICOMDIR(path);
}

void AppDelegate::onMenuFileOpenStudy(NSObject*)
{
    const NSString path = selectDICOMDIRFile();
    if (path.isEmpty()) return;
    CDicomDir* dir = readDICOMDIR(path);
    if (dir && showStudyChooser) showStudyChooser(*this, dir);
}

void AppDelegate::onMenuFileOpenAllSeriesInDICOMDIR(NSObject*)
{
    NSOpenPanel panel = NSUtilities::dicomdirPanel();
    const std::vector<QUrl> chosen = runOpenPanel(panel);
    if (chosen.empty()) return;
    pathURL = chosen.front();
    const NSString path = chosen.front().toLocalFile();
    if (QFileInfo(path).fileName() != QStringLiteral("DICOMDIR"))
    {
        NSUtilities::showWarningMessage(QStringLiteral("Please select a DICOMDIR file!"));
        return;
    }
    // A file that cannot be read opens nothing, without a message.
    if (CDicomDir* dir = readDICOMDIR(path, nullptr, false)) openAllSeriesInDICOMDIR(dir);
}

void AppDelegate::onMenuFileOpenRange(NSObject*)
{
    NSOpenPanel panel = NSUtilities::dicomdirPanel();
    const std::vector<QUrl> chosen = runOpenPanel(panel);
    if (chosen.empty()) return;
    pathURL = chosen.front();
    CDicomDir* dir = readDICOMDIR(chosen.front().toLocalFile());
    if (!dir) return;
    NSOpenRange range;
    range.setDICOMDIR(dir);
    range.setOpener(this);
    range.runModal();
}

NSString AppDelegate::discDICOMDIRPath()
{
    const std::vector<QUrl> media = NSUtilities::getListOfEjectableMedia();
    if (media.empty()) return NSString();
    return WithSlash(media.front().toLocalFile()) + QStringLiteral("DICOMDIR");
}

void AppDelegate::onMenuFileOpenDICOMCDDVD(NSObject*)
{
    const NSString path = discDICOMDIRPath();
    if (path.isEmpty()) return;
    if (QWidget* window = getMainWindow())
    {
        window->raise();
        window->activateWindow();
    }
    CDicomDir* dir = readDICOMDIR(path);
    if (dir && showStudyChooser) showStudyChooser(*this, dir);
}

void AppDelegate::onMenuFileOpenAllSeriesInDICOMCDDVD(NSObject*)
{
    const NSString path = discDICOMDIRPath();
    if (path.isEmpty()) return;
    if (QWidget* window = getMainWindow())
    {
        window->raise();
        window->activateWindow();
    }
    if (CDicomDir* dir = readDICOMDIR(path)) openAllSeriesInDICOMDIR(dir);
}

void AppDelegate::onMenuFileClose(NSObject*)
{
    // While files are being read, Close stops the reading, as Cancel does: what the user closes is what
    // is opening, not the series shown.
    if (clThread.IsRunning())
    {
        onStopLoading();
        return;
    }
    int64_t closed = -1;
    if (DICOMSeries* series = theDoc->getSeries())
    {
        closed = indexOfSeries(series);
        // The tiles give the series up while it is still open: they name it by its identifier.
        if (viewSeries) viewSeries->unloadSeries(series);
        theDoc->closeSeries(series);
    }
    onSeriesChanged(true);
    if (viewPane) viewPane->updateContents(viewThumbnail);
    onSeriesChanged(true);
    showNextAfterClosing(closed);
}

void AppDelegate::onMenuFileCloseAll(NSObject*)
{
    if (viewSeries) viewSeries->unloadAllSeries();
    theDoc->closeAllSeries();
    onSeriesChanged(true);
    if (viewPane) viewPane->updateContents(viewThumbnail);
    onSeriesChanged(true);
}

void AppDelegate::onMenuFileRevert(NSObject*)
{
    DICOMSeries* series = theDoc->getSeries();
    CDicomSeries* core = series ? series->getDICOMSeries() : nullptr;
    if (!core) return;
    // The series is read again from its record in its tree: every edit is dropped.
    series->reOpenSeries_ofStudy_andSeries((unsigned long)core->GetCurrentPatient(),
                                           (unsigned long)core->GetCurrentStudy(),
                                           (unsigned long)core->GetCurrentSeries());
    createCoronalAndSagittalSeries();
    redrawViews();
}

void AppDelegate::cropToRectangle_Rect(CDicomSeries* series, const CRect& rect)
{
    if (!series || !series->GetFrame()) return;
#ifndef OSTRANE
    // The selection goes before the frames change size (the disc viewer makes none).
    series->RemoveRegions();
#endif
    series->CropToSelection(rect);
    // The reconstructions are cut from the frames just cropped.
    createCoronalAndSagittalSeries();
    calculateTileSizesAndScales(true);
}
