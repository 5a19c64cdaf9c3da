// Loading every series of a DICOMDIR, one series after the other on the main thread: each series is
// first an empty entry of the document, then its files are read into it, the run loop turning between
// series so that each shows as soon as its files are in.
#pragma once

#include "CStringA.h"
#include "PlatformShims.h"

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

class CDicomDir;
class CDicomDirSeries;
class CDicomFile;
class CDicomSeries;
class DICOMDocument;

// One series to load.
struct CSeriesLoadJob
{
    CSeriesLoadJob(CDicomDirSeries* record, CDicomSeries* series, const CStringA& password);
    // Wipes the password.
    ~CSeriesLoadJob();
    CSeriesLoadJob(const CSeriesLoadJob&) = delete;
    CSeriesLoadJob& operator=(const CSeriesLoadJob&) = delete;

    CDicomDirSeries* m_pDirSeries; // not owned; the loader completes some of its fields
    CDicomSeries* m_pLoadSeries;   // not owned; held by a wrapper of the document
    CStringA m_strPassword;        // the DICOMDIR's password, empty when it has none
    unsigned char m_bDone = 0;
    unsigned char m_bRun = 1;
};

// The jobs in the order they were appended, and the mutex held while a file joins its series.
extern std::vector<std::unique_ptr<CSeriesLoadJob>> g_vcSeriesLoadJobs;
extern HANDLE g_mutexLoadSeries;

// Reads every file of the job's series into its core series (skipping missing, unreadable, undecryptable
// and encrypted-without-password files and objects of 7 or fewer elements), writes the series' patient
// label, finishes the series and marks the job done. Returns 0.
unsigned LoadSeriesThreadProc(CSeriesLoadJob* job);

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
    // Asks every unfinished job to stop, finishes the ones not yet loaded without reading their files,
    // and deletes all jobs. Safe to call from a run-loop pass between two series of LoadAll.
    void StopAll();

    // For every series record of the DICOMDIR in order: a core series made from the record, wrapped
    // and appended to the document without thumbnail, and its job appended. Returns how many.
    static unsigned long AddSeriesOfDICOMDIR(CDicomDir* dir, DICOMDocument& document);
    // Loads the jobs not yet done from the first, calling afterEachSeries after each (where the shell
    // makes the thumbnails, calls IsRunning and lets the run loop turn). Stops when StopAll ended the
    // jobs; the finished jobs are deleted at the end.
    void LoadAll(const std::function<void()>& afterEachSeries);
};
