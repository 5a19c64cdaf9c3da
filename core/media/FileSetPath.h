// Checks on the names of files inside a DICOM file set: Referenced File IDs come from the disc and
// are untrusted, so every one is kept inside the file-set folder before it is opened.
#pragma once

#include "CStringA.h"

#include <utility>
#include <vector>

class FileSetPath
{
  public:
    // A name relative to a folder ("/" between components) that cannot leave it: not empty, not
    // absolute, no drive letter, no empty, "." or ".." component, no "\" left over.
    static bool IsSafeRelativeName(const CStringA& name);

    // A Referenced File ID ("\" between components) as a relative name with "/"; empty when unsafe.
    static CStringA FromFileID(const CStringA& fileID);
    // A relative name as a Referenced File ID: "/" becomes "\".
    static CStringA ToFileID(const CStringA& name);

    // The full path of a relative name under root (root ends with "/" or is made to). Empty when the
    // name is unsafe, or when the file exists and its real path (links followed) lies outside root.
    static CStringA Resolve(const CStringA& root, const CStringA& name);
    // The same for names the program gathered itself by walking a folder the user chose: the name is
    // checked, but links in the folder may lead anywhere, as the user's own links do.
    static CStringA Join(const CStringA& root, const CStringA& name);

    // True when the name keeps the file-ID rules of the media standard: at most 8 components, each
    // of 1 to 8 characters from A-Z, 0-9 and "_".
    static bool IsConformingFileID(const CStringA& name);

    // The folder text with one "/" at its end (an empty folder stays empty).
    static CStringA WithSlash(const CStringA& folder);

    // The conforming name of the n-th (from 1) file of a folder of a file set: FILE0001 to FILE9999,
    // then F0010000 on, never more than 8 characters.
    static CStringA NumberedFileID(unsigned long n);
    // The conforming name of the n-th (from 1) series folder of a file set: SER0001 to SER9999, then
    // S0010000 on.
    static CStringA NumberedFolderID(unsigned long n);
    // The first numbered file (or folder) name from number `next` + 1 on that nothing in `folder` has
    // yet (a dangling link takes its name too); `next` is left at that number, so that a run naming
    // several files goes on from there. Copies never write over what a folder already holds.
    static CStringA FreeNumberedFileID(const CStringA& folder, unsigned long& next);
    static CStringA FreeNumberedFolderID(const CStringA& folder, unsigned long& next);
    // Renames files or folders inside `folder` (each pair: name now, name wanted) in two steps, so that a
    // name that is already another's wanted name is not written over on the way; an existing file of a
    // wanted name is never replaced. Returns how many kept a name other than the wanted one.
    static unsigned long RenameAll(const CStringA& folder,
                                   const std::vector<std::pair<CStringA, CStringA>>& moves);
};
