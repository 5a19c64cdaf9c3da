// Loading every series of a DICOMDIR, one series after the other on the main thread: each series is
// first an empty entry of the document, then its files join it, the run loop turning between batches of
// files and between series so that the window paints and answers all along. Worker threads read the
// files ahead of the thread that adds them. A single series may instead load on a thread of its own
// (StartJob), watched by the shell's refresh timer. A single file opened on its own is read the same
// way, as a job on a thread of its own (StartFileRead), while the shell waits with its run loop turning.
#pragma once

#include "CStringA.h"
#include "DICOMSeries.h"
#include "PlatformShims.h"

#include <pthread.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

class CDicomDir;
class CDicomDirSeries;
class CDicomFile;
class CDicomSeries;
class DICOMDocument;

// A single file being read by a job; the shell makes its series once `bDone` is set. With `work` set the
// job runs that instead of the file's read: a tree built from files, or a series read from a tree, whose
// result the work keeps in what it holds. The work is given the job's run flag, which drops when the
// job is asked to stop; what it holds is released on the main thread (with the job or the shell's copy).
struct CSingleFileRead
{
    DICOMSeries::FileRead read;
    std::function<void(const std::atomic<unsigned char>& run)> work;
    std::atomic<bool> bDone{false};
};

// One series to load, or one file to read (m_pFileRead set, record and series null).
struct CSeriesLoadJob
{
    CSeriesLoadJob(CDicomDirSeries* record, CDicomSeries* series, const CStringA& password);
    // Wipes the password; a job that ran on a thread waits for that thread to end first.
    ~CSeriesLoadJob();
    CSeriesLoadJob(const CSeriesLoadJob&) = delete;
    CSeriesLoadJob& operator=(const CSeriesLoadJob&) = delete;

    CDicomDirSeries* m_pDirSeries; // not owned; the loader completes some of its fields
    CDicomSeries* m_pLoadSeries;   // not owned; held by a wrapper of the document
    CStringA m_strPassword;        // the DICOMDIR's password, empty when it has none
    // Read and written by the loading thread and the main thread at once.
    std::atomic<unsigned char> m_bDone{0};
    std::atomic<unsigned char> m_bRun{1};
    // Set while LoadSeriesThreadProc reads the job on the main thread: a stop asked for from one of its
    // batch passes must neither load it again nor delete it under the loader's feet.
    std::atomic<bool> m_bLoading{false};
    pthread_t m_hThread{}; // valid only while m_bHasThread
    bool m_bHasThread = false;
    unsigned long m_nThreadID = 0; // 0 for a job loaded on the main thread
    // Shared with the shell waiting for it, which may outlive the job (a finished list is emptied).
    std::shared_ptr<CSingleFileRead> m_pFileRead;
};

// The jobs in the order they were appended, and the mutex held while a file joins its series and while
// the loader finishes it (the main thread takes it to look at a series still loading).
extern std::vector<std::unique_ptr<CSeriesLoadJob>> g_vcSeriesLoadJobs;
extern HANDLE g_mutexLoadSeries;

// Reads every file of the job's series into its core series (skipping missing, unreadable, undecryptable
// and encrypted-without-password files and objects of 7 or fewer elements), writes the series' patient
// label, finishes the series and marks the job done. Returns 0. The files are read ahead by worker
// threads and join the series in DICOMDIR order on the calling thread; with afterEachBatch set it is
// called at least every few tens of milliseconds while files are read (a stop may be asked for there).
unsigned LoadSeriesThreadProc(CSeriesLoadJob* job, const std::function<void()>& afterEachBatch = {});

// The patient label a file gives its series: "NAME (ID), SEX, 1980/01/01 (44Y)" and its shorter forms.
CStringA PatientLabelOfFile(CDicomFile* file, const std::tm& today);
// Whole years from the birth date (YYYYMMDD, YYYYMM or longer) to the day; 0 when the date has fewer
// than 6 characters or its year is not a positive number.
int PatientAgeInYears(const CStringA& birthDate, const std::tm& today);

class CDICOMDIRThread
{
  public:
    // True while a job is not done; once all are done (or there are none) it deletes them and is false.
    bool IsRunning();
    // Asks every unfinished job to stop, waits for the jobs loading on threads, finishes the ones not yet
    // loaded without reading their files, and deletes all jobs. Safe to call from a run-loop pass between
    // two series of LoadAll.
    void StopAll();
    // Loads the job on a new thread; false (the job untouched) when no thread could be started.
    static bool StartJob(CSeriesLoadJob* job);
    // Appends a job that reads the file (DICOMSeries::readFile, or runs its work) on a thread of its own,
    // or here and now when none could start; it counts as one file to load. A stop before the read
    // leaves it unread.
    static void StartFileRead(const std::shared_ptr<CSingleFileRead>& file);
    // Called on the job's thread before a single file is read or its work runs, with the job's run flag
    // (tests hold the read there until they let it go or the job is asked to stop); empty in the program.
    static std::function<void(const std::atomic<unsigned char>& run)> beforeFileRead;

    // For every series record of the DICOMDIR in order: a core series made from the record, wrapped
    // and appended to the document without thumbnail, and its job appended. Returns how many.
    static unsigned long AddSeriesOfDICOMDIR(CDicomDir* dir, DICOMDocument& document);
    // Loads the jobs not yet done (and not loading on threads) from the first, calling afterEachSeries after
    // each (where the shell makes the thumbnails, calls IsRunning and lets the run loop turn) and
    // afterEachBatch between batches of files of a series. Stops when StopAll ended the jobs; the finished
    // jobs are deleted at the end.
    void LoadAll(const std::function<void()>& afterEachSeries,
                 const std::function<void()>& afterEachBatch = {});

    // Files of the jobs appended since the job list was last emptied, and how many of them were read
    // (skipped ones included): what a progress text counts.
    static unsigned long GetFilesToLoad();
    static unsigned long GetFilesLoaded();
    // The core series of the job LoadAll finished last; null before the first.
    static CDicomSeries* GetLastLoadedSeries();
};
