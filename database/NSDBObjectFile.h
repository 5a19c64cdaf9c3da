// An entry of an image record's object-file list; kept for the record layout, filled by nothing.
#pragma once

#include "_KDBImage.h"

struct NSDBObjectFile
{
    int32_t nKey = 0;
    CStringA strText1;
    CStringA strText2;
    CStringA strText3;
    CStringA strText4;
    CStringA strText5;
    int32_t nValue = 0;
    _KDBImage image;
};
