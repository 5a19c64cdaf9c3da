// One row of the file, sequence and number comparisons: the element of each side (borrowed from the
// data sets, valid while they live unchanged), the texts shown and the comparison result.
#pragma once

#include "MacTypes.h"
#include "NSObject.h"
#include "TagListMerge.h"

#include <cstdint>

class CDicomTag;

class NSCompareItem : public NSObject
{
  public:
    CDicomTag* pTag1 = nullptr;
    CDicomTag* pTag2 = nullptr;
    // Null texts where the row's side has no element.
    NSString tag;
    NSString vr;
    NSString description;
    NSString firstLength;
    NSString firstValue;
    NSString secondLength;
    NSString secondValue;
    // TagMergeResult as a number.
    int32_t result = int(TagMergeResult::Differ);
};
