/*
 * Presents one modality's list in g_arDefaultAnnotation as a table of fixed length and writes
 * edits straight back into that shared list. Row is the single gate to an entry: reading, editing
 * and moving all go through it and treat null as nothing to do. The moves copy contents between
 * existing entries, then reload and select the row where the contents ended up, so repeating a
 * button carries the same annotation further. setModality chooses the list on which later calls
 * work.
 */
#include "TableDefaultAnnotations.h"

#include "NSDefaultAnnotation.h"

#include <algorithm>

namespace
{
constexpr NSInteger kRows = kDefaultAnnotationSlots;

// Null for a modality or row out of range, for a list not yet created and for one shorter than the
// table. A row of -1, the answer of FirstSelectedRow without a selection, is therefore covered
// too. The pointer leads into the shared vector and holds only as long as that is not resized.
NSDefaultAnnotation* Row(uint32_t modality, NSInteger row)
{
    if (modality >= uint32_t(kDefaultAnnotationModalities) || row < 0 || row >= kRows) return nullptr;
    const auto& list = g_arDefaultAnnotation[modality];
    if (!list || size_t(row) >= list->size()) return nullptr;
    return &(*list)[size_t(row)];
}

// Moving rows copies their contents; the row objects stay where they are.
void CopyContents(NSDefaultAnnotation& to, const NSDefaultAnnotation& from)
{
    to.strPrefix = from.strPrefix;
    to.nGroup = from.nGroup;
    to.nElement = from.nElement;
    to.strSuffix = from.strSuffix;
}
} // namespace

NSInteger TableDefaultAnnotations::numberOfRowsInTableView(NSTableView*)
{
    // The length stays the same even if the list is shorter: rows without an entry show their
    // number and empty cells, and edits to them are dropped.
    return kRows;
}

QVariant TableDefaultAnnotations::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                          NSInteger row)
{
    if (!column) return {};
    const NSString& id = column->identifier();
    // Answered before the entry is looked up, so that rows without an entry are numbered too; row
    // 0 shows 1.
    if (id == QLatin1String("#")) return QString::asprintf("%ld", long(row + 1));
    const NSDefaultAnnotation* a = Row(modality, row);
    // A row that names no element and has no text of its own is drawn as nothing, so it shows as nothing.
    if (!a || (a->nGroup == 0 && a->nElement == 0 && a->strSuffix.isEmpty())) return QString();
    if (id == QLatin1String("Prefix")) return a->strPrefix;
    // Four digits with leading zeros: 16 shows as 0x0010, a form that parseHexadecimal reads back
    // to 16. A row with only a suffix shows 0x0000 in both number columns.
    if (id == QLatin1String("Group")) return QString::asprintf("0x%04lX", long(a->nGroup));
    if (id == QLatin1String("Element")) return QString::asprintf("0x%04lX", long(a->nElement));
    if (id == QLatin1String("Suffix")) return a->strSuffix;
    return {};
}

void TableDefaultAnnotations::tableView_setObjectValue_forTableColumn_row(NSTableView*, const QVariant& value,
                                                                          NSTableColumn* column,
                                                                          NSInteger row)
{
    NSDefaultAnnotation* a = Row(modality, row);
    if (!a || !column) return;
    // An identifier that matches none of the four, such as "#", leaves the entry unchanged.
    const NSString& id = column->identifier();
    const NSString text = value.toString();
    if (id == QLatin1String("Prefix"))
        a->strPrefix = text;
    else if (id == QLatin1String("Group"))
        a->nGroup = parseHexadecimal(text);
    else if (id == QLatin1String("Element"))
        a->nElement = parseHexadecimal(text);
    else if (id == QLatin1String("Suffix"))
        a->strSuffix = text;
}

QVariant TableDefaultAnnotations::objectValueForTableColumn_row(NSTableColumn* column, NSInteger row)
{
    return tableView_objectValueForTableColumn_row(tableView, column, row);
}

// Reads the leading hexadecimal digits and ignores what follows them: "0x0010" gives 16, "12 mm"
// gives 18, and "10000" is 65536 and so gives 0.
NSInteger TableDefaultAnnotations::parseHexadecimal(const NSString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) t = t.mid(2);
    const auto isHexDigit = [](QChar c)
    { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    qsizetype digits = 0;
    // The digits are counted first because toULongLong rejects the whole text if anything but a
    // number follows.
    while (digits < t.size() && isHexDigit(t[digits]))
        ++digits;
    if (digits == 0) return 0;
    bool ok = false;
    // ok turns false when the digits overflow 64 bits, which ends in 0 like any other number that
    // is too large.
    const qulonglong v = t.left(digits).toULongLong(&ok, 16);
    // Groups and elements are 16-bit: a longer number names nothing.
    return ok && v <= 0xFFFF ? NSInteger(v) : 0;
}

NSIndexSet TableDefaultAnnotations::selectedRowIndexes() const
{
    return tableView ? tableView->selectedRowIndexes() : NSIndexSet();
}

NSInteger TableDefaultAnnotations::count() const
{
    return tableView ? tableView->numberOfRows() : 0;
}

void TableDefaultAnnotations::setModality(NSUInteger index)
{
    // Compared before the cast, so that a large index cannot be cut down to a valid modality.
    if (index < NSUInteger(kDefaultAnnotationModalities)) modality = uint32_t(index);
    if (tableView) tableView->reloadData();
}

NSInteger TableDefaultAnnotations::FirstSelectedRow() const
{
    const NSIndexSet rows = selectedRowIndexes();
    // The count is tested first because an empty set has no first index to convert.
    return rows.count() == 0 ? -1 : NSInteger(rows.firstIndex());
}

void TableDefaultAnnotations::ShowRow(NSInteger row)
{
    if (!tableView) return;
    tableView->reloadData();
    // Replaces the selection instead of extending it, so the next move starts from this row alone.
    tableView->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
}

void TableDefaultAnnotations::moveSelectionFirst()
{
    const NSInteger a = FirstSelectedRow();
    if (a < 0 || a >= kRows || !Row(modality, a) || !Row(modality, 0)) return;
    // A copy, not a reference: the loop below overwrites this row first.
    const NSDefaultAnnotation kept = *Row(modality, a);
    // Runs from the bottom up so that each row is read before it is overwritten. With A B C D and
    // a = 2 the rows become A B B D, then A A B D, and the kept C goes on top: C A B D.
    for (NSInteger i = a; i >= 1; --i)
        CopyContents(*Row(modality, i), *Row(modality, i - 1));
    CopyContents(*Row(modality, 0), kept);
    ShowRow(0);
}

void TableDefaultAnnotations::moveSelectionUp()
{
    const NSInteger a = FirstSelectedRow();
    // Below 1 covers both no selection and the top row, which has nothing above it.
    if (a < 1 || a >= kRows || !Row(modality, a)) return;
    const NSDefaultAnnotation kept = *Row(modality, a);
    CopyContents(*Row(modality, a), *Row(modality, a - 1));
    CopyContents(*Row(modality, a - 1), kept);
    ShowRow(a - 1);
}

void TableDefaultAnnotations::moveSelectionDown()
{
    const NSInteger a = FirstSelectedRow();
    // Testing the lower neighbour is enough, since a list that reaches row a + 1 also holds row a.
    if (a < 0 || a >= kRows - 1 || !Row(modality, a + 1)) return;
    const NSDefaultAnnotation kept = *Row(modality, a);
    CopyContents(*Row(modality, a), *Row(modality, a + 1));
    CopyContents(*Row(modality, a + 1), kept);
    ShowRow(a + 1);
}

void TableDefaultAnnotations::moveSelectionLast()
{
    const NSInteger a = FirstSelectedRow();
    // Needs an entry in the table's last row; with a shorter list nothing moves.
    if (a < 0 || a >= kRows - 1 || !Row(modality, kRows - 1)) return;
    const NSDefaultAnnotation kept = *Row(modality, a);
    // Runs from the top down, the mirror of moveSelectionFirst: with A B C D and a = 1 the rows
    // become A C C D, then A C D D, and the kept B ends last: A C D B.
    for (NSInteger i = a + 1; i < kRows; ++i)
        CopyContents(*Row(modality, i - 1), *Row(modality, i));
    CopyContents(*Row(modality, kRows - 1), kept);
    ShowRow(kRows - 1);
}

void TableDefaultAnnotations::clearSelection()
{
    NSDefaultAnnotation* row = Row(modality, FirstSelectedRow());
    if (!row) return;
    // Resets the entry in place instead of erasing it, so the rows below keep their positions.
    CopyContents(*row, NSDefaultAnnotation());
    if (tableView) tableView->reloadData();
}

void TableDefaultAnnotations::setRowGroup_andElement(NSInteger group, NSInteger element)
{
    NSDefaultAnnotation* row = Row(modality, FirstSelectedRow());
    if (!row) return;
    // Only the element's numbers change; the row's prefix and suffix stay as they were.
    row->nGroup = group;
    row->nElement = element;
    if (tableView) tableView->reloadData();
}
