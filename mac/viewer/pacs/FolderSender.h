// Sends the DICOM files under a folder to a node, one C-STORE job per series, folder by folder with a
// C-ECHO before each, reporting in a wait window whose Cancel stops the walk. The walk never changes the
// process's working folder, which the network threads share.
#pragma once

#include "DicomNetSettings.h"

#include <string>

class NSWaitCancel;

// The folder path ends in "/". A failed C-ECHO cancels the report. count is raised once per folder.
void SendFolderToCStore(const _SERVERLIST& node, const std::string& folder, NSWaitCancel& report,
                        unsigned int& count);
