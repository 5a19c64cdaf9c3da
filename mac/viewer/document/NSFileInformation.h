// The modal window that shows a read-only text about the files of the active series.
#pragma once

#include "NSWindowController.h"

class NSFileInformation : public NSWindowController
{
  public:
    explicit NSFileInformation(NSString nibName = QStringLiteral("NSFileInformation"));

    // Sent before the window loads.
    void setFileInformation(const NSString& text) { strFileInfo = text; }
    // Every way of closing ends the run with 1.
    void onButtonOK();

    long long closeCode = 1;
    NSString strFileInfo;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
