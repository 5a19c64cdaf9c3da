/*
 * Copies open files into a chosen folder by way of temporary files, which are anonymised and
 * blanked before they reach the disk, and then has a DICOMDIR built over the result. The
 * single-file and the series command share the option check, the rectangle questions and the file
 * naming. Identity is settled from the outside in: study UIDs and patient names before the loop
 * where the scope shares them, the series UID once per series, the SOP Instance UID once per file.
 * The anonymising options are read from a global table at each use.
 */
#include "FolderCopying.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "FileSetCopyNames.h"
#include "NSAnonymizingAttention.h"
#include "NSAnonymizingRectangles.h"
#include "NSAutoNames.h"
#include "NSOpenPanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace
{
std::string NewUID(const CStringA& root)
{
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, root);
    return uid;
}

// Turns "no new UID" into the null pointer handed to AnonymizeFile: an empty string or a
// switched-off option both give null. The pointer leads into `uid` itself, so the string must
// outlive the call and stay unchanged during it.
char* Or(std::string& uid, bool on)
{
    return on && !uid.empty() ? uid.data() : nullptr;
}

CStringA Narrow(const NSString& s)
{
    return CStringA(s.toUtf8().constData());
}

bool NewUIDs()
{
    return g_uAnonOptions[37] != 0;
}

bool AutoNames()
{
    return g_uAnonOptions[36] != 0;
}

void DrawAutoName(CStringA& name, CStringA& id)
{
    NSAutoNames::getNextAutoName_andID(name, id);
}

bool CreateDICOMDIR(const NSString& folder, bool useSubfolders)
{
    return NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(folder, false, useSubfolders);
}
} // namespace

// The first file speaks for its whole series. An entry that is already in the map is kept: series
// of studies A, A and B draw two UIDs, not three.
void FolderCopying::MapNewStudyUIDs(const std::vector<CDicomSeries*>& series, StudyUIDMap& map)
{
    for (CDicomSeries* s : series)
    {
        CDicomFile* first = s ? s->GetDicomFile(0) : nullptr;
        if (!first) continue;
        const std::string key = first->GetStudyInstanceUID().GetString();
        if (!map.count(key)) map[key] = NewUID(CDicom::m_strStudyUIDRoot);
    }
}

bool FolderCopying::mayAnonymize()
{
    bool any = false;
    // Switches 36 and 37, which turn on automatic names and new UIDs, lie outside this range, so
    // having just those two on still counts as nothing to do.
    for (int i = 0; i <= 35; ++i)
        any = any || g_uAnonOptions[i] != 0;
    if (!any)
    {
        NSUtilities::showWarningMessage(QStringLiteral("Nothing to do.\nPlease check the anonymizing options"));
        return false;
    }
    NSAnonymizingAttention::showIfNeeded();
    return true;
}

// Brings paths to one spelling so that they can be compared as text and have names appended:
// "/a/x/../b" and "/a/b/" both become "/a/b/". The root keeps its single slash. An empty path
// stays empty, which lets callers recognise a cancelled chooser instead of getting a real folder.
NSString FolderCopying::folderForm(const NSString& folder)
{
    if (folder.isEmpty()) return {};
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!f.endsWith(u'/')) f += u'/';
    return f;
}

// `next` is the caller's counter and has to live as long as the whole group is being copied, so
// that the numbering carries on from one series to the next.
NSString FolderCopying::seriesFolder(const NSString& destination, CDicomSeries* series, bool anonymized,
                                     unsigned long& next)
{
    const CStringA folder = FileSetCopyNames::SeriesFolderFor(
        Narrow(folderForm(destination)), series->GetSeriesInstanceUID(), !anonymized, next);
    return QString::fromUtf8(folder.GetString());
}

NSString FolderCopying::chooseDestination(const QUrl& lastFolder)
{
    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Destination Folder"), true);
    panel.setDirectoryURL(lastFolder);
    if (panel.runModal() != NSModalResponseOK) return {};
    panel.close();
    return folderForm(panel.URL().toLocalFile());
}

// Asks for ultrasound series and no others. For another modality, or when the window is not
// confirmed, `taken` stays false and BlankRectangles leaves the pixels alone.
FolderCopying::Rectangles FolderCopying::AskRectangles(CDicomSeries* series)
{
    Rectangles r;
    if (!series->IsUSModality()) return r;
    NSAnonymizingRectangles window;
    window.setRectangles(r.rect.data());
    if (window.runModal() == 1)
    {
        window.getRectangles(r.rect.data());
        r.taken = true;
    }
    return r;
}

void FolderCopying::BlankRectangles(CDicomFile& copy, const Rectangles& rectangles)
{
    if (!rectangles.taken) return;
    // Files with more than one frame use the second four rectangles.
    CRect four[4];
    // A single-frame file takes rectangles 0 to 3, a file of 30 frames takes 4 to 7.
    const size_t from = copy.m_nFrames > 1 ? 4 : 0;
    for (size_t i = 0; i < 4; ++i)
        four[i] = rectangles.rect[from + i];
    copy.RemoveBurnedInAnnotations(four);
}

void FolderCopying::copyFile(const Source& source, const NSString& destination, bool anonymize)
{
    CDicomSeries* series = source.series;
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    if (!file || destination.isEmpty()) return;
    if (anonymize && !mayAnonymize()) return;
    // Both sides go through folderForm, so a different spelling or a missing slash does not hide
    // that the folders are equal. An unknown, empty source folder cannot equal the destination,
    // which was checked above.
    if (folderForm(destination) == folderForm(source.folder))
    {
        NSUtilities::showWarningMessage(
            anonymize ? QStringLiteral("The source and the destination folders are the same")
                      : LoadLocaleText(QStringLiteral("he source and the destination path are the same")));
        return;
    }
    const Rectangles rectangles = anonymize ? AskRectangles(series) : Rectangles();
    // A copy with a new SOP Instance UID also leaves its study and series: keeping their UIDs would
    // join it to the source's study under another identity.
    std::string study, seriesUID, sop;
    // With the option off the three strings stay empty, and Or turns them into null pointers
    // further down.
    if (anonymize && NewUIDs())
    {
        study = NewUID(CDicom::m_strStudyUIDRoot);
        seriesUID = NewUID(CDicom::m_strSeriesUIDRoot);
        sop = NewUID(CDicom::m_strSOPInstanceUIDRoot);
    }
    FileSetCopyNames names(Narrow(folderForm(destination)));
    // A plain copy hands over its SOP Instance UID to find the name of its earlier copy again. An
    // anonymised one hands over nothing, so it is not matched with a copy of the same source.
    const CStringA name = names.NameFor(anonymize ? CStringA() : file->GetSOPInstanceUID());
    const NSString target = folderForm(destination) + QString::fromUtf8(name.GetString());
    std::unique_ptr<CDicomFile> copy(series->CreateTempFile(file, false));
    if (!copy)
    {
        NSUtilities::showWarningMessage(
            anonymize ? QStringLiteral("The file could not be created!")
                      : LoadLocaleText(QStringLiteral("The file could not be created")));
        return;
    }
    if (anonymize)
    {
        // Both changes have to be made before WriteFile, otherwise the patient's data or the
        // burned-in text would reach the destination.
        series->AnonymizeFile(*copy, CStringA(), CStringA(), Or(study, true), Or(seriesUID, true), Or(sop, true));
        BlankRectangles(*copy, rectangles);
    }
    if (copy->WriteFile(Narrow(target)))
    {
        // The DICOMDIR is built after the write because it has to list the new file, which lies
        // directly in the destination and not in a subfolder.
        CreateDICOMDIR(destination, false);
        NSUtilities::showInformationMessage(QStringLiteral("The file copied successfully"));
    }
    else
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be copied"));
}

// Series scope handles one series, puts the DICOMDIR in that series' folder and reports at once.
// The other scopes go through the whole group, put one DICOMDIR over the destination and report at
// the end. The anonymising check runs once, before anything is created.
void FolderCopying::copySeries(const std::vector<Source>& group, const std::vector<CDicomSeries*>& open,
                               SeriesScope scope, const NSString& destination, bool anonymize)
{
    if (destination.isEmpty()) return;
    if (anonymize && !mayAnonymize()) return;
    const bool single = scope == SeriesScope::Series;
    CStringA name, id;
    std::string study;
    StudyUIDMap studies;
    std::map<std::string, std::pair<CStringA, CStringA>> names, ids; // all series: per source value
    if (anonymize && !single)
    {
        // Built from all open series, not just the group, and even with new UIDs switched off; in
        // that case Or drops the value at the AnonymizeFile call.
        if (scope == SeriesScope::Patient || scope == SeriesScope::All) MapNewStudyUIDs(open, studies);
        // Study and Patient scopes use this one pair for the whole group, while All gives it to
        // the first patient it meets.
        if (AutoNames()) DrawAutoName(name, id);
        if (scope == SeriesScope::Study && NewUIDs()) study = NewUID(CDicom::m_strStudyUIDRoot);
        // Each patient gets a pair of its own: one pair for all would merge different patients into
        // one in the copy. A series whose name or ID is already known joins that patient's pair.
        if (scope == SeriesScope::All && AutoNames())
        {
            // For series of patients P, P and Q, the first takes the pair already drawn, the
            // second finds it by ID or name, and the third draws a new one. Without the flag the
            // first pair would be used up for nobody.
            bool drawn = true; // the pair drawn above is still free
            for (CDicomSeries* s : open)
                if (CDicomFile* first = s ? s->GetDicomFile(0) : nullptr)
                {
                    const std::string patientName = first->GetPatientName().GetString();
                    const std::string patientID = first->GetPatientID().GetString();
                    const auto byID = ids.find(patientID);
                    const auto byName = names.find(patientName);
                    std::pair<CStringA, CStringA> pair;
                    if (byID != ids.end())
                        pair = byID->second;
                    else if (byName != names.end())
                        pair = byName->second;
                    else
                    {
                        if (!drawn) DrawAutoName(name, id);
                        drawn = false;
                        pair = {name, id};
                    }
                    // emplace leaves an existing key as it is, so a patient known by ID under a
                    // second spelling of the name gains an entry for that spelling, and both lead
                    // to the same pair.
                    names.emplace(patientName, pair);
                    ids.emplace(patientID, pair);
                }
        }
    }
    bool written = true, everySeries = true;
    unsigned long folders = 0;
    for (const Source& source : group)
    {
        CDicomSeries* series = source.series;
        CDicomFile* current = series ? series->GetDicomFile() : nullptr;
        if (!current) continue;
        std::string seriesUID;
        if (anonymize && NewUIDs()) seriesUID = NewUID(CDicom::m_strSeriesUIDRoot);
        // A new folder of its own: the series' own folder (or any other) is never written into.
        const NSString folder = seriesFolder(destination, series, anonymize, folders);
        QDir().mkdir(folder);
        // The result of mkdir can't be used here: it also reports failure for a folder that
        // already exists, as when a plain copy returns to its earlier folder.
        if (!QFileInfo::exists(folder))
        {
            NSUtilities::showWarningMessage(QStringLiteral("The series folder could not be created!"));
            everySeries = false;
            if (single) return;
            continue;
        }
        Rectangles rectangles;
        // Study scope has its shared UID in `study`. Series scope draws its own below, and Patient
        // and All replace the value from the table, so that series of one source study stay
        // together in the copy.
        std::string seriesStudy = study;
        if (anonymize)
        {
            rectangles = AskRectangles(series);
            if (single)
            {
                if (AutoNames()) DrawAutoName(name, id);
                if (NewUIDs()) seriesStudy = NewUID(CDicom::m_strStudyUIDRoot);
            }
            if (!studies.empty())
                if (CDicomFile* first = series->GetDicomFile(0))
                    seriesStudy = studies[first->GetStudyInstanceUID().GetString()];
        }
        const unsigned long count = series->GetFileListCount();
        FileSetCopyNames fileNames(Narrow(folder));
        for (unsigned long p = 0; p < count; ++p)
        {
            CDicomFile* file = series->GetFileAt(p);
            if (!file) continue;
            std::string sop =
                anonymize && NewUIDs() ? NewUID(CDicom::m_strSOPInstanceUIDRoot) : std::string();
            const CStringA copyName = fileNames.NameFor(anonymize ? CStringA() : file->GetSOPInstanceUID());
            const NSString target = folder + QString::fromUtf8(copyName.GetString());
            std::unique_ptr<CDicomFile> copy(series->CreateTempFile(file, false));
            if (!copy) continue;
            if (anonymize)
            {
                CStringA fileName = name, fileID = id;
                if (scope == SeriesScope::All)
                {
                    // The lookup has to come before AnonymizeFile, while the copy still carries
                    // the source's name and ID, which are the keys of both maps. With automatic
                    // names off the maps are empty and empty strings are passed on.
                    const auto n = names.find(copy->GetPatientName().GetString());
                    const auto i = ids.find(copy->GetPatientID().GetString());
                    fileName = n != names.end() ? n->second.first : CStringA();
                    fileID = i != ids.end() ? i->second.second : CStringA();
                }
                series->AnonymizeFile(*copy, fileName, fileID, Or(seriesStudy, NewUIDs()), Or(seriesUID, NewUIDs()),
                                      Or(sop, NewUIDs()));
                BlankRectangles(*copy, rectangles);
            }
            if (written) written = copy->WriteFile(Narrow(target));
        }
        if (single)
        {
            CreateDICOMDIR(folder, false);
            if (written)
                NSUtilities::showInformationMessage(QStringLiteral("The series copied successfully"));
            else
                NSUtilities::showWarningMessage(QStringLiteral("Some files could not be copied"));
            return;
        }
    }
    // Reached in Series scope when no entry of the group had a current file. Going on would build
    // a DICOMDIR over the destination and announce a success with nothing copied.
    if (single) return;
    CreateDICOMDIR(destination, true);
    // `everySeries` covers folders that could not be created, `written` covers failed file writes;
    // either one turns the closing message into the warning.
    if (written && everySeries)
        NSUtilities::showInformationMessage(QStringLiteral("All series copied successfully"));
    else
        NSUtilities::showWarningMessage(QStringLiteral("Some series could not be copied"));
}
