/*
 * Lets the user choose lossless or lossy JPEG and a quality, and passes both to
 * ConvertToCompressed for each file of the run. The slider and the stepper mirror each other
 * through their valueChanged handlers, and both write the number shown in the text field.
 * isLossy() and sliderValue() prefer the controls and fall back to m_lossy and m_quality, which
 * only the setters change.
 */
#include "NSBatchConvertToCompressedDICOM.h"

#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "TransferSyntaxConversion.h"

#include <QRadioButton>
#include <cmath>

namespace
{
BatchWindowSpec Spec()
{
    BatchWindowSpec spec = BatchWindowSpec::withTexts(
        "Converting", "converted", QStringLiteral("Batch Convert To Compressed DICOM"),
        QStringLiteral("batch_convert_dicom_to_compressed_dicom"), QStringLiteral("buttonConvert"),
        QStringLiteral("_jpg.dcm"));
    spec.keep = &TransferSyntaxConversion::IsUncompressedFile;
    return spec;
}
} // namespace

NSBatchConvertToCompressedDICOM::NSBatchConvertToCompressedDICOM(NSString nibName)
    : BatchFrame(std::move(nibName), Spec())
{
}

void NSBatchConvertToCompressedDICOM::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    if (auto* radio = outlet<QRadioButton>("radioJPEGLossless")) radio->setChecked(true);
    if (auto* radio = outlet<QRadioButton>("radioJPEGLossy")) radio->setChecked(false);
    // Has to come after the radios are set, because it reads the lossy radio to decide what to
    // enable. The start values below are set before the signals are connected, so they run no
    // handler.
    enableQualityControls();
    if (auto* slider = outlet<NSSlider>("sliderQuality")) slider->setDoubleValue(96.0);
    if (auto* stepper = outlet<NSStepper>("stepperQuality")) stepper->setIntValue(96);
    if (auto* field = outlet<NSTextField>("textFieldQuality")) field->setIntegerValue(96);
    connectButton("buttonConvert", &NSBatchConvertToCompressedDICOM::onButtonConvert);
    if (auto* radio = outlet<QRadioButton>("radioJPEGLossless"))
        QObject::connect(radio, &QRadioButton::clicked, this, [this] { onRadioJPEGLossless(); });
    if (auto* radio = outlet<QRadioButton>("radioJPEGLossy"))
        QObject::connect(radio, &QRadioButton::clicked, this, [this] { onRadioJPEGLossy(); });
    if (auto* slider = outlet<NSSlider>("sliderQuality"))
        QObject::connect(slider, &QSlider::valueChanged, this, [this] { onSliderQuality(); });
    if (auto* stepper = outlet<NSStepper>("stepperQuality"))
        QObject::connect(stepper, &QSpinBox::valueChanged, this, [this] { onStepperQuality(); });
}

// The captions at both ends of the slider are switched along with the slider, field and stepper,
// so the whole group is grey in lossless mode.
void NSBatchConvertToCompressedDICOM::enableQualityControls()
{
    const bool lossy = isLossy();
    for (const char* name : {"textFieldSmallerFile", "textFieldBetterQuality", "sliderQuality",
                             "textFieldQuality", "stepperQuality"})
        if (auto* control = outlet<QWidget>(name)) control->setEnabled(lossy);
}

void NSBatchConvertToCompressedDICOM::onRadioJPEGLossless()
{
    // The other radio is cleared first, since enableQualityControls() asks that very radio whether
    // the mode is lossy.
    if (auto* radio = outlet<QRadioButton>("radioJPEGLossy")) radio->setChecked(false);
    enableQualityControls();
}

void NSBatchConvertToCompressedDICOM::onRadioJPEGLossy()
{
    if (auto* radio = outlet<QRadioButton>("radioJPEGLossless")) radio->setChecked(false);
    enableQualityControls();
}

void NSBatchConvertToCompressedDICOM::onSliderQuality()
{
    const double value = sliderValue();
    // The comparison ends the exchange between the two controls. Moving the slider from 96 to 80
    // sets the stepper to 80, which runs onStepperQuality(); that finds the slider at 80 already
    // and leaves it alone.
    if (auto* stepper = outlet<NSStepper>("stepperQuality"); stepper && stepper->intValue() != int(value))
        stepper->setIntValue(int(value));
    if (auto* field = outlet<NSTextField>("textFieldQuality"))
        field->setIntegerValue(qualityOfSliderValue(value));
}

void NSBatchConvertToCompressedDICOM::onStepperQuality()
{
    const auto* stepper = outlet<NSStepper>("stepperQuality");
    if (!stepper) return;
    const double value = stepper->intValue();
    if (auto* slider = outlet<NSSlider>("sliderQuality"); slider && slider->intValue() != int(value))
        slider->setDoubleValue(value);
    if (auto* field = outlet<NSTextField>("textFieldQuality"))
        field->setIntegerValue(qualityOfSliderValue(value));
}

bool NSBatchConvertToCompressedDICOM::isLossy() const
{
    if (const auto* radio = outlet<QRadioButton>("radioJPEGLossy")) return radio->isChecked();
    return m_lossy;
}

double NSBatchConvertToCompressedDICOM::sliderValue() const
{
    // The slider answers with its intValue(), while the stored m_quality may carry a fraction;
    // qualityOfSliderValue() takes care of that one.
    if (const auto* slider = outlet<NSSlider>("sliderQuality")) return slider->intValue();
    return m_quality;
}

void NSBatchConvertToCompressedDICOM::setLossy(bool lossy)
{
    m_lossy = lossy;
    if (auto* radio = outlet<QRadioButton>(lossy ? "radioJPEGLossy" : "radioJPEGLossless"))
    {
        radio->setChecked(true);
        // setChecked() emits no clicked signal, so the handler is called by hand to clear the
        // other radio and switch the quality controls.
        lossy ? onRadioJPEGLossy() : onRadioJPEGLossless();
    }
}

void NSBatchConvertToCompressedDICOM::setSliderValue(double value)
{
    m_quality = value;
    // Once the window is loaded, a changed value reaches the stepper and the text field through
    // the slider's valueChanged signal.
    if (auto* slider = outlet<NSSlider>("sliderQuality")) slider->setDoubleValue(value);
}

int NSBatchConvertToCompressedDICOM::qualityOfSliderValue(double value)
{
    // Halves go up: 95.5 + 0.5 = 96.0 gives 96, while 95.4 + 0.5 = 95.9 gives 95. There is no
    // clamping here.
    return int(std::floor(value + 0.5));
}

void NSBatchConvertToCompressedDICOM::onButtonConvert()
{
    // The choices are read afresh for every file.
    run(
        [this](BatchFile& file)
        {
            return TransferSyntaxConversion::ConvertToCompressed(file.source, file.output, isLossy(),
                                                                 qualityOfSliderValue(sliderValue()));
        });
}
