/*
 * Edits the header of a DICOM file on a working copy and writes the result to a path chosen in a
 * save panel. The file as read stays in pFileOriginal, and pFile, built from it, is what the table
 * shows. Saving first carries the differences back into pFileOriginal and then writes that one, so
 * the pixel data comes from the file itself. Both ways of opening, the file panel and the recent
 * list, pass through openFile, which drops the earlier pair first.
 */
#include "NSDicomFileEditor.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "EditorPanelSupport.h"
#include "NSComboBox.h"
#include "NSHelpManager.h"
#include "NSHexRecentFiles.h"
#include "NSPopUpHUD.h"
#include "NSSavePanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QFile>
#include <QFileInfo>

namespace
{
CStringA LocalPath(const NSString& path)
{
    return CStringA(QFile::encodeName(path).constData());
}

void BringToFront(QWidget* window)
{
    if (!window) return;
    window->raise();
    window->activateWindow();
}
} // namespace

NSDicomFileEditor::NSDicomFileEditor(NSString nibName) : NSHeaderEditorWindow(std::move(nibName)) {}

NSDicomFileEditor::~NSDicomFileEditor()
{
    // Done while the table and the working copy both still exist; the base's members are destroyed
    // only after this body.
    editTable().setHeader(nullptr);
}

NSComboBox* NSDicomFileEditor::comboRecentFiles() const
{
    return outlet<NSComboBox>("comboRecentFiles");
}

void NSDicomFileEditor::windowDidLoad()
{
    closeCode = 0;
    isEdited = false;
    recentFiles = NSHexRecentFiles::load(recentFilesKey());
    NSHexRecentFiles::fill(comboRecentFiles(), recentFiles);
    // The action is set once the list is filled, so filling it cannot open a file.
    if (NSComboBox* combo = comboRecentFiles()) combo->setAction([this] { onComboFileSelectionChanged(); });
    loadEditor(true);
    EditorPanel::Wire(*this, "buttonSelectFile", [this] { OnButtonSelectFile(); });
    EditorPanel::Wire(*this, "buttonSave", [this] { onButtonSave(); });
    EditorPanel::Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    enableButtons();
}

void NSDicomFileEditor::DropFiles()
{
    // The table is detached and reloaded before the files are freed, so it holds no pointer into
    // them. Clearing lastSavedPath keeps the next file from being proposed under the path of this
    // one.
    editTable().setHeader(nullptr);
    reloadTable();
    pFile.reset();
    pFileOriginal.reset();
    lastSavedPath.clear();
}

bool NSDicomFileEditor::openFile(const NSString& path)
{
    // Dropped before reading, so a failed read leaves an empty editor and not the earlier file
    // under a new name.
    DropFiles();
    isEdited = false;
    enableButtons();
    auto file = std::make_unique<CDicomFile>();
    if (!file->ReadFile(LocalPath(path), false))
    {
        setDicomFile(nullptr);
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be read!"));
        return false;
    }
    setDicomFile(file.release());
    return true;
}

void NSDicomFileEditor::setDicomFile(CDicomFile* file)
{
    // Takes ownership of file. Null leaves both members untouched and only refreshes the window,
    // so openFile empties them with DropFiles beforehand.
    if (file)
    {
        pFileOriginal.reset(file);
        pFile = std::make_unique<CDicomFile>(file, false);
        lastSavedPath.clear();
        // The copy leaves group 7FE0 out; the pixel data is listed all the same.
        if (CDicomTag* pixels = file->GetTag(0x7FE0, 0x0010))
        {
            // The group length is listed only together with the pixel data, never alone.
            if (CDicomTag* length = file->GetTag(0x7FE0, 0x0000)) pFile->AddTag(length);
            pFile->AddTag(pixels);
        }
    }
    showWorkingCopy();
}

void NSDicomFileEditor::OnButtonSelectFile()
{
    const NSString path = NSHexRecentFiles::chooseFile();
    // Remembered only after a successful read, so an unreadable choice does not enter the list.
    if (!path.isEmpty() && openFile(path))
        NSHexRecentFiles::remember(recentFiles, comboRecentFiles(), path, recentFilesKey());
    // Also done after a cancel or a failed read, since the panel or the warning may have left
    // another window in front.
    BringToFront(window());
}

void NSDicomFileEditor::onComboFileSelectionChanged()
{
    NSComboBox* combo = comboRecentFiles();
    if (!combo || combo->indexOfSelectedItem() < 0) return;
    const NSString path = combo->itemObjectValueAtIndex(combo->indexOfSelectedItem());
    // A path that is gone now fails like any unreadable file and stays in the list.
    if (!path.isEmpty()) openFile(path);
}

void NSDicomFileEditor::MergeEdits()
{
    // Brings the original in line with the working copy in two passes. If the original holds A=1,
    // B=2, C=3 and the copy A=1, B=5, D=4, the first pass skips A and hands B and D to AddTag, and
    // the second removes C. Group 7FE0 is left out of both passes.
    if (!pFile || !pFileOriginal) return;
    for (unsigned long i = 0; i < pFile->GetTagCount(); ++i)
    {
        CDicomTag* edited = pFile->GetTag(i);
        // The pixel data is listed to be looked at; what is written is the file's own.
        if (!edited || edited->GetGroup() == 0x7FE0) continue;
        const CDicomTag* held = pFileOriginal->GetTag(edited->GetGroup(), edited->GetElement());
        if (held && CDicomTag::IsEqualTags(held, edited)) continue;
        pFileOriginal->AddTag(edited);
    }
    // The elements to remove are collected first, because removing them inside the loop would
    // change the count and the indexes it runs on.
    std::vector<std::pair<unsigned short, unsigned short>> deleted;
    for (unsigned long i = 0; i < pFileOriginal->GetTagCount(); ++i)
    {
        const CDicomTag* tag = pFileOriginal->GetTag(i);
        if (tag && tag->GetGroup() != 0x7FE0 && !pFile->GetTag(tag->GetGroup(), tag->GetElement()))
            deleted.emplace_back(tag->GetGroup(), tag->GetElement());
    }
    for (const auto& [group, element] : deleted)
        pFileOriginal->RemoveTag(group, element);
}

void NSDicomFileEditor::onButtonSave()
{
    // Must come before saveFile, which writes pFileOriginal and does not look at the working copy.
    // If the save panel is then cancelled, the merge stays but isEdited is not cleared.
    MergeEdits();
    saveFile();
}

void NSDicomFileEditor::saveFile()
{
    if (!pFileOriginal) return;
    // After a save the path just written is proposed, so a second save never lands on the file the
    // editor read unless the user points there.
    NSString proposed = lastSavedPath;
    // The proposal is the last saved path, else the path the file was read from, else "Untitled".
    if (proposed.isEmpty()) proposed = QString::fromUtf8(pFileOriginal->GetPathFileName().GetString());
    if (proposed.isEmpty()) proposed = QStringLiteral("Untitled");
    NSString name = QFileInfo(proposed).fileName();
    if (pFileOriginal->GetFirstSave()) name = CopyOfName(name);
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(name);
    // The folder follows the proposal: after a save to "/out/X.dcm" the panel opens in "/out". For
    // the bare "Untitled" it is the current directory.
    panel.setDirectoryURL(QUrl::fromLocalFile(QFileInfo(proposed).absolutePath()));
    panel.setAllowedFileTypes({QStringLiteral("dcm")});
    if (panel.runModal() != NSModalResponseOK) return;
    panel.close();
    const NSString path = panel.URL().toLocalFile();
    if (path.isEmpty()) return;
    // After a failed write lastSavedPath and isEdited keep their values, so the edits still count
    // as unsaved.
    if (!pFileOriginal->WriteFile(LocalPath(path)))
    {
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be saved"));
        return;
    }
    lastSavedPath = path;
    isEdited = false;
    enableButtons();
    NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The file has been saved successfully"), 1.0);
}

void NSDicomFileEditor::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("utilities_dicom_file_editor"));
}

void NSDicomFileEditor::onButtonOK()
{
    // Passes onButtonSave and not saveFile, so that the edits are merged before anything is
    // written.
    saveOrClose(QStringLiteral("Do you wish to save the modified file?"), [this] { onButtonSave(); });
}

void NSDicomFileEditor::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
    // The files go when the window closes, so the editor holds none after its run.
    DropFiles();
}
