// The batch window that turns every DICOM file of a folder into pictures beside it, one per frame
// (JPEG, TIFF, PNG or BMP), or into one HTML report per file with its header and frames.
#pragma once

#include "BatchFrame.h"
#include "DicomImageConversion.h"

class NSBatchConvertDICOMToImage : public BatchFrame
{
  public:
    explicit NSBatchConvertDICOMToImage(NSString nibName = QStringLiteral("NSBatchConvertDICOMToImage"));

    void onButtonConvert();
    void onComboImageTypeChanged();
    void onCheckAnonymized();
    void onButtonAnonymizingOptions();
    void onSliderQuality();
    void onStepperQuality();
    void onCheckEnableImageResizing();
    void onCheckEnableCanvasResizing();
    void onSliderImageResizing();
    void onStepperImageResizing();
    void onSliderCanvasResizing();
    void onStepperCanvasResizing();

    // The choices: the controls' while the window is loaded, else the stored ones.
    ImageConversionOptions conversionOptions() const;
    void setConversionOptions(const ImageConversionOptions& options);

  protected:
    void windowDidLoad() override;

  private:
    void enable(std::initializer_list<const char*> names, bool on);
    // Slider, stepper and text field of one value kept equal; percent adds "%".
    void copyValue(const char* from, const char* to, const char* field, bool percent);
    ImageConversionOptions m_options;
};
