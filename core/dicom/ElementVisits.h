// How many elements the lookups of a data set's element list looked at on this thread: a lookup walks
// the list up to its element (all of it for an element the data set lacks), so the count shows work
// that grows with the size of a data set.
#pragma once

#include <cstdint>

namespace ElementVisits
{
uint64_t OnThisThread();
}
