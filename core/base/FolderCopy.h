// Copies files named relative to one folder into another, keeping their subfolders. Every target is
// written under a temporary name in its own folder and renamed over the old file, so a copy that
// fails never loses the file it would have replaced, and no name can reach outside the destination.
#pragma once

#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <string>
#include <vector>

// The answer to "Replace the existing file?".
enum class CopyReplace
{
    Replace,
    Keep,   // leave this target as it is and go on
    Cancel, // end the whole copy at once
};

enum class CopyToFolderResult
{
    Copied,        // every file copied (or kept on request) and the index written
    SameFolder,    // source and destination are the same folder (through links too)
    NoDestination, // the destination is not a folder
    Canceled,      // ended by the user: what was copied stays, no index is written
    Failed,        // a file could not be copied, or the index could not be written
};

struct CopyToFolderJob
{
    std::string source;             // the folder the names are relative to
    std::string destination;        // the folder the copies go to
    std::vector<std::string> names; // '/'-separated relative names, in copying order
    // The relative name each copy takes in the destination, one per name; empty: the names themselves.
    std::vector<std::string> targets;
    // Asked for each target that exists already (its relative name); null replaces every one.
    std::function<CopyReplace(const std::string& name)> askReplace;
    // Called before each file, so a front end can handle its pending events.
    std::function<void()> step;
    // Called for an empty name; that file is skipped and counts as not copied.
    std::function<void()> emptyName;
    // Writes the destination's index (its DICOMDIR) once every file was copied; null: none needed.
    std::function<bool(const std::string& destination)> writeIndex;
};

struct CopyToFolderReport
{
    CopyToFolderResult result = CopyToFolderResult::Failed;
    unsigned long copied = 0;
    unsigned long kept = 0;
    std::vector<std::string> failed; // names not copied (the first failure ends the copying)
    bool indexWritten = false;
};

// Copies every name of the job in order. The first copy that fails ends the copying; the index is
// written only when no file failed, and the result is Copied only when that write succeeded too.
CopyToFolderReport CopyToFolder(const CopyToFolderJob& job);

// Copies one file over a target: the bytes go to a new file beside the target, which is renamed over
// it only when complete; a symbolic link at the target is replaced, not followed. False leaves the
// target as it was.
bool CopyFileReplacing(const std::string& source, const std::string& target);

// Creates a new, unique file beside `target` (its name in `tempPath`) for a write that is renamed over
// the target afterwards. It takes the permissions of the regular file it replaces; without one the
// umask decides them. Temporary files of writers that were interrupted are removed from the folder
// first. Returns the open descriptor or -1.
int CreateSiblingTemp(const std::string& target, std::string& tempPath);

// Gives the new file open at `fd` the owner and group of the file `old` it is to replace, as far as
// this process may (root both; another user the group when a member of it), and returns the permission
// bits of `old` the new file may take: without its group's bits when the group could not be kept.
mode_t TakeOwnerOf(int fd, const struct stat& old);

// Makes the writes to targets below `root` (CreateSiblingTemp and TemporaryFolderFor) keep their
// temporary files in `folder`, made when first needed, instead of beside each target: what a kill
// leaves of them is then found in that one folder, without a walk through the tree. A target whose
// folder is on another file system than `folder` keeps its temporary file beside it, so that the
// rename into place stays atomic. One root at a time; an empty root ends it.
void KeepTemporariesIn(const std::string& root, const std::string& folder);

// The folder, ending with '/', in which a write to `target` makes its temporary files: the one
// KeepTemporariesIn set for the target's root, or the target's own folder ("" for a bare name).
std::string TemporaryFolderFor(const std::string& target);

// When the process `pid` started, in seconds since the epoch; 0 when that cannot be told. With the pid
// it tells a live process from a later one that was given the same pid.
time_t ProcessStart(long pid);

// Removes, from every folder below `root` (links are not followed), the temporary files that
// writers which are gone left behind (a write cut short by a kill): our own temporary names, and
// names for which `ownerOf` (when given) tells the pid of the writer that made them, 0 for others.
void RemoveStaleTempsBelow(const std::string& root, const std::function<long(const char*)>& ownerOf = {});
// The same in one folder only.
void RemoveStaleTempsIn(const std::string& folder, const std::function<long(const char*)>& ownerOf = {});
