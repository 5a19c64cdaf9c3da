// The About panel: the credits of the libraries the program is built on, the notice line and a link to
// the maker's web site. Run modally; OK ends the run with 1.
#pragma once

#include "NSWindowController.h"

#include <cstdint>

// The maker's addresses, used by the About panel and the Help menu.
extern const char* const kPellucorWebSite;
extern const char* const kPellucorMail;
extern const char* const kPellucorSurvey;

class NSAboutPanel : public NSWindowController
{
  public:
    NSAboutPanel() : NSWindowController(QStringLiteral("NSAboutPanel")) {}

    // Lines separated by CR LF.
    static NSString creditsText();

    void onButtonOK();
    // Opens the maker's web site in the default browser.
    void onButtonURL();

    int64_t closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
