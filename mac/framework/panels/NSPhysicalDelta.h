// The ultrasound calibration sheet: the physical delta X and Y of one region (the size of a pixel in the
// region's units). Typing keeps only digits, signs, separators and backspace.
#pragma once

#include "NSNotification.h"
#include "NSWindowController.h"

#include <memory>

class NSNumberFormatter;

class NSPhysicalDelta : public NSWindowController, public NSTextFieldDelegate
{
  public:
    explicit NSPhysicalDelta(NSString nibName = QStringLiteral("NSPhysicalDelta"));

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void setDeltaX_andY(double x, double y);
    void getDeltaX_andY(double& x, double& y) const;
    // The typing filter of both fields.
    void controlTextDidChange(const NSNotification& notification) override;
    void onButtonOK();
    void onButtonCancel();

    // The characters a delta field keeps, in their order.
    static QString FilterDeltaText(const QString& text);

    long long closeCode = 0;
    double deltaX = 0, deltaY = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    std::shared_ptr<NSNumberFormatter> m_formatter;
};
