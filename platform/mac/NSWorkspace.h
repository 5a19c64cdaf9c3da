// The desktop's workspace: opens web addresses, mail addresses and files with the applications the
// user chose for them. Tests take the addresses in place of the desktop.
#pragma once

#include "MacTypes.h"

#include <QUrl>
#include <functional>
#include <vector>

class NSWorkspace
{
  public:
    static NSWorkspace& sharedWorkspace();

    // Hands the address to the desktop's opener (through the hook when one is set); false for an empty
    // or invalid address, when there is no opener, or when it found no program that takes the address.
    bool openURL(const QUrl& url);
    // The file with its default application; false when it does not exist.
    bool openFile(const NSString& path);
    // Shows the files in the file manager: each folder that holds one of them is opened once, in the
    // order of the files. False when one of them could not be shown.
    bool activateFileViewerSelectingURLs(const std::vector<QUrl>& urls);

    // Whether the desktop names a default application for the file's type (the file opening quietly
    // in nothing otherwise: the desktop's opener only complains on its own error stream).
    bool hasApplicationForFile(const NSString& path);

    // Tests take the addresses in place of the desktop, the hook saying whether the desktop opened them;
    // null restores it.
    static void setOpenHook(std::function<bool(const QUrl&)> hook);
    // Tests answer for the desktop's table of applications by file type (a MIME type name); null
    // restores it.
    static void setApplicationForTypeHook(std::function<bool(const NSString&)> hook);
};
