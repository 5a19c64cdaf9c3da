/*
 * Runs a small modal folder picker whose choice reaches the user defaults only through OK. Loading
 * copies the current database folder into strFolder, the select button replaces that working copy,
 * and OK writes it out. The OK and Cancel handlers set closeCode before they call close(), because
 * windowWillClose hands that value over as the result of the modal run.
 */
#include "NSSelectDBFolder.h"

#include "DatabaseImport.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSOpenPanel.h"
#include "NSUserDefaults.h"
#include "NSUtilities.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QUrl>

NSSelectDBFolder::NSSelectDBFolder(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSelectDBFolder::windowDidLoad()
{
    closeCode = 0;
    strFolder = GetDatabaseFolder();
    textFolder = outlet<QLineEdit>("textFolder");
    if (textFolder) textFolder->setText(strFolder);
    // A button missing from the nib is skipped, so the dialog still loads without it. The init
    // capture copies the member pointer into the lambda, so it stays valid after this local array
    // is gone.
    const std::pair<const char*, void (NSSelectDBFolder::*)()> buttons[] = {
        {"buttonSelect", &NSSelectDBFolder::onButtonSelect},
        {"buttonHelp", &NSSelectDBFolder::onButtonHelp},
        {"buttonOK", &NSSelectDBFolder::onButtonOK},
        {"buttonCancel", &NSSelectDBFolder::onButtonCancel},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
}

NSModalResponse NSSelectDBFolder::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}

void NSSelectDBFolder::windowWillClose()
{
    // Ends the modal run only when this window owns it; closing the window outside its own run
    // must not stop another dialog's.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

void NSSelectDBFolder::onButtonSelect()
{
    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Database Folder"), true);
    if (!strFolder.isEmpty()) panel.setDirectoryURL(QUrl::fromLocalFile(strFolder));
    // A cancelled panel, or a URL that is no local file, keeps the earlier folder and text.
    if (panel.runModal() != NSModalResponseOK || panel.URL().toLocalFile().isEmpty()) return;
    strFolder = panel.URL().toLocalFile();
    if (textFolder) textFolder->setText(strFolder);
}

void NSSelectDBFolder::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(
        QStringLiteral("database_select_database_folder"));
}

void NSSelectDBFolder::onButtonOK()
{
    // With no folder known nothing is stored: an empty URL would leave the database nowhere.
    if (!strFolder.isEmpty())
        NSUserDefaults::standardUserDefaults().setURL_forKey(QUrl::fromLocalFile(strFolder),
                                                             QStringLiteral("Kelmo Database Folder"));
    closeCode = 1;
    close();
}

void NSSelectDBFolder::onButtonCancel()
{
    closeCode = 0;
    close();
}
