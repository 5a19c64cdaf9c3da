// One column of a table or outline view: the identifier data sources pick cells by, the title its
// header shows, its width, and whether its cells are check boxes (with the action a click sends).
#pragma once

#include "MacTypes.h"

#include <QColor>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class NSTableColumn
{
  public:
    // initWithIdentifier:; the title starts as the identifier.
    explicit NSTableColumn(NSString identifier, NSString title = {});

    const NSString& identifier() const { return m_identifier; }
    void setIdentifier(NSString identifier) { m_identifier = std::move(identifier); }
    // The header cell's text.
    const NSString& title() const { return m_title; }
    void setTitle(NSString title) { m_title = std::move(title); }
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }

    // Check-box cells show the data source's value as on (non-zero) or off; a click on one selects
    // its row, hands the data source the new state and then sends the column's action.
    bool hasCheckBoxCell() const { return m_checkBox; }
    void setCheckBoxCell(bool on) { m_checkBox = on; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void sendAction() const
    {
        if (m_action) m_action();
    }

  private:
    NSString m_identifier;
    NSString m_title;
    double m_width = 100;
    bool m_checkBox = false;
    std::function<void()> m_action;
};

// How a cell is drawn; the delegate's willDisplayCell may change it.
struct NSCellAppearance
{
    bool drawsBackground = false;
    QColor backgroundColor;
    QColor textColor;
};

// The columns a view owns, in display order, with the lookups both view kinds offer. A .ui file
// describes them by the view's string-list properties: identifiers, titles (defaulting to the
// identifiers), and the identifiers of check-box columns.
class NSTableColumnList
{
  public:
    NSInteger count() const { return NSInteger(m_columns.size()); }
    NSTableColumn* at(NSInteger index) const
    {
        return index >= 0 && index < count() ? m_columns[size_t(index)].get() : nullptr;
    }
    std::vector<NSTableColumn*> all() const;
    // -1 when no column has it; the first one when several do.
    NSInteger indexWithIdentifier(const NSString& identifier) const;
    NSInteger indexWithTitle(const NSString& title) const;
    NSInteger indexOf(const NSTableColumn* column) const;

    void add(std::unique_ptr<NSTableColumn> column) { m_columns.push_back(std::move(column)); }
    void remove(const NSTableColumn* column);

    // From a .ui file's properties: each call rebuilds the columns from all three lists.
    QStringList identifiers() const;
    QStringList titles() const;
    QStringList checkBoxIdentifiers() const;
    void setIdentifiers(const QStringList& identifiers);
    void setTitles(const QStringList& titles);
    void setCheckBoxIdentifiers(const QStringList& identifiers);

  private:
    void Rebuild();
    std::vector<std::unique_ptr<NSTableColumn>> m_columns;
    QStringList m_uiIdentifiers, m_uiTitles, m_uiCheckBoxes;
};
