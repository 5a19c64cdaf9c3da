// The part every media directory record shares: the directory-record data set it was made from.
#pragma once

#include "CStringA.h"

class CDicomHeader;

class CDicomDirContent
{
  public:
    // Patient, study and series records point into the tree's list of record data sets, and so do the
    // image records of a directory read from its file; an image record made otherwise owns a private
    // copy. Null for records made from files or by copying.
    CDicomHeader* m_pHeader = nullptr;

    // The leading decimal integer of a text (leading blanks and one sign allowed), 0 when none:
    // "12a" is 12, "abc" is 0. Series and loaded files are ordered by it.
    static long long IntegerValue(const CStringA& text);
    // An element's value bytes as text, up to the first NUL, without leading and trailing blanks;
    // empty when the data set or the element is missing. Identities are compared on these bytes.
    static CStringA ValueOf(const CDicomHeader* header, unsigned short group, unsigned short element);
};
