// The per-user defaults store: typed values (numbers, texts, booleans, arrays, records, URLs) kept in
// one JSON file that every change rewrites.
#pragma once

#include "MacTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <optional>

class NSUserDefaults
{
  public:
    // The store of the running program: <base>/<application name>/Defaults.json, where base is
    // $MENDREL_HOME when set, else the user's configuration folder.
    static NSUserDefaults& standardUserDefaults();
    // Drops the standard store; the next call reads the file again (after the environment moved it).
    static void resetStandardUserDefaults();
    static NSString standardPath();

    explicit NSUserDefaults(NSString path);

    // Undefined when the key is absent: a stored 0 and a missing key differ.
    QJsonValue objectForKey(const NSString& key) const;
    bool hasKey(const NSString& key) const { return !objectForKey(key).isUndefined(); }
    // The array, or nothing when the key is absent or holds something else.
    std::optional<QJsonArray> arrayForKey(const NSString& key) const;
    // The text, or a null string when the key is absent or holds no text.
    NSString stringForKey(const NSString& key) const;
    // 0 when absent; numbers truncated, texts read as a decimal integer from their start, booleans 0/1.
    NSInteger integerForKey(const NSString& key) const;
    bool boolForKey(const NSString& key) const { return integerForKey(key) != 0; }
    // The URL stored by setURL_forKey; empty otherwise.
    QUrl URLForKey(const NSString& key) const;

    // An undefined or null value removes the key.
    void setObject_forKey(const QJsonValue& value, const NSString& key);
    void setInteger_forKey(NSInteger value, const NSString& key);
    void setBool_forKey(bool value, const NSString& key);
    void setURL_forKey(const QUrl& url, const NSString& key);
    void removeObjectForKey(const NSString& key);
    // Writes the file (each change already did); false when it could not be written.
    bool synchronize();

    const NSString& path() const { return m_path; }

  private:
    void Load() const;

    NSString m_path;
    mutable QJsonObject m_values;
    mutable bool m_loaded = false;
};
