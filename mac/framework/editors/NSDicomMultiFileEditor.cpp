/*
 * Edits the elements that a series of files holds in common and writes the changes back to each
 * file. A series picked from a DICOMDIR goes to loadSeries, which reads the headers and reduces
 * them to one common header. setDicomFile keeps that header as pFileOriginal, the state at
 * loading, and gives the user a copy, pFile, to edit. Saving compares the two to learn what was
 * changed, added or deleted, and applies just that to the files in vPathFile. Both headers must
 * therefore live until the window closes.
 */
#include "NSDicomMultiFileEditor.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "EditorPanelSupport.h"
#include "FileSetPath.h"
#include "NSFileManager.h"
#include "NSHelpManager.h"
#include "NSOpenPanel.h"
#include "NSPopUpHUD.h"
#include "NSSelectSeriesFromDICOMDIR.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace
{
bool Exists(const CStringA& path)
{
    struct stat st
    {
    };
    // An empty path counts as missing, so a name that could not be resolved ends up among the
    // files left out.
    return !path.IsEmpty() && ::stat(path.GetString(), &st) == 0;
}

// The paths as lines of a message, the first twenty of them.
NSString PathList(const std::vector<CStringA>& paths)
{
    QStringList lines;
    for (size_t i = 0; i < paths.size() && i < 20; ++i)
        lines << NSPathFromBytes(paths[i]);
    // With 23 paths the message has twenty lines and then "... and 3 more".
    if (paths.size() > 20) lines << LoadLocaleText(QStringLiteral("... and %1 more")).arg(paths.size() - 20);
    return lines.join(QLatin1Char('\n'));
}

// The elements of the first header that every other header holds equal.
std::unique_ptr<CDicomFile> CommonHeader(const std::vector<std::unique_ptr<CDicomFile>>& headers)
{
    // The list must not be empty, since front is taken unchecked; loadSeries returns before this
    // call when no header was read. With a single header nothing is compared and all elements of
    // the copy stay.
    auto common = std::make_unique<CDicomFile>(headers.front().get(), false);
    // Elements to drop are noted first and removed after the loop, so that the indexes do not
    // shift while it runs.
    std::vector<std::pair<unsigned short, unsigned short>> differing;
    for (unsigned long i = 0; i < common->GetTagCount(); ++i)
    {
        const CDicomTag* tag = common->GetTag(i);
        if (!tag) continue;
        for (size_t h = 1; h < headers.size(); ++h)
        {
            const CDicomTag* other = headers[h]->GetTag(tag->GetGroup(), tag->GetElement());
            // An element missing from one header counts as different. If three files share the
            // patient name but are numbered 1, 2 and 3, the name stays and the number goes.
            // Elements found just in later headers never appear, because the loop walks the first
            // one.
            if (!other || !CDicomTag::IsEqualTags(tag, other))
            {
                differing.emplace_back(tag->GetGroup(), tag->GetElement());
                break;
            }
        }
    }
    for (const auto& [group, element] : differing)
        common->RemoveTag(group, element);
    return common;
}
} // namespace

NSDicomMultiFileEditor::NSDicomMultiFileEditor(NSString nibName) : NSHeaderEditorWindow(std::move(nibName)) {}

NSDicomMultiFileEditor::~NSDicomMultiFileEditor()
{
    // The table still points at pFile, which is freed with the members after this body.
    editTable().setHeader(nullptr);
}

void NSDicomMultiFileEditor::windowDidLoad()
{
    closeCode = 0;
    isEdited = false;
    loadEditor(true);
    EditorPanel::Wire(*this, "buttonSelectFile", [this] { OnButtonSelectFile(); });
    EditorPanel::Wire(*this, "buttonSave", [this] { onButtonSave(); });
    EditorPanel::Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    enableButtons();
}

void NSDicomMultiFileEditor::ShowDicomdirPath(const NSString& path)
{
    if (auto* field = outlet<NSTextField>("textFieldFile")) field->setStringValue(path);
}

void NSDicomMultiFileEditor::setDicomFile(CDicomFile* file)
{
    if (file)
    {
        // The table lets go of the old copy before it is freed.
        editTable().setHeader(nullptr);
        // The copy is made without pixel data, which SaveOne has to allow for when it looks for
        // deleted elements.
        pFile = std::make_unique<CDicomFile>(file, false);
        // Ownership of the caller's pointer is taken here, so the caller must not free it.
        pFileOriginal.reset(file);
    }
    showWorkingCopy();
}

void NSDicomMultiFileEditor::OnButtonSelectFile()
{
    ShowDicomdirPath(QString());
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setNameFieldStringValue(QStringLiteral("DICOMDIR"));
    panel.setAllowedFileTypes({QString()});
    panel.setPrompt(QStringLiteral("Select"));
    panel.setTitle(QStringLiteral("Select DICOMDIR File"));
    if (panel.runModal() != NSModalResponseOK || panel.URLs().empty()) return;
    panel.close();
    if (QWidget* w = window())
    {
        w->raise();
        w->activateWindow();
    }
    const NSString dicomdirPath = panel.URLs().front().toLocalFile();
    CDicomDir dir;
    {
        CDicomFile dicomdir;
        // A file may read without error and still be an ordinary DICOM file, so its type is
        // checked as well.
        if (!dicomdir.ReadDICOMDIR(CStringA(QFile::encodeName(dicomdirPath).constData()), CStringA()) ||
            dicomdir.GetFileType() != CDicomHeader::FILETYPE_DICOMDIR)
        {
            NSUtilities::showWarningMessage(QStringLiteral("Invalid DICOMDIR file."));
            return;
        }
        // File names in a DICOMDIR are relative to the folder that holds it, so that folder is
        // passed along.
        dir.CreateFromDICOMDIR(CStringA(QFile::encodeName(QFileInfo(dicomdirPath).absolutePath()).constData()),
                               &dicomdir);
    }
    NSSelectSeriesFromDICOMDIR chooser;
    chooser.setDICOMDIR(&dir);
    const NSModalResponse chosen = chooser.runModal();
    chooser.close();
    CDicomDirSeries* series = chosen == 0 ? nullptr : chooser.getDicomDirSeries();
    if (!series) return;
    if (series->GetFileCount() == 0)
    {
        NSUtilities::showInformationMessage(QStringLiteral("The series does not contain files."));
        return;
    }
    // The tree's names were checked when it was built; they are resolved again under the file-set
    // folder, so a name that leads out of it (a link made since) is never opened or written.
    const CStringA folder = series->GetPath();
    std::vector<CStringA> paths;
    for (unsigned long i = 0; i < series->GetFileCount(); ++i)
        paths.push_back(folder.IsEmpty() ? series->GetPathFileName(i)
                                         : FileSetPath::Resolve(folder, series->GetFileName(i)));
    std::vector<CStringA> leftOut;
    // This fails when none of the files could be read; the series loaded before then stays in the
    // editor.
    if (!loadSeries(paths, dicomdirPath, leftOut))
    {
        NSUtilities::showInformationMessage(QStringLiteral("File(s) not found."));
        return;
    }
    if (!leftOut.empty())
        NSUtilities::showInformationMessage(
            LoadLocaleText(
                QStringLiteral(
                    "%1 of the %2 files of the series could not be read; they are left out and a save "
                    "will not change them:\n%3"))
                .arg(leftOut.size())
                .arg(paths.size())
                .arg(PathList(leftOut)));
}

bool NSDicomMultiFileEditor::loadSeries(const std::vector<CStringA>& paths, const NSString& dicomdirPath,
                                        std::vector<CStringA>& leftOut)
{
    leftOut.clear();
    std::vector<std::unique_ptr<CDicomFile>> headers;
    std::vector<CStringA> read;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        auto header = std::make_unique<CDicomFile>();
        if (Exists(paths[i]) && header->ReadHeader(paths[i], true))
        {
            headers.push_back(std::move(header));
            read.push_back(paths[i]);
        }
        else
            leftOut.push_back(paths[i].IsEmpty() ? CStringA("(a name outside the file set)") : paths[i]);
    }
    // Up to this point no member has been touched, so a failed load leaves the current series and
    // its edits intact.
    if (headers.empty()) return false;
    std::unique_ptr<CDicomFile> common = CommonHeader(headers);
    headers.clear();
    // Just the files that were read are kept, so a save never touches those reported as left out.
    vPathFile = std::move(read);
    setDicomFile(common.release());
    isEdited = false;
    enableButtons();
    ShowDicomdirPath(dicomdirPath);
    return true;
}

// Applies the user's changes to one file by comparing three states: the common header as loaded,
// the edited copy and the file as it is on disk now. If a shared value A was edited to B, each
// file gets B, even one that has since been given C. If A was left alone, that file keeps its C.
bool NSDicomMultiFileEditor::SaveOne(const CStringA& path)
{
    if (!Exists(path)) return false;
    CDicomFile file;
    if (!file.ReadFileForSerialization(path, false)) return false;
    // Only what the user changed is written: an element left alone keeps whatever each file holds,
    // also when a file changed on disk since the series was loaded.
    for (unsigned long i = 0; i < pFile->GetTagCount(); ++i)
    {
        CDicomTag* edited = pFile->GetTag(i);
        if (!edited) continue;
        // Null here means the user added the element. It may be one that was dropped from the
        // common header because the files differed, and the new value then replaces each file's
        // own.
        const CDicomTag* loaded = pFileOriginal->GetTag(edited->GetGroup(), edited->GetElement());
        if (loaded && CDicomTag::IsEqualTags(loaded, edited)) continue;
        const CDicomTag* held = file.GetTag(edited->GetGroup(), edited->GetElement());
        if (!held || !CDicomTag::IsEqualTags(held, edited)) file.AddTag(edited);
    }
    // An element in the loaded header but not in the edited copy was deleted by the user. Group
    // 7FE0 is passed over because the copy never received the pixel data, and its absence would
    // otherwise strip the image from the file.
    for (unsigned long i = 0; i < pFileOriginal->GetTagCount(); ++i)
    {
        const CDicomTag* tag = pFileOriginal->GetTag(i);
        if (tag && tag->GetGroup() != 0x7FE0 && !pFile->GetTag(tag->GetGroup(), tag->GetElement()))
            file.RemoveTag(tag->GetGroup(), tag->GetElement());
    }
    return file.WriteFile(path);
}

bool NSDicomMultiFileEditor::saveFiles()
{
    if (vPathFile.empty() || !pFile || !pFileOriginal) return false;
    std::vector<CStringA> failed;
    // A failure does not stop the loop; the remaining files are still written and the failed ones
    // are reported together.
    for (const CStringA& path : vPathFile)
        if (!SaveOne(path)) failed.push_back(path);
    if (!failed.empty())
    {
        // The files listed are as they were: a failed write leaves the old file in place.
        NSUtilities::showWarningMessage(
            LoadLocaleText(
                QStringLiteral("The series was not saved completely. %1 of its %2 files could not be read or "
                               "written and were left unchanged:\n%3"))
                .arg(failed.size())
                .arg(vPathFile.size())
                .arg(PathList(failed)));
        // isEdited stays set, so the series still counts as modified and can be saved again. Files
        // that already took the changes are not altered further, since SaveOne skips values they
        // hold.
        return false;
    }
    isEdited = false;
    enableButtons();
    NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The series has been saved successfully"),
                                                  1.0);
    return true;
}

void NSDicomMultiFileEditor::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(
        QStringLiteral("utilities_dicom_multi_file_editor"));
}

void NSDicomMultiFileEditor::onButtonOK()
{
    saveOrClose(QStringLiteral("Do you wish to save the modified series?"), [this] { saveFiles(); });
}

void NSDicomMultiFileEditor::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
    // The table is detached and redrawn before the headers it was showing are freed. Afterwards
    // saveFiles answers false until another series is loaded.
    editTable().setHeader(nullptr);
    reloadTable();
    pFile.reset();
    pFileOriginal.reset();
}
