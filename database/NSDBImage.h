// An image row with its list of object files; a value that copies deeply.
#pragma once

#include "NSDBObjectFile.h"
#include "_KDBImage.h"

#include <vector>

struct NSDBImage
{
    _KDBImage record;
    std::vector<NSDBObjectFile> files;
};
