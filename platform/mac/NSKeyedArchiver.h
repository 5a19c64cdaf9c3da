// Turns an object with encodeWithCoder into its keyed archive record.
#pragma once

#include "NSCoder.h"

#include <QJsonValue>

class NSKeyedArchiver
{
  public:
    template <class T> static QJsonValue archivedDataWithRootObject(const T& object)
    {
        NSCoder coder;
        object.encodeWithCoder(coder);
        return coder.record();
    }
};
