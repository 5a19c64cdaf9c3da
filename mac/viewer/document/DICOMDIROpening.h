// Reading a DICOMDIR for opening, with the password asked for as long as the directory or its
// protected files do not open with it.
#pragma once

#include "CStringA.h"
#include "MacTypes.h"

#include <functional>

class CDicomDir;

enum class DICOMDIROpenResult
{
    Opened,   // the tree is read; protected files, if any, decrypt with its password
    Invalid,  // not a readable DICOMDIR (the shell says "Invalid DICOMDIR file.")
    Canceled, // the user gave up at the password question
};

// Asks for a password; true with it after OK. The default runs NSInsertPassword.
using PasswordQuestion = std::function<bool(CStringA& password)>;

// Reads the DICOMDIR at the path into the tree. A sealed DICOMDIR, or one that lists protected files,
// asks for the password until the directory reads and one of its protected files decrypts with it, or
// until Cancel; the tree then keeps the password for the loader.
DICOMDIROpenResult ReadDICOMDIRAskingPassword(CDicomDir& dir, const NSString& path,
                                              const PasswordQuestion& ask = PasswordQuestion());

// True when the password decrypts the first protected file the tree lists (true when it lists none).
bool PasswordOpensDICOMDIRFiles(const CDicomDir& dir, const CStringA& password);

// True when the password decrypts the protected file at the path (false for an empty password or a
// file that does not read).
bool PasswordOpensFile(const NSString& path, const CStringA& password);
