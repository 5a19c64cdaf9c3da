/*
 * Stores texts and integers in a JSON object and reads them back with a type check; one mismatch
 * sets a failure flag that later good reads do not clear.
 */
#include "NSCoder.h"

#include <cmath>

void NSCoder::encodeObject_forKey(const NSString& value, const NSString& key)
{
    m_record.insert(key, value);
}

void NSCoder::encodeInteger_forKey(NSInteger value, const NSString& key)
{
    m_record.insert(key, qint64(value));
}

NSString NSCoder::decodeObjectForKey(const NSString& key)
{
    const QJsonValue v = m_record.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    if (!v.isString())
    {
        m_failed = true;
        return QString();
    }
    return v.toString();
}

NSInteger NSCoder::decodeIntegerForKey(const NSString& key)
{
    const QJsonValue v = m_record.value(key);
    if (v.isUndefined()) return 0;
    const double d = v.toDouble(std::nan(""));
    // The limit lies below 2^63, about 9.22e18, so the cast cannot overflow 64 bits. A stored null
    // fails here, though the text reader takes it as empty.
    if (!v.isDouble() || !std::isfinite(d) || std::fabs(d) > 9.0e18)
    {
        m_failed = true;
        return 0;
    }
    return NSInteger(d);
}
