// The comparison list of two sequence items: one row per child element of either item.
#pragma once

#include "TableCompareRows.h"

class CDicomTag;

class TableCompareSQ : public TableCompareRows
{
  public:
    TableCompareSQ() { awakeFromNib(); }
    void awakeFromNib();

    // The Specific Character Sets the two sides' texts are decoded with; set before the items.
    void setCodePage1(const CStringA& codePage) { strCodePage1 = codePage; }
    void setCodePage2(const CStringA& codePage) { strCodePage2 = codePage; }
    // The two items (borrowed, either may be null); rebuilds the rows.
    void setTag1_and2(CDicomTag* item1, CDicomTag* item2);

  private:
    CDicomTag* pSQTag1 = nullptr;
    CDicomTag* pSQTag2 = nullptr;
    CStringA strCodePage1;
    CStringA strCodePage2;
};
