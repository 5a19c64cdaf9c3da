// The header text export of the Windows viewer: every element of a data set, items and their elements
// beneath it, as UTF-16 little endian text after the FF FE mark.
#pragma once

#include "CString.h"

#include <string>

class CDicomHeader;

class HeaderTextFile
{
  public:
    // The name offered for a file's export: its name cut before the last "." (the whole name when that
    // leaves nothing) followed by "-Header.txt".
    static CString ProposedName(const CString& fileName);
    // Writes the export to a temporary file beside path and renames it over path, so an old file stays
    // whole when anything fails; the umask decides the mode. False when the file could not be written.
    static bool Write(CDicomHeader& header, const std::string& path);
};
