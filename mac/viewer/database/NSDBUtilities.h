// Helpers of the database side: a header's patient name and ID as folder names, and UTF-8 text files.
#pragma once

#include "MacTypes.h"
#include "NSUtilities.h"

class CTagArray;

class NSDBUtilities : public NSUtilities
{
  public:
    // The name (ID) fit for one folder level, decoded with the header's character set and trimmed;
    // "No patient name" ("No patient ID") without a header or when nothing is left.
    static NSString getPatientNameForPath(const CTagArray* header);
    static NSString getPatientIDForPath(const CTagArray* header);
    // Not appending: the file is replaced by the UTF-8 byte-order mark and the text. Appending: a line
    // feed and the text go to the end of the file (made when missing, without a mark). The file takes
    // the permissions the umask gives. False when anything was not written.
    static bool writeUTF8TextFile_Data_Append(const NSString& path, const NSString& text, unsigned int append);
};
