/*
 * Collects series from open windows, a DICOMDIR or a folder, writes them to a temporary disc
 * folder and hands that folder to the burn panels. Each source is turned into a list of Series, a
 * file count with a write function, so stageAndBurn need not know where files come from. It writes
 * them all, renames them to DICOM file IDs, builds the DICOMDIR over the final names and then
 * starts the burn. The folder is removed on Cancel, and otherwise passed to the keep callback.
 */
#include "DiscCreation.h"

#include "Application.h"
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DRBurnProgressPanel.h"
#include "DRBurnSetupPanel.h"
#include "FileSetPath.h"
#include "FolderCopy.h"
#include "NSFileManager.h"
#include "NSOpenPanel.h"
#include "NSSelectCDBehavior.h"
#include "NSSelectCDContents.h"
#include "NSSelectSeries.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWriteSeries.h"
#include "NSApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace
{
// lstat does not follow links, so a link whose target is gone still counts as an existing name.
bool Exists(const NSString& path)
{
    struct stat st
    {
    };
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Counts from 1 and ends in a slash, because file names are appended directly: series 3 gives
// "/Data/Series0003/" under the disc folder.
NSString SeriesFolder(const NSString& disc, unsigned long k)
{
    return disc + QString::asprintf("/Data/Series%04lu/", k);
}

// Passes the names on as path bytes and returns how many entries kept their old name.
unsigned long RenameAll(const QString& folder, const std::vector<std::pair<QString, QString>>& moves)
{
    std::vector<std::pair<CStringA, CStringA>> names;
    for (const auto& [from, to] : moves)
        names.emplace_back(NSPathBytes(from), NSPathBytes(to));
    return FileSetPath::RenameAll(NSPathBytes(folder), names);
}

// The writing loop behind the progress window. The window is pumped once before the loop and once
// per file, after the Cancel test for that file and before its write, so a Cancel pressed while file n
// is written is seen when file n + 1 is announced: that file is still written, nothing after it.
struct LoopResult
{
    bool canceled = false;
    unsigned long failed = 0; // files whose writer wrote nothing
};

// The caller sizes the written list to one entry per series beforehand; series and files count
// from 1, the vectors from 0.
LoopResult WriteSeriesLoop(NSWriteSeries& progress, const NSString& disc,
                           const std::vector<DiscCreation::Series>& series,
                           std::vector<std::vector<NSString>>& written)
{
    LoopResult r;
    QWidget* window = progress.window();
    // Without a window there is no session, and the files are written all the same.
    NSModalSession session = window ? NSApp->beginModalSessionForWindow(window) : nullptr;
    if (session) NSApp->runModalSession(session);
    const unsigned long count = (unsigned long)series.size();
    progress.setSeriesMaxValue(count);
    progress.setSeriesPosition(0);
    for (unsigned long k = 1; k <= count && !progress.getCancel(); ++k)
    {
        progress.setSeriesPosition(k);
        progress.setSeriesText(LoadLocaleFormat("Writing series %ld of %ld...", long(k), long(count)));
        const NSString folder = SeriesFolder(disc, k);
        // Makes only the last level, so the Data folder must already be there.
        QDir().mkdir(folder);
        const DiscCreation::Series& s = series[k - 1];
        for (unsigned long j = 1; j <= s.fileCount && !progress.getCancel(); ++j)
        {
            progress.setFilePosition(j);
            progress.setFileText(LoadLocaleFormat("Writing file %lu of %ld...", j, long(s.fileCount)));
            if (session) NSApp->runModalSession(session);
            // An empty name is the writer's only sign of failure. It is counted and left out of
            // the list, so the renaming later meets only files that were written.
            const NSString name = s.write ? s.write(folder, j) : NSString();
            if (name.isEmpty())
                ++r.failed;
            else
                written[k - 1].push_back(name);
        }
    }
    r.canceled = progress.getCancel();
    if (session) NSApp->endModalSession(session);
    if (window) window->hide();
    return r;
}

// The write functions keep the record pointers and read through them later, so the tree must
// outlive the staging. A null record gets a count of 0, and its function is therefore not called.
std::vector<DiscCreation::Series> RecordsToSeries(const std::vector<CDicomDirSeries*>& records,
                                                  long compression)
{
    std::vector<DiscCreation::Series> list;
    for (CDicomDirSeries* record : records)
    {
        DiscCreation::Series s;
        s.fileCount = record ? record->GetFileCount() : 0;
        s.write = [record, compression](const NSString& folder, unsigned long j) -> NSString
        {
            // The loop counts files from 1, the record from 0.
            CStringA recorded = record->GetFileName(j - 1);
            // The recorded name comes from the DICOMDIR or the folder: it is read only inside the
            // file set's root, and only its last component names the copy.
            const CStringA source = FileSetPath::Resolve(record->GetPath(), recorded);
            if (source.IsEmpty()) return {};
            const NSString name = NSPathFromBytes(CDicomFile::GetFileNameFromFullName(recorded));
            return DiscCreation::writeStoredFile(NSPathFromBytes(source), folder, name, compression);
        };
        list.push_back(std::move(s));
    }
    return list;
}

// The choice itself decides whether to go on: an empty one ends here, before the behaviour panel
// is shown.
void FromTree(CDicomDir* dir, const DiscCreation::KeepUntilQuit& keep)
{
    NSSelectCDContents contents;
    contents.setDICOMDIR(dir);
    contents.runModal();
    contents.close();
    const std::vector<CDicomDirSeries*> chosen = contents.vcSeries;
    if (chosen.empty()) return;
    long autorun = 0, compression = 0;
    if (!DiscCreation::chooseBehaviour(autorun, compression)) return;
    DiscCreation::stageAndBurn(autorun, RecordsToSeries(chosen, compression), keep);
}
} // namespace

// Both values are filled in even after Cancel, so callers must look at the result before using
// them.
bool DiscCreation::chooseBehaviour(long& autorun, long& compression)
{
    NSSelectCDBehavior panel;
    const NSModalResponse answer = panel.runModal();
    autorun = panel.getSelection();
    compression = panel.getCompressionSelection();
    panel.close();
    return answer == 1;
}

NSString DiscCreation::writeOpenSeriesFile(CDicomSeries* series, const NSString& folder, unsigned long j,
                                           long compression)
{
    if (!series || j == 0) return {};
    CStringA path = NSPathBytes(folder);
    // File j is index j - 1 of the series: j = 1 writes index 0 and is reported as File0001.dcm.
    // The returned name must be that of the file on disc, because the renaming looks for it.
    if (!series->WriteCompressedTempFile(path, int(j - 1), int(compression))) return {};
    return QString::asprintf("File%04lu.dcm", j);
}

NSString DiscCreation::writeStoredFile(const NSString& source, const NSString& folder, const NSString& name,
                                       long compression)
{
    // The name is joined to the folder as it is, so anything that could lead elsewhere is refused:
    // "a/b" or ".." gives an empty result.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/'))
        return {};
    const NSString target = folder + name;
    // A second file of the same name is not written over the first: it is missing, and counted so.
    if (Exists(target)) return {};
    // Only the values 0 and 1 write the file anew; any other value copies it byte for byte. A file
    // that cannot be read or converted falls through to the same plain copy.
    if (compression == 0 || compression == 1)
    {
        CDicomFile file;
        if (file.ReadFileForSerialization(NSPathBytes(source), true))
        {
            std::unique_ptr<CDicomFile> copy(file.CreateCompressedTempFile(int(compression), false));
            if (copy && copy->WriteFile(NSPathBytes(target))) return name;
            // The name was free a moment ago, so whatever stands there now came from the failed
            // write.
            if (Exists(target)) QFile::remove(target); // a half-written copy gives way to the plain one
        }
    }
    const bool copied = CopyFileReplacing(NSPathBytes(source).GetString(), NSPathBytes(target).GetString());
    return copied ? name : NSString();
}

// Works from the inside out: files, then series folders, then Data. The paths of each step still
// use the old folder names, which renaming a parent first would break. Returns how many names were
// left unchanged.
unsigned long DiscCreation::renameToFileIDs(const NSString& disc,
                                            const std::vector<std::vector<NSString>>& written)
{
    unsigned long kept = 0;
    for (size_t k = 0; k < written.size(); ++k)
    {
        std::vector<std::pair<QString, QString>> moves;
        // Numbers follow the position among the written files, so failures leave no gaps: if the
        // second of three failed, the first and third become 1 and 2.
        for (size_t j = 0; j < written[k].size(); ++j)
            moves.emplace_back(written[k][j], NSPathFromBytes(FileSetPath::NumberedFileID(j + 1)));
        kept += RenameAll(SeriesFolder(disc, k + 1), moves);
    }
    std::vector<std::pair<QString, QString>> folders;
    // Series0001 becomes SER0001, with the same number.
    for (size_t k = 0; k < written.size(); ++k)
        folders.emplace_back(QString::asprintf("Series%04zu", k + 1), QString::asprintf("SER%04zu", k + 1));
    kept += RenameAll(disc + QStringLiteral("/Data"), folders);
    kept += RenameAll(disc, {{QStringLiteral("Data"), QStringLiteral("DATA")}});
    return kept;
}

// Runs the whole job once the series are chosen. The write functions are called only from here, so
// what they refer to must live until this returns.
void DiscCreation::stageAndBurn(long autorun, const std::vector<Series>& series, const KeepUntilQuit& keep)
{
    const NSString disc = NSUtilities::createTemporaryCDRFolder(int(autorun));
    if (disc.isEmpty()) return;
    std::vector<std::vector<NSString>> written(series.size());
    unsigned long total = 0;
    for (const Series& s : series)
        total += s.fileCount;
    NSWriteSeries progress;
    const LoopResult result = WriteSeriesLoop(progress, disc, series, written);
    progress.close();
    // A canceled disc is thrown away whole, including the files already written.
    if (result.canceled)
    {
        QDir(disc).removeRecursively();
        return;
    }
    // Must come before the DICOMDIR is made, since that file refers to the others by name.
    const unsigned long kept = renameToFileIDs(disc, written);
    NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(disc, false, true);
    // One warning at most: missing files outweigh names that could not be changed. Either way the
    // burn can still go on.
    if (result.failed > 0)
        NSUtilities::showWarningMessage(
            LoadLocaleFormat("%lu of %lu files could not be written to the CD/DVD folder.\n"
                             "They will be missing from the disc.",
                             result.failed, total));
    else if (kept > 0)
        NSUtilities::showWarningMessage(
            LoadLocaleFormat("%lu files or folders of the CD/DVD could not be renamed.\n"
                             "The disc may not open in every DICOM viewer.",
                             kept));
    DRBurnSetupPanel& setup = DRBurnSetupPanel::setupPanel();
    // Declining the burn also removes the staged folder, as nothing else refers to it yet.
    if (setup.runSetupPanel() != NSModalResponseOK)
    {
        QDir(disc).removeRecursively();
        return;
    }
    DRFolder root = DRFolder::initWithPath(disc);
    root.makeVirtual();
    const DRTrack layout = DRTrack::trackForRootFolder(root);
    DRBurnProgressPanel::progressPanel().beginProgressPanelForBurn_layout(setup.burnObject(), layout);
    // The burn has been started from this folder, so it is not removed here; the callback receives
    // its path.
    if (keep) keep(disc);
}

void DiscCreation::createFromOpenSeries(const std::vector<CDicomSeries*>& open, const KeepUntilQuit& keep)
{
    // Null entries are dropped before the dialog, so the row numbers it returns are indexes into
    // this list.
    std::vector<CDicomSeries*> list;
    for (CDicomSeries* s : open)
        if (s) list.push_back(s);
    if (list.empty()) return;
    NSSelectSeries chooser;
    chooser.setSeries(&list);
    const NSModalResponse answer = chooser.runModal();
    chooser.close();
    if (answer != 1) return;
    std::vector<long> rows = chooser.vSelected;
    // The disc follows the order of the list, not the order in which rows were picked.
    std::sort(rows.begin(), rows.end());
    long autorun = 0, compression = 0;
    if (!chooseBehaviour(autorun, compression)) return;
    std::vector<Series> series;
    for (long row : rows)
    {
        if (row < 0 || size_t(row) >= list.size()) continue;
        CDicomSeries* s = list[size_t(row)];
        // The function holds the bare series pointer, so the series must stay open until
        // stageAndBurn returns.
        series.push_back({s->GetDicomFileCount(), [s, compression](const NSString& folder, unsigned long j)
                          { return writeOpenSeriesFile(s, folder, j, compression); }});
    }
    stageAndBurn(autorun, series, keep);
}

void DiscCreation::createFromDICOMDIR(const KeepUntilQuit& keep)
{
    NSOpenPanel panel = NSUtilities::dicomdirPanel();
    if (panel.runModal() != NSModalResponseOK || panel.URLs().empty()) return;
    const QFileInfo chosen(panel.URLs().front().toLocalFile());
    CDicomDir* dir = theAppl.CreateDicomDir();
    if (!dir) return;
    // Folder and file name are passed separately, the folder with its closing slash.
    if (!dir->CreateFromDICOMDIR(NSPathBytes(chosen.absolutePath() + u'/'), NSPathBytes(chosen.fileName())))
    {
        NSUtilities::showWarningMessage(QStringLiteral("Invalid DICOMDIR file."));
        return;
    }
    FromTree(dir, keep);
}

void DiscCreation::createFromFolder(QUrl& lastFolder, const KeepUntilQuit& keep)
{
    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Folder"));
    panel.setDirectoryURL(lastFolder);
    if (panel.runModal() != NSModalResponseOK || panel.URLs().empty()) return;
    const QUrl folder = panel.URLs().front();
    // Remembered as soon as a folder is chosen, even if a later dialog is canceled, so the next
    // panel starts there.
    lastFolder = folder;
    CDicomDir* dir = theAppl.CreateDicomDir();
    if (!dir) return;
    dir->CreateFromPath(NSPathBytes(folder.toLocalFile()), true, CStringA(), false);
    FromTree(dir, keep);
}
