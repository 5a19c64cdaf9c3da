#include "SeriesLoadThread.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "LoadImageFile.h"
#include "MCImage.h"
#include "PlatformShims.h"
#include "ReadCancel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

std::vector<std::unique_ptr<SeriesLoadThread>> g_vSeriesThreads;

namespace
{
// How far from the active frame a newly added frame keeps its decoded image: a screen of tiles and the
// frames the user steps to next.
constexpr unsigned long kDecodedNearActive = 8;

// The decoded bytes a worker may hold in files the series has not taken yet.
constexpr size_t kPendingDecodedBytes = size_t(4) << 20;

// The frames from `first` on give their decoded images back unless near the active frame: a disc's
// frames would otherwise hold every image twice, stored and decoded.
void ReleaseFarImages(CDicomSeries& series, unsigned long first)
{
    const long long active = std::max(series.GetActiveFrame(), 0);
    for (unsigned long n = first; n < series.GetFrameCount(); ++n)
        if (CDicomFrame* pFrame = series.GetFrame(n);
            pFrame && pFrame->GetCreateSingleImage() &&
            std::llabs(static_cast<long long>(n) - active) > static_cast<long long>(kDecodedNearActive))
            pFrame->DiscardImage();
}
} // namespace

SeriesLoadThread::SeriesLoadThread(CDicomDir* dir, CDicomDirSeries* record, CDicomSeries* series,
                                   int position)
    : pDir(dir), pRecord(record), pSeries(series), nPosition(position)
{
}

SeriesLoadThread::SeriesLoadThread(const CString& filePath)
    : pDir(nullptr), pRecord(nullptr), pSeries(nullptr), nPosition(-1), bSingleFile(true),
      strFilePath(filePath)
{
}

SeriesLoadThread::SeriesLoadThread(std::function<void()> fnReadDirectory)
    : pDir(nullptr), pRecord(nullptr), pSeries(nullptr), nPosition(-1), bSingleFile(true),
      fnRead(std::move(fnReadDirectory))
{
}

std::function<void(const std::atomic<bool>& keepGoing)> SeriesLoadThread::s_fnBeforeFileRead;
std::function<void(const SeriesLoadThread& load)> SeriesLoadThread::s_fnAfterFileRead;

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

namespace
{
// A plain file is read up to its pixel data, which stays in the file until a frame is first shown; a
// protected one can only be read whole, decrypted.
CDicomFile* ReadRecordFile(const CStringA& path, const CStringA& password)
{
    if (path.IsEmpty()) return nullptr;
    if (CDicomFile::IsEncryptedFile(path)) return CDicomFile::ReadFile(path, password);
    auto pFile = std::make_unique<CDicomFile>();
    if (!pFile->ReadFileDeferringPixels(path) || pFile->GetTagCount() <= 7) return nullptr;
    pFile->CreatePathStrings(path);
    return pFile.release();
}
} // namespace

unsigned LoadSeriesThreadProc(SeriesLoadThread* pLoad)
{
    // A stop ends the file being parsed too, not only the load after it: a large file would otherwise
    // hold a quit for as long as its parse takes.
    const ReadCancelScope cancel(pLoad->bKeepGoing);
    if (pLoad->bSingleFile)
    {
        if (pLoad->bKeepGoing && SeriesLoadThread::s_fnBeforeFileRead)
            SeriesLoadThread::s_fnBeforeFileRead(pLoad->bKeepGoing);
        // A file's load stopped by now still goes to the read, which ends at its first look as
        // cancelled; a directory's is not begun (listing a folder is not cut short).
        if (pLoad->fnRead)
        {
            if (pLoad->bKeepGoing) pLoad->fnRead();
        }
        else
        {
            // JPEG 2000 and 16-bit TIFF pictures become one-frame series; anything they refuse is
            // tried as DICOM.
            if (pLoad->bKeepGoing) pLoad->pImage.reset(LoadImageFile(pLoad->strFilePath));
            if (!pLoad->pImage)
                pLoad->pFile.reset(CDicomSeries::ReadFileToOpen(CStringA(pLoad->strFilePath.ToUtf8().c_str()),
                                                                pLoad->strProblem));
        }
        if (SeriesLoadThread::s_fnAfterFileRead) SeriesLoadThread::s_fnAfterFileRead(*pLoad);
        pLoad->bFinished = true;
        return 0;
    }
    CDicomDirSeries* pRecord = pLoad->pRecord;
    const CStringA folder = pRecord ? pRecord->GetPath() : CStringA();
    CStringA password = pLoad->pDir ? pLoad->pDir->GetPassword() : CStringA();
    const unsigned long nFiles = pRecord ? pRecord->GetFileCount() : 0;
    for (unsigned long i = 0; i < nFiles && pLoad->bKeepGoing; ++i)
    {
        // Names on a disc are untrusted: the path resolves inside the file set or not at all.
        const CStringA path = CDicomSeries::GetRecordFilePath(pRecord, folder, i);
        std::unique_ptr<CDicomFile> pFile(ReadRecordFile(path, password));
        if (!pFile || pFile->GetTagCount() <= 7)
        {
            // A stop during the read is no fault of the file.
            if (pLoad->bKeepGoing) pLoad->vUnread.push_back(i);
            continue;
        }
        pFile->CreatePathStrings(path);
        // The window module goes first, as the series' own adding does, so the images get the file's
        // window.
        pFile->UpdateWindowModule(*pFile);
        // Frames whose pixels stayed in the file decode when first shown, except the series' first one,
        // decoded here for its thumbnail and first picture. A file read whole holds its pixels anyway:
        // decoding it here keeps the user-interface thread free.
        size_t nDecoded = 0;
        const int nDecode = !pFile->IsPixelDataDeferred() ? pFile->m_nFrames : i == 0 ? 1 : 0;
        for (int k = 0; k < nDecode && pLoad->bKeepGoing; ++k)
            if (MCImage* pImage = pFile->GetImage(static_cast<unsigned>(k)))
                nDecoded += pImage->GetImageSize();
        HANDLE hMutex = pLoad->pDir ? pLoad->pDir->GetMutex() : nullptr;
        if (hMutex) WaitForSingleObject(hMutex, INFINITE);
        pLoad->m_vPending.push_back(pFile.release());
        pLoad->m_nPendingBytes += nDecoded;
        if (hMutex) ReleaseMutex(hMutex);
        if (pLoad->bOnUserThread) pLoad->TakeFiles();
        // The worker keeps no more than a bound of decoded frames ahead of the series taking them.
        while (pLoad->m_nPendingBytes > kPendingDecodedBytes && pLoad->bKeepGoing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    m_nPendingBytes = 0;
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
        const unsigned long nBefore = pSeries->GetFrameCount();
        // A file read whole gives its decoded frames to the series; the others are made when shown, from
        // the pixels still in the file (or the image decoded ahead in its slot).
        pSeries->AddDicomFile(pFile, !pFile->IsPixelDataDeferred());
        ReleaseFarImages(*pSeries, nBefore);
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
