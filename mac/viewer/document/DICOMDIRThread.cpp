#include "DICOMDIRThread.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "PasswordContainer.h"
#include "ReadCancel.h"
#include "Utility.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <unistd.h>

std::vector<std::unique_ptr<CSeriesLoadJob>> g_vcSeriesLoadJobs;
// A tree that serves only for its mutex, made before the handle is taken from it.
static CDicomDir g_dirLoadSeries;
HANDLE g_mutexLoadSeries = g_dirLoadSeries.GetMutex();

namespace
{
// Bumped whenever the job list is emptied, so that a loop over it notices.
unsigned long g_nJobGeneration = 0;
// The progress of the jobs in the list; reset with it.
std::atomic<unsigned long> g_nFilesToLoad{0};
std::atomic<unsigned long> g_nFilesLoaded{0};
CDicomSeries* g_pLastLoadedSeries = nullptr;

void Wipe(CStringA& text)
{
    if (text.GetLength() > 0) OPENSSL_cleanse(text.GetBuffer(), size_t(text.GetLength()));
    text.Empty();
}

void DeleteAllJobs()
{
    // A read that was stopped leaves the memory it had taken with the allocator, which keeps freed
    // pages for the next allocation: they go back to the system, so that a cancelled read of a large
    // file does not hold its size for as long as the program runs.
    const bool stopped = std::any_of(g_vcSeriesLoadJobs.begin(), g_vcSeriesLoadJobs.end(),
                                     [](const std::unique_ptr<CSeriesLoadJob>& job) { return !job->m_bRun; });
    g_vcSeriesLoadJobs.clear();
    if (stopped) malloc_trim(0);
    ++g_nJobGeneration;
    g_nFilesToLoad = 0;
    g_nFilesLoaded = 0;
    g_pLastLoadedSeries = nullptr;
}

// Reads the file at the path into a new file object, decrypting it with the password; null when the
// file is missing, empty, protected without a (right) password, or not a usable DICOM object. A plain
// file is parsed through the reader's buffer, which each thread keeps from file to file, rather than
// copied whole into a buffer of its own first.
CDicomFile* ReadSeriesFile(const CStringA& path, const CStringA& password)
{
    if (path.IsEmpty() || ::access(path, F_OK) != 0) return nullptr;
    CDicomFile* file = nullptr;
    // A container too short to decrypt fails its decryption and is skipped like one that does not open.
    if (IsPasswordContainerFile(path))
    {
        // A protected file is only ever read decrypted; without a password it is skipped.
        if (password.IsEmpty()) return nullptr;
        unsigned char* data = nullptr;
        unsigned long size = 0;
        if (!ReadBinaryFile(path, data, size) || !data || size == 0)
        {
            free(data);
            return nullptr;
        }
        unsigned char* plain = nullptr;
        unsigned long plainSize = 0;
        DecryptFile(data, size, password.GetString(), plain, plainSize);
        free(data);
        if (plain && plainSize) file = new CDicomFile(plain, plainSize, false);
        FreeDecryptedBuffer(plain, plainSize);
    }
    else
    {
        // Read up to the pixel data: the frames are read and decoded when first shown.
        file = new CDicomFile();
        if (!file->ReadFileDeferringPixels(path) && file->GetTagCount() == 0)
        {
            delete file;
            file = nullptr;
        }
    }
    if (file && file->GetTagCount() <= 7)
    {
        delete file;
        file = nullptr;
    }
    if (file) file->CreatePathStrings(path);
    return file;
}

// Worker threads that read a series' files ahead of the thread adding them, a bounded number ahead so
// that a stopped load leaves little read for nothing; the files are handed over in index order.
class SeriesFileReader
{
  public:
    SeriesFileReader(std::vector<CStringA> paths, const CStringA& password)
        : m_vPaths(std::move(paths)), m_strPassword(password), m_vFiles(m_vPaths.size()),
          m_vRead(m_vPaths.size(), 0)
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t workers = std::min<size_t>({size_t(cores), kMaxWorkers, m_vPaths.size()});
        for (size_t w = 0; w < workers; ++w)
            m_vThreads.emplace_back([this] { Work(); });
    }
    ~SeriesFileReader()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_cvRoom.notify_all();
        for (std::thread& thread : m_vThreads)
            thread.join();
        Wipe(m_strPassword);
    }
    SeriesFileReader(const SeriesFileReader&) = delete;
    SeriesFileReader& operator=(const SeriesFileReader&) = delete;

    // The file at `index` once it is read, waiting up to `wait` (for good when negative); false when it
    // is not read by then. `file` is null for a file that could not be used.
    bool Take(size_t index, std::unique_ptr<CDicomFile>& file, std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto read = [&] { return m_vRead[index] != 0; };
        if (wait.count() < 0)
            m_cvRead.wait(lock, read);
        else if (!m_cvRead.wait_for(lock, wait, read))
            return false;
        file = std::move(m_vFiles[index]);
        m_nTaken = index + 1;
        lock.unlock();
        m_cvRoom.notify_all();
        return true;
    }

  private:
    static constexpr size_t kMaxWorkers = 4;

    bool Stopping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bStop;
    }
    static constexpr size_t kAhead = 64;

    void Work()
    {
        while (true)
        {
            size_t index = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cvRoom.wait(
                    lock,
                    [&] { return m_bStop || m_nNext >= m_vPaths.size() || m_nNext < m_nTaken + kAhead; });
                if (m_bStop || m_nNext >= m_vPaths.size()) return;
                index = m_nNext++;
            }
            std::unique_ptr<CDicomFile> file;
            {
                // A load stopped while a large file parses, or while its pixel data is read for the first
                // frame, ends that read too, not only the files after it: the stop would otherwise wait
                // for the whole file (and hold the memory it takes).
                const ReadCancelScope cancel([this] { return Stopping(); });
                file.reset(ReadSeriesFile(m_vPaths[index], m_strPassword));
                // The first file gives the series its thumbnail: its frames are decoded here, off the
                // thread that adds it. The window module goes first, as the series' own adding does, so
                // the image gets the file's window.
                if (file && index == 0)
                {
                    file->UpdateWindowModule(*file);
                    for (int k = 0; k < file->m_nFrames && !Stopping(); ++k)
                        file->GetImage(unsigned(k));
                }
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_vFiles[index] = std::move(file);
                m_vRead[index] = 1;
            }
            m_cvRead.notify_all();
        }
    }

    const std::vector<CStringA> m_vPaths;
    CStringA m_strPassword;
    std::mutex m_mutex;
    std::condition_variable m_cvRead, m_cvRoom;
    std::vector<std::unique_ptr<CDicomFile>> m_vFiles;
    std::vector<char> m_vRead;
    size_t m_nNext = 0, m_nTaken = 0;
    bool m_bStop = false;
    std::vector<std::thread> m_vThreads;
};
} // namespace

CSeriesLoadJob::CSeriesLoadJob(CDicomDirSeries* record, CDicomSeries* series, const CStringA& password)
    : m_pDirSeries(record), m_pLoadSeries(series), m_strPassword(password)
{
}

CSeriesLoadJob::~CSeriesLoadJob()
{
    // The thread reads the password and the series until it ends.
    if (m_bHasThread) pthread_join(m_hThread, nullptr);
    m_bHasThread = false;
    Wipe(m_strPassword);
}

int PatientAgeInYears(const CStringA& birthDate, const std::tm& today)
{
    if (birthDate.GetLength() < 6) return 0;
    const int year = atoi(CStringA(birthDate.Left(4)).GetString());
    if (year <= 0) return 0;
    const auto number = [&](int at) -> int
    {
        if (birthDate.GetLength() < at + 2) return 0;
        const char a = birthDate[at], b = birthDate[at + 1];
        return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : 0;
    };
    const int month = number(4), day = number(6);
    int age = today.tm_year + 1900 - year;
    // A birthday still to come this year does not count yet.
    if (month > 0 &&
        (today.tm_mon + 1 < month || (today.tm_mon + 1 == month && day > 0 && today.tm_mday < day)))
        --age;
    return age < 0 ? 0 : age;
}

CStringA PatientLabelOfFile(CDicomFile* file, const std::tm& today)
{
    CStringA name = file->GetPatientName();
    name.Replace("^", " ");
    name.Trim();
    CStringA id = file->GetPatientID();
    id.Trim();
    CStringA sex = file->GetPatientSex();
    sex.Trim();
    const CStringA birth = file->GetPatientBirthDate();
    const int age = PatientAgeInYears(birth, today);
    const CStringA shown = FormatDate(birth);
    CStringA label;
    if (!sex.IsEmpty() && !birth.IsEmpty())
        label.Format("%s (%s), %s, %s (%dY)", name.GetString(), id.GetString(), sex.GetString(),
                     shown.GetString(), age);
    else if (!sex.IsEmpty())
        label.Format("%s (%s), %s", name.GetString(), id.GetString(), sex.GetString());
    else if (!birth.IsEmpty())
        label.Format("%s (%s), %s (%dY)", name.GetString(), id.GetString(), shown.GetString(), age);
    else
        label.Format("%s (%s)", name.GetString(), id.GetString());
    return label;
}

std::function<void(const std::atomic<unsigned char>& run)> CDICOMDIRThread::beforeFileRead;

unsigned LoadSeriesThreadProc(CSeriesLoadJob* job, const std::function<void()>& afterEachBatch)
{
    if (!job) return 0;
    if (const std::shared_ptr<CSingleFileRead> single = job->m_pFileRead)
    {
        if (job->m_bRun && CDICOMDIRThread::beforeFileRead) CDICOMDIRThread::beforeFileRead(job->m_bRun);
        if (job->m_bRun)
        {
            // A stop or a cancel (both drop the run flag) ends the parse in progress too: a large file
            // would otherwise hold a quit for as long as its parse takes.
            const ReadCancelScope cancel([&] { return !job->m_bRun; });
            if (single->work)
                single->work(job->m_bRun);
            else
                DICOMSeries::readFile(single->read);
        }
        // A file never read keeps no password either.
        if (single->read.password.GetLength() > 0) Wipe(single->read.password);
        ++g_nFilesLoaded;
        single->bDone = true;
        job->m_bDone = 1;
        return 0;
    }
    CDicomDirSeries* record = job->m_pDirSeries;
    CDicomSeries* series = job->m_pLoadSeries;
    if (!record || !series)
    {
        Wipe(job->m_strPassword);
        job->m_bDone = 1;
        return 0;
    }
    job->m_bLoading = true;
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const CStringA folder = record->GetPath();
    // The paths are made here, before the readers start: the record is completed below while they read.
    // Names on a disc are not trusted: each path stays inside the file set or is empty.
    std::vector<CStringA> paths;
    if (job->m_bRun)
    {
        paths.reserve(record->GetFileCount());
        for (unsigned long i = 0; i < record->GetFileCount(); ++i)
            paths.push_back(CDicomSeries::GetRecordFilePath(record, folder, i));
    }
    {
        SeriesFileReader reader(std::move(paths), job->m_strPassword);
        const size_t count = record->GetFileCount();
        using Clock = std::chrono::steady_clock;
        // Short enough for the window to answer at once, long enough for a pass not to cost the load.
        constexpr auto kBatch = std::chrono::milliseconds(40);
        auto lastPass = Clock::now();
        bool unlisted = false;
        for (size_t i = 0; i < count && job->m_bRun;)
        {
            std::unique_ptr<CDicomFile> file;
            const bool read = reader.Take(i, file, std::chrono::milliseconds(afterEachBatch ? 10 : -1));
            if (read)
            {
                ++g_nFilesLoaded;
                if (file)
                {
                    // The scout search at the end needs these; a DICOMDIR may leave them out.
                    if (record->GetFrameOfReferenceUID() == "")
                        record->SetFrameOfReferenceUID(file->GetFrameOfReferenceUID());
                    if (record->GetImageType((unsigned long)i) == "")
                        record->SetImageType((unsigned long)i, file->GetImageType());
                    const CStringA label = PatientLabelOfFile(file.get(), today);
                    CMutexLock lock(g_mutexLoadSeries);
                    series->SetPatientLabel(label);
                    // The flag follows the DICOMDIR index; only the first file keeps its picture for the
                    // thumbnail.
                    CDicomFile* added = file.release();
                    series->AddDicomFile(added, i == 0, false);
                    if (i > 0) added->DiscardImage(0);
                    unlisted = true;
                }
                ++i;
            }
            // The frames of the first file are listed at once, so that the series shows without waiting
            // for the batch.
            if (unlisted && (i == 1 || (afterEachBatch && Clock::now() - lastPass >= kBatch)))
            {
                CMutexLock lock(g_mutexLoadSeries);
                series->ListAddedFrames();
                unlisted = false;
            }
            // The pass after the first file shows the series; the batches start after it, so showing it
            // does not add to a batch's time.
            if (afterEachBatch && ((read && i == 1) || Clock::now() - lastPass >= kBatch))
            {
                afterEachBatch();
                lastPass = Clock::now();
            }
        }
    }
    // The password is not needed once the files are read.
    Wipe(job->m_strPassword);
    {
        CMutexLock lock(g_mutexLoadSeries);
        series->ListAddedFrames();
        series->FinishAddFiles();
        series->SearchForScoutLocalizer(record);
    }
    job->m_bLoading = false;
    job->m_bDone = 1;
    return 0;
}

unsigned long CDICOMDIRThread::GetFilesToLoad()
{
    return g_nFilesToLoad;
}

unsigned long CDICOMDIRThread::GetFilesLoaded()
{
    return g_nFilesLoaded;
}

CDicomSeries* CDICOMDIRThread::GetLastLoadedSeries()
{
    return g_pLastLoadedSeries;
}

bool CDICOMDIRThread::StartJob(CSeriesLoadJob* job)
{
    if (!job || job->m_bHasThread) return false;
    static const auto run = [](void* argument) -> void*
    {
        LoadSeriesThreadProc(static_cast<CSeriesLoadJob*>(argument));
        return nullptr;
    };
    if (pthread_create(&job->m_hThread, nullptr, +run, job) != 0) return false;
    job->m_bHasThread = true;
    job->m_nThreadID = (unsigned long)job->m_hThread;
    return true;
}

void CDICOMDIRThread::StartFileRead(const std::shared_ptr<CSingleFileRead>& file)
{
    if (!file) return;
    auto job = std::make_unique<CSeriesLoadJob>(nullptr, nullptr, CStringA());
    job->m_pFileRead = file;
    CSeriesLoadJob* started = job.get();
    g_vcSeriesLoadJobs.push_back(std::move(job));
    ++g_nFilesToLoad;
    if (!StartJob(started)) LoadSeriesThreadProc(started);
}

bool CDICOMDIRThread::IsRunning()
{
    for (const auto& job : g_vcSeriesLoadJobs)
        if (!job->m_bDone) return true;
    if (!g_vcSeriesLoadJobs.empty()) DeleteAllJobs();
    return false;
}

void CDICOMDIRThread::StopAll()
{
    for (const auto& job : g_vcSeriesLoadJobs)
        if (!job->m_bDone) job->m_bRun = 0;
    bool loadingHere = false;
    for (const auto& job : g_vcSeriesLoadJobs)
    {
        // Asked from a batch pass of the job being read on this thread: it stops at its next file and
        // finishes itself once the pass returns; the loop that runs it deletes the jobs afterwards.
        if (job->m_bLoading && !job->m_bHasThread)
        {
            loadingHere = true;
            continue;
        }
        if (job->m_bHasThread)
        {
            // It stops at its next file.
            pthread_join(job->m_hThread, nullptr);
            job->m_bHasThread = false;
        }
        // Without a thread, loading runs on this thread, so a job not done now has not started: it is
        // finished here without reading a file, instead of being waited for by a loop that will never
        // run it.
        else if (!job->m_bDone)
            LoadSeriesThreadProc(job.get());
    }
    if (loadingHere) return;
    while (IsRunning())
        Sleep(100);
    DeleteAllJobs();
}

unsigned long CDICOMDIRThread::AddSeriesOfDICOMDIR(CDicomDir* dir, DICOMDocument& document)
{
    if (!dir) return 0;
    unsigned long added = 0;
    for (unsigned long p = 0; p < dir->GetPatientCount(); ++p)
    {
        CDicomDirPatient* patient = dir->GetPatient(p);
        for (unsigned long s = 0; patient && s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            for (unsigned long r = 0; study && r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* record = study->GetSeries(r);
                if (!record) continue;
                auto* series = new CDicomSeries(dir, record);
                auto* wrapper = new DICOMSeries(series);
                document.addSeries(wrapper);
                wrapper->deleteTumbnail();
                g_vcSeriesLoadJobs.push_back(
                    std::make_unique<CSeriesLoadJob>(record, series, dir->GetPassword()));
                g_nFilesToLoad += record->GetFileCount();
                ++added;
            }
        }
    }
    return added;
}

void CDICOMDIRThread::LoadAll(const std::function<void()>& afterEachSeries,
                              const std::function<void()>& afterEachBatch)
{
    const unsigned long generation = g_nJobGeneration;
    for (size_t i = 0; generation == g_nJobGeneration && i < g_vcSeriesLoadJobs.size(); ++i)
    {
        // A job loading on its own thread is that thread's.
        if (g_vcSeriesLoadJobs[i]->m_bDone || g_vcSeriesLoadJobs[i]->m_bHasThread) continue;
        LoadSeriesThreadProc(g_vcSeriesLoadJobs[i].get(), afterEachBatch);
        // A stop asked for in a batch pass may have emptied the list meanwhile.
        if (generation != g_nJobGeneration) break;
        g_pLastLoadedSeries = g_vcSeriesLoadJobs[i]->m_pLoadSeries;
        // The pass may delete the jobs (IsRunning after the last one, StopAll at a quit).
        if (afterEachSeries) afterEachSeries();
    }
    // Finished jobs refer to series and records that may go soon: they go first.
    IsRunning();
}
