#include "DICOMDIRThread.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "PasswordContainer.h"
#include "Utility.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

std::vector<std::unique_ptr<CSeriesLoadJob>> g_vcSeriesLoadJobs;
// A tree that serves only for its mutex, made before the handle is taken from it.
static CDicomDir g_dirLoadSeries;
HANDLE g_mutexLoadSeries = g_dirLoadSeries.GetMutex();

namespace
{
// Bumped whenever the job list is emptied, so that a loop over it notices.
unsigned long g_nJobGeneration = 0;

void Wipe(CStringA& text)
{
    if (text.GetLength() > 0) OPENSSL_cleanse(text.GetBuffer(), size_t(text.GetLength()));
    text.Empty();
}

void DeleteAllJobs()
{
    g_vcSeriesLoadJobs.clear();
    ++g_nJobGeneration;
}

// Reads the file at the path into a new file object, decrypting it with the password; null when the
// file is missing, empty, protected without a (right) password, or not a usable DICOM object.
CDicomFile* ReadSeriesFile(const CStringA& path, const CStringA& password)
{
    if (path.IsEmpty() || ::access(path, F_OK) != 0) return nullptr;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (!ReadBinaryFile(path, data, size) || !data || size == 0)
    {
        free(data);
        return nullptr;
    }
    CDicomFile* file = nullptr;
    if (IsPasswordContainer(data, size))
    {
        // A protected file is only ever read decrypted; without a password it is skipped.
        if (!password.IsEmpty())
        {
            unsigned char* plain = nullptr;
            unsigned long plainSize = 0;
            DecryptFile(data, size, password.GetString(), plain, plainSize);
            if (plain && plainSize) file = new CDicomFile(plain, plainSize, false);
            FreeDecryptedBuffer(plain, plainSize);
        }
    }
    else
        file = new CDicomFile(data, size, false);
    free(data);
    if (file && file->GetTagCount() <= 7)
    {
        delete file;
        file = nullptr;
    }
    if (file) file->CreatePathStrings(path);
    return file;
}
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

unsigned LoadSeriesThreadProc(CSeriesLoadJob* job)
{
    if (!job) return 0;
    CDicomDirSeries* record = job->m_pDirSeries;
    CDicomSeries* series = job->m_pLoadSeries;
    if (!record || !series)
    {
        Wipe(job->m_strPassword);
        job->m_bDone = 1;
        return 0;
    }
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const CStringA folder = record->GetPath();
    for (unsigned long i = 0; i < record->GetFileCount(); ++i)
    {
        if (!job->m_bRun) break;
        // Names on a disc are not trusted: the path stays inside the file set or is empty.
        const CStringA path = CDicomSeries::GetRecordFilePath(record, folder, i);
        CDicomFile* file = ReadSeriesFile(path, job->m_strPassword);
        if (!file) continue;
        // The scout search at the end needs these; a DICOMDIR may leave them out.
        if (record->GetFrameOfReferenceUID() == "")
            record->SetFrameOfReferenceUID(file->GetFrameOfReferenceUID());
        if (record->GetImageType(i) == "") record->SetImageType(i, file->GetImageType());
        const CStringA label = PatientLabelOfFile(file, today);
        CMutexLock lock(g_mutexLoadSeries);
        series->SetPatientLabel(label);
        // The flag follows the DICOMDIR index; only the first file keeps its picture for the thumbnail.
        series->AddDicomFile(file, i == 0);
        if (i > 0) file->DiscardImage(0);
    }
    // The password is not needed once the files are read.
    Wipe(job->m_strPassword);
    {
        CMutexLock lock(g_mutexLoadSeries);
        series->FinishAddFiles();
        series->SearchForScoutLocalizer(record);
    }
    job->m_bDone = 1;
    return 0;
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
    for (const auto& job : g_vcSeriesLoadJobs)
    {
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
                ++added;
            }
        }
    }
    return added;
}

void CDICOMDIRThread::LoadAll(const std::function<void()>& afterEachSeries)
{
    const unsigned long generation = g_nJobGeneration;
    for (size_t i = 0; generation == g_nJobGeneration && i < g_vcSeriesLoadJobs.size(); ++i)
    {
        // A job loading on its own thread is that thread's.
        if (g_vcSeriesLoadJobs[i]->m_bDone || g_vcSeriesLoadJobs[i]->m_bHasThread) continue;
        LoadSeriesThreadProc(g_vcSeriesLoadJobs[i].get());
        // The pass may delete the jobs (IsRunning after the last one, StopAll at a quit).
        if (afterEachSeries) afterEachSeries();
    }
    // Finished jobs refer to series and records that may go soon: they go first.
    IsRunning();
}
