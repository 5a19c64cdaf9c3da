#include "SeriesLoadThread.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "PlatformShims.h"

#include <memory>

std::vector<std::unique_ptr<SeriesLoadThread>> g_vSeriesThreads;

SeriesLoadThread::SeriesLoadThread(CDicomDir* dir, CDicomDirSeries* record, CDicomSeries* series,
                                   int position)
    : pDir(dir), pRecord(record), pSeries(series), nPosition(position)
{
}

SeriesLoadThread::~SeriesLoadThread()
{
    Stop();
    for (CDicomFile* pFile : m_vPending)
        delete pFile;
}

void SeriesLoadThread::Start()
{
    if (bStarted) return;
    bStarted = true;
    m_thread = std::thread([this] { LoadSeriesThreadProc(this); });
}

void SeriesLoadThread::Stop()
{
    bKeepGoing = false;
    if (m_thread.joinable()) m_thread.join();
    if (!bStarted) bFinished = true;
}

unsigned LoadSeriesThreadProc(SeriesLoadThread* pLoad)
{
    CDicomDirSeries* pRecord = pLoad->pRecord;
    const CStringA folder = pRecord ? pRecord->GetPath() : CStringA();
    CStringA password = pLoad->pDir ? pLoad->pDir->GetPassword() : CStringA();
    const unsigned long nFiles = pRecord ? pRecord->GetFileCount() : 0;
    for (unsigned long i = 0; i < nFiles && pLoad->bKeepGoing; ++i)
    {
        // Names on a disc are untrusted: the path resolves inside the file set or not at all.
        const CStringA path = CDicomSeries::GetRecordFilePath(pRecord, folder, i);
        std::unique_ptr<CDicomFile> pFile(path.IsEmpty() ? nullptr : CDicomFile::ReadFile(path, password));
        if (!pFile || pFile->GetTagCount() <= 7) continue;
        pFile->CreatePathStrings(path);
        // Decoding here keeps the user-interface thread free; the series takes the decoded frames. The
        // window module goes first, as the series' own adding does, so the images get the file's window.
        pFile->UpdateWindowModule(*pFile);
        for (int k = 0; k < pFile->m_nFrames && pLoad->bKeepGoing; ++k)
            pFile->GetImage(static_cast<unsigned>(k));
        HANDLE hMutex = pLoad->pDir ? pLoad->pDir->GetMutex() : nullptr;
        if (hMutex) WaitForSingleObject(hMutex, INFINITE);
        pLoad->m_vPending.push_back(pFile.release());
        if (hMutex) ReleaseMutex(hMutex);
    }
    // The copy of the password goes with the last file read.
    volatile char* p = password.GetBuffer();
    for (int i = 0; i < password.GetLength(); ++i)
        p[i] = 0;
    pLoad->bFinished = true;
    return 0;
}

unsigned long SeriesLoadThread::TakeFiles()
{
    std::vector<CDicomFile*> vFiles;
    HANDLE hMutex = pDir ? pDir->GetMutex() : nullptr;
    if (hMutex) WaitForSingleObject(hMutex, INFINITE);
    vFiles.swap(m_vPending);
    if (hMutex) ReleaseMutex(hMutex);
    for (CDicomFile* pFile : vFiles)
    {
        if (!pSeries)
        {
            delete pFile;
            continue;
        }
        if (pSeries->GetPatientLabel().IsEmpty())
        {
            CStringA label = pFile->GetPatientName();
            label.Trim();
            pSeries->SetPatientLabel(label);
        }
        pSeries->AddDicomFile(pFile, true);
    }
    return static_cast<unsigned long>(vFiles.size());
}

bool SeriesLoadThread::Finish()
{
    if (bDone || !bFinished) return false;
    if (m_thread.joinable()) m_thread.join();
    TakeFiles();
    bDone = true;
    if (pSeries && pSeries->GetFrameCount() > 0)
    {
        pSeries->FinishAddFiles();
        pSeries->SearchForScoutLocalizer(pRecord);
    }
    return true;
}
