// A window controller around a header listing: the element subset tabs, the empty and private
// filters and the text export that the header windows share.
#pragma once

#include "NSWindowController.h"
#include "TableHeader.h"

class CDicomHeader;
class NSSegmentedControl;
class NSTableView;
class QCheckBox;

class NSHeaderListWindow : public NSWindowController
{
  public:
    explicit NSHeaderListWindow(NSString nibName) : NSWindowController(std::move(nibName)) {}

    void onButtonTabChanged();
    void onButtonHideZeroLengthFields();
    void onButtonHidePrivateFields();

    NSSegmentedControl* tabContent() const;
    NSTableView* tableView() const;
    QCheckBox* hideZeroLengthFields() const;
    QCheckBox* hidePrivateFields() const;
    TableHeader& tableHeader() { return *m_list; }

  protected:
    // A window whose table lists through a data source of its own (the editors' editable table); the
    // source is the derived window's member and must outlive the window's table.
    NSHeaderListWindow(NSString nibName, TableHeader& list) : NSWindowController(std::move(nibName)), m_list(&list) {}

    // Lists the header in the table (several rows may be selected) with the subset tabs and the two
    // filters wired to it, all elements shown at first.
    void loadHeaderList(CDicomHeader* header);
    // Runs after the table was reloaded for a changed subset or filter.
    virtual void headerListChanged() {}
    // Asks for a .txt file named after the header's file title ("Anonymous" without a file) and writes
    // the header there as text; Cancel writes nothing.
    static void exportHeaderAsText(CDicomHeader* header);
    // Puts the Value column's text of the first selected row on the general pasteboard as plain text;
    // nothing without a selection.
    void copyFirstSelectedValue();

    TableHeader m_tableHeader;

  private:
    TableHeader* m_list = &m_tableHeader;
};
