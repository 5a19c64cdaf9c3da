// Stored series taken out of the local database: packed into a zip file with a DICOMDIR, copied into a
// folder of the user's choice, or sent to a DICOM node. The database window and the series-of-study
// window both run these on their own series lists.
#pragma once

#include "CStringA.h"
#include "MacTypes.h"
#include "NSDBSeries.h"

#include <functional>
#include <vector>

class QWidget;
class MCPresentationContext;
class MCNetFile;

// The file paths of a stored series in image order; false when the database does not open or the
// series has no file.
bool GetSeriesFileNames(std::vector<CStringA>& names, long long seriesKey);

// The folder a series' patient gets: the stored name made fit for one folder level (and decoded with
// the series' character set); "No patient name" when nothing is left, so no name leaves the parent.
NSString PatientFolderName(const NSDBSeries& series);

// Patient folder, then its first free "SeriesNNNN" folder, under the staging folder; each file of the
// series copied unchanged as "FileNNNN.dcm"; a DICOMDIR; then the save panel and the archive. The staging
// folder goes to removeAtQuit once an archive was attempted, and at once after Cancel or a failure.
void CreateZipOfDatabaseSeries(const std::vector<NSDBSeries>& series,
                               const std::function<void(const NSString&)>& removeAtQuit);

// Asks for a destination folder, then copies each series folder's content into its patient folder's
// first free "SeriesNNNN" there. seriesWindowMessages: the closing text counts the series ("The series
// was copied successfully!" for one, "Series were copied successfully!" otherwise). Files that could
// not be copied are reported in place of the success message.
void CopyDatabaseSeriesToFolder(const std::vector<NSDBSeries>& series, bool seriesWindowMessages);

// The node check of the send: false (after its alert) when no node is configured.
bool HaveDicomNodes();
// Chooses a node and queues one C-STORE job per series, each file read whole into memory, behind the
// transfer window; a series without a readable file ends the sending.
void SendDatabaseSeriesToCStore(const std::vector<NSDBSeries>& series);

// The contexts a job of these files proposes: those of every send (MCStoreSCU::AddContexts); the
// ultrasound multi-frame classes also offer JPEG lossless.
std::vector<MCPresentationContext> StoreContextsFor(const std::vector<MCNetFile>& files);
