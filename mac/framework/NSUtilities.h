// Class methods for recurring chores of both macOS programs: message boxes and the overwrite
// question, the working folder, file-name helpers, the data and staging folders, temporary files,
// removable media and DICOMDIR creation.
#pragma once

#include "CRect.h"
#include "CStringA.h"
#include "MacTypes.h"

#include <QUrl>
#include <vector>

class CDicomFile;

class NSUtilities
{
  public:
    // One "OK" button; titled with g_nsApplication.
    static NSModalResponse showInformationMessage(const NSString& message);
    static NSModalResponse showWarningMessage(const NSString& message);
    // 1000 "Yes", 1001 "Yes To All", 1002 "No", 1003 "No To All".
    static NSModalResponse showOverwriteMessage(const NSString& informative);

    // The folder last used in open and save panels; a null string when never set.
    static NSString getWorkingDirectory();
    static void setWorkingDirectory(const NSString& folder);

    // The path without an extension of 3 or 4 characters that does not read as a non-zero number;
    // a "." in a folder name is no extension.
    static NSString removeExtension(const CStringA& path);
    // The same for the file name part of the path.
    static NSString removePathAndExtension(const CStringA& path);
    // True without an extension or with one of digits only.
    static bool hasArithmeticExtension(const NSString& path);
    static NSPoint CPointToNSPoint(const CPoint& point) { return NSPoint(point.x, point.y); }
    // The machine's physical memory in megabytes.
    static double getAvailableMemory();

    // Staging folders below Documents/Kelmo Data/Temp: the path of the new folder, or an empty
    // string after one warning. behaviour 0, 1 or 2 chooses the disc's autorun file.
    static NSString createTemporaryCDRFolder(int behaviour);
    static NSString createTemporaryZipFolder();
    // A new folder in the user's caches folder; a null string when it cannot be made.
    static NSString getTemporaryFolder();
    static NSString getTemporaryUnzipFolder() { return getTemporaryFolder(); }
    // Documents/Kelmo Data/Dictionaries and .../Templates, made when missing.
    static NSString getDictionaryFolder();
    static NSString getTemplateFolder();
    // A new private folder in the temporary folder; a null string when none could be made.
    static NSString getTemporaryFileName();
    // Writes the file into a private temporary folder of the process, creating it exclusively: the
    // path, an empty string when writing failed, a null string without a file.
    static NSString writeTempFile_fileNumber(CDicomFile* file, NSUInteger number);
    // Mounted volumes whose medium is ejectable or removable.
    static std::vector<QUrl> getListOfEjectableMedia();
    // Builds a DICOMDIR of the DICOM files in the folder (in its parent with upperLevel); true when
    // the file was written, false and nothing written without DICOM files.
    static bool createDICOMDIRAtPath_inUpperLevel_useSubfolders(const NSString& path, bool upperLevel,
                                                                bool useSubfolders);
    // The same with an optional wait window, closed again before returning.
    static bool createDICOMDIRAtPath_inUpperLevel_useSubfolders_showDialog(const NSString& path,
                                                                           bool upperLevel,
                                                                           bool useSubfolders,
                                                                           bool showDialog);
};
