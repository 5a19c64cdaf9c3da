// Help books: a book is a folder of HTML pages in the main bundle's Resources, one page per anchor, shown
// in the program's help window.
#pragma once

#include "MacTypes.h"

#include <QUrl>
#include <functional>

class QTextBrowser;

class NSHelpManager
{
  public:
    static NSHelpManager& sharedHelpManager();

    // Shows Resources/<book>/<anchor>.html at the anchor in the help window (through the hook when one
    // is set); a book without that page shows its index page. Nothing for an empty anchor or book.
    void openHelpAnchor_inBook(const NSString& anchor, const NSString& book);
    // The same in the book that the main bundle's "CFBundleHelpBookName" entry names.
    void openHelpAnchorInMainBook(const NSString& anchor);

    // The help window's page view; null until a page was first shown.
    static QTextBrowser* helpBrowser();

    // Tests take the pages in place of the help window; null restores it.
    static void setOpenHook(std::function<void(const QUrl&)> hook);
};
