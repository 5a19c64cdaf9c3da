/*
 * Answers a table view's questions about rows, cell texts and colours from a private copy of
 * series records, computing each cell when the view asks for it. awakeFromNib connects the view
 * and should come first: until then setResults only stores its rows, and selectItem does nothing.
 * Once connected, setResults swaps the copy, reloads the view and then selects, so the view knows
 * the new rows before one is chosen.
 */
#include "TableDBSeries.h"

#include "NSAppearance.h"
#include "NSDicomString.h"
#include "Utility.h"

namespace
{
NSString Text(const CStringA& text)
{
    return QString::fromUtf8(text.GetString());
}

// Dates and times are digits and delimiters: no character set applies.
NSString Plain(const CStringA& text)
{
    return Text(NSDicomString::getString_ofCodepage(text.GetString(), ""));
}
} // namespace

void TableDBSeries::awakeFromNib(NSTableView* view, std::function<void()> openSelected)
{
    tableViewSeries = view;
    if (!view) return;
    view->setDataSource(this);
    view->setDelegate(this);
    // Without a command the view's double action is left as it was.
    if (openSelected) view->setDoubleAction(std::move(openSelected));
}

void TableDBSeries::setResults(const std::vector<NSDBSeries>* results)
{
    // A null pointer counts as an empty list. The copy is independent, so the caller may change or
    // free its own list afterwards.
    vcResultsSeries = results ? *results : std::vector<NSDBSeries>();
    if (!tableViewSeries) return;
    tableViewSeries->reloadData();
    if (!vcResultsSeries.empty())
        tableViewSeries->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
}

void TableDBSeries::selectItem(NSInteger row)
{
    // Row numbers start at 0; with 3 rows, 0 to 2 are accepted, and -1 or 3 leaves the selection
    // as it is.
    if (!tableViewSeries || row < 0 || row >= NSInteger(vcResultsSeries.size())) return;
    tableViewSeries->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(row)}, false);
}

QVariant TableDBSeries::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                NSInteger row)
{
    // A row outside the copy gives an invalid QVariant, unlike an unknown identifier, which gives
    // an empty text.
    if (vcResultsSeries.empty() || row < 0 || size_t(row) >= vcResultsSeries.size()) return {};
    // Cells are matched by column identifier, not position, so columns can be reordered, but an
    // identifier must match these strings exactly.
    const NSString id = column ? column->identifier() : NSString();
    const _KDBSeries& s = vcResultsSeries[size_t(row)].record;
    // Padded to four characters, so row 0 reads "   1" and row 11 reads "  12".
    if (id == QStringLiteral("#")) return QString::asprintf("%4ld", long(row + 1));
    if (id == QStringLiteral("Link")) return s.nPathIsLink ? QStringLiteral("Yes") : QStringLiteral("No");
    if (id == QStringLiteral("Patient Name")) return Text(s.study.patient.strPatientName);
    if (id == QStringLiteral("Study Description")) return Text(s.study.strStudyDescription);
    if (id == QStringLiteral("Modality")) return Text(s.strModality);
    if (id == QStringLiteral("Series Number")) return Text(s.strSeriesNumber);
    if (id == QStringLiteral("Series Date")) return Plain(DateAddDelimiters(s.strSeriesDate));
    if (id == QStringLiteral("Series Time")) return Plain(FormatTime(s.strSeriesTime, false));
    if (id == QStringLiteral("Series Description")) return Text(s.strSeriesDescription);
    if (id == QStringLiteral("Files")) return Text(s.strFilesInSeries);
    if (id == QStringLiteral("Images")) return Text(s.strFramesInSeries);
    return QString();
}

void TableDBSeries::tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell,
                                                                 NSTableColumn*, NSInteger row)
{
    cell.drawsBackground = true;
    // Parity comes from the position in the table, so the stripes stay regular whatever series the
    // rows hold.
    const bool even = row % 2 == 0;
    if (NSAppearance::isDark())
        cell.backgroundColor =
            even ? QColor::fromRgbF(0.14f, 0.18f, 0.28f) : QColor::fromRgbF(0.14f, 0.16f, 0.18f);
    else
        cell.backgroundColor = even ? QColor::fromRgbF(0.8f, 0.9f, 1.0f) : QColor::fromRgbF(1, 1, 1);
}
