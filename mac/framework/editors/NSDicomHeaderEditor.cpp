/*
 * Lets the user edit a copy of a header and carries the result back to the caller's header on OK.
 * setDicomFile must come before the run, since closing the window frees the copy; the caller's
 * header is never freed here. The merge runs in two passes, first adding the copy's elements, then
 * removing those the copy no longer has.
 */
#include "NSDicomHeaderEditor.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "EditorPanelSupport.h"
#include "NSHelpManager.h"

NSDicomHeaderEditor::NSDicomHeaderEditor(NSString nibName) : NSHeaderEditorWindow(std::move(nibName)) {}

void NSDicomHeaderEditor::setDicomFile(CDicomFile* file)
{
    if (file)
    {
        pFileOriginal = file;
        pFile = std::make_unique<CDicomFile>(file, false);
        if (isWindowLoaded()) showWorkingCopy();
    }
    enableButtons();
}

void NSDicomHeaderEditor::windowDidLoad()
{
    closeCode = 0;
    isEdited = false;
    loadEditor(false);
    EditorPanel::Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
}

void NSDicomHeaderEditor::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("edit_current_file"));
}

void NSDicomHeaderEditor::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSDicomHeaderEditor::onButtonOK()
{
    if (pFile && pFileOriginal && isEdited)
    {
        for (unsigned long i = 0; i < pFile->GetTagCount(); ++i)
            pFileOriginal->AddTag(pFile->GetTag(i));
        // The copy left the pixel data out (all of group 7FE0 unless the file is MPEG): only what was
        // in it and is gone now was deleted.
        const bool copiedPixels = pFileOriginal->IsMPEG();
        // Removals are collected first, because removing inside the loop would shift the indexes
        // it walks by.
        std::vector<std::pair<unsigned short, unsigned short>> deleted;
        for (unsigned long i = 0; i < pFileOriginal->GetTagCount(); ++i)
        {
            const CDicomTag* tag = pFileOriginal->GetTag(i);
            if (!tag || (tag->GetGroup() == 0x7FE0 && !copiedPixels)) continue;
            if (!pFile->GetTag(tag->GetGroup(), tag->GetElement()))
                deleted.emplace_back(tag->GetGroup(), tag->GetElement());
        }
        for (const auto& [group, element] : deleted)
            pFileOriginal->RemoveTag(group, element);
    }
    // With bCheckIfChanged set, an OK without edits answers 0, as Cancel does; with useAsViewer
    // also set it answers 1.
    closeCode = (bCheckIfChanged && !isEdited && !useAsViewer) ? 0 : 1;
    close();
}

void NSDicomHeaderEditor::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
    // The table must let go of the copy before reset frees it.
    editTable().setHeader(nullptr);
    reloadTable();
    pFile.reset();
}
