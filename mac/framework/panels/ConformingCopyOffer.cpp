/*
 * Ends the writing of a DICOMDIR with an alert and, when the user asks for it, a conforming copy
 * of the file set. The names in the report decide the alert: with none it is a plain OK, otherwise
 * their text is appended and a second button leads to the copy. The copy step asks for a folder,
 * runs ConformingCopy and tells the outcome itself. Its folder path, empty for anything but
 * success, becomes the bool the caller gets.
 */
#include "ConformingCopyOffer.h"

#include "CDicomDir.h"
#include "CDicomDirWriteReport.h"
#include "ConformingCopy.h"
#include "CopyQuestions.h"
#include "NSOpenPanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QFile>

namespace
{
// Enough names for the user to see which files are meant, few enough for an alert.
constexpr size_t kNamesShown = 5;

// Returns the folder written to, or an empty string. Leaving the panel without a folder is silent;
// once a folder is chosen, each outcome is told here, so the caller needs no message of its own.
NSString CopySet(const CDicomDir& tree)
{
    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Destination Folder"), true);
    if (panel.runModal() != NSModalResponseOK || panel.URL().toLocalFile().isEmpty()) return {};
    panel.close();
    const NSString folder = panel.URL().toLocalFile();
    const ConformingCopy::Report report =
        ConformingCopy::CopyFileSet(tree, CStringA(QFile::encodeName(folder).constData()));
    switch (report.result)
    {
    case ConformingCopy::Result::Copied:
        NSUtilities::showInformationMessage(
            LoadLocaleText(QStringLiteral("The conforming copy of the files was written to %1")).arg(folder));
        return folder;
    case ConformingCopy::Result::NoDestination:
    case ConformingCopy::Result::NotEmpty:
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("Please choose an empty folder for the conforming copy.")));
        return {};
    case ConformingCopy::Result::NothingToCopy:
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("There are no DICOM files in this folder.")));
        return {};
    case ConformingCopy::Result::Failed:
        break;
    }
    // A failure that lists no file is told as a DICOMDIR that could not be created. Otherwise the
    // total is failed plus copied: 2 failed and 8 copied read as "2 of 10 files".
    if (report.failed.empty())
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("The DICOMDIR file could not be created")));
    else
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("%1 of %2 files could not be copied; the copy does not hold them."))
                .arg(report.failed.size())
                .arg(report.failed.size() + report.copied));
    return {};
}
} // namespace

// The count covers all names while the list stops at kNamesShown: with 7 names the text says 7,
// shows five lines and ends the list with "...".
NSString NonConformingNamesText(const CDicomDirWriteReport& report)
{
    const std::vector<CStringA>& names = report.m_vNonConformingNames;
    if (names.empty()) return {};
    QStringList shown;
    for (size_t i = 0; i < names.size() && i < kNamesShown; ++i)
        shown << QFile::decodeName(names[i].GetString());
    if (names.size() > kNamesShown) shown << QStringLiteral("...");
    return LoadLocaleText(
               QStringLiteral("%1 of the files keep names that a strict DICOM reader may refuse (a file "
                              "ID has at most 8 folders and names of up to 8 characters A-Z, 0-9 and _):"))
               .arg(names.size()) +
           QStringLiteral("\n") + shown.join(QLatin1Char('\n')) + QStringLiteral("\n") +
           LoadLocaleText(
               QStringLiteral("The files keep their names. A copy of the set whose names keep the rules "
                              "can be written to an empty folder."));
}

bool TellDicomdirWritten(const CDicomDir& tree, const CDicomDirWriteReport& report, const NSString& message,
                         const NSString& informative)
{
    const NSString names = NonConformingNamesText(report);
    if (names.isEmpty())
    {
        ShowPanelAlert(message, informative, NSAlertStyleInformational, {QStringLiteral("OK")});
        return false;
    }
    // A blank line parts the caller's text from the names; without a caller's text the names stand
    // alone, with no empty lines above them.
    const NSString text = informative.isEmpty() ? names : informative + QStringLiteral("\n\n") + names;
    const NSModalResponse answer =
        ShowPanelAlert(message, text, NSAlertStyleInformational,
                       {QStringLiteral("OK"), LoadLocaleText(QStringLiteral("Write Conforming Copy..."))});
    // Only the second button starts the copy; any other answer leaves the written DICOMDIR as the
    // end result.
    if (answer != NSAlertSecondButtonReturn) return false;
    return !CopySet(tree).isEmpty();
}
