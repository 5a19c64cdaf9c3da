// The element list every header editor edits through: the read-only listing's rows and filters, plus
// what may be done with each row's element (edit, delete), shown by the colours of its cells.
#pragma once

#include "CStringA.h"
#include "NSTableView.h"
#include "TableHeader.h"

class TableEditHeader : public TableHeader, public NSTableViewDelegate
{
  public:
    TableEditHeader() { initWithCoder(); }
    void initWithCoder();

    // Connects the view (not owned): this object becomes its data source and delegate.
    void setTableView(NSTableView* view);
    NSTableView* getTableView() const { return tableView; }
    // A data set brings its own Specific Character Set; none keeps the last one.
    void setHeader(CTagArray* header) override;
    // For the elements of a sequence item whose character set differs from the file's.
    void setCodePage(const CStringA& codePage) { strCodePage = codePage; }
    const CStringA& getCodePage() const { return strCodePage; }
    // The file and series editors, which write image files, keep the pixel description fixed.
    void setImageNonEditable(bool nonEditable) { isImageNonEditable = nonEditable; }
    bool getImageNonEditable() const { return isImageNonEditable; }

    // The rows the view shows (0 without a view).
    unsigned long count() const;
    // Rights of a row's element; a header holding an element twice answers for the first of them.
    bool isEditableTag(unsigned long row);
    // The same right for an element by its numbers, listed or not (Insert on an existing element).
    bool isEditableGroup_element(unsigned short group, unsigned short element) const;
    bool canTagDeleted(unsigned long row);
    // The same right by numbers; the image file editors also keep the pixel description.
    bool canDeleteGroup_element(unsigned short group, unsigned short element) const;
    // The element has no VR text (neither the file nor the dictionary gives one).
    bool isUnknownVRTag(unsigned long row);
    bool isGroupLengthTag(unsigned long row);
    // Scrolls so that the row stands in the middle of the visible rows.
    void ensureVisibleRow(unsigned long row);
    QVariant objectValueForTableColumn_row(NSTableColumn* column, long row);

    // Selected rows: white text, no background. Others: a background and a text colour that show the
    // row's rights, in the light or dark palette of the user's appearance.
    void tableView_willDisplayCell_forTableColumn_row(NSTableView* view, NSCellAppearance& cell,
                                                      NSTableColumn* column, NSInteger row) override;

  protected:
    CStringA valueCodePage() const override { return strCodePage; }

  private:
    // The group and element the row shows; false outside the rows.
    bool NumbersOfRow(unsigned long row, unsigned short& group, unsigned short& element);

    CStringA strCodePage;
    bool isImageNonEditable = false;
    NSTableView* tableView = nullptr;
};
