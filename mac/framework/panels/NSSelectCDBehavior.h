// How a disc starts (three autorun choices) and how its files are stored (JPEG 2000, JPEG or as they
// are); both choices are kept in the user defaults, shifted by 3 so a stored choice 0 differs from none.
#pragma once

#include "NSWindowController.h"

class QRadioButton;

class NSSelectCDBehavior : public NSWindowController
{
  public:
    explicit NSSelectCDBehavior(NSString nibName = QStringLiteral("NSSelectCDBehavior"));

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    long getSelection() const { return selection; }
    long getCompressionSelection() const { return compressionSelection; }

    void setRadioState();
    void setCompressionRadioState();
    void onRadio1();
    void onRadio2();
    void onRadio3();
    void onRadioCompressionJPEG2000();
    void onRadioCompressionJPEG();
    void onRadioCompressionAsIs();
    void onButtonOK();
    void onButtonCancel();

    long selection = 1;            // 0, 1 or 2: the autorun choice
    long compressionSelection = 2; // 0 JPEG 2000, 1 JPEG, 2 as is

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void SetGroup(long choice, const char* const names[3]);
    bool m_ended = false;
};
