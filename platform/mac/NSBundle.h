// The application bundle: a folder whose Contents/Resources holds the program's files and whose
// Contents/Info.json holds its information map.
#pragma once

#include "MacTypes.h"

#include <QJsonObject>
#include <QJsonValue>

class NSBundle
{
  public:
    // The bundle at $MENDREL_BUNDLE when set, else the <name>.app the program runs in (from its
    // Contents/MacOS), else the program's folder.
    static NSBundle& mainBundle();
    // Moves the main bundle (tests, and programs that keep it elsewhere); empty restores the default.
    static void setMainBundlePath(const NSString& path);

    explicit NSBundle(NSString path);

    const NSString& bundlePath() const { return m_path; }
    NSString resourcePath() const { return m_path + QStringLiteral("/Contents/Resources"); }
    // Resources/name.type when it exists, else a null string.
    NSString pathForResource_ofType(const NSString& name, const NSString& type) const;
    // Undefined when the map lacks the key.
    QJsonValue objectForInfoDictionaryKey(const NSString& key) const;
    QJsonObject infoDictionary() const;

  private:
    NSString m_path;
};
