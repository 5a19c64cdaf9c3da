// Holds the path the application's opening code is working on, and splits its name and extension off.
#pragma once

#include "CString.h"

class MCFileName
{
  public:
    explicit MCFileName(const CString& path = CString());
    virtual ~MCFileName() = default;

    // The last part of the path ("/disc/DICOMDIR" gives "DICOMDIR").
    CString GetFileName() const;
    // The name without its extension.
    CString GetTitle() const;
    // The extension with its dot (".dcm"); empty when the name has none. A name that starts with its
    // only dot (".profile") has none.
    CString GetExtension() const;

    CString m_strPath;
};
