// The work of the batch anonymisation, callable without its window: one file read, anonymised by the
// switches, a template and the pixel rectangles, given new UIDs when asked, written and logged; the
// study mode that anonymises folder by folder, patient by patient with automatic names and writes each
// folder's DICOMDIR of the outputs; and the log file of a run.
#pragma once

#include "CDateTimeValue.h"
#include "CRect.h"
#include "CStringA.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDicomDir;
class CDicomFile;

// One file written by a run: both paths, both sizes (0 when unknown) and when it was written.
struct tagANONYMIZE_LOG_DATA
{
    CStringA strInputPath;
    int64_t nInputSize = 0;
    CStringA strOutputPath;
    int64_t nOutputSize = 0;
    CDateTimeValue date;
};

class BatchAnonymizing
{
  public:
    BatchAnonymizing();
    ~BatchAnonymizing();
    BatchAnonymizing(const BatchAnonymizing&) = delete;
    BatchAnonymizing& operator=(const BatchAnonymizing&) = delete;

    // ---- what every file of a run is given ----
    CDicomFile* pTemplate = nullptr; // not owned
    std::array<CRect, 8> rcRect{};
    bool bOnlyTemplateFields = false;
    // The local time a written file is stamped with in the log; tests fix it.
    std::function<CDateTimeValue()> now = &CDateTimeValue::GetCurrentDateTime;
    // Writes the anonymised file to the output path; true only for a complete write. By default the
    // batch windows' writer, which replaces an existing file only once the new one is whole.
    std::function<bool(CDicomFile& file, const CStringA& output)> write;

    std::vector<tagANONYMIZE_LOG_DATA> logData;

    // Empties the log and forgets the new UIDs of the last run.
    void beginRun();

    // Reads, anonymises and writes one file; `fileNumber` is what a template's SOP Instance UID is
    // numbered with. With a name and ID they replace the patient's. True when the output was written (then it
    // is in logData); false when the file could not be read, its rectangles could not be painted or
    // the write failed: nothing is logged then, and a source replaced in place is left as it was.
    bool anonymizeFile(const CStringA& source, const CStringA& output, unsigned int fileNumber,
                       const CStringA* patientName = nullptr, const CStringA* patientID = nullptr);

    // The file mode's new UIDs (switch 37) for the scanned files, grouped by patient, study and series
    // before the first file is done; nothing when the switch is off.
    void planFiles(const std::vector<std::string>& paths);

    // ---- the study mode ----
    // The chosen folder first, then every folder below it in walk order (only its direct subfolders
    // when not `includeSubdirectories`). Links to folders are neither listed nor entered.
    static std::vector<CStringA> scanForFolders(const CStringA& root, bool includeSubdirectories);

    // Groups the files lying directly in each folder into patients, studies and series (and plans their
    // new UIDs when switch 37 is on); the total number of files grouped.
    unsigned long prepareStudies(const std::vector<CStringA>& folders);

    struct StudyRun
    {
        // Asked before each folder, patient, study, series and file.
        std::function<bool()> isCanceled;
        // File n (from 1) of the total is next.
        std::function<void(unsigned long n, unsigned long total)> progress;
        // The output path for a source, or empty when the file is to be skipped (the overwrite question).
        std::function<CStringA(const CStringA& source)> outputFor;
        // A file was done: its source path.
        std::function<void(const CStringA& source)> done;
    };
    struct StudyResult
    {
        size_t done = 0;
        bool canceled = false;
        // The automatic name and ID of the last patient in hand (empty with switch 36 off).
        CStringA patientName, patientID;
        // Per folder whose DICOMDIR was written: the names its writer reported as breaking the media
        // file-name rules (outputs that could not be renamed to file IDs, files in folders of such names).
        std::vector<CStringA> nonConformingNames;
        // Folders whose DICOMDIR could not be written (the old one, if any, stays).
        std::vector<CStringA> failedDicomdirs;
    };
    // Anonymises the prepared folders, with automatic names per patient when switch 36 is on, and writes
    // each folder's DICOMDIR of the files done there (also the folder in hand when cancelled).
    StudyResult anonymizeStudies(const StudyRun& run);
    unsigned long preparedTotal() const { return m_nTotal; }

    // The folder's DICOMDIR listing the outputs (full paths inside the folder). A DICOMDIR already
    // there is kept as DICOMDIR.old first; when that copy cannot be made the old one stays and nothing
    // is written.
    static bool writeDicomdir(const CStringA& folder, const std::vector<CStringA>& outputs,
                              std::vector<CStringA>* nonConformingNames = nullptr);
    // Renames the new outputs of a folder whose names are no media file IDs ("CT_small_anon.dcm") to
    // numbered ones not taken in their folder (FILE0001 ...), as the disc writer names its files, so the
    // folder's DICOMDIR names them by conforming IDs; files anonymised in place (output = source) keep
    // their names. Returns the outputs' paths after it; the log follows the renamed ones.
    std::vector<CStringA> renameToFileIDs(const CStringA& folder, const std::vector<CStringA>& sources,
                                          const std::vector<CStringA>& outputs);

    // ---- the log file ----
    // The bytes of the log file for the entries.
    static std::string logText(const std::vector<tagANONYMIZE_LOG_DATA>& entries);
    // Writes "logfile.txt" into the folder when there are entries, replacing an older one; false when
    // it could not be written. The entries are dropped either way.
    bool saveLogData(const CStringA& folder);

  private:
    struct Trees;
    std::unique_ptr<Trees> m_trees;
    unsigned long m_nTotal = 0;
    struct NewUIDs;
    std::unique_ptr<NewUIDs> m_uids;
};
