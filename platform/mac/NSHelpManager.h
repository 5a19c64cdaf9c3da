// Help books: a book is a folder of HTML pages in the main bundle's Resources, one page per anchor.
#pragma once

#include "MacTypes.h"

#include <QUrl>
#include <functional>

class NSHelpManager
{
  public:
    static NSHelpManager& sharedHelpManager();

    // Opens Resources/<book>/<anchor>.html with the desktop's browser (through the hook when one is
    // set); nothing for an empty anchor or book.
    void openHelpAnchor_inBook(const NSString& anchor, const NSString& book);
    // The same in the book that the main bundle's "CFBundleHelpBookName" entry names.
    void openHelpAnchorInMainBook(const NSString& anchor);

    // Tests take the pages in place of the desktop; null restores it.
    static void setOpenHook(std::function<void(const QUrl&)> hook);
};
