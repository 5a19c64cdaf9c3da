// The help area of a small panel shown or hidden by its disclosure button: the window then takes the
// size its layout asks for (as adjustSize does, without its cap at part of the screen), so the other
// controls keep their places without frame arithmetic.
#pragma once

class QAbstractButton;
class QWidget;

class NSHelpDisclosure
{
  public:
    // Shows or hides the help area and fits its window to what remains.
    static void showHelp(QWidget* helpArea, bool shown);
    // Makes the button a checkable disclosure of the help area (checked: help shown), starting in the
    // given state.
    static void attach(QAbstractButton* button, QWidget* helpArea, bool shown);
};
