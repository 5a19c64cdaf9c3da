// Loads a window from the Qt Designer file named after a nib; widgets of the program's own classes
// are made by factories registered under their class names, and integer "tag" properties are kept.
#pragma once

#include "MacTypes.h"

#include <functional>

class QWidget;

class NSNib
{
  public:
    using Factory = std::function<QWidget*(QWidget* parent)>;
    // A class named in .ui files (as a custom widget) and the factory that makes it.
    static void registerClass(const NSString& className, Factory factory);

    // The .ui file of the name: the program's compiled-in resources (":/mac/ui/<name>.ui") first,
    // then the main bundle's Resources folder. Null when none exists or it does not load.
    static QWidget* instantiate(const NSString& nibName, QWidget* parent = nullptr);
    static NSString pathForNib(const NSString& nibName);

    // Gives every text a loaded window shows its translation through NSBundle's localizer: titles,
    // labels, buttons, group and tab titles, tool tips, placeholders, the items of combo boxes, lists,
    // tables and trees, and header labels. Values stay: an editable field's text and a combo box's
    // typed text are data. instantiate does it to every window it loads.
    static void localize(QWidget* root);
};
