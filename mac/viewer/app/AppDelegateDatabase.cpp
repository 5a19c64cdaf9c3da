// The Database menu: the database window and folder, imports of folders, DICOMDIRs, discs and zip files,
// the repair that rebuilds the database from its stored files, and the result commands forwarded to the
// database and network pages.
#include "AppDelegate.h"

#include "DatabaseImport.h"
#include "DicomNetSettings.h"
#include "FolderCopy.h"
#include "ModalWaitSession.h"
#include "NSAlert.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSOpenPanel.h"
#include "NSPopUpHUD.h"
#include "NSSQLServer.h"
#include "NSSelectDBFolder.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWaitMessage.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>
#include <optional>

namespace
{
// Shared by the imports, the folder link and the repair, for when their call returns false or
// counts a failure.
const NSString kSomeNotImported = LocaleKey(QStringLiteral("Some series were not imported"));

// Adds a slash only where it is missing: "/a" becomes "/a/" and "/a/" stays. An empty path would
// become the root, so callers rule that out first.
NSString WithSlash(const NSString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Used for the outcome of a run. Conditions that stop a command early go through
// showWarningMessage instead.
void Notice(const NSString& text)
{
    NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, text, 0.75);
}

// The wait window drawn once in a modal session for as long as the scope lasts.
class ImportWait
{
  public:
    explicit ImportWait(const NSString& text)
    {
        // The text is set before the session begins, so the window is first drawn with it.
        m_wait.setMessageString(text);
        m_session.emplace(m_wait);
        if (QWidget* window = m_wait.window())
        {
            window->raise();
            window->activateWindow();
        }
    }
    // Ends the session ahead of the scope, so that a notice or warning does not appear while it is
    // still running. A second call does nothing, and leaving the scope without calling it ends the
    // session too.
    void end() { m_session.reset(); }

  private:
    NSWaitMessage m_wait;
    // Declared after m_wait so that it is destroyed first, as the session is built on that window.
    // The optional lets it start after the text is set and stop before the object dies.
    std::optional<ModalWaitSession> m_session;
};
} // namespace

// ---------------------------------------------------------------- window and set-up

void AppDelegate::onMenuDatabaseViewDatabaseWindow(NSObject*)
{
    onMenuWindowViewDatabase(nullptr);
}

void AppDelegate::onMenuDatabaseDatabaseSetup(NSObject*)
{
    NSSelectDBFolder chooser;
    // Zero means the chooser was cancelled, and the local store is then left as it is.
    if (chooser.runModal() == 0) return;
    chooser.close();
    if (QWidget* window = chooser.window()) window->hide();
    if (viewDatabase) viewDatabase->setupLocalStoreFolder();
}

// ---------------------------------------------------------------- imports

std::optional<NSString> AppDelegate::chooseImportItem(bool folder, const NSString& title, const QStringList& types,
                                                      const NSString& name)
{
    // Brings the second window, if there is one, to the front before the open panel is shown.
    if (QWidget* second = getSecondWindow())
    {
        second->show();
        second->raise();
    }
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setAllowsMultipleSelection(false);
    // Exactly one kind can be chosen: directories when folder is true, files otherwise.
    panel.setCanChooseDirectories(folder);
    panel.setCanChooseFiles(!folder);
    panel.setPrompt(QStringLiteral("Select"));
    panel.setTitle(title);
    // An empty list sets no filter. A list holding one empty string is not empty, so the DICOMDIR
    // import does set one.
    if (!types.isEmpty()) panel.setAllowedFileTypes(types);
    if (!name.isEmpty()) panel.setNameFieldStringValue(name);
    if (pathURL.isValid()) panel.setDirectoryURL(pathURL);
    const NSModalResponse response = panel.runModal();
    panel.orderOut();
    panel.close();
    // A URL that is not a local file gives an empty path and counts as cancelled, so a returned
    // path is never empty.
    if (response != NSModalResponseOK || panel.URL().toLocalFile().isEmpty()) return std::nullopt;
    // Remembered only after a confirmed choice, and offered as the starting place next time. All
    // the imports share it, so a folder picked for one is where the next begins.
    pathURL = panel.URL();
    return pathURL.toLocalFile();
}

void AppDelegate::onMenuDatabaseImportFolderToDatabase(NSObject*)
{
    const std::optional<NSString> folder =
        chooseImportItem(true, LoadLocaleText(QStringLiteral("Select Folder")));
    if (!folder) return;
    ImportWait wait(LoadLocaleText(QStringLiteral("Importing Folder...")));
    // The flag is true for material brought in from outside. The repair passes false, as its files
    // already lie in the database folder.
    const bool imported = ImportFolderTreeToDatabase(WithSlash(*folder), true);
    wait.end();
    Notice(imported ? LoadLocaleText(QStringLiteral("The folder has been imported successfully"))
                    : kSomeNotImported);
}

void AppDelegate::onMenuDatabaseImportDICOMDIRToDatabase(NSObject*)
{
    // Files without an extension: the empty type.
    const std::optional<NSString> file =
        chooseImportItem(false, LoadLocaleText(QStringLiteral("Select DICOMDIR File")), {QString()},
                         QStringLiteral("DICOMDIR"));
    if (!file) return;
    ImportWait wait(LoadLocaleText(QStringLiteral("Importing DICOMDIR...")));
    const bool imported = ImportDICOMDIRFileToDatabase(*file, true);
    wait.end();
    Notice(imported ? LoadLocaleText(QStringLiteral("The DICOMDIR has been imported successfully"))
                    : kSomeNotImported);
}

void AppDelegate::onMenuDatabaseImportCDToDatabase(NSObject*)
{
    const std::vector<QUrl> media = NSUtilities::getListOfEjectableMedia();
    if (media.empty())
    {
        NSUtilities::showWarningMessage(QStringLiteral("There is no CD/DVD drive\nor the drive is empty"));
        return;
    }
    ImportWait wait(LoadLocaleText(QStringLiteral("Importing Folder...")));
    // Both counters start at zero and are handed to each medium's import; the verdict is read only
    // after the last one.
    int failed = 0, imported = 0;
    for (const QUrl& medium : media)
    {
        const NSString path = medium.toLocalFile();
        // Skips media with no local path or whose path is not a directory.
        if (!path.isEmpty() && QFileInfo(path).isDir())
            ImportDICOMDIRsUnderFolder(WithSlash(path), failed, imported);
    }
    wait.end();
    // One failure outweighs any successes: failed 1 and imported 3 still reports that some series
    // were not imported. Only when both are zero is the user told that there is no DICOMDIR.
    if (failed > 0)
        Notice(kSomeNotImported);
    else if (imported > 0)
        Notice(LoadLocaleText(QStringLiteral("The CD/DVD has been imported successfully")));
    else
        Notice(LoadLocaleText(QStringLiteral("The CD/DVD does not contain DICOMDIR")));
}

void AppDelegate::onMenuDatabaseImportZipFileToDatabase(NSObject*)
{
    const std::optional<NSString> archive = chooseImportItem(
        false, LoadLocaleText(QStringLiteral("Select Compressed (Zip) File")), {QStringLiteral("zip")});
    if (!archive) return;
    const NSString folder = NSUtilities::getTemporaryUnzipFolder();
    if (folder.isEmpty())
    {
        NSUtilities::showWarningMessage(LoadLocaleText(
            QStringLiteral("The temporary folder for file decompression could not be created!")));
        return;
    }
    // The unpacked files are read by us alone until they are filed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ImportWait wait(LoadLocaleText(QStringLiteral("Importing Zip File...")));
    // Entries that would leave the folder, links and special files refuse the whole archive.
    if (const NSString warning = unpackZipFile(*archive, folder); !warning.isEmpty())
    {
        QDir(folder).removeRecursively();
        wait.end();
        NSUtilities::showWarningMessage(warning);
        return;
    }
    const bool imported = ImportFolderTreeToDatabase(WithSlash(folder), true);
    // Must follow the import, which reads its files from this folder. It runs whether or not the
    // import succeeded, so no unpacked images are left behind.
    QDir(folder).removeRecursively();
    wait.end();
    Notice(imported ? LoadLocaleText(QStringLiteral("The zip file has been imported successfully"))
                    : kSomeNotImported);
}

// Takes the same steps as the folder import, but goes through LinkFolderTreeToDatabase, which has
// no flag. The success notice is the same text.
void AppDelegate::onMenuDatabaseAddFolderToDatabase(NSObject*)
{
    const std::optional<NSString> folder =
        chooseImportItem(true, LoadLocaleText(QStringLiteral("Select Folder")));
    if (!folder) return;
    ImportWait wait(LoadLocaleText(QStringLiteral("Adding Folder...")));
    const bool added = LinkFolderTreeToDatabase(WithSlash(*folder));
    wait.end();
    Notice(added ? LoadLocaleText(QStringLiteral("The folder has been imported successfully"))
                 : kSomeNotImported);
}

// ---------------------------------------------------------------- repair

void AppDelegate::onMenuDatabaseRepairDatabase(NSObject*)
{
    // YES is added first, so it is the first button. Any other answer leaves the database
    // untouched.
    NSAlert alert;
    alert.addButtonWithTitle(QStringLiteral("YES"));
    alert.addButtonWithTitle(QStringLiteral("NO"));
    alert.setMessageText(QStringLiteral("Are you sure?"));
    alert.setAlertStyle(NSAlertStyleInformational);
    if (alert.runModal() != NSAlertFirstButtonReturn) return;

    NSString folder = GetDatabaseFolder();
    if (folder.isEmpty())
    {
        // With no folder set, a default under the user's documents is used. mkdir creates one
        // level at a time, so "Kelmo Data" must be made before "Database". An existing folder
        // makes mkdir return false, which is harmless here.
        const NSString data = NSFileManager::pathForDirectory(NSDocumentDirectory) + QStringLiteral("/Kelmo Data");
        QDir().mkdir(data);
        folder = data + QStringLiteral("/Database");
    }
    QDir().mkdir(folder);
    if (!QFileInfo(folder).isDir())
        NSUtilities::showWarningMessage(QStringLiteral("The database folder could not be created!"));
    // Stored in either case, whether the folder was already set or the default was just chosen.
    NSUserDefaults::standardUserDefaults().setURL_forKey(QUrl::fromLocalFile(folder),
                                                         QStringLiteral("Kelmo Database Folder"));

    // One name serves both the empty database in the application's resources and the target file,
    // so a changed name needs a resource file to match. Without a database page the built-in name
    // is used.
    const NSString name = viewDatabase ? viewDatabase->getDBName() : QStringLiteral("KelmoDBv3.db");
    const NSString empty = NSBundle::mainBundle().resourcePath() + QLatin1Char('/') + name;
    // The empty database goes in under a temporary name and is renamed over the old one: without the
    // application's empty database the old one stays as it was.
    if (!QFileInfo(empty).isFile() ||
        !CopyFileReplacing(QFile::encodeName(empty).toStdString(),
                           QFile::encodeName(folder + QLatin1Char('/') + name).toStdString()))
    {
        NSUtilities::showWarningMessage(QStringLiteral("SQLite database file could not be copied!"));
        return;
    }
    NSSQLServer server;
    // Opened and closed at once, only to learn whether the new database can be reached before the
    // long import starts. The connection is not kept for the import.
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
    {
        NSUtilities::showWarningMessage(QStringLiteral("Cannot connect with sql database!"));
        return;
    }
    server.Close();
    // Refills the empty database from the files below its own folder. The walk therefore starts
    // where the database file itself lies.
    const bool repaired = ImportFolderTreeToDatabase(WithSlash(folder), false);
    Notice(repaired ? LoadLocaleText(QStringLiteral("The database repaired successfully"))
                    : kSomeNotImported);
}

// ---------------------------------------------------------------- results, forwarded

void AppDelegate::onMenuDatabaseResultsOpen(NSObject*)
{
    // Each command in this group is passed to its page, which does the work on its own results. If
    // the page does not exist, the command does nothing and gives no message.
    if (viewDatabase) viewDatabase->onButtonOpen();
}

void AppDelegate::onMenuDatabaseMenuDatabaseResultsCreateCD(NSObject*)
{
    if (viewDatabase) viewDatabase->onButtonCreateCD();
}

void AppDelegate::onMenuDatabaseResultsCreateZipFile(NSObject*)
{
    if (viewDatabase) viewDatabase->onButtonCreateZipFile();
}

void AppDelegate::onMenuDatabaseResultsCopyToFolder(NSObject*)
{
    if (viewDatabase) viewDatabase->onButtonCopyToFolder();
}

void AppDelegate::onMenuDatabaseResultsSendToCSTORE(NSObject*)
{
    if (viewDatabase) viewDatabase->onButtonSendToCSTORE();
}

void AppDelegate::onMenuDatabaseResultsExportToTextFile(NSObject*)
{
    if (viewDatabase) viewDatabase->onButtonExportSearchResults();
}

void AppDelegate::onMenuDatabaseResultsAttachPDFToStudy(NSObject*)
{
    if (viewDatabase) viewDatabase->attachPDFToStudy();
}

// No question is asked here before the page is told to delete.
void AppDelegate::onMenuDatabaseResultsDelete(NSObject*)
{
    if (viewDatabase) viewDatabase->onButtonDelete();
}

void AppDelegate::onMenuDatabaseResultsSetStudyStatus(NSObject*)
{
    if (viewDatabase) viewDatabase->onButtonSetStudyStatus();
}

void AppDelegate::onMenuDatabaseResultsSelectedPatientStudies(NSObject*)
{
    if (viewDatabase) viewDatabase->onButtonSelectedPatientStudies();
}

void AppDelegate::onMenuDatabaseResultsSelecteStudySeries(NSObject*)
{
    if (viewDatabase) viewDatabase->onButtonViewAllSeriesOfStufy();
}

void AppDelegate::onMenuDatabaseClearSearchResults(NSObject*)
{
    if (viewDatabase) viewDatabase->clearSearchResults();
}

// From here on the commands go to the network page, which has its own results. This is the
// counterpart of the text file export above, and the PDF command below mirrors the database one in
// the same way.
void AppDelegate::onMenuExportSearchResults(NSObject*)
{
    if (viewNetwork) viewNetwork->buttonExportSearch();
}

void AppDelegate::onMenuAttachPDFReportToStudy(NSObject*)
{
    if (viewNetwork) viewNetwork->buttonAttach();
}

void AppDelegate::onMenuSendFolderToCStoreSCP(NSObject*)
{
    if (viewNetwork) viewNetwork->buttonSendFolderToCStoreSCP();
}
