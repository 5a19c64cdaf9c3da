// Opening a document in the program the desktop associates with it (the shell's "open" verb), behind an
// interface tests answer. Results follow the shell's numbering: above 32 the document was handed over,
// otherwise the reason it was not.
#pragma once

#include "CString.h"

enum : int
{
    SE_ERR_FNF = 2, // the file was not found
    SE_ERR_PNF = 3, // its folder was not found
    SE_ERR_ACCESSDENIED = 5,
    SE_ERR_NOASSOC = 31, // no program takes this kind of file
    SE_OPEN_DONE = 33,
};

class IShellOpener
{
  public:
    virtual ~IShellOpener() = default;
    virtual int Open(const CString& path) = 0;
};

class CShellOpen
{
  public:
    // The opener in force: the desktop's (xdg-open, started from an argument list, never a shell command
    // line, whose failure within a few seconds is its result) unless a test installed another.
    static IShellOpener& Opener();
    // Null puts the desktop's back.
    static void SetOpener(IShellOpener* opener);
};
