/*
 * Shows query answers as table rows, working out each cell when the view asks for it. setResults
 * copies the answers into vcResults, reloads the view and sets the selection. A cell request finds
 * the column's tag by its identifier, takes the raw value with ValueText, reformats dates and
 * times in Shown and converts the result with Decoded. The study and series tables differ in their
 * column list and in what they return when there is no cell to show.
 */
#include "TableQueryStudy.h"

#include "MCNetField.h"
#include "NSAppearance.h"
#include "NSDicomString.h"
#include "Utility.h"

#include <cstring>

namespace
{
// Ties a column identifier to the DICOM element it shows. The VR selects the time format in Shown
// and is passed on to the character set decoder.
struct Column
{
    const char* identifier;
    unsigned short group, element;
    const char* vr;
};

// Identifiers have to equal those of the view's columns exactly, or the cell stays empty. The "#"
// column is missing here because it is answered before the lookup.
constexpr Column kStudyColumns[] = {
    {"Patient Name", 0x0010, 0x0010, "PN"},       {"Patient ID", 0x0010, 0x0020, "LO"},
    {"Birth Date", 0x0010, 0x0030, "DA"},         {"Sex", 0x0010, 0x0040, "CS"},
    {"Institution", 0x0008, 0x0080, "LO"},        {"Referring Physician", 0x0008, 0x0090, "PN"},
    {"Accession Number", 0x0008, 0x0050, "SH"},   {"Study ID", 0x0020, 0x0010, "SH"},
    {"Study Date", 0x0008, 0x0020, "DA"},         {"Study Time", 0x0008, 0x0030, "TM"},
    {"Study Description", 0x0008, 0x1030, "LO"},  {"Modalities", 0x0008, 0x0061, "CS"},
    {"Files", 0x0020, 0x1208, "IS"},
};

constexpr Column kSeriesColumns[] = {
    {"Modality", 0x0008, 0x0060, "CS"},           {"Series Number", 0x0020, 0x0011, "IS"},
    {"Series Date", 0x0008, 0x0021, "DA"},        {"Series Time", 0x0008, 0x0031, "TM"},
    {"Series Description", 0x0008, 0x103E, "LO"}, {"Files in series", 0x0020, 0x1209, "IS"},
};

// The array length is deduced, so a column added to either list is searched without further
// change.
template <size_t N> const Column* Find(const Column (&columns)[N], const NSString& identifier)
{
    for (const Column& c : columns)
        if (identifier == QLatin1String(c.identifier)) return &c;
    return nullptr;
}

// The study's and the series' own dates get delimiters (a birth date does not) and times lose their
// fraction; everything else stands.
CStringA Shown(const Column& column, const CStringA& value)
{
    const NSString id = QLatin1String(column.identifier);
    // Chosen by identifier because "Birth Date" has the VR DA as well; times can go by VR, as both
    // time columns are treated alike.
    if (id == QStringLiteral("Study Date") || id == QStringLiteral("Series Date")) return DateAddDelimiters(value);
    if (std::strcmp(column.vr, "TM") == 0) return FormatTime(value, false);
    return value;
}
} // namespace

void TableQueryResults::awakeFromNib(NSTableView* view)
{
    tableView = view;
    if (!tableView) return;
    tableView->setDataSource(this);
    tableView->setDelegate(this);
}

void TableQueryResults::setResults(const std::vector<MCNetFieldArray>* results)
{
    // Null leaves the table empty. The pointer must not be this table's own results, which are
    // cleared before the copy.
    vcResults.clear();
    if (results) vcResults = *results;
    if (!tableView) return;
    tableView->reloadData();
    // The selection is set after the reload, so it refers to the new rows.
    if (vcResults.empty())
        tableView->deselectAll();
    else
        tableView->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
}

const MCNetFieldArray* TableQueryResults::getSelectedItem() const
{
    const NSIndexSet rows = selectedRowIndexes();
    // With rows 1 and 3 selected the answer at index 3 is returned; if only three answers are
    // held, that index is out of range and gives null.
    if (rows.count() == 0 || rows.lastIndex() >= vcResults.size()) return nullptr;
    return &vcResults[rows.lastIndex()];
}

void TableQueryResults::tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell,
                                                                     NSTableColumn*, NSInteger row)
{
    // Set for odd rows too, since their colour is also painted as a background. The appearance is
    // asked for at each cell, so a redraw picks up a change between light and dark.
    cell.drawsBackground = true;
    const bool even = row % 2 == 0;
    if (NSAppearance::isDark())
        cell.backgroundColor = even ? QColor::fromRgbF(0.14f, 0.24f, 0.18f) : QColor::fromRgbF(0.14f, 0.16f, 0.18f);
    else
        cell.backgroundColor = even ? QColor::fromRgbF(0.80f, 1.00f, 0.85f) : QColor::fromRgbF(1, 1, 1);
}

CStringA TableQueryResults::ValueText(const MCNetFieldArray& answer, unsigned short group, unsigned short element)
{
    const MCNetField* field = answer.GetField(group, element);
    if (!field || !field->GetData() || field->GetDataSize() == 0) return CStringA();
    // The value need not end in a NUL, so the scan is bounded by its size: 10 bytes with a NUL at
    // offset 6 give 6 characters, and 600 bytes without one give 511.
    const size_t size = std::min<size_t>(field->GetDataSize(), 511);
    const char* bytes = reinterpret_cast<const char*>(field->GetData());
    return CStringA(bytes, (unsigned long)strnlen(bytes, size));
}

NSString TableQueryResults::Decoded(const MCNetFieldArray& answer, const CStringA& text, const char* vr)
{
    // Read from the same answer as the text, so rows with different character sets can stand in
    // one table.
    const CStringA charset = ValueText(answer, 0x0008, 0x0005);
    const CStringA decoded = NSDicomString::getString_ofCodepage(text.GetString(), charset.GetString(), vr);
    // Trimming removes the space DICOM adds to make a length even: "ABC " shows as "ABC".
    return QString::fromUtf8(decoded.GetString()).trimmed();
}

QVariant TableQueryStudy::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column, NSInteger row)
{
    if (!column || row < 0 || size_t(row) >= vcResults.size()) return {};
    // Numbers start at 1 and are padded to four places, so row 0 shows as "   1".
    if (column->identifier() == QStringLiteral("#")) return QString::asprintf("%4ld", long(row + 1));
    const Column* c = Find(kStudyColumns, column->identifier());
    if (!c) return {};
    const MCNetFieldArray& answer = vcResults[size_t(row)];
    // Shown works on the raw bytes, before the character set conversion.
    return Decoded(answer, Shown(*c, ValueText(answer, c->group, c->element)), c->vr);
}

QVariant TableQuerySeries::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column, NSInteger row)
{
    // Follows the same path as the study table, but a cell without a value is an empty string here
    // instead of an invalid QVariant.
    if (!column || row < 0 || size_t(row) >= vcResults.size()) return QString();
    if (column->identifier() == QStringLiteral("#")) return QString::asprintf("%4ld", long(row + 1));
    const Column* c = Find(kSeriesColumns, column->identifier());
    if (!c) return QString();
    const MCNetFieldArray& answer = vcResults[size_t(row)];
    return Decoded(answer, Shown(*c, ValueText(answer, c->group, c->element)), c->vr);
}
