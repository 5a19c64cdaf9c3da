// A shared, mutable array of records: several owners see one list, and a load replaces it whole.
#pragma once

#include <memory>
#include <vector>

template <class T> using NSMutableArray = std::shared_ptr<std::vector<T>>;

template <class T> NSMutableArray<T> NSMutableArrayNew()
{
    return std::make_shared<std::vector<T>>();
}
