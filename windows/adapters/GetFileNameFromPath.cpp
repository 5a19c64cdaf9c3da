/*
 * Cuts a path after its last separator of either kind: "a/b\c.dcm" gives "c.dcm", "a/" stays
 * whole.
 */
#include "GetFileNameFromPath.h"

CString GetFileNameFromPath(const CString& strPath)
{
    const std::u16string& path = strPath.str();
    const size_t nLast = path.find_last_of(u"/\\");
    if (nLast == std::u16string::npos || nLast + 1 == path.size()) return strPath;
    return CString(path.substr(nLast + 1));
}
