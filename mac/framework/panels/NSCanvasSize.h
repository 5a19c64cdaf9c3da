// Asks for the new canvas size of a series' frames, in pixels or as a percentage of the current size
// (optionally keeping the proportions), and for where the old picture sits on the new canvas.
#pragma once

#include "NSComboBox.h"
#include "NSWindowController.h"

#include <array>

class NSTextField;
class QAbstractButton;

class NSCanvasSize : public NSWindowController, public NSComboBoxDelegate
{
  public:
    explicit NSCanvasSize(NSString nibName = QStringLiteral("NSCanvasSize"));

    // Before the window loads: the current frame size (the new size starts equal) and its bytes per pixel.
    void setImageWidth_andHeight_andBytesPerPixel(unsigned long width, unsigned long height,
                                                  double bytesPerPixel);
    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    unsigned long getNewWidth() const { return nNewWidth; }
    unsigned long getNewHeight() const { return nNewHeight; }
    // The anchor of the old picture: row × 3 + column (0 top left, 4 centre, 8 bottom right).
    long getPosition() const { return m_position; }

    // The four editable fields report here; an empty field only disables OK.
    void controlTextDidChange(const NSNotification& notification) override;
    // Any change of the position combo turns on its item's button alone.
    void comboBoxSelectionDidChange(const NSNotification& notification) override;

    void onStepperNewWidth();
    void onStepperNewHeight();
    void onStepperWidthProp();
    void onStepperHeightProp();
    // k from 1 to 9 selects position k - 1.
    void onButtonPosition(int k);
    void buttonOK();
    void buttonCancel();
    void buttonHelp();

    // The rules, each followed by the fields and steppers that show the values it changed.
    void setNewWidth(unsigned long width);
    void setNewHeight(unsigned long height);
    void setWidthProp(unsigned long percent);
    void setHeightProp(unsigned long percent);

    // OK is possible exactly when both new sizes are non-zero.
    bool canAccept() const { return nNewWidth != 0 && nNewHeight != 0; }
    // "Current Size: %.2f KB" and "New Size: %.2f KB" as set when the window loads.
    static NSString sizeTitle(const NSString& label, unsigned long width, unsigned long height,
                              double bytesPerPixel);

    unsigned long nCurrentWidth = 0, nCurrentHeight = 0;
    unsigned long nNewWidth = 0, nNewHeight = 0;
    unsigned long nWidthProp = 100, nHeightProp = 100;
    double dBytesPerPixel = 0;
    long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    bool Constrained() const;
    void ShowWidth();
    void ShowHeight();
    void EnableOK();
    long m_position = 4;
    std::array<QAbstractButton*, 9> m_buttonPosition{};
    const NSTextField* m_editing = nullptr; // the field the user is typing in keeps its text
};
