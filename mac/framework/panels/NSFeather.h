// Asks for one whole number of pixels before a selection changes: a slider that holds the value, with a
// stepper and a text field that follow it and move it. NSFeather asks for the feather radius;
// NSSelectPixels serves expand, contract, trace contour and surround, each caller giving its help anchor.
#pragma once

#include "NSNotification.h"
#include "NSWindowController.h"

class NSFeather : public NSWindowController, public NSTextFieldDelegate
{
  public:
    explicit NSFeather(NSString nibName = QStringLiteral("NSFeather"));

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();
    // The slider's value, also after the window closed.
    long getPixels() const;

    void onSliderChanged();
    void onStepperChanged();
    // A number typed into the field moves the slider and the stepper (within the slider's range).
    void controlTextDidChange(const NSNotification& notification) override;
    // Leaving the field shows the value the slider holds.
    void controlTextDidEndEditing(const NSNotification& notification) override;
    void buttonOK();
    void buttonCancel();
    virtual void buttonHelp();

    long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void ShowPixels();
};

class NSSelectPixels : public NSFeather
{
  public:
    explicit NSSelectPixels(NSString nibName = QStringLiteral("NSSelectPixels"))
        : NSFeather(std::move(nibName))
    {
    }

    void setHelpAnchor(const NSString& anchor) { helpAnchor = anchor; }
    void buttonHelp() override;

    NSString helpAnchor;
};
