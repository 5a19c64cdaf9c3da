// The loading of one series of a directory on a worker thread: the worker reads and decodes the files of
// its series record, and the user-interface thread adds them to the open series. A single file opened on
// its own is read the same way, by a load without a record, and its series made on the user-interface
// thread once the worker finished; so is a folder or DICOMDIR being opened, by a load that runs the
// directory's read. A stop ends a parse in progress too: the worker reads under a ReadCancelScope.
#pragma once

#include "CString.h"
#include "CStringA.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CDicomDir;
class CDicomDirSeries;
class CDicomFile;
class CDicomSeries;
class MCImage;

struct SeriesLoadThread
{
    SeriesLoadThread(CDicomDir* dir, CDicomDirSeries* record, CDicomSeries* series, int position);
    // The load of a single file: a JPEG 2000 or TIFF picture becomes pImage, anything else is parsed
    // whole into pFile (null when it does not read, with the core's reason in strProblem).
    explicit SeriesLoadThread(const CString& filePath);
    // A directory's read (a folder's files or a DICOMDIR into a tree): the worker runs fnRead in the
    // place of the file read, which touches nothing but what it fills. Nothing is decoded.
    explicit SeriesLoadThread(std::function<void()> fnRead);
    ~SeriesLoadThread();
    SeriesLoadThread(const SeriesLoadThread&) = delete;
    SeriesLoadThread& operator=(const SeriesLoadThread&) = delete;

    void Start();
    // Asks the worker to stop after the file it is reading and waits for it.
    void Stop();
    // User-interface thread: moves the files the worker has read into the series. Returns how many.
    // The frames a file adds keep their decoded images only near the series' active frame; the others
    // decode again from the stored pixels when shown.
    unsigned long TakeFiles();
    // User-interface thread, once the worker finished and its files were taken: sorts the series and
    // finds its scout. True the first time.
    bool Finish();

    CDicomDir* pDir;
    CDicomDirSeries* pRecord;
    CDicomSeries* pSeries; // owned by the document
    int nPosition;         // the series' place among the open series when it was made
    std::atomic<bool> bFinished{false};
    std::atomic<bool> bKeepGoing{true};
    // The record's files (their indices) that gave the series nothing: missing or not readable. Written by
    // the worker, read once bFinished is set.
    std::vector<unsigned long> vUnread;
    bool bStarted = false;
    bool bDone = false;
    // Set when the procedure runs on the user-interface thread itself: each file goes into the series
    // as soon as it is read, so that no more than one file's decoded frames wait at a time.
    bool bOnUserThread = false;

    // A single file's load (bSingleFile): what the worker read, the user-interface thread's once
    // bFinished is set.
    bool bSingleFile = false;
    CString strFilePath;
    std::function<void()> fnRead; // a directory read, in the place of the file read
    std::unique_ptr<MCImage> pImage;
    std::unique_ptr<CDicomFile> pFile;
    CStringA strProblem;
    // Called on the worker before a single file or a directory is read, with its keep-going flag (tests hold
    // the read there until they let it go or the load is stopped); empty in the program.
    static std::function<void(const std::atomic<bool>& keepGoing)> s_fnBeforeFileRead;
    // Called on the worker after that read, with what it read (tests look at a read cut short); empty in
    // the program.
    static std::function<void(const SeriesLoadThread& load)> s_fnAfterFileRead;

  private:
    // Files read but not yet in the series; guarded by the directory's mutex.
    std::vector<CDicomFile*> m_vPending;
    // The decoded frame bytes of those files; the worker waits while they pass a bound.
    std::atomic<size_t> m_nPendingBytes{0};
    std::thread m_thread;
    friend unsigned LoadSeriesThreadProc(SeriesLoadThread* pLoad);
};

// The worker: reads every file of the record (decrypting with the directory's password), decodes its
// frames and hands each file over under the directory's mutex; sets bFinished at the end.
unsigned LoadSeriesThreadProc(SeriesLoadThread* pLoad);

// The loads of the directory being opened; emptied when all have finished.
extern std::vector<std::unique_ptr<SeriesLoadThread>> g_vSeriesThreads;
