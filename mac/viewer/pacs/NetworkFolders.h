// Where the network side keeps its files: the configuration and log folders named by the user defaults.
#pragma once

#include "MacTypes.h"

// The local path of the folder URL stored under the key; empty when none is stored.
NSString NetworkFolderPath(const NSString& key);
// The folder under the key, or, when none is stored, "Kelmo Data/<name>" in the Documents folder: made
// when missing and its URL stored. False when it cannot be made.
bool EnsureNetworkFolder(const NSString& key, const NSString& name);

// "Kelmo Configuration Folder", holding "servers.bcfg".
NSString ConfigurationFolderPath();
bool EnsureConfigurationFolder();
