// Names for copies written into a folder that becomes (or is) a file set: every copy takes a name a
// DICOMDIR may list (FILE0001 on, SER0001 on for series folders). A copy of an instance the folder
// already holds under such a name (an earlier copy: the same SOP Instance UID) takes that file's name,
// so that copying again replaces it instead of listing the instance twice; anything else in the
// folder, and every file named otherwise (the user's own), is never written over.
#pragma once

#include "CStringA.h"

#include <map>
#include <set>
#include <string>

class FileSetCopyNames
{
  public:
    explicit FileSetCopyNames(const CStringA& folder);

    // The name (in the folder) the copy of the instance takes; an empty UID takes a free number.
    CStringA NameFor(const CStringA& sopInstanceUID);

    // The folder (ending with "/") under `destination` that a copy of the series goes to: the
    // numbered folder holding an earlier copy of it when `reuse` is on, else the first free number
    // after `next` (which is left there).
    static CStringA SeriesFolderFor(const CStringA& destination, const CStringA& seriesInstanceUID,
                                    bool reuse, unsigned long& next);

  private:
    void Scan();
    CStringA m_strFolder;
    bool m_bScanned = false;
    unsigned long m_nNext = 0;
    std::map<std::string, std::string> m_earlier; // SOP Instance UID -> numbered file name
    std::set<std::string> m_given;                // names handed out in this run
};
