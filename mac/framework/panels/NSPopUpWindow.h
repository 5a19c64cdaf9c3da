// The borderless, partly transparent window of the transient message.
#pragma once

#include "MacTypes.h"

#include <QWidget>

class NSPopUpWindow : public QWidget
{
  public:
    // Whatever style the nib asks for, the window is borderless with alpha 0.75 and a clear background.
    explicit NSPopUpWindow(QWidget* parent = nullptr);
};
