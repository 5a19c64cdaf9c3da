// The main window's controller: the image views, the view switch, the frame controls and the thumbnail
// strip. Closing it closes the second window and ends the application.
#pragma once

#include "NSWindowController.h"

#include <cstdint>

class NSMainWindow : public NSWindowController
{
  public:
    NSMainWindow() : NSWindowController(QStringLiteral("NSMainWindow")) {}

#ifndef OSTRANE
    // Brings the second window to the front.
    void onToolbarDatabaseWindow();
#endif

    uint8_t isClosed = 0;

  protected:
    void windowDidLoad() override { isClosed = 0; }
    void windowWillClose() override;
    // The delegate hears of the main window's full-screen changes (the views lay their tiles out again).
    void windowWillChangeFullScreen() override;
    void windowDidChangeFullScreen() override;
};
