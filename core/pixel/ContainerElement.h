// The empty sequences and items the derived objects are built from.
#pragma once

#include "CDicomTag.h"

// A new element of no value and no length (a sequence or an item to fill), with its VR when given.
inline CDicomTag* NewContainer(unsigned short group, unsigned short element, const char* vr)
{
    auto* e = new CDicomTag(group, element);
    if (vr) e->SetVR(CStringA(vr));
    e->SetShortSize(0);
    e->SetLongSize(0);
    return e;
}
