// One connection to the study database, with every operation that reads or writes its rows and the
// folder tree of stored files beside it. Each task makes its own object; objects are never shared
// between threads.
#pragma once

#include "CStringA.h"
#include "NSDBPatient.h"

#include <cstdint>
#include <vector>

struct sqlite3;
class CDicomFile;
class CDicomDirPatient;
class CDicomDirStudy;
class CDicomDirSeries;
class IDicomSeriesFiles;
class MCServiceLog;
class MCTransferredSeries;

class NSSQLServer
{
  public:
    NSSQLServer() = default;
    ~NSSQLServer();
    NSSQLServer(const NSSQLServer&) = delete;
    NSSQLServer& operator=(const NSSQLServer&) = delete;

    // ---- connection (NSSQLServer.cpp) ----
    // Opens an existing database file; a missing file is not created. The second text (the image
    // folder, by the callers' habit) is not used.
    bool Open(const CStringA& path, const CStringA& imageFolder);
    // The same with the database file of the network settings.
    bool Open(const CStringA& imageFolder);
    void Close();
    bool IsConnected() const { return m_bConnected; }
    sqlite3* GetSQLiteDB() const { return m_pDB; }

    // ---- folder tree (NSSQLServerFolders.cpp) ----
    // Names fit for folders and stored values: the byte form blanks ^ \ / : < > * " ' ? |, the
    // platform form (UTF-8 text; null gives empty) the same but \ and '; both trim.
    static CStringA GetValidString(const CStringA& text);
    static CStringA GetValidString(const CStringA* text);
    // The name under which a UID becomes a file or folder: the UID itself when it is digits and dots
    // in non-empty components, at most 64 bytes; otherwise a name derived from it that no UID can
    // have, the same for the same UID.
    static CStringA GetSafeUIDName(const CStringA& uid);
    // The root of the tree (the image folder of the settings) ending with "/".
    static CStringA GetImageRoot();

    bool CreatePatientDBFolder(CDicomFile* file, CStringA& path, CStringA& error);
    bool CreatePatientDBFolder(CDicomDirPatient* patient, bool newFolder, CStringA& path, CStringA& error);
    bool CreatePatientDBFolder(IDicomSeriesFiles* series, CStringA& path, CStringA& error);
    bool CreateStudyDBFolder(CDicomFile* file, const CStringA& patientFolder, CStringA& path,
                             CStringA& error);
    bool CreateStudyDBFolder(CDicomDirStudy* study, const CStringA& patientFolder, CStringA& path,
                             CStringA& error);
    bool CreateStudyDBFolder(IDicomSeriesFiles* series, const CStringA& patientFolder, CStringA& path,
                             CStringA& error);
    bool CreateSeriesDBFolder(CDicomFile* file, const CStringA& studyFolder, CStringA& path, CStringA& error);
    bool CreateSeriesDBFolder(CDicomDirSeries* series, const CStringA& studyFolder, CStringA& path,
                              CStringA& error);
    bool CreateSeriesDBFolder(IDicomSeriesFiles* series, const CStringA& studyFolder, CStringA& path,
                              CStringA& error);

    // ---- record upserts and counts (NSSQLServerRecords.cpp) ----
    bool CreatePatientDBRecord(CDicomFile* file, const CStringA& patientFolder, long long& patientKey);
    bool CreateStudyDBRecord(CDicomFile* file, const CStringA& studyFolder, long long patientKey,
                             long long& studyKey);
    bool CreateSeriesDBRecord(CDicomFile* file, const CStringA& seriesFolder, long long studyKey,
                              unsigned long fileCount, unsigned long frameCount, signed char isLink,
                              long long& seriesKey);
    bool CreateImageDBRecord(CDicomFile* file, const CStringA& seriesFolder, long long seriesKey,
                             long long& imageKey);
    bool UpdateImagesInSeries(long long seriesKey);
    bool UpdateSeriesInStudy(long long studyKey);
    void FindSeriesCountAndModalities(long long studyKey, int& seriesCount, int& fileCount, int& frameCount,
                                      CStringA& modalities);
    // The PATIENT row's name and ID for a data set: decoded, cleaned, "Anonymous" and "SN000001" when
    // empty.
    static void GetPatientIdentity(CDicomFile* file, CStringA& name, CStringA& patientID);

    // ---- filing (NSSQLServerFiling.cpp) ----
    // Writes the data set to the path in the encoding the received syntax and the compression settings
    // ask for; the file appears whole or not at all. Uses no connection.
    static bool WriteFile(CStringA transferSyntax, CDicomFile* file, CStringA& path);
    // The file and its IMAGE row together: the data set is written under a temporary name in the series
    // folder and renamed to its own name inside the transaction that writes the row, so that either
    // both are new or neither is and an older copy stays.
    bool StoreImage(CStringA transferSyntax, CDicomFile* file, const CStringA& seriesFolder,
                    long long seriesKey, long long& imageKey, CStringA& storedPath);

    // ---- transferred series (NSSQLServerTransfer.cpp) ----
    void UpdateTransferredSeries(MCServiceLog* service, std::vector<CDicomFile*>& files,
                                 std::vector<std::vector<MCTransferredSeries>>& studies,
                                 std::vector<CStringA>& folders, CStringA& error);

  private:
    // The PATIENT row exactly matching name and ID: its key and folder; false when there is none.
    bool FindPatientRow(const CStringA& name, const CStringA& patientID, long long& key, CStringA& folder);
    bool MakePatientFolder(const CStringA& name, const CStringA& rowName, const CStringA& rowID,
                           bool reuseOwned, CStringA& path, CStringA& error);
    static bool MakeChildFolder(const CStringA& parent, const CStringA& uid, const char* missingText,
                                const char* failedFormat, CStringA& path, CStringA& error);
    bool UpsertImage(CDicomFile* file, const CStringA& seriesFolder, long long seriesKey,
                     long long& imageKey);

    sqlite3* m_pDB = nullptr;
    bool m_bConnected = false;
};

// Files one received data set (Part 10 data set bytes without meta group, in the given transfer
// syntax) into the tree and the database; lines of what happened are appended to the report.
bool WriteFileToDatabase(MCServiceLog* service, class MCNetData* data, CStringA transferSyntax,
                         CDicomFile*& file, CStringA& report);
// True when a compression setting applies to the data set received in that syntax.
bool FileNeedTransform(CDicomFile* file, CStringA& transferSyntax);
// Recounts the series the data sets were filed into and hands them back grouped by study.
bool UpdateTransferredSeries(MCServiceLog* service, std::vector<CDicomFile*>& files,
                             std::vector<std::vector<MCTransferredSeries>>& studies,
                             std::vector<CStringA>& folders, CStringA& error);
