// The application bundle: a folder whose Contents/Resources holds the program's files and whose
// Contents/Info.json holds its information map.
#pragma once

#include "MacTypes.h"

#include <QJsonObject>
#include <QJsonValue>
#include <functional>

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

    // The program's lookup of the texts it shows: a key (a format's key keeps its placeholders) to its
    // text in the interface language. Until the program sets one every key stands for itself; the .ui
    // loader, alerts and toolbars ask through it, code through its own lookup.
    using Localizer = std::function<NSString(const NSString& key)>;
    static void setLocalizer(Localizer localizer);
    static NSString localizedStringForKey(const NSString& key);
    // The same for a text that carries no mnemonic (a label, title, tip, list item or message): a
    // translation shared with a menu item loses the item's '&' ("&&" stays one '&'). A key without a
    // row comes back exactly as it is.
    static NSString localizedLabelForKey(const NSString& key);
    // A text without its mnemonic: the '&' marks dropped, a "(&X)" suffix removed, "&&" made one '&'.
    static NSString withoutMnemonic(const NSString& text);

  private:
    NSString m_path;
};
