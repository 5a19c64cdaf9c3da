// Asks for the time between movie frames, typed in milliseconds or as frames per second, with a button
// that puts back the time the caller gave.
#pragma once

#include "NSComboBox.h"
#include "NSWindowController.h"

class NSTextField;

class NSMovieOptions : public NSWindowController, public NSComboBoxDelegate
{
  public:
    explicit NSMovieOptions(NSString nibName = QStringLiteral("NSMovieOptions"));

    // Before the window loads: the time of the series' file, in milliseconds.
    void setFrameTime(double milliseconds)
    {
        dFrameTime = milliseconds;
        dHeaderFrameTime = milliseconds;
    }
    double getFrameTime() const { return dFrameTime; }
    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    // The frame-time and frames-per-second fields report here.
    void controlTextDidChange(const NSNotification& notification) override;
    // Item 0 types the frame time; any other item the frames per second.
    void comboBoxSelectionDidChange(const NSNotification& notification) override;

    // The rules of the two fields (for a typed number) and of the restore button.
    void setFrameTimeValue(double milliseconds);
    void setFramesPerSecondValue(double framesPerSecond);
    void buttonOriginalValue();
    // The restore button is enabled when the caller's time is non-zero and differs from the current one.
    bool canRestore() const { return dHeaderFrameTime != 0 && dHeaderFrameTime != dFrameTime; }
    // v rounded to two decimals: trunc(v × 100 + 0.5) / 100.
    static double hundredths(double v);

    void buttonOK();
    void buttonCancel();
    void buttonHelp();

    double dFrameTime = 0;
    double dHeaderFrameTime = 0;
    double dFramePerSec = 0;
    long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void ShowFrameTime();
    void ShowFramesPerSecond();
    void EnableRestore();
};
