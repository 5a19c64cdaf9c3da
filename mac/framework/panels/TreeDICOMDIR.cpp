/*
 * Turns a media directory into a tree of nodes and answers an outline view from it. setDICOMDIR
 * builds the whole tree at once, and the show settings decide how deep it goes; changing them
 * builds it again. Each node below the root carries a label and a content object with its record
 * and indexes, by which other code finds the record again. The outline methods work on plain node
 * pointers owned by the tree, so the view must reload after a rebuild before it uses items again.
 * Labels are decoded once, while building.
 */
#include "TreeDICOMDIR.h"

#include "CDicomDir.h"
#include "CDicomDirImage.h"
#include "CDicomHeader.h"
#include "NSDicomString.h"
#include "NSTableColumn.h"
#include "NSUserOptions.h"

namespace
{
// The character set kept in the record wins; the header is read only when that is empty. A missing
// record or header gives back the empty value, which sends the study and series forms on to the
// parent.
CStringA OwnCharset(const CDicomDirContent* record, const CStringA& kept)
{
    if (!kept.IsEmpty() || !record || !record->m_pHeader) return kept;
    CStringA own = record->m_pHeader->GetCodePageString();
    // Trimming makes a value of blanks only count as empty, so the parent's character set is used.
    own.Trim();
    return own;
}

CStringA Charset(const CDicomDirPatient* p)
{
    return p ? OwnCharset(p, p->GetChracterSet()) : CStringA();
}

CStringA Charset(const CDicomDirStudy* s)
{
    if (!s) return {};
    const CStringA own = OwnCharset(s, s->GetChracterSet());
    // The search climbs until a level has a value: a series without one asks its study, which asks
    // its patient. If the patient has none either, the result is empty.
    return own.IsEmpty() ? Charset(s->GetParent()) : own;
}

CStringA Charset(const CDicomDirSeries* r)
{
    if (!r) return {};
    const CStringA own = OwnCharset(r, r->GetChracterSet());
    return own.IsEmpty() ? Charset(r->GetParent()) : own;
}

// The decoder takes the bytes, their character set and the value representation; its result is
// read as UTF-8.
NSString Decode(const CStringA& bytes, const CStringA& charset, const char* vr)
{
    return QString::fromUtf8(
        NSDicomString::getString_ofCodepage(bytes.GetString(), charset.GetString(), vr).GetString());
}
} // namespace

NSString TreeDICOMDIR::recordText(const CStringA& bytes, const CDicomDirPatient* record, const char* vr)
{
    return Decode(bytes, Charset(record), vr);
}

NSString TreeDICOMDIR::recordText(const CStringA& bytes, const CDicomDirStudy* record, const char* vr)
{
    return Decode(bytes, Charset(record), vr);
}

NSString TreeDICOMDIR::recordText(const CStringA& bytes, const CDicomDirSeries* record, const char* vr)
{
    return Decode(bytes, Charset(record), vr);
}

NSString TreeDICOMDIR::pathText(const CStringA& path)
{
    return QString::fromUtf8(path.GetString());
}

void TreeDICOMDIR::awakeFromNib()
{
    // Drops the directory and nodes and turns all options off. The constructor runs this too, so a
    // later call returns the tree to its starting state, except for the node icon, which stays.
    dicomDir = nullptr;
    dataDICOMDIR.reset();
    pArrayPatient.reset();
    showSeries = showFiles = hasCheckboxes = false;
}

void TreeDICOMDIR::setShowSeries(bool show)
{
    showSeries = show;
    // Files hang below series, so they are switched off too; showing series again later does not
    // bring them back.
    if (!show) showFiles = false;
    setDICOMDIR_ShowSeries_ShowFiles(dicomDir, showSeries, showFiles);
}

void TreeDICOMDIR::setShowFiles(bool show)
{
    showFiles = show && showSeries;
    setDICOMDIR_ShowSeries_ShowFiles(dicomDir, showSeries, showFiles);
}

void TreeDICOMDIR::setDICOMDIR_ShowSeries_ShowFiles(CDicomDir* dir, bool series, bool files)
{
    showSeries = series;
    showFiles = files && series;
    setDICOMDIR(dir);
}

NSString TreeDICOMDIR::seriesFolderText(const CDicomDirSeries* series)
{
    // The first image record stands for the whole series; a series without one gives an empty
    // folder.
    const CDicomDirImage* first = series ? series->GetImage(0) : nullptr;
    if (!first) return {};
    const CStringA name = first->GetFileName();
    const int slash = name.ReverseFind('/');
    // The slash itself is kept: "A/B/IM1" has its last slash at 3, and Left(4) gives "A/B/". A
    // name without a slash gives an empty text.
    return slash < 0 ? NSString() : pathText(name.Left(slash + 1));
}

void TreeDICOMDIR::setDICOMDIR(CDicomDir* dir)
{
    // The controller's content is cleared before the old nodes are released below.
    setContent(nullptr);
    dicomDir = dir;
    // Without a directory both node holders are emptied, so no node is left pointing at a record
    // of the former one.
    if (!dir)
    {
        dataDICOMDIR.reset();
        pArrayPatient.reset();
        return;
    }
    auto root = std::make_shared<NSDataDICOMDIR>();
    auto patients = NSMutableArrayNew<std::shared_ptr<NSPatientNode>>();
    // The label number counts the records shown, while nPatient keeps the directory index. If
    // record 1 is null, record 2 is labelled "Patient 2" and has nPatient 2, while record 0 is
    // "Patient 1" with nPatient 0. The lower levels number the same way, starting again at 1 under
    // each parent.
    int patientNumber = 0;
    for (unsigned long p = 0; p < dir->GetPatientCount(); ++p)
    {
        CDicomDirPatient* patient = dir->GetPatient(p);
        if (!patient) continue;
        auto patientNode = std::make_shared<NSPatientNode>();
        patients->push_back(patientNode);
        patientNode->name = LoadLocaleText(QStringLiteral("Patient %1: %2"))
                                .arg(++patientNumber)
                                .arg(recordText(patient->GetPatientName(), patient, "PN"));
        auto content = std::make_shared<NSTreeContent>();
        content->nType = 1;
        // The index must be the directory's own, because TableSeries passes it to GetPatient to
        // find the record again.
        content->nPatient = unsigned(p);
        content->lpContent = patient;
        patientNode->pContent = content;

        auto studies = NSMutableArrayNew<std::shared_ptr<NSStudyNode>>();
        int studyNumber = 0;
        for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            if (!study) continue;
            auto studyNode = std::make_shared<NSStudyNode>();
            studies->push_back(studyNode);
            studyNode->name =
                LoadLocaleText(QStringLiteral("Study %1: %2 (%3, %4)"))
                    .arg(++studyNumber)
                    .arg(recordText(study->GetStudyDescription(), study, "LO"),
                         recordText(study->GetStudyDate(), study, "DA"), pathText(study->GetPath()));
            auto studyContent = std::make_shared<NSTreeContent>();
            studyContent->nType = 2;
            studyContent->nPatient = unsigned(p);
            studyContent->nStudy = unsigned(s);
            studyContent->lpContent = study;
            studyNode->pContent = studyContent;

            auto seriesArray = NSMutableArrayNew<std::shared_ptr<NSSeriesNode>>();
            int seriesNumber = 0;
            // With series hidden the loop does not run, but the study still gets an empty array,
            // so it counts no children and cannot be expanded.
            for (unsigned long r = 0; showSeries && r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                if (!series) continue;
                auto seriesNode = std::make_shared<NSSeriesNode>();
                seriesArray->push_back(seriesNode);
                ++seriesNumber;
                const NSString folder = seriesFolderText(series);
                // The text is the study's description, so it is decoded with the study's character
                // set; the modality below uses the series' own.
                const NSString description = recordText(series->GetStudyDescription(), study, "LO");
                const NSString modality = recordText(series->GetModality(), series, "CS");
                // The folder gets a placeholder of its own only when there is one, which avoids an
                // empty last item in the brackets.
                seriesNode->name = folder.isEmpty()
                                       ? LoadLocaleText(QStringLiteral("Series %1: %2 (%3, %4)"))
                                             .arg(seriesNumber)
                                             .arg(description, modality)
                                             .arg(series->GetFileCount())
                                       : LoadLocaleText(QStringLiteral("Series %1: %2 (%3, %4, %5)"))
                                             .arg(seriesNumber)
                                             .arg(description, modality)
                                             .arg(series->GetFileCount())
                                             .arg(folder);
                auto seriesContent = std::make_shared<NSTreeContent>();
                seriesContent->nType = 3;
                seriesContent->nPatient = unsigned(p);
                seriesContent->nStudy = unsigned(s);
                seriesContent->nSeries = unsigned(r);
                seriesContent->lpContent = series;
                seriesNode->pContent = seriesContent;

                auto images = NSMutableArrayNew<std::shared_ptr<NSImageNode>>();
                int imageNumber = 0;
                // The file count in the series label comes from the record, so it is right even
                // when no image nodes are made here.
                for (unsigned long i = 0; showFiles && i < series->GetFileCount(); ++i)
                {
                    CDicomDirImage* image = series->GetImage(i);
                    if (!image) continue;
                    auto imageNode = std::make_shared<NSImageNode>();
                    images->push_back(imageNode);
                    const NSString fileName = pathText(image->GetFileName());
                    imageNode->name =
                        LoadLocaleText(QStringLiteral("Image %1: %2")).arg(++imageNumber).arg(fileName);
                    // Nothing is put between the two parts, so the study path has to end with its
                    // separator. The label shows the file name alone.
                    imageNode->path = pathText(study->GetPath()) + fileName;
                    auto imageContent = std::make_shared<NSTreeContent>();
                    imageContent->nType = 4;
                    imageContent->nPatient = unsigned(p);
                    imageContent->nStudy = unsigned(s);
                    imageContent->nSeries = unsigned(r);
                    imageContent->nImage = unsigned(i);
                    imageContent->lpContent = image;
                    imageNode->pContent = imageContent;
                }
                seriesNode->image = images;
            }
            studyNode->series = seriesArray;
        }
        patientNode->study = studies;
    }
    // The root and pArrayPatient hold the same patients: the outline methods go through the root,
    // the study searches through the array.
    root->patient = patients;
    dataDICOMDIR = root;
    pArrayPatient = patients;
}

NSInteger TreeDICOMDIR::outlineView_numberOfChildrenOfItem(NSOutlineView*, NSObject* item)
{
    // A null item stands for the level above the root row, which has exactly one child. Below it
    // the node's class decides which array is counted, and an image node has no children.
    if (!item || !dataDICOMDIR) return 1;
    if (item == dataDICOMDIR.get())
        return dataDICOMDIR->patient ? NSInteger(dataDICOMDIR->patient->size()) : 0;
    if (auto* patient = dynamic_cast<NSPatientNode*>(item))
        return patient->study ? NSInteger(patient->study->size()) : 0;
    if (auto* study = dynamic_cast<NSStudyNode*>(item))
        return study->series ? NSInteger(study->series->size()) : 0;
    if (auto* series = dynamic_cast<NSSeriesNode*>(item))
        return series->image ? NSInteger(series->image->size()) : 0;
    return 0;
}

namespace
{
// Gives a bare pointer that the tree continues to own; a missing array or an index outside it
// gives null.
template <class T> NSObject* At(const NSMutableArray<std::shared_ptr<T>>& array, NSInteger index)
{
    if (!array || index < 0 || size_t(index) >= array->size()) return nullptr;
    return (*array)[size_t(index)].get();
}
} // namespace

// Takes the same path through the node classes as the child count, so every index below that count
// finds its array.
NSObject* TreeDICOMDIR::outlineView_child_ofItem(NSOutlineView*, NSInteger index, NSObject* item)
{
    if (!item) return dataDICOMDIR.get();
    if (item == dataDICOMDIR.get()) return At(dataDICOMDIR->patient, index);
    if (auto* patient = dynamic_cast<NSPatientNode*>(item)) return At(patient->study, index);
    if (auto* study = dynamic_cast<NSStudyNode*>(item)) return At(study->series, index);
    if (auto* series = dynamic_cast<NSSeriesNode*>(item)) return At(series->image, index);
    return nullptr;
}

// True exactly when the node's child array has entries; hidden series or files therefore leave
// their parent without an arrow.
bool TreeDICOMDIR::outlineView_isItemExpandable(NSOutlineView*, NSObject* item)
{
    if (!item) return false;
    if (item == dataDICOMDIR.get()) return dataDICOMDIR->patient && !dataDICOMDIR->patient->empty();
    if (auto* patient = dynamic_cast<NSPatientNode*>(item)) return patient->study && !patient->study->empty();
    if (auto* study = dynamic_cast<NSStudyNode*>(item)) return study->series && !study->series->empty();
    if (auto* series = dynamic_cast<NSSeriesNode*>(item)) return series->image && !series->image->empty();
    return false;
}

QVariant TreeDICOMDIR::outlineView_objectValueForTableColumn_byItem(NSOutlineView*, NSTableColumn* column,
                                                                    NSObject* item)
{
    const bool hasPatients = dicomDir && dicomDir->GetPatientCount() > 0;
    // Requiring an item keeps a null item from matching a null root, so the root can be
    // dereferenced wherever this is true.
    const bool isRoot = item && item == dataDICOMDIR.get();
    if (column && column->title() == QStringLiteral("Selected"))
    {
        // The root's box shows as off while the directory has no patients, whatever its own flag
        // says.
        if (isRoot) return int(hasPatients && dataDICOMDIR->bSelected);
        NSTreeContent* content = nullptr;
        if (auto* p = dynamic_cast<NSPatientNode*>(item))
            content = p->getContent();
        else if (auto* s = dynamic_cast<NSStudyNode*>(item))
            content = s->getContent();
        else if (auto* r = dynamic_cast<NSSeriesNode*>(item))
            content = r->getContent();
        else if (auto* i = dynamic_cast<NSImageNode*>(item))
            content = i->getContent();
        else
            return QString();
        // The state is returned as 0 or 1; a node without content counts as off.
        return int(content && content->bSelected);
    }
    // A null item gets the root's label, so a tree without a directory still reads as empty.
    if (!item || isRoot)
        return hasPatients ? QStringLiteral("DICOMDIR") : LoadLocaleText(QStringLiteral("DICOMDIR (empty)"));
    if (auto* p = dynamic_cast<NSPatientNode*>(item)) return p->name;
    if (auto* s = dynamic_cast<NSStudyNode*>(item)) return s->name;
    if (auto* r = dynamic_cast<NSSeriesNode*>(item)) return r->name;
    if (auto* i = dynamic_cast<NSImageNode*>(item)) return i->name;
    return QString();
}

// Items are compared by address and not dereferenced, so an item of another class simply finds no
// match. The returned pointer shares ownership, which keeps the node alive after a rebuild, though
// its record still belongs to the directory.
std::shared_ptr<NSStudyNode> TreeDICOMDIR::studyNodeOfItem(const NSObject* item) const
{
    if (!item || !pArrayPatient) return nullptr;
    for (const auto& patient : *pArrayPatient)
        if (patient && patient->getStudy())
            for (const auto& study : *patient->getStudy())
                if (study.get() == item) return study;
    return nullptr;
}

std::shared_ptr<NSStudyNode> TreeDICOMDIR::firstStudy() const
{
    // Only the first patient is looked at: if it has no studies the result is null, even when a
    // later patient has some.
    if (!pArrayPatient || pArrayPatient->empty() || !pArrayPatient->front()) return nullptr;
    const auto& studies = pArrayPatient->front()->getStudy();
    return studies && !studies->empty() ? studies->front() : nullptr;
}
