/*
 * Keeps a view's columns in display order and finds them by linear search. The list is filled in
 * two ways: add and remove change it directly, while the three string-list setters each store
 * their list and rebuild from all three, so they may be called in any order. A rebuild destroys
 * the existing columns, with their widths, actions and later title changes, and pointers to them
 * no longer hold.
 */
#include "NSTableColumn.h"

#include <algorithm>

// A null title falls back to the identifier, but an empty non-null one is kept. The fallback reads
// the member, since the parameter has already been moved from; this relies on m_identifier being
// declared before m_title.
NSTableColumn::NSTableColumn(NSString identifier, NSString title)
    : m_identifier(std::move(identifier)), m_title(title.isNull() ? m_identifier : std::move(title))
{
}

// The list keeps ownership: the pointers hold until their column is removed or the list is
// rebuilt.
std::vector<NSTableColumn*> NSTableColumnList::all() const
{
    std::vector<NSTableColumn*> out;
    out.reserve(m_columns.size());
    for (const auto& c : m_columns)
        out.push_back(c.get());
    return out;
}

NSInteger NSTableColumnList::indexWithIdentifier(const NSString& identifier) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->identifier() == identifier) return NSInteger(i);
    return -1;
}

NSInteger NSTableColumnList::indexWithTitle(const NSString& title) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->title() == title) return NSInteger(i);
    return -1;
}

NSInteger NSTableColumnList::indexOf(const NSTableColumn* column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].get() == column) return NSInteger(i);
    return -1;
}

// Destroys the column; a pointer that is not in the list changes nothing.
void NSTableColumnList::remove(const NSTableColumn* column)
{
    m_columns.erase(std::remove_if(m_columns.begin(), m_columns.end(),
                                   [column](const auto& c) { return c.get() == column; }),
                    m_columns.end());
}

// Read from the live columns rather than the stored list, so added and renamed columns are
// included.
QStringList NSTableColumnList::identifiers() const
{
    QStringList out;
    for (const auto& c : m_columns)
        out << c->identifier();
    return out;
}

QStringList NSTableColumnList::titles() const
{
    QStringList out;
    for (const auto& c : m_columns)
        out << c->title();
    return out;
}

QStringList NSTableColumnList::checkBoxIdentifiers() const
{
    QStringList out;
    for (const auto& c : m_columns)
        if (c->hasCheckBoxCell()) out << c->identifier();
    return out;
}

void NSTableColumnList::setIdentifiers(const QStringList& identifiers)
{
    m_uiIdentifiers = identifiers;
    Rebuild();
}

void NSTableColumnList::setTitles(const QStringList& titles)
{
    m_uiTitles = titles;
    Rebuild();
}

void NSTableColumnList::setCheckBoxIdentifiers(const QStringList& identifiers)
{
    m_uiCheckBoxes = identifiers;
    Rebuild();
}

void NSTableColumnList::Rebuild()
{
    m_columns.clear();
    for (qsizetype i = 0; i < m_uiIdentifiers.size(); ++i)
    {
        // Identifiers a and b with the one title Name give columns titled Name and b; surplus
        // titles are ignored.
        const QString title = i < m_uiTitles.size() ? m_uiTitles[i] : m_uiIdentifiers[i];
        auto column = std::make_unique<NSTableColumn>(m_uiIdentifiers[i], title);
        column->setCheckBoxCell(m_uiCheckBoxes.contains(m_uiIdentifiers[i]));
        m_columns.push_back(std::move(column));
    }
}
