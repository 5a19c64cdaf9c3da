// The in-memory media directory of a DICOM file set: patients, studies, series and image records,
// built from a DICOMDIR or from files and written back as a DICOMDIR.
#pragma once

#include "CDicomDirPatient.h"
#include "CDicomDirWriteReport.h"
#include "CStringA.h"
#include "PlatformShims.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class CDicomHeader;
class CFileNames;

class CDicomDir
{
  public:
    CDicomDir();
    CDicomDir(const CDicomDir& source);
    CDicomDir& operator=(const CDicomDir& source);
    virtual ~CDicomDir();

    // Deletes records and record data sets; folder and password stay.
    void ClearMemory();
    void Clear() { ClearMemory(); }

    CStringA GetPath() const { return m_strPath; }
    void SetPath(const CStringA& path) { m_strPath = path; }
    CStringA GetPassword() const { return m_strPassword; }
    // Whether the tree's file names were gathered by walking a folder the user chose, whose links may
    // lead anywhere (true), or came from a DICOMDIR, whose names must stay inside its folder (false).
    bool GetFollowsLinks() const { return m_bFollowsLinks; }
    // Called by the builders from file names after each file they tried, with the count tried and the
    // count in all; false stops the build there, keeping the files read so far. Empty: no calls.
    using FileProgress = std::function<bool(unsigned long tried, unsigned long total)>;
    void SetFileProgress(FileProgress progress) { m_fileProgress = std::move(progress); }
    void SetFollowsLinks(bool follows) { m_bFollowsLinks = follows; }
    // The full path of one of the tree's file names under the folder; empty when the name may not be
    // opened (unsafe, or a DICOMDIR's name whose file lies outside the folder).
    CStringA ResolveFileName(const CStringA& folder, const CStringA& name) const;
    void SetPassword(const CStringA& password) { m_strPassword = password; }
    // Overwrites the password's characters, then empties it: for when the files are read.
    void WipePassword();
    HANDLE GetMutex() const { return m_hMutex; }

    unsigned long GetPatientCount() const;
    CDicomDirPatient* GetPatient(unsigned long i) const;
    unsigned long GetHeaderCount() const;
    CDicomHeader* GetHeader(unsigned long i) const;
    // The k-th study or series counting through the whole tree.
    CDicomDirStudy* GetStudy(unsigned long k) const;
    CDicomDirSeries* GetSeries(unsigned long k) const;
    CDicomDirSeries* GetSeries(unsigned long p, unsigned long s, unsigned long r) const;

    bool SetCurrentSeries(unsigned long p, unsigned long s, unsigned long r);
    CDicomDirSeries* GetCurrentSeries() const;
    uint64_t GetActivePatient() const { return m_nActivePatient; }
    uint64_t GetActiveStudy() const { return m_nActiveStudy; }
    uint64_t GetActiveSeries() const { return m_nActiveSeries; }

    CDicomDirPatient* GetLastPatient() const { return m_pLastPatient; }
    CDicomDirStudy* GetLastStudy() const { return nullptr; }
    CDicomDirSeries* GetLastSeries() const { return nullptr; }

    bool HasEncryptedSeries() const;
    unsigned long GetEncodedFileNameCount() const { return (unsigned long)m_vEncodedFileNames.size(); }
    CStringA GetEncodedFileName(unsigned long i) const;

    void RemovePatient(CDicomDirPatient* patient);
    void RemoveStudy(CDicomDirStudy* study);
    void RemoveSeries(CDicomDirSeries* series);

    // This tree becomes a copy of series r of study s of patient p of source.
    void CreateSubDir(CDicomDir& source, unsigned long p, unsigned long s, unsigned long r);

    // ---- building (CDicomDirBuild.cpp) ----
    bool CreateFromDICOMDIR(CStringA folder, CStringA name);
    void CreateFromDICOMDIR(CStringA folder, CDicomHeader* dicomdir);
    void FillStudies();
    // The builders from files answer false when a password-protected file did not open with the
    // tree's password (GetFailedFileNames lists them); the other files are still grouped.
    bool CreateFromPath(CStringA folder, bool recursive, CStringA templatePath, bool upperLevel);
    bool CreateFromFileNames(CFileNames& names, CStringA templatePath);
    bool CreateFromFileNames(CStringA root, CFileNames& names, CStringA templatePath);
    void CreateFromFileNames(std::vector<CStringA>& paths);
    bool CreateFromFile(CStringA folder, const CStringA& name);
    void CreateFromFiles(std::vector<CDicomFile*> files);
    void AddDicomFile(CDicomFile* file, bool keep);
    void AddDicomFiles(std::vector<CDicomFile*> files, bool keep);
    void ReorderPatientFiles();

    // Names of the last build's files that did not decrypt with the tree's password.
    const std::vector<CStringA>& GetFailedFileNames() const { return m_vFailedFileNames; }
    // Referenced File IDs of the last DICOMDIR read that were refused because they could leave
    // the file-set folder (absolute, drive letter, "..", a link out of it), or name something there
    // that is no file (a device, a pipe, a folder), whose reading could block or never end.
    const std::vector<CStringA>& GetRefusedFileIDs() const { return m_vRefusedFileIDs; }
    enum class FileIDRefusal
    {
        LeavesFolder,
        NotAFile,
    };
    // Why each of GetRefusedFileIDs was refused, in the same order.
    const std::vector<FileIDRefusal>& GetFileIDRefusals() const { return m_vFileIDRefusals; }

    // ---- writing (CDicomDirWrite.cpp) ----
    // Writes dir's folder + "DICOMDIR" (encrypted when the tree has a password); true when the
    // file was written. The report, when given, lists what deserves attention.
    static bool CreateDICOMDIRFile(CDicomDir& dir, bool useLengths, CDicomDirWriteReport* report = nullptr);

    // Process-wide switches of the builders. The user interface sets them while series-loading threads
    // may read them, so each is read and written whole.
    static std::atomic<bool> m_bSeriesPerMGFile;
    static std::atomic<bool> m_bOneSeriesPerMGFile;
    static std::atomic<bool> m_bSeriesPerUSFile;
    static std::atomic<bool> m_bOneSeriesPerUSFile;
    static bool m_bUseSizesInDICOMDIR;

  protected:
    void CopyFrom(const CDicomDir& source);
    void SetFolderText(const CStringA& folder);
    // Groups one file into the tree under the given record name.
    void GroupFile(CDicomFile* file, const CStringA& fileName, const CStringA& pathFileName, bool keep,
                   CDicomHeader* seriesTemplate);
    bool BuildFromNames(CFileNames& names, CStringA templatePath, bool decrypt);

    HANDLE m_hMutex = nullptr;
    CStringA m_strPath;
    std::vector<CDicomDirPatient*> m_vPatients;
    std::vector<CDicomHeader*> m_vHeaders;
    std::vector<CStringA> m_vEncodedFileNames;
    uint64_t m_nActivePatient = 0;
    uint64_t m_nActiveStudy = 0;
    uint64_t m_nActiveSeries = 0;
    CStringA m_strPassword;
    bool m_bFollowsLinks = false;
    FileProgress m_fileProgress;
    CDicomDirPatient* m_pLastPatient = nullptr;
    std::vector<CStringA> m_vFailedFileNames;
    std::vector<CStringA> m_vRefusedFileIDs;
    std::vector<FileIDRefusal> m_vFileIDRefusals;
};
