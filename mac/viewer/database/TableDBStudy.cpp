/*
 * Shows studies from a copy that the page can also write to: through results() it fills in series
 * lists and changes the read status. Cell texts are computed from that copy when the view asks, so
 * a changed record needs a reloadData before it surely shows. setResults replaces the copy,
 * dropping whatever was written into it, then reloads the view and resets the selection.
 * awakeFromNib has to connect the view first, or results are stored without being shown.
 */
#include "TableDBStudy.h"

#include "NSAppearance.h"
#include "NSDicomString.h"
#include "Utility.h"

#include <QColor>

namespace
{
QString Stored(const CStringA& text)
{
    return QString::fromUtf8(text.GetString());
}

// Dates and times are reformatted by the program, so they pass through the plain code page.
QString Formatted(const CStringA& text)
{
    return QString::fromUtf8(NSDicomString::getString_ofCodepage(text.GetString(), "", nullptr).GetString());
}
} // namespace

void TableDBStudy::awakeFromNib(NSTableView* view)
{
    tableViewStudy = view;
    // A null view is kept as null; the copy can still be filled, and selectedRowIndexes then gives
    // an empty set.
    if (!tableViewStudy) return;
    tableViewStudy->setDataSource(this);
    tableViewStudy->setDelegate(this);
}

// Expects a list other than this table's own results(), because the copy is emptied before the new
// list is read. A null pointer leaves it empty.
void TableDBStudy::setResults(const std::vector<NSDBStudy>* results)
{
    vcResultsStudy.clear();
    if (results) vcResultsStudy = *results;
    if (!tableViewStudy) return;
    tableViewStudy->reloadData();
    // The selection is set after the reload, when the view knows the new row count. Selecting row
    // 0 may trigger the page's selection handler, which is why fillList raises its flag around
    // this call.
    if (vcResultsStudy.empty())
        tableViewStudy->deselectAll();
    else
        tableViewStudy->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
}

QVariant TableDBStudy::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column, NSInteger row)
{
    // A missing column or a row outside the copy gives an empty text, the same as an unknown
    // identifier.
    if (!column || row < 0 || size_t(row) >= vcResultsStudy.size()) return QString();
    const _KDBStudy& study = vcResultsStudy[size_t(row)].record;
    // Patient details are held within each study record, so no separate lookup is needed.
    const _KDBPatient& patient = study.patient;
    const NSString id = column->identifier();
    if (id == QStringLiteral("#")) return QString::asprintf("%4ld", long(row + 1));
    if (id == QStringLiteral("Patient Name")) return Stored(patient.strPatientName);
    // Uses ShownPatientID, as the patient search on the page does, rather than reading an ID field
    // directly.
    if (id == QStringLiteral("Patient ID")) return Stored(patient.ShownPatientID());
    if (id == QStringLiteral("Sex")) return Stored(patient.strPatientSex);
    if (id == QStringLiteral("Birth Date")) return Formatted(DateAddDelimiters(patient.strPatientBirthDate));
    if (id == QStringLiteral("Institution")) return Stored(study.strInstitutionName);
    if (id == QStringLiteral("Referring Physician")) return Stored(study.strReferPhysician);
    if (id == QStringLiteral("Accession Number")) return Stored(study.strAccessionNumber);
    if (id == QStringLiteral("Study ID")) return Stored(study.strStudyID);
    if (id == QStringLiteral("Study Date")) return Formatted(DateAddDelimiters(study.strStudyDate));
    if (id == QStringLiteral("Study Time")) return Formatted(FormatTime(study.strStudyTime, false));
    if (id == QStringLiteral("Study Description")) return Stored(study.strStudyDescription);
    if (id == QStringLiteral("Modalities in study")) return Stored(study.strModalitiesInStudy);
    if (id == QStringLiteral("Series")) return Stored(study.strSeriesInStudy);
    if (id == QStringLiteral("Files")) return Stored(study.strFilesInStudy);
    if (id == QStringLiteral("Images")) return Stored(study.strFramesInStudy);
    // Any status other than 0 reads as "Read".
    if (id == QStringLiteral("Status")) return study.nStudyStatus ? QStringLiteral("Read") : QStringLiteral("Unread");
    return QString();
}

void TableDBStudy::tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell, NSTableColumn*,
                                                                NSInteger row)
{
    cell.drawsBackground = true;
    // Rows count from 0, so the first row shown takes the even, bluish colour in both appearances.
    const bool even = row % 2 == 0;
    if (NSAppearance::isDark())
        cell.backgroundColor = even ? QColor::fromRgbF(0.14f, 0.18f, 0.28f) : QColor::fromRgbF(0.14f, 0.16f, 0.18f);
    else
        cell.backgroundColor = even ? QColor::fromRgbF(0.8f, 0.9f, 1.0f) : QColor::fromRgbF(1, 1, 1);
}
