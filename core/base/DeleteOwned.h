// Ends a list of owning pointers: deletes what each points at, in order, and empties the list.
#pragma once

#include <vector>

template <class T> void DeleteOwned(std::vector<T*>& list)
{
    for (T* p : list)
        delete p;
    list.clear();
}
