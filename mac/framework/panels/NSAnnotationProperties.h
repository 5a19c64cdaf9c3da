// Changes the font and colour of an existing text or measurement annotation.
#pragma once

#include "NSAnnotationPanel.h"

class NSAnnotationProperties : public NSAnnotationPanel
{
  public:
    explicit NSAnnotationProperties(NSString nibName = QStringLiteral("NSAnnotationProperties"))
        : NSAnnotationPanel(std::move(nibName))
    {
    }
};
