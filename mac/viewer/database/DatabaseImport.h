// Filing folders, DICOMDIRs and discs into the local study database: copying a file set's series into
// the database folders by SOP Instance UID and writing their rows, or recording files where they lie.
#pragma once

#include "CStringA.h"
#include "MacTypes.h"

#include <functional>
#include <vector>

class CDicomDir;
class CDicomFile;
class CDicomDirSeries;
class CDicomSeries;
class NSSQLServer;

// The platform-string form of the core's MakeValidFileName: the ten characters files cannot hold become
// blanks, blanks and tabs are trimmed, and "." or ".." give an empty text.
NSString MakeValidFileNameText(const NSString& text);
// A value fit for one folder level and decoded with its character set; the fallback when nothing is left.
NSString GetFolderNameText(const CStringA& value, const CStringA& characterSet, const char* vr,
                           const NSString& fallback);
// The patient's name fit for a folder and decoded with its character set; "No patient name" when empty.
NSString GetPatientNameText(const CStringA& name, const CStringA& characterSet);
// The folder kept under "Kelmo Database Folder"; empty when unset.
NSString GetDatabaseFolder();

// Called once a file lies complete in the folder, with the copy written and its name there; false stops
// the writing.
using WrittenFileHandler = std::function<bool(CDicomFile& written, const CStringA& name)>;
// The files of an open series with their current images, each named by its SOP Instance UID (the
// database's safe name for a UID that is no plain UID), then a DICOMDIR of the folder. False at the first
// file that could not be written (or that the handler refused), with no DICOMDIR.
bool WriteSeriesToFolder(CDicomSeries* series, const NSString& folder,
                         const WrittenFileHandler& written = {});

// How filing an open series into the database ended: filed, not filed (no file, incomplete, a file or
// an image row not written), or the step whose folder or row failed.
enum class SeriesFiling
{
    Filed,
    NotFiled,
    PatientFolder,
    StudyFolder,
    SeriesFolder,
    PatientRecord,
    StudyRecord,
    SeriesRecord,
};
// Files an open series as the viewer shows it (edits included) on the open connection: folders and
// rows from its first file, then each file written into the series folder before its image row, so no
// row ever names a file that is not there. Only a series with every file position filled is written.
SeriesFiling FileOpenSeriesToDatabase(CDicomSeries* series, NSSQLServer& sql);
// Copies the files of a file-set series into the folder (ending in "/"), each under its SOP Instance
// UID's safe name, replacing an existing copy only once the new one is complete. False at the first
// failed copy.
bool CopyFileSetSeriesToFolder(CDicomDirSeries* series, const NSString& folder);
// The folder and every folder below it, absolute and ending in "/", depth first, each folder once
// (links into an entered folder are not followed again). The working folder is not changed.
void CollectFolders(const NSString& path, std::vector<NSString>& folders);

// Each folder of the tree as a file set of its own, filed with or without copying; true when every
// import succeeded. The files are read and filed on a thread of their own while a progress window
// counts them one by one; its Cancel stops the work between two files, leaving every row written
// naming a file that is there.
bool ImportFolderTreeToDatabase(const NSString& folder, bool copy);
// Every series whose first file reads gets its folders and rows (copied into the database folders
// with copy); true when all of them were filed.
bool ImportFileSetToDatabase(CDicomDir& fileSet, bool copy);
// A DICOMDIR file's set filed; false when the DICOMDIR cannot be read, true when it lists no patient.
bool ImportDICOMDIRFileToDatabase(const NSString& path, bool copy);
// Every file named DICOMDIR below the folder is filed with copying: `imported` counts those filed
// whole, `failed` those that did not read or did not file whole.
void ImportDICOMDIRsUnderFolder(const NSString& folder, int& failed, int& imported);
// Records the files of the tree where they lie (link flag on).
bool LinkFolderTreeToDatabase(const NSString& folder);
bool LinkFileSetToDatabase(CDicomDir& fileSet);
