/*
 * Runs a separate one-file copy job for every path and folds the jobs' results into one outcome
 * and two counts. The "to all" answers live outside the loop, because each file gets a fresh job
 * that knows nothing of earlier answers. A file that fails does not stop the run; a false from the
 * step hook does, and the report then holds the counts reached so far.
 */
#include "SearchResultCopy.h"

#include "FolderCopy.h"
#include "NSUtilities.h"

#include <QFile>
#include <QFileInfo>

namespace
{
// The buttons of the overwrite question.
constexpr NSModalResponse kYes = 1000, kYesToAll = 1001, kNoToAll = 1003;

std::string Encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
} // namespace

SearchCopyReport CopySearchResults(const QStringList& paths, const NSString& destination,
                                   const SearchCopyHooks& hooks)
{
    SearchCopyReport report;
    // Within a run these flags change in one direction, so a later file that copies well cannot
    // hide an earlier failure.
    bool overwriteAll = false, skipAll = false, sameFolder = false, allCopied = true;
    const int count = int(paths.size());
    for (int n = 1; n <= count; ++n)
    {
        if (hooks.step && !hooks.step(n, count))
        {
            report.outcome = SearchCopyOutcome::Canceled;
            return report;
        }
        const QFileInfo source(paths[n - 1]);
        // One file at a time through the shared copier: it refuses a source folder that is the
        // destination (also through a link) and replaces a target only by renaming a full copy over it.
        CopyToFolderJob job;
        job.source = Encoded(source.absolutePath());
        job.destination = Encoded(destination);
        job.names = {Encoded(source.fileName())};
        job.askReplace = [&](const std::string& name) -> CopyReplace
        {
            if (overwriteAll) return CopyReplace::Replace;
            if (skipAll) return CopyReplace::Keep;
            const NSModalResponse answer =
                hooks.askOverwrite ? hooks.askOverwrite(QFile::decodeName(QByteArray::fromStdString(name)))
                                   : kYes;
            if (answer == kYesToAll) overwriteAll = true;
            if (answer == kNoToAll) skipAll = true;
            // An answer other than the two Yes values keeps the target. If three targets exist and
            // the first question is answered 1003, the other two are kept without a question.
            return answer == kYes || answer == kYesToAll ? CopyReplace::Replace : CopyReplace::Keep;
        };
        const CopyToFolderReport one = CopyToFolder(job);
        if (one.result == CopyToFolderResult::SameFolder)
            sameFolder = true;
        else if (one.result != CopyToFolderResult::Copied)
            allCopied = false;
        report.copied += int(one.copied);
        report.skipped += int(one.kept);
    }
    // The order ranks the outcomes: a run with one same-folder file and one failed file reports
    // SameFolder. The DICOMDIR is attempted when neither flag was raised.
    if (sameFolder)
        report.outcome = SearchCopyOutcome::SameFolder;
    else if (!allCopied)
        report.outcome = SearchCopyOutcome::NotCopied;
    else
        report.outcome =
            NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(destination, false, false)
                ? SearchCopyOutcome::Copied
                : SearchCopyOutcome::NoIndex;
    return report;
}
