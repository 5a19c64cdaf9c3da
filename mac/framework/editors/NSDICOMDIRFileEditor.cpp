/*
 * Edits the data set of a DICOMDIR file in the header editor window and saves it under the path it
 * was read from. The static entry point reads and checks the file, keeps ownership of it and lends
 * it to an editor on the stack. The inherited pFile is an owning pointer that only borrows here,
 * so it is emptied with release() and never left to free the data set. isEdited ties the parts
 * together: it enables Save, and a successful save clears it.
 */
#include "NSDICOMDIRFileEditor.h"

#include "CDicomFile.h"
#include "DicomdirSave.h"
#include "EditorPanelSupport.h"
#include "NSHelpManager.h"
#include "NSOpenPanel.h"
#include "NSPopUpHUD.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QAbstractButton>
#include <memory>

NSDICOMDIRFileEditor::NSDICOMDIRFileEditor(NSString nibName) : NSHeaderEditorWindow(std::move(nibName)) {}

// This body runs before the base's members are destroyed. Without the release, pFile would delete
// a data set that its opener deletes as well.
NSDICOMDIRFileEditor::~NSDICOMDIRFileEditor()
{
    // The data set is the opener's: the base only borrows it here.
    editTable().setHeader(nullptr);
    (void)pFile.release();
}

void NSDICOMDIRFileEditor::setDicomDirFile_withPathFile(CDicomFile* file, const NSString& path)
{
    (void)pFile.release();
    // The earlier pointer was released just before, so reset has nothing to delete and merely
    // stores the new one.
    pFile.reset(file);
    strPathFile = path;
    // A loaded window does not run windowDidLoad again, so its list is refreshed here.
    if (isWindowLoaded()) showWorkingCopy();
}

void NSDICOMDIRFileEditor::windowDidLoad()
{
    closeCode = 0;
    isEdited = false;
    loadEditor(false);
    EditorPanel::Wire(*this, "buttonSave", [this] { onButtonSave(); });
    EditorPanel::Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    enableButtons();
}

void NSDICOMDIRFileEditor::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
    // The table lets go of the data set on closing; pFile keeps the borrowed pointer until the
    // destructor releases it.
    editTable().setHeader(nullptr);
    reloadTable();
}

NSModalResponse NSDICOMDIRFileEditor::runModal()
{
    if (!window()) return 0;
    // Cleared for each run, so the close box gives 0 even if an earlier run ended with OK.
    closeCode = 0;
    return EditorPanel::Run(*this);
}

void NSDICOMDIRFileEditor::enableButtons()
{
    NSHeaderEditorWindow::enableButtons();
    // Save is this editor's own button, so it is handled after the base has set the shared ones.
    if (auto* save = outlet<QAbstractButton>("buttonSave")) save->setEnabled(isEdited);
}

void NSDICOMDIRFileEditor::onButtonSave()
{
    if (!pFile) return;
    // Both failures leave isEdited as it was, so the changes still count as unsaved and Save can
    // be tried again.
    switch (DicomdirSave::Save(*pFile, strPathFile.toStdString()))
    {
    case DicomdirSave::Result::Saved:
        isEdited = false;
        enableButtons();
        // Saving measures the record offsets again, so the list is reloaded to show the values now
        // in the data set.
        reloadTable();
        NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The DICOMDIR file was saved successfully"),
                                                      1.0);
        break;
    case DicomdirSave::Result::BackupFailed:
        NSUtilities::showWarningMessage(LoadLocaleText(QStringLiteral(
            "The backup copy of the DICOMDIR file could not be made. The file was not saved.")));
        break;
    case DicomdirSave::Result::WriteFailed:
        NSUtilities::showWarningMessage(QStringLiteral("The DICOMDIR file could not be saved."));
        break;
    }
}

void NSDICOMDIRFileEditor::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("utilities_dicomdir_editor"));
}

void NSDICOMDIRFileEditor::onButtonOK()
{
    saveOrClose(QStringLiteral("Do you wish to save the modified file?"), [this] { onButtonSave(); });
}

void NSDICOMDIRFileEditor::openDICOMDIRFileEditor()
{
    NSOpenPanel panel;
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setNameFieldStringValue(QStringLiteral("DICOMDIR"));
    panel.setPrompt(QStringLiteral("Select"));
    panel.setTitle(QStringLiteral("Select DICOMDIR File"));
    if (panel.runModal() != NSModalResponseOK || panel.URLs().empty()) return;
    const NSString path = panel.URLs().front().toLocalFile();
    auto file = std::make_unique<CDicomFile>();
    // A file that reads without error but is of another type is refused as well.
    if (!file->ReadDICOMDIR(CStringA(path.toUtf8().constData()), CStringA()) ||
        file->GetFileType() != CDicomHeader::FILETYPE_DICOMDIR)
    {
        NSUtilities::showWarningMessage(QStringLiteral("Invalid DICOMDIR file."));
        return;
    }
    // Declared after file and therefore destroyed before it, so the data set still exists while
    // the editor lets go of it.
    NSDICOMDIRFileEditor editor;
    editor.setDicomDirFile_withPathFile(file.get(), path);
    editor.runModal();
    editor.close();
}
