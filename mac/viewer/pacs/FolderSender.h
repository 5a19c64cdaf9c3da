// Sends the DICOM files under a folder to a node, one C-STORE job per series, folder by folder with a
// C-ECHO before each, reporting in a wait window whose Cancel stops the walk. The walk never changes the
// process's working folder, which the network threads share.
#pragma once

#include "DicomNetSettings.h"

#include <QUrl>
#include <string>

class NSWaitCancel;
class QWidget;

// The folder path ends in "/". A failed C-ECHO cancels the report. count is raised once per folder.
void SendFolderToCStore(const _SERVERLIST& node, const std::string& folder, NSWaitCancel& report,
                        unsigned int& count);

// The Send Folder command once the node is chosen: a C-ECHO (refused: the sheet "Failed C-ECHO request"
// over sheetWindow, nothing else), the folder chooser opening in pathURL, which takes the choice, then
// the folder sent behind a "Scanning directories" wait window.
void RunSendFolderCommand(const _SERVERLIST& node, QUrl& pathURL, QWidget* sheetWindow);
