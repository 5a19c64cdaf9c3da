// What the DICOMDIR writer could not do cleanly, for the caller to show: the DICOMDIR is still
// written, but these names and files deserve the user's attention.
#pragma once

#include "CStringA.h"

#include <vector>

class CDicomDirWriteReport
{
  public:
    // Names written as they are although they break the media file-ID rules
    // (at most 8 components of 1 to 8 characters A-Z, 0-9, "_").
    std::vector<CStringA> m_vNonConformingNames;
    // Image records left out because their file did not read (or did not decrypt).
    std::vector<CStringA> m_vUnreadableFiles;
    // Image records left out because their name could leave the file-set folder.
    std::vector<CStringA> m_vUnsafeNames;
    // Type 1 record keys a source file lacked, invented for the record (the file is not changed):
    // "file name: (gggg,eeee) value".
    std::vector<CStringA> m_vInventedKeys;
};
