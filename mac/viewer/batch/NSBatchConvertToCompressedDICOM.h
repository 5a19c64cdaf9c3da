// The batch window that codes the uncompressed files of a folder as JPEG, lossless or lossy at a chosen
// quality, beside each source ("_jpg.dcm") or in its place.
#pragma once

#include "BatchFrame.h"

class NSBatchConvertToCompressedDICOM : public BatchFrame
{
  public:
    explicit NSBatchConvertToCompressedDICOM(
        NSString nibName = QStringLiteral("NSBatchConvertToCompressedDICOM"));

    void onButtonConvert();
    void enableQualityControls();
    void onRadioJPEGLossless();
    void onRadioJPEGLossy();
    void onSliderQuality();
    void onStepperQuality();

    // The choices (the stored ones while the window is not loaded).
    bool isLossy() const;
    double sliderValue() const;
    void setLossy(bool lossy);
    void setSliderValue(double value);
    // The quality handed to the coder: the slider's value rounded.
    static int qualityOfSliderValue(double value);

  protected:
    void windowDidLoad() override;

  private:
    bool m_lossy = false;
    double m_quality = 96.0;
};
