// A patient row with its studies; a value that copies deeply.
#pragma once

#include "NSDBStudy.h"
#include "_KDBPatient.h"

#include <vector>

struct NSDBPatient
{
    _KDBPatient record;
    std::vector<NSDBStudy> studies;
};
