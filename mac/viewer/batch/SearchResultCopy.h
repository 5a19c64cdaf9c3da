// Copies the files of a search's chosen rows into one folder, each under its own name, and indexes
// the folder with a DICOMDIR when every file arrived. A target that exists is replaced only through a
// complete temporary copy, so a failed copy never loses it.
#pragma once

#include "MacTypes.h"

#include <QStringList>
#include <functional>

enum class SearchCopyOutcome
{
    Copied,     // every file copied or skipped on request, and the DICOMDIR written
    Canceled,   // ended by the user: what was copied stays, no DICOMDIR is written
    SameFolder, // some files already lay in the destination and were left alone
    NotCopied,  // some files could not be copied
    NoIndex,    // the files were copied but the DICOMDIR could not be written
};

struct SearchCopyHooks
{
    // Before each file with its 1-based number and the count; false ends the copy (Cancel).
    std::function<bool(int number, int count)> step;
    // For a target that exists: the overwrite question's answer for the file name (1000 Yes,
    // 1001 Yes To All, 1002 No, 1003 No To All); null replaces every target.
    std::function<NSModalResponse(const NSString& name)> askOverwrite;
};

struct SearchCopyReport
{
    SearchCopyOutcome outcome = SearchCopyOutcome::NotCopied;
    int copied = 0;
    int skipped = 0;
};

SearchCopyReport CopySearchResults(const QStringList& paths, const NSString& destination,
                                   const SearchCopyHooks& hooks = {});
