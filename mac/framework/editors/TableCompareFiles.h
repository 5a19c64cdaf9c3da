// The comparison list of two data sets, one row per top-level element of either: while one data set
// is set it lists that one's elements alone, once both are set it shows the comparison.
#pragma once

#include "TableCompareRows.h"

class CTagArray;

class TableCompareFiles : public TableCompareRows
{
  public:
    TableCompareFiles() { awakeFromNib(); }
    void awakeFromNib();

    // Both data sets are borrowed: the host keeps them alive and unchanged while their rows are shown,
    // and sets a file again after changing it. Each setter rebuilds the rows.
    void setFirstFile(CTagArray* file);
    void setSecondFile(CTagArray* file);
    CTagArray* firstFile() const { return pFile1; }
    CTagArray* secondFile() const { return pFile2; }
    void createArray();

  private:
    CTagArray* pFile1 = nullptr;
    CTagArray* pFile2 = nullptr;
};
