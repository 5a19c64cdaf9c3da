/*
 * Labels the series of one study for a table beside the directory tree. The study node supplies
 * only indexes, and the records are looked up in the directory again for each row count and cell.
 * Text decoding and the folder part of the label come from TreeDICOMDIR.
 */
#include "TableSeries.h"

#include "CDicomDir.h"
#include "NSUserOptions.h"
#include "TreeDICOMDIR.h"

void TableSeries::setStudyNode_ofDICOMDIR(std::shared_ptr<NSStudyNode> node, CDicomDir* dir)
{
    // Node and directory belong together: the node's indexes would pick another study in a
    // different directory.
    studyNode = std::move(node);
    pDicomdir = dir;
}

namespace
{
// Resolves the node's patient and study indexes to a record; a missing node, content, directory or
// patient gives null, which the table shows as no rows.
CDicomDirStudy* StudyOf(const CDicomDir* dir, const NSStudyNode* node)
{
    const NSTreeContent* content = node ? node->getContent() : nullptr;
    if (!dir || !content) return nullptr;
    const CDicomDirPatient* patient = dir->GetPatient(content->nPatient);
    return patient ? patient->GetStudy(content->nStudy) : nullptr;
}
} // namespace

NSInteger TableSeries::numberOfRowsInTableView(NSTableView*)
{
    const CDicomDirStudy* study = StudyOf(pDicomdir, studyNode.get());
    return study ? NSInteger(study->GetSeriesCount()) : 0;
}

CDicomDirSeries* TableSeries::SeriesAt(NSInteger row) const
{
    const CDicomDirStudy* study = StudyOf(pDicomdir, studyNode.get());
    return study && row >= 0 ? study->GetSeries((unsigned long)row) : nullptr;
}

QVariant TableSeries::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                              NSInteger row)
{
    if (!column) return {};
    if (column->identifier() == QStringLiteral("#")) return QString::asprintf("%4ld", long(row + 1));
    if (column->identifier() != QStringLiteral("Series")) return {};
    const CDicomDirSeries* series = SeriesAt(row);
    if (!series) return QString();
    // The description is the study's text, so it is decoded with the parent study's character set.
    NSString description = TreeDICOMDIR::recordText(series->GetStudyDescription(), series->GetParent(), "LO");
    if (description.isEmpty()) description = LoadLocaleText(QStringLiteral("No description"));
    const NSString modality = TreeDICOMDIR::recordText(series->GetModality(), series, "CS");
    const NSString folder = TreeDICOMDIR::seriesFolderText(series);
    if (folder.isEmpty())
        return LoadLocaleText(QStringLiteral("%1, (%2, Files: %3)"))
            .arg(description, modality)
            .arg(series->GetFileCount());
    return LoadLocaleText(QStringLiteral("%1, (%2, Files: %3, Path: %4)"))
        .arg(description, modality)
        .arg(series->GetFileCount())
        .arg(folder);
}
