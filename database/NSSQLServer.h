// One connection to the study database, with every operation that reads or writes its rows and the
// folder tree of stored files beside it. Each task makes its own object; objects are never shared
// between threads.
#pragma once

#include "CStringA.h"
#include "DatabaseSearch.h"
#include "NSDBPatient.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
class CDicomFile;
class CDicomDirPatient;
class CDicomDirStudy;
class CDicomDirSeries;
class IDicomSeriesFiles;
class MCServiceLog;
class MCTransferredSeries;
class MCNetFieldArray;
class CCStoreData;
class QueryKeys;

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
    // Copies what the write-ahead log holds into the database as far as no reader needs it, without
    // waiting for anyone; for a connection that wrote much, once it is done.
    void CheckpointLog();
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
    // The same with the ID as the data set has it (decoded, the blanks around it dropped), which
    // completes the identity: IDs that differ only in characters the cleaning blanks ("12/34" and
    // "12 34") are two patients.
    static void GetPatientIdentity(CDicomFile* file, CStringA& name, CStringA& patientID, CStringA& idAsSent);

    // ---- filing (NSSQLServerFiling.cpp) ----
    // Writes the data set to the path in the encoding the received syntax and the compression settings
    // ask for; the file appears whole or not at all. Uses no connection.
    static bool WriteFile(CStringA transferSyntax, CDicomFile* file, CStringA& path);
    // Mends what filings cut short (by a kill) left in the folder tree of the stored files: their
    // temporary files and the links that held an older copy go once the process that made them is
    // gone, and an object whose file was renamed into its series folder before the kill but whose row
    // was not committed gets its IMAGE row, so that rows and files agree again.
    static void RemoveInterruptedWrites(const CStringA& imageFolder);
    // The file and its IMAGE row together: the data set is written under a temporary name in the series
    // folder and renamed to its own name inside the transaction that writes the row, so that either
    // both are new or neither is and an older copy stays.
    bool StoreImage(CStringA transferSyntax, CDicomFile* file, const CStringA& seriesFolder,
                    long long seriesKey, long long& imageKey, CStringA& storedPath);
    // The series the last data set filed through this connection went into, with the keys of its rows
    // and its folder: the next data set of the same patient, study and series is filed there without
    // looking the three rows and folders up again.
    struct FiledSeries
    {
        CStringA patientName, patientID, studyUID, seriesUID, seriesFolder;
        long long studyKey = 0, seriesKey = 0;
        CStringA patientIDAsSent;
    };
    FiledSeries& LastFiledSeries() { return m_lastFiled; }
    // Notes, inside the caller's transaction, that this connection files into the series (a series
    // looked up again is noted again, which costs nothing when the note is there): a kill before the
    // connection closes leaves the note, and the next start looks through the folders of noted series
    // only (RemoveInterruptedWrites). Close() takes the connection's notes back.
    bool NoteFilingInSeries(long long seriesKey);
    // Makes the unnamed file the next received object of the last filed series is written into, while
    // nothing waits for it (after an answer has gone), so that its filing need not make one. The file
    // is kept with the identity of the folder it is in; Close() drops it.
    void PrepareNextFile();
    struct SpareFile
    {
        int fd = -1;
        std::string folder;
        unsigned long long device = 0, inode = 0;
        // The folder, held open while files go into it, so that each next file is made in it without
        // its path looked up again.
        int folderFd = -1;
        // Set when the look whether the series folder is still there found this very folder, so that
        // the filing need not look again before it takes the file.
        bool checked = false;
        // The first `written` bytes of the data set arriving now lie in the file from `dataStart` on,
        // behind the room left for its meta group.
        size_t written = 0, dataStart = 0;
    };
    SpareFile& GetSpareFile() { return m_spare; }
    // Whether a data set that has `size` bytes so far would have some of them written ahead
    // (WriteAhead) now.
    bool WriteAheadDue(size_t size) const;
    // Writes the bytes of the data set of a C-STORE request that have arrived so far into the file
    // made ahead, while the rest is still coming: the filing then has only the tail
    // and the meta group to write. The meta group's room is reckoned from the request's SOP class
    // and instance; the filing writes the file anew when the data set's own differ in length.
    // The bytes are the data set's that arrives now: whatever an earlier message left written ahead
    // is dropped (DropWrittenAhead) before the next one is read.
    void WriteAhead(const std::vector<uint8_t>& dataSet, const CStringA& sopClass, const CStringA& sopInstance,
                    const CStringA& transferSyntax, const CStringA& sourceAE);
    // Drops the file made ahead when it holds bytes written ahead that no filing took.
    void DropWrittenAhead();

    // ---- searches (NSSQLServerSearch.cpp) ----
    // Patients whose name and ID begin with the given texts (ignoring the case of ASCII letters), born
    // inside the birth-date range and of the sex; an empty value sets no condition and "*" is removed.
    // The ID is the one users are shown: as sent, or cleaned where the row does not know it.
    static DatabaseSearch GetPatientQueryString(const CStringA& name, const CStringA& patientID,
                                                const CStringA& birthDate, const CStringA& sex);
    // The same, limited to patients with a study dated inside the study-date range when it is given.
    static DatabaseSearch GetPatientQueryString(const CStringA& name, const CStringA& patientID,
                                                const CStringA& birthDate, const CStringA& sex,
                                                const CStringA& studyDate);
    // Studies by UID (a "\" list matches each UID), date range, the beginnings of institution,
    // referring physician and accession number, modality codes, and the unread status when asked.
    static DatabaseSearch GetStudyQueryString(signed char unreadOnly, const CStringA& studyUID,
                                              const CStringA& studyDate, const CStringA& institution,
                                              const CStringA& physician, const CStringA& accession,
                                              const CStringA& modalities);
    // The same, of one patient when the key is not 0.
    static DatabaseSearch GetStudyQueryString(signed char unreadOnly, const CStringA& studyUID,
                                              const CStringA& studyDate, const CStringA& institution,
                                              const CStringA& physician, const CStringA& accession,
                                              const CStringA& modalities, long long patientKey);
    // Studies whose MODALITIES_IN_STUDY holds one of the list's codes as a whole code; none for a list
    // without codes.
    static std::optional<DatabaseSearch::Condition> GetModalityFilter(const CStringA& modalities);
    // The window's modality boxes in this order; a box counts when its byte is 1.
    static constexpr int kModalityFlagCount = 11;
    static const char* const kModalityFlagCodes[kModalityFlagCount];

    // The runners append to the list they are given and never clear it; on a closed connection, or a
    // search for another table, they add nothing.
    void FindPatient(const DatabaseSearch& search, std::vector<NSDBPatient>& patients);
    // With the filter on, a study passes when its MODALITIES_IN_STUDY is empty or holds the code of a
    // counted flag as a whole code.
    void FindStudy(const DatabaseSearch& search, signed char filterOn, const signed char* flags,
                   NSDBPatient& patient);
    void FindStudy(const DatabaseSearch& search, signed char filterOn, const signed char* flags,
                   std::vector<NSDBStudy>& studies);
    void FindStudy(const DatabaseSearch& search, std::vector<NSDBStudy>& studies);
    void FindStudy(const CStringA& accessionNumber, const CStringA& studyUID,
                   std::vector<NSDBStudy>& studies);
    NSDBPatient FindPatientOfStudy(NSDBStudy& study);
    // Series of the search appended to the study, each with the study's fields and all its images.
    void FindSeries(const DatabaseSearch& search, NSDBStudy& study);
    void FindSeries(const CStringA& seriesUID, std::vector<NSDBSeries>& series);
    // The study row of the series' STUDY_PRKEY with its patient; an empty record when there is none.
    NSDBStudy FindStudyOfSeries(NSDBSeries& series);
    bool GetSeriesFileNames(long long seriesKey, std::vector<CStringA>& names);
    static CStringA GetSeriesPath(NSDBSeries& series);
    static CStringA GetStudyPath(NSDBSeries& series);
    static CStringA GetPatientPath(NSDBSeries& series);
    static CStringA GetStudyPath(NSDBStudy& study);
    static CStringA GetPatientPath(NSDBStudy& study);

    // ---- deletion and study status (NSSQLServerDeletion.cpp) ----
    // Deletes the series with its images, then its study and its patient once nothing is left under
    // them, all in one transaction; a study that keeps series is recounted. A flag is set when its
    // row's folder may go: the row is gone and no remaining row names that folder. False, with every
    // row kept and the flags false, when the connection is closed or a statement fails.
    bool DeleteSeries(NSDBSeries& series, bool& seriesDeleted, bool& studyDeleted, bool& patientDeleted);
    // The same from a study downwards: its series and images go with it.
    bool DeleteStudy(NSDBStudy& study, bool& studyDeleted, bool& patientDeleted);
    // Writes the record's STUDY_STATUS (0 unread, 1 read) to the study row of its key.
    bool UpdateStudyStatus(NSDBStudy& study);

    // ---- network answers (NSSQLServerQuery.cpp, NSSQLServerRetrieve.cpp) ----
    // The answer identifiers of a C-FIND identifier at PATIENT, STUDY, SERIES or IMAGE level, in
    // patient key order and then database order. The socket descriptor may be null; once it reads -1
    // the search stops and the list ends empty. Nothing happens on a closed connection.
    void SearchDatabase(MCNetFieldArray& query, std::vector<MCNetFieldArray>& answers,
                        const std::atomic<int>* socket);
    // The stored files a C-MOVE or C-GET identifier names, each existing on disk with its SOP Class
    // UID, study by study, series by series.
    void SearchDatabaseForFiles(MCNetFieldArray& query, std::vector<CCStoreData>& files,
                                const std::atomic<int>* socket);

    // ---- transferred series (NSSQLServerTransfer.cpp) ----
    void UpdateTransferredSeries(MCServiceLog* service, std::vector<CDicomFile*>& files,
                                 std::vector<std::vector<MCTransferredSeries>>& studies,
                                 std::vector<CStringA>& folders, CStringA& error);

  private:
    // Series of the search appended to the study with the study's fields; with an image search, the
    // images of each new series that also meet it (each with the series' fields when copyIntoImages).
    bool LoadSeries(const DatabaseSearch& search, const DatabaseSearch* images, bool copyIntoImages,
                    NSDBStudy& study);

    // The patients the keys select (by key order) and their studies that the study keys select,
    // grouped under them; at PATIENT level of a C-FIND no studies. A retrieve takes the Patient ID
    // whole: its files go to another node. False once the socket reads -1.
    bool FindQueryStudies(const QueryKeys& keys, bool forRetrieve, std::vector<NSDBPatient>& patients,
                          std::vector<NSDBStudy>& studies, const std::atomic<int>* socket);

    // Deletes a study's rows (series and images included) and its patient when it has no other
    // study, inside the caller's transaction; false when a statement fails.
    bool DeleteStudyRows(long long studyKey, const CStringA& studyPath, long long patientKey,
                         const CStringA& patientPath, bool& studyDeleted, bool& patientDeleted);

    // The PATIENT row of the cleaned name and ID and the ID as sent: its key and folder; false when
    // there is none. A row filed before the ID as sent was kept is the patient's too, and is taken only
    // when no row has that ID as sent. LookUpPatient hands back the step's result (SQLITE_ROW when
    // found, SQLITE_DONE when not, anything else on failure).
    bool FindPatientRow(const CStringA& name, const CStringA& patientID, const CStringA& idAsSent,
                        long long& key, CStringA& folder);
    int LookUpPatient(const CStringA& name, const CStringA& patientID, const CStringA& idAsSent,
                      long long& key, CStringA& folder);
    bool MakePatientFolder(const CStringA& name, const CStringA& rowName, const CStringA& rowID,
                           const CStringA& idAsSent, bool reuseOwned, CStringA& path, CStringA& error);
    static bool MakeChildFolder(const CStringA& parent, const CStringA& uid, const char* missingText,
                                const char* failedFormat, CStringA& path, CStringA& error);
    bool UpsertImage(CDicomFile* file, const CStringA& seriesFolder, long long seriesKey,
                     long long& imageKey);

    sqlite3* m_pDB = nullptr;
    bool m_bConnected = false;
    FiledSeries m_lastFiled;
    // Whether this connection noted a series, and the name its notes go by.
    bool m_bNotedSeries = false;
    CStringA m_strFilingOwner;
    SpareFile m_spare;
};

// Files one received data set (Part 10 data set bytes without meta group, in the given transfer
// syntax) into the tree and the database; lines of what happened are appended to the report.
// unparsable, when given, tells a data set that could not be read from one that could not be filed.
// A connection, when given, is used (and opened when closed) instead of one of the call's own, so that
// a run of data sets (an association) shares one; it belongs to the caller's thread.
bool WriteFileToDatabase(MCServiceLog* service, class MCNetData* data, CStringA transferSyntax,
                         CDicomFile*& file, CStringA& report, bool* unparsable = nullptr,
                         NSSQLServer* connection = nullptr);
// True when a compression setting applies to the data set received in that syntax.
bool FileNeedTransform(CDicomFile* file, CStringA& transferSyntax);
// The C-FIND answers and the retrieve file list from a connection of their own on the database of the
// network settings; nothing happens when it cannot be opened.
void SearchDatabase(MCNetFieldArray& query, std::vector<MCNetFieldArray>& answers,
                    const std::atomic<int>* socket);
void SearchDatabaseForFiles(MCNetFieldArray& query, std::vector<CCStoreData>& files,
                            const std::atomic<int>* socket);
// Recounts the series the data sets were filed into and hands them back grouped by study. With
// `connection` (the one that filed them, still open) no connection of its own is opened.
bool UpdateTransferredSeries(MCServiceLog* service, std::vector<CDicomFile*>& files,
                             std::vector<std::vector<MCTransferredSeries>>& studies,
                             std::vector<CStringA>& folders, CStringA& error,
                             NSSQLServer* connection = nullptr);
