// A study row with its series; a value that copies deeply.
#pragma once

#include "NSDBSeries.h"
#include "_KDBStudy.h"

#include <vector>

struct NSDBStudy
{
    _KDBStudy record;
    std::vector<NSDBSeries> series;
};
