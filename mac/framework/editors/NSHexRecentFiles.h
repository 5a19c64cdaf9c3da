// A list of files a panel opened, kept in a user default (the two file hex panels share "File HEX Editor
// Files", the DICOM file editor keeps "DICOM File Editor Files"): full paths, oldest first, each once,
// never trimmed.
#pragma once

#include "MacTypes.h"

#include <QStringList>

class NSComboBox;

class NSHexRecentFiles
{
  public:
    static NSString defaultsKey() { return QStringLiteral("File HEX Editor Files"); }
    // The stored paths in their order (entries that are no text are passed over).
    static QStringList load(const NSString& key = defaultsKey());
    // Appends the path and stores the whole list when it is not in it yet (exact comparison); true when
    // it was added.
    static bool add(QStringList& list, const NSString& path, const NSString& key = defaultsKey());
    // The combo box lists the paths, in order.
    static void fill(NSComboBox* combo, const QStringList& list);
    // An open panel for one file, no folders, no type filter; the path chosen, empty after Cancel.
    static NSString chooseFile();
    // A file that opened: added to the list and the combo box when new, and selected in the combo box.
    static void remember(QStringList& list, NSComboBox* combo, const NSString& path,
                         const NSString& key = defaultsKey());
};
