// Where the network side keeps its files: the configuration folder named by the user defaults.
#pragma once

#include "MacTypes.h"

// The local path of the URL under "Kelmo Configuration Folder"; empty when none is stored.
NSString ConfigurationFolderPath();
// When the stored folder is missing, empty or not an existing folder, creates "Configuration" inside
// "Kelmo Data" in the Documents folder and stores its URL; false when it could not be created.
bool EnsureConfigurationFolder();
