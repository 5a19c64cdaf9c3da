// Edit > Insert Images: pictures become frames of the current file (in memory), new files of the active
// series, or a new series of its study or a new study of its patient (written at once, or one multi-frame
// file edited and saved by the user).
#include "AppDelegate.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "ImageInsertion.h"
#include "MCImage.h"
#include "NSDicomHeaderEditor.h"
#include "NSInsertImageToFile.h"
#include "NSSavePanel.h"
#include "NSSelectFileType.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"

#include <QFileInfo>
#include <set>

namespace
{
using Picture = ImageInsertion::Picture;

// What an insert command works on, filled by FindTarget. The pointers are borrowed from the open
// document, so nothing here is deleted through them.
struct Target
{
    DICOMSeries* wrapper = nullptr;
    CDicomSeries* series = nullptr;
    CDicomFile* file = nullptr;
};

// The active series and its current file; a warning names what is missing.
bool FindTarget(AppDelegate& app, Target& t)
{
    DICOMDocument* doc = app.getDocument();
    t.wrapper = doc ? doc->getSeries() : nullptr;
    // No document or no active series ends the command silently; the two checks below do warn.
    if (!t.wrapper) return false;
    t.series = t.wrapper->getDICOMSeries();
    if (!t.series)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The series was not found"));
        return false;
    }
    t.file = t.series->GetDicomFile();
    if (!t.file)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The DICOM file was not found"));
        return false;
    }
    return true;
}

NSString Folder(const CDicomFile& file)
{
    // The path bytes are read as UTF-8 and go back to UTF-8 before writing, so a folder name with
    // accents survives the round trip.
    return QString::fromUtf8(file.GetFolder().GetString());
}

NSString FolderOf(const NSString& path)
{
    return QFileInfo(path).absolutePath();
}

// Needs at least one path, because front() on an empty vector is undefined. The callers leave
// through ShowNoneWritten first when nothing was written. The folder named is that of the first
// path.
void ShowSaved(const std::vector<NSString>& written)
{
    NSUtilities::showInformationMessage(
        (written.size() == 1 ? LoadLocaleText(QStringLiteral("The file is saved in the folder:\n%1"))
                             : LoadLocaleText(QStringLiteral("The files are saved in the folder:\n%1")))
            .arg(FolderOf(written.front())));
}

// Nothing was written: the command says so rather than reporting files that do not exist.
void ShowNoneWritten(const NSString& folder)
{
    NSUtilities::showWarningMessage(
        LoadLocaleText(QStringLiteral("The file(s) could not be written in the folder:\n%1")).arg(folder));
}

// Encodes the new file's pixel data and writes it; false leaves nothing behind to show.
bool WriteNewFile(CDicomFile& file, const NSString& path)
{
    // The && matters: when the pixel data cannot be encoded, WriteFile is not called at all.
    return file.RefreshImages() && file.WriteFile(CStringA(path.toUtf8().constData()));
}
} // namespace

// Works in memory only: copies of the file's frames and the pictures are put in one order, which
// then replaces the file's frames. Until setFrames runs the file keeps its own frames, so a Cancel
// in either panel needs no undoing.
void AppDelegate::onMenuEditInsertImagesToFile(NSObject*)
{
    Target t;
    if (!FindTarget(*this, t)) return;
    const QStringList paths = ImageInsertion::choosePictures(pathURL);
    if (paths.isEmpty()) return;
    std::vector<Picture> pictures = ImageInsertion::readPictures(paths);
    // The file's first image is the pattern: each picture is fitted to it and takes its window
    // centre and width. Without a first image the pictures stay as they were read.
    if (MCImage* model = t.file->GetImage(0))
        for (Picture& picture : pictures)
        {
            CDicomFile::FitImageTo(picture.image.get(), *model);
            picture.image->SetWindow(model->GetWindowCenter(), model->GetWindowWidth());
        }
    if (pictures.empty())
    {
        NSUtilities::showWarningMessage(QStringLiteral("The file(s) could not be read"));
        return;
    }
    const int frames = t.file->m_nFrames;
    NSInsertImageToFile panel;
    panel.setIsSingleFrame(frames == 1);
    if (panel.runModal() != 1) return;

    // The file's frames as copies; images decoded only for the copy are let go again.
    std::vector<MCImage*> copies;
    for (int f = 0; f < frames; ++f)
    {
        // Must be asked before GetImage, which decodes the frame; afterwards a frame decoded for
        // the copy could not be told from one that was already in memory.
        const bool decodedNow = t.file->IsImageNull(unsigned(f));
        if (MCImage* image = t.file->GetImage(unsigned(f))) copies.push_back(new MCImage(image));
        if (decodedNow) t.file->DiscardImage(unsigned(f));
    }
    std::vector<MCImage*> inserted;
    for (Picture& picture : pictures)
        inserted.push_back(picture.image.release());
    // The active frame counts through the whole series, while frameOrder needs the position inside
    // this file. With no active frame (a negative number) the first frame of the file is used.
    const int active = t.series->GetActiveFrame();
    const unsigned long inFile = active < 0 ? 0 : t.series->GetDicomFrameFromFrame(unsigned(active));
    std::vector<MCImage*> order = ImageInsertion::frameOrder(copies, inserted, panel.getSelection(), inFile);

    if (!ImageInsertion::setFrames(*t.file, order))
    {
        // The images were released from their smart pointers above, so a refusal by setFrames
        // leaves them to be deleted here.
        for (MCImage* image : order)
            delete image;
        NSUtilities::showWarningMessage(ImageInsertion::noFrameClassMessage());
        return;
    }
    onMenuSelectionDeselect(nullptr);
    // The file now has another set of frames, so the series is rebuilt first; the reconstructions,
    // controls and tile sizes that follow are all taken from it.
    t.series->Recreate();
    createCoronalAndSagittalSeries();
    onSeriesChanged(false);
    calculateTileSizesAndScales(1);
    redrawViews();
}

// Runs in two passes: all files are built in memory first, then written one by one. Only a file
// that was written joins the series, so the series lists no new file that is missing on disk.
void AppDelegate::onMenuEditInsertImagesToSeries(NSObject*)
{
    Target t;
    if (!FindTarget(*this, t)) return;
    const QStringList paths = ImageInsertion::choosePictures(pathURL);
    if (paths.isEmpty()) return;
    std::vector<Picture> pictures = ImageInsertion::readPictures(paths);
    if (pictures.empty()) return;

    const NSString folder = Folder(*t.file);
    // The new files reuse both UIDs, which is what makes them part of the active series; only the
    // SOP instance UID is new for each.
    const CStringA study = t.file->GetStudyInstanceUID(), seriesUID = t.file->GetSeriesInstanceUID();
    const int instance = t.file->GetInstanceNumber();
    // Paths handed out during this command. No file is written until the second pass, so a look at
    // the disk alone would not show them.
    std::set<std::string> taken;
    std::vector<std::pair<std::unique_ptr<CDicomFile>, NSString>> made;
    for (Picture& picture : pictures)
    {
        const CStringA sop = ImageInsertion::newUID(CDicom::m_strSOPInstanceUIDRoot);
        const NSString path = ImageInsertion::freePath(folder, QString::fromUtf8(sop.GetString()), taken);
        std::unique_ptr<CDicomFile> file =
            ImageInsertion::newFile(CStringA(path.toUtf8().constData()), sop, study, seriesUID, picture);
        if (!file) continue;
        ImageInsertion::copyElements(*file, *t.file, ImageInsertion::Scope::Series);
        // Numbers run on from the current file: with instance 12 the first new file gets 13 and
        // the next 14. Counting made rather than pictures means that a picture skipped above uses
        // up no number.
        file->ChangeImageNumber(instance + int(made.size()) + 1);
        // The picture's own values come after the copied elements, so they have the last word
        // where both set the same one.
        ImageInsertion::addValues(*file, picture);
        made.emplace_back(std::move(file), path);
    }
    std::vector<NSString> written;
    std::set<CDicomFile*> added;
    for (auto& [file, path] : made)
    {
        // A file that fails to write stays owned by made and is freed with it.
        if (!WriteNewFile(*file, path)) continue;
        written.push_back(path);
        // The address is noted before release(), after which the pointer in made is null.
        added.insert(file.get());
        t.series->InsertFile(file.release());
    }
    if (written.empty())
    {
        ShowNoneWritten(folder);
        return;
    }

    // Each new file's first frame shows the window its header gives, in stored units.
    for (unsigned long i = 0; i < t.series->GetFrameCount() && !added.empty(); ++i)
    {
        CDicomFrame* frame = t.series->GetFrame(i);
        // erase returns 1 the first time a new file is met and 0 for its later frames and for
        // files that were there before, so one frame per new file passes.
        if (!frame || !added.erase(frame->GetDicomFile())) continue;
        double slope = 1, intercept = 0;
        frame->GetRescale(slope, intercept);
        const CDicomFile& file = *frame->GetDicomFile();
        // With slope 1 and intercept -1024, a header centre of 40 becomes 40 + 1024 = 1064, and a
        // width of 400 stays 400.
        frame->SetWindow(int(CPixelModule::GetWindowCenterFromHeader(file, 0) - intercept),
                         CPixelModule::GetWindowWidthFromHeader(file, 0));
    }
    if (NSViewSeries* view = getSeriesView()) view->dropSeries_RedropInNewTile(t.wrapper, false);
    onSeriesChanged(true);
    if (viewPane) viewPane->updateContents(viewThumbnail);
    redrawViews();
    ShowSaved(written);
}

// Shared by the new series and new study commands. Kind 1 writes a file per picture at once;
// otherwise the pictures become the frames of one file that stays in memory until the user saves
// it.
void AppDelegate::insertImagesAsNewSeries(bool newStudy)
{
    Target t;
    if (!FindTarget(*this, t)) return;
    const QStringList paths = ImageInsertion::choosePictures(pathURL);
    if (paths.isEmpty()) return;
    std::vector<Picture> pictures = ImageInsertion::readPictures(paths);
    if (pictures.empty())
    {
        NSUtilities::showWarningMessage(QStringLiteral("The file(s) could not be read"));
        return;
    }
    // A single picture raises no question and keeps 0, so it takes the route of the one in-memory
    // file.
    long kind = 0;
    if (pictures.size() > 1)
    {
        NSSelectFileType panel;
        if (panel.runModal() != 1) return;
        kind = panel.getSelection();
    }
    // Decides how much is copied from the current file: a new study shares only the patient with
    // it, a new series the study as well.
    const ImageInsertion::Scope scope =
        newStudy ? ImageInsertion::Scope::Patient : ImageInsertion::Scope::Study;
    const NSString folder = Folder(*t.file);
    const CStringA activeFolder = t.series->GetPath();
    std::set<std::string> taken;
    // Stays usable after the document's wrapper has taken the series out of the smart pointer
    // below.
    CDicomSeries* made = nullptr;
    std::unique_ptr<CDicomSeries> series;

    if (kind == 1)
    {
        // One study and one series for the whole command; a new series of the study takes the study's
        // UID with the copied elements.
        const CStringA study = ImageInsertion::newUID(CDicom::m_strStudyUIDRoot);
        const CStringA seriesUID = ImageInsertion::newUID(CDicom::m_strSeriesUIDRoot);
        std::vector<CDicomFile*> files;
        std::vector<NSString> written;
        for (Picture& picture : pictures)
        {
            const CStringA sop = ImageInsertion::newUID(CDicom::m_strSOPInstanceUIDRoot);
            const NSString path =
                ImageInsertion::freePath(folder, ImageInsertion::pictureStem(picture.path), taken);
            std::unique_ptr<CDicomFile> file =
                ImageInsertion::newFile(CStringA(path.toUtf8().constData()), sop, study, seriesUID, picture);
            if (!file) continue;
            ImageInsertion::copyElements(*file, *t.file, scope);
            ImageInsertion::addValues(*file, picture);
            // A picture that cannot be written is left out of both lists, and the series is made
            // from the rest.
            if (!WriteNewFile(*file, path)) continue;
            written.push_back(path);
            files.push_back(file.release());
        }
        if (files.empty())
        {
            ShowNoneWritten(folder);
            return;
        }
        series = std::make_unique<CDicomSeries>();
        if (!series->CreateFromFiles(files)) return;
        series->ResetWindow(false);
        made = series.get();
        // Not null here: FindTarget got its series from this document.
        DICOMDocument* doc = getDocument();
        doc->addSeries(new DICOMSeries(series.release()));
        if (!made->GetScoutSeries()) doc->searchForScoutSeries(made);
        if (NSViewSeries* view = getSeriesView()) view->dropSeries_RedropInNewTile(doc->getSeries(), false);
        onSeriesChanged(true);
        redrawViews();
        if (viewPane) viewPane->updateContents(viewThumbnail);
        ShowSaved(written);
        return;
    }

    // One multi-frame file, kept in memory under its computed path until the user saves it.
    const NSString path =
        ImageInsertion::freePath(folder, ImageInsertion::pictureStem(pictures.front().path), taken);
    const Picture& first = pictures.front();
    // One file carries one rescale and one window, so those of the first picture stand for all
    // frames.
    const int32_t slope = first.slope, intercept = first.intercept, centre = first.centre,
                  width = first.width;
    std::vector<MCImage*> images;
    for (Picture& picture : pictures)
        images.push_back(picture.image.release());
    series = std::make_unique<CDicomSeries>();
    CStringA native(path.toUtf8().constData());
    if (!series->CreateFromImages(images, native))
    {
        // The images no longer have an owner among the pictures, so a failed creation must delete
        // them here.
        for (MCImage* image : images)
            delete image;
        return;
    }
    CDicomFile* file = series->GetDicomFile();
    if (!file) return;
    ImageInsertion::copyElements(*file, *t.file, scope);
    // A fresh Picture carries only the values to be written: the rescale first, then the window in
    // a call of its own.
    Picture values;
    values.slope = slope;
    values.intercept = intercept;
    ImageInsertion::addValues(*file, values);
    // A centre without a width, or the reverse, is no usable window, so neither is written unless
    // both are present.
    if (centre != ImageInsertion::kAbsent && width != ImageInsertion::kAbsent)
    {
        values = Picture();
        values.centre = centre;
        values.width = width;
        ImageInsertion::addValues(*file, values);
        series->ResetWindow(false);
    }
    made = series.get();
    DICOMDocument* doc = getDocument();
    doc->addSeries(new DICOMSeries(series.release()));
    if (!made->GetScoutSeries()) doc->searchForScoutSeries(made);
    // Run once when the series is added and again after the save panel, when the header may have
    // been edited.
    const auto refresh = [this, doc]
    {
        if (NSViewSeries* view = getSeriesView()) view->dropSeries_RedropInNewTile(doc->getSeries(), false);
        onSeriesChanged(true);
        redrawViews();
        if (viewPane) viewPane->updateContents(viewThumbnail);
    };
    refresh();

    // The header as the user wants it, then where to save it; either Cancel leaves the series open.
    {
        // The editor works on a copy without the pixel data element and its group length. Cancel
        // returns before ModifyFile, so the series keeps the header it had.
        CDicomFile copy(file, false);
        copy.RemoveTag(0x7FE0, 0x0010);
        copy.RemoveTag(0x7FE0, 0x0000);
        NSDicomHeaderEditor editor;
        editor.setDicomFile(&copy);
        editor.bCheckIfChanged = false;
        if (editor.runModal() == 0) return;
        file->ModifyFile(&copy, true);
    }
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(QStringLiteral("Untitled.dcm"));
    panel.setDirectoryURL(QUrl::fromLocalFile(QString::fromUtf8(activeFolder.GetString())));
    panel.setAllowedFileTypes({QStringLiteral("dcm")});
    if (panel.runModal() != NSModalResponseOK) return;
    panel.close();
    refresh();
    createCoronalAndSagittalSeries();
    CStringA chosen(panel.URL().toLocalFile().toUtf8().constData());
    // The file takes the chosen path only once it has been written there; after a failure it keeps
    // the computed one.
    if (made->WriteFile(chosen))
        file->SetPathFileName(chosen);
    else
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be written"));
}
