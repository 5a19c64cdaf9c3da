// Asks for a new width and height of an image, in pixels or in percent of the current size, optionally
// in proportion (ImageSizeChoice), shows the memory the image takes and offers the resample method,
// which is remembered under "Resample Method" in the user defaults, also when the panel is cancelled.
#pragma once

#include "NSNotification.h"
#include "NSWindowController.h"
#include "TagSpecialPanels.h"

#include <cstdint>

class NSTagImageSize : public NSWindowController, public NSTextFieldDelegate
{
  public:
    explicit NSTagImageSize(NSString nibName = QStringLiteral("NSTagImageSize"));

    // Before the window loads: the current size (the new size starts equal) and its bytes per pixel.
    void setImageWidth_andHeight_andBytesPerPixel(std::uint64_t width, std::uint64_t height,
                                                  double bytesPerPixel);
    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    std::uint64_t getNewWidth() const { return size.nNewWidth; }
    std::uint64_t getNewHeight() const { return size.nNewHeight; }
    // 0 nearest neighbour, 1 bilinear, 2 bicubic interpolation; -1 when none is selected.
    long getMethod() const;

    // The four editable fields report here; an empty field only disables OK.
    void controlTextDidChange(const NSNotification& notification) override;
    void onStepperNewWidth();
    void onStepperWidthProp();
    void onStepperNewHeight();
    void onStepperHeightProp();
    void onButtonHelp();
    void onButtonCancel();
    void onButtonOK();

    static constexpr const char* kResampleMethodKey = "Resample Method";

    long closeCode = 0;
    ImageSizeChoice size;
    // When not 0, OK refuses a new width or height above it with a prompt (Rows and Columns hold 16 bits).
    std::uint64_t maxSide = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void Apply(void (ImageSizeChoice::*change)(std::uint64_t), std::uint64_t value);
    void Show();
    const QObject* m_editing = nullptr; // the field being typed into keeps its text
};
