#include "TableCompareFiles.h"

#include "CTagArray.h"

void TableCompareFiles::awakeFromNib()
{
    pFile1 = pFile2 = nullptr;
    clearRows();
}

void TableCompareFiles::setFirstFile(CTagArray* file)
{
    pFile1 = file;
    createArray();
}

void TableCompareFiles::setSecondFile(CTagArray* file)
{
    pFile2 = file;
    createArray();
}

void TableCompareFiles::createArray()
{
    setRows(MergeDataSets(pFile1, pFile2), pFile1 ? pFile1->GetCodePageString() : CStringA(),
            pFile2 ? pFile2->GetCodePageString() : CStringA());
}
