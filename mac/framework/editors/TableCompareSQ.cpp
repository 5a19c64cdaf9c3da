/*
 * Merges two borrowed sequence items into comparison rows, using the code pages held at that
 * moment; setting a code page later leaves the rows as they are.
 */
#include "TableCompareSQ.h"

#include "CDicomTag.h"

void TableCompareSQ::awakeFromNib()
{
    pSQTag1 = pSQTag2 = nullptr;
    clearRows();
}

void TableCompareSQ::setTag1_and2(CDicomTag* item1, CDicomTag* item2)
{
    pSQTag1 = item1;
    pSQTag2 = item2;
    setRows(MergeItems(pSQTag1, pSQTag2), strCodePage1, strCodePage2);
}
