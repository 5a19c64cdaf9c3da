// Rebuilds an object of a known class from its keyed archive record.
#pragma once

#include "NSCoder.h"

#include <QJsonValue>
#include <optional>

class NSKeyedUnarchiver
{
  public:
    // Nothing when the data is no record or a key holds a value of the wrong type.
    template <class T> static std::optional<T> unarchiveObjectWithData(const QJsonValue& data)
    {
        if (!data.isObject()) return std::nullopt;
        NSCoder coder(data.toObject());
        T object;
        object.initWithCoder(coder);
        if (coder.failed()) return std::nullopt;
        return object;
    }
};
