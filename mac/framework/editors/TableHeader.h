// The read-only listing of a data set's top-level elements: group, element, description, VR, value
// length and value, filtered to an element subset and optionally without empty or private elements.
#pragma once

#include "CStringA.h"
#include "MacTypes.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <cstdint>
#include <vector>

class CDicomTag;
class CTagArray;

class TableHeader : public NSTreeController, public NSTableViewDataSource
{
  public:
    // Subsets of setHeaderContent; any other number lists every element.
    enum Content : int64_t
    {
        All = 0,
        Patient = 1,
        Study = 2,
        Physician = 3,
        Image = 4,
    };

    TableHeader() { initWithCoder(); }
    ~TableHeader() override = default;
    void initWithCoder();

    // The data set is borrowed; the host keeps it alive while the table shows it and reloads the
    // table after changing it or the filter.
    virtual void setHeader(CTagArray* header);
    CTagArray* getHeader() const { return dicomHeader; }
    void setHeaderContent(int64_t content);
    int64_t getHeaderContent() const { return headerContent; }
    void setHideZeroLengthFields(bool hide);
    void setHidePrivateFields(bool hide);

    // Counting the rows (each reload starts with it) lists the elements afresh.
    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // By identifier: "Group", "Element", "Description", "VR", "Size", "Value"; nothing for others.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;

    // The element listed at a row; null outside the rows.
    CDicomTag* tagAtRow(NSInteger row);
    // Whether the element passes the filter.
    bool isListed(const CDicomTag* tag) const;
    // The Value text of an OB, UN or OW value: its bytes (words for OW) in hex separated by "\" (the
    // first 64, then "..."); "(Frame Data)" for the pixel data; a null string for other VRs and for
    // values of undefined length.
    static QString binaryValueText(const CDicomTag* tag, const CStringA& vr);

  protected:
    // The Specific Character Set the value texts are decoded with: the listed data set's own.
    virtual CStringA valueCodePage() const;

  private:
    void Invalidate() { m_rowsValid = false; }
    const std::vector<unsigned long>& Rows();

    CTagArray* dicomHeader = nullptr;
    int64_t headerContent = All;
    bool hideZeroLengthFields = false;
    bool hidePrivateFields = false;
    // Positions in the element list of the listed elements, kept until a setter or a recount.
    std::vector<unsigned long> m_rows;
    bool m_rowsValid = false;
};
