/*
 * Runs a modal panel that asks for a folder, one of two destinations and whether to include
 * subfolders. The answers live in the controls, and the getters read them from there when called.
 * OK and Cancel stop the modal loop without closing the window, so the window is left for the
 * caller to close. m_ended marks that a button has already ended the run, which keeps the later
 * close from stopping it a second time.
 */
#include "NSNewDICOMDIR.h"

#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSMatrix.h"
#include "NSOpenPanel.h"
#include "NSUserDefaults.h"
#include "NSUtilities.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Names the stored setting; under another name the user's remembered destination would no longer
// be found.
const QString kDestinationKey = QStringLiteral("New DICOMDIR Folder");
} // namespace

NSNewDICOMDIR::NSNewDICOMDIR(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSMatrix* NSNewDICOMDIR::destination() const
{
    return outlet<NSMatrix>("destination");
}

void NSNewDICOMDIR::windowDidLoad()
{
    if (auto* folder = outlet<QLineEdit>("folder")) folder->clear();
    // Opens on the destination last confirmed. A key that was never stored reads as 0 and selects
    // row 0; any other number selects row 1, so the row is always 0 or 1.
    if (NSMatrix* rows = destination())
        rows->selectCellAtRow_column(
            NSUserDefaults::standardUserDefaults().integerForKey(kDestinationKey) == 0 ? 0 : 1, 0);
    // The folder starts empty, so OK waits until browsing has supplied one.
    if (auto* ok = outlet<QPushButton>("buttonOK")) ok->setEnabled(false);

    const std::pair<const char*, void (NSNewDICOMDIR::*)()> actions[] = {
        {"buttonBrowse", &NSNewDICOMDIR::onButtonBrowse},
        {"buttonHelp", &NSNewDICOMDIR::buttonHelp},
        {"buttonOK", &NSNewDICOMDIR::buttonOK},
        {"buttonCancel", &NSNewDICOMDIR::buttonCancel},
    };
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, action = action] { (this->*action)(); });
}

void NSNewDICOMDIR::onButtonBrowse()
{
    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Folder"));
    // Cancelling the folder panel keeps the earlier folder and the state of OK.
    if (panel.runModal() == NSModalResponseOK)
    {
        auto* folder = outlet<QLineEdit>("folder");
        if (folder) folder->setText(panel.URL().toLocalFile());
        if (auto* ok = outlet<QPushButton>("buttonOK")) ok->setEnabled(folder && !folder->text().isEmpty());
    }
    // Reached after either answer, so the folder panel never stays on screen.
    panel.orderOut();
    panel.close();
}

NSString NSNewDICOMDIR::getFolder() const
{
    const auto* folder = outlet<QLineEdit>("folder");
    return folder ? folder->text() : NSString();
}

long NSNewDICOMDIR::getDestination() const
{
    const NSMatrix* rows = destination();
    return rows ? rows->selectedRow() : 0;
}

bool NSNewDICOMDIR::includeSubFolders() const
{
    const auto* box = outlet<QCheckBox>("subfolders");
    return box && box->isChecked();
}

void NSNewDICOMDIR::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("file_create_new_dicomdir"));
}

void NSNewDICOMDIR::buttonOK()
{
    // Only OK stores the destination; a cancelled choice is not remembered.
    NSUserDefaults::standardUserDefaults().setInteger_forKey(getDestination(), kDestinationKey);
    // Set before the loop stops, so that windowWillClose cannot replace the 1 with a 0.
    m_ended = true;
    NSApp->stopModalWithCode(1);
}

void NSNewDICOMDIR::buttonCancel()
{
    m_ended = true;
    NSApp->stopModalWithCode(0);
}

void NSNewDICOMDIR::windowWillClose()
{
    // Closing the window during the run is Cancel.
    if (!m_ended && NSApp->modalWindow() == window()) NSApp->stopModalWithCode(0);
}

NSModalResponse NSNewDICOMDIR::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Cleared for each run, otherwise the close box would no longer count as Cancel when the panel
    // is run again.
    m_ended = false;
    return NSApp->runModalForWindow(w);
}
