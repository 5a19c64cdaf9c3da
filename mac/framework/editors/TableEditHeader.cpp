/*
 * Adds editing and deleting rights to the element listing and shows them in the colours of its
 * cells. Questions about a row go through NumbersOfRow to a group and element number, and the
 * rights are then decided from those numbers, by the rules here and by CDicomHeader. The view is
 * borrowed and linked both ways: setTableView makes this object its data source and delegate, and
 * count() reads the row number back from it.
 */
#include "TableEditHeader.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "NSAppearance.h"
#include "NSTableColumn.h"

#include <algorithm>
#include <climits>

void TableEditHeader::initWithCoder()
{
    TableHeader::initWithCoder();
    strCodePage = CStringA();
    isImageNonEditable = false;
    tableView = nullptr;
}

void TableEditHeader::setTableView(NSTableView* view)
{
    if (tableView && tableView != view)
    {
        // Each link is cut only if it still points here, so a source or delegate that someone else
        // has set on the old view stays in place.
        if (tableView->dataSource() == this) tableView->setDataSource(nullptr);
        if (tableView->delegate() == this) tableView->setDelegate(nullptr);
    }
    tableView = view;
    if (tableView)
    {
        tableView->setDelegate(this);
        tableView->setDataSource(this);
    }
}

void TableEditHeader::setHeader(CTagArray* header)
{
    TableHeader::setHeader(header);
    if (header) strCodePage = header->GetCodePageString();
}

unsigned long TableEditHeader::count() const
{
    // A negative number of rows is raised to 0, since the cast would make a huge count of it.
    return tableView ? (unsigned long)std::max<NSInteger>(0, tableView->numberOfRows()) : 0;
}

bool TableEditHeader::NumbersOfRow(unsigned long row, unsigned short& group, unsigned short& element)
{
    // Stops numbers that the cast would turn negative, among them the ULONG_MAX that the painting
    // passes for a negative row.
    if (row > (unsigned long)LONG_MAX) return false;
    // Rows count the listed elements: with a filter on, row 3 is the fourth element that passes,
    // not the fourth of the data set.
    const CDicomTag* shown = tagAtRow(NSInteger(row));
    if (!shown) return false;
    group = shown->GetGroup();
    element = shown->GetElement();
    return true;
}

namespace
{
// What says how the pixel data reads: changed or dropped behind it, the stored pixels mean another image.
bool IsPixelDescription(unsigned short g, unsigned short e)
{
    if (g != 0x0028) return false;
    for (unsigned short fixed : {0x0002, 0x0004, 0x0006, 0x0010, 0x0011, 0x0100, 0x0101, 0x0102, 0x0103})
        if (e == fixed) return true;
    return false;
}
} // namespace

bool TableEditHeader::isEditableGroup_element(unsigned short g, unsigned short e) const
{
    // The Transfer Syntax UID says how the data set is encoded; changing its text alone would make
    // the file read wrongly.
    if (g == 0x0002 && e == 0x0010) return false;
    // Offsets of the first and last root directory records in a DICOMDIR: they follow from the
    // layout of the file, not from a user's choice.
    if (g == 0x0004 && (e == 0x1200 || e == 0x1202)) return false;
    if (isImageNonEditable && IsPixelDescription(g, e)) return false;
    return CDicomHeader::IsEditableTag(g, e);
}

bool TableEditHeader::canDeleteGroup_element(unsigned short g, unsigned short e) const
{
    if (isImageNonEditable && IsPixelDescription(g, e)) return false;
    return CDicomHeader::TagCanDeleted(g, e);
}

bool TableEditHeader::isEditableTag(unsigned long row)
{
    unsigned short g = 0, e = 0;
    // The order matters: the left side fills g and e for the right side, and a row outside the
    // list ends there with false.
    return NumbersOfRow(row, g, e) && isEditableGroup_element(g, e);
}

bool TableEditHeader::canTagDeleted(unsigned long row)
{
    unsigned short g = 0, e = 0;
    return NumbersOfRow(row, g, e) && canDeleteGroup_element(g, e);
}

bool TableEditHeader::isUnknownVRTag(unsigned long row)
{
    unsigned short g = 0, e = 0;
    if (!NumbersOfRow(row, g, e)) return false;
    // Of two equal elements the first one answers; the search runs over the whole list, so the
    // colours ask it for the VR column only.
    const CDicomTag* tag = getHeader()->GetTag(g, e);
    return tag && tag->GetVR().IsEmpty();
}

bool TableEditHeader::isGroupLengthTag(unsigned long row)
{
    unsigned short g = 0, e = 0;
    return NumbersOfRow(row, g, e) && e == 0x0000;
}

void TableEditHeader::ensureVisibleRow(unsigned long row)
{
    if (tableView && row <= (unsigned long)LONG_MAX) tableView->scrollRowToMiddle(NSInteger(row));
}

QVariant TableEditHeader::objectValueForTableColumn_row(NSTableColumn* column, long row)
{
    // The lookup in TableHeader ignores its view argument, so this also answers while no view is
    // set.
    return tableView_objectValueForTableColumn_row(tableView, column, row);
}

void TableEditHeader::tableView_willDisplayCell_forTableColumn_row(NSTableView* view, NSCellAppearance& cell,
                                                                   NSTableColumn* column, NSInteger row)
{
    if (view && view->isRowSelected(row))
    {
        cell.drawsBackground = false;
        cell.textColor = QColor(Qt::white);
        return;
    }
    const bool dark = NSAppearance::isDark();
    const unsigned long r = row < 0 ? ULONG_MAX : (unsigned long)row;
    cell.drawsBackground = true;
    cell.backgroundColor = dark ? QColor::fromRgbF(0.14f, 0.16f, 0.18f) : QColor(Qt::white);
    const QColor red = QColor::fromRgbF(1, 0, 0);
    // The strongest restriction wins: an element that can't be edited is red whether or not it may
    // be deleted, an editable one that must stay is blue, and only then does a missing VR turn its
    // VR cell red.
    if (!isEditableTag(r))
    {
        if (!dark) cell.backgroundColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
        cell.textColor = red;
    }
    else if (!canTagDeleted(r))
        cell.textColor = dark ? QColor::fromRgbF(0.3f, 0.5f, 1.0f) : QColor::fromRgbF(0, 0, 0.8f);
    else if (column && column->identifier() == QLatin1String("VR") && isUnknownVRTag(r))
        cell.textColor = red;
    else
        cell.textColor = dark ? QColor(Qt::white) : QColor(Qt::black);
}
