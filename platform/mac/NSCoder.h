// One keyed archive record: values written and read by key, each read by the type its key is known
// to hold, never by a class name stored in the data.
#pragma once

#include "MacTypes.h"

#include <QJsonObject>

class NSCoder
{
  public:
    NSCoder() = default;
    explicit NSCoder(QJsonObject record) : m_record(std::move(record)) {}

    void encodeObject_forKey(const NSString& value, const NSString& key);
    void encodeInteger_forKey(NSInteger value, const NSString& key);

    // A missing key reads as an empty text or 0; a key holding another type marks the record as
    // undecodable (see failed()).
    NSString decodeObjectForKey(const NSString& key);
    NSInteger decodeIntegerForKey(const NSString& key);

    bool failed() const { return m_failed; }
    const QJsonObject& record() const { return m_record; }

  private:
    QJsonObject m_record;
    bool m_failed = false;
};
