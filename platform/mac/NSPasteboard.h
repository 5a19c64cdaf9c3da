// The general pasteboard on the desktop's clipboard: texts written and read as plain text, and pictures.
#pragma once

#include "MacTypes.h"

#include <QImage>
#include <QStringList>

class NSImage;

inline const NSString NSPasteboardTypeString = QStringLiteral("public.utf8-plain-text");

class NSPasteboard
{
  public:
    static NSPasteboard& generalPasteboard();

    // Empties the pasteboard; answers its change count.
    NSInteger clearContents();
    // The texts, one per line, become the pasteboard's text; false when there is no clipboard.
    bool writeObjects(const QStringList& objects);
    // The picture becomes the pasteboard's image; false when there is no clipboard or no picture.
    bool writeImage(const NSImage& image);
    // The image on the pasteboard; null when it holds none.
    QImage image() const;
    // The text on the pasteboard; a null string for any other type or when it holds none.
    NSString stringForType(const NSString& type) const;
    NSInteger changeCount() const { return m_changeCount; }

  private:
    NSInteger m_changeCount = 0;
};
