/*
 * Connects the image conversion window's controls and turns their state into the options for each
 * converted file. Quality, image scale and canvas scale each have a slider, a stepper and a text
 * field; a change to the slider or stepper passes through copyValue to the other two. The check
 * boxes and the image type decide which controls are enabled, and that matters beyond looks,
 * because conversionOptions counts a ticked box only while it is enabled. The convert button hands
 * those options to DicomImageConversion file by file.
 */
#include "NSBatchConvertDICOMToImage.h"

#include "NSAnonymizingOptions.h"
#include "NSComboBox.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QSpinBox>

namespace
{
BatchWindowSpec Spec()
{
    // No output suffix is given: one source can produce several pictures, so onButtonConvert
    // passes on only the source path and leaves file.output unused.
    return BatchWindowSpec::withTexts(
        "Converting", "converted", QStringLiteral("Batch Convert DICOM To Image"),
        QStringLiteral("batch_convert_dicom_to_image_format"), QStringLiteral("buttonConvert"));
}

int IntOf(const QWidget* control)
{
    // qobject_cast gives null both for a null pointer and for another kind of control, so a
    // missing control reads as 0.
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control)) return slider->value();
    if (const auto* stepper = qobject_cast<const QSpinBox*>(control)) return stepper->value();
    return 0;
}

void SetInt(QWidget* control, int value)
{
    // The comparison ends the loop between partners. Moving the slider to 80 sets the stepper to
    // 80, whose signal calls back to set the slider to 80; that is equal already, so it stops. Qt
    // clamps setValue to the control's range, so a slider and its stepper need the same range, or
    // the text could show a number that neither holds.
    if (auto* slider = qobject_cast<QAbstractSlider*>(control); slider && slider->value() != value)
        slider->setValue(value);
    if (auto* stepper = qobject_cast<QSpinBox*>(control); stepper && stepper->value() != value)
        stepper->setValue(value);
}
} // namespace

NSBatchConvertDICOMToImage::NSBatchConvertDICOMToImage(NSString nibName)
    : BatchFrame(std::move(nibName), Spec())
{
}

void NSBatchConvertDICOMToImage::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    // These defaults are set before any signal is connected, so no handler runs for them and the
    // text fields have to be filled by hand below.
    const std::pair<const char*, int> values[] = {
        {"sliderQuality", 96},         {"stepperQuality", 96},        {"sliderImageResizing", 100},
        {"stepperImageResizing", 100}, {"sliderCanvasResizing", 100}, {"stepperCanvasResizing", 100}};
    for (const auto& [name, value] : values)
        SetInt(outlet<QWidget>(name), value);
    if (auto* field = outlet<NSTextField>("textFieldQuality")) field->setIntegerValue(96);
    for (const char* name : {"textFieldImageResizing", "textFieldCanvasResizing"})
        if (auto* field = outlet<NSTextField>(name)) field->setStringValue(QStringLiteral("100%"));
    // Called directly to bring the enabled states in line with the boxes as loaded; the signals
    // that do this later are not connected yet.
    onCheckEnableImageResizing();
    onCheckEnableCanvasResizing();
    if (auto* combo = outlet<NSComboBox>("comboImageType")) combo->selectItemAtIndex(0);
    onComboImageTypeChanged();

    connectButton("buttonConvert", &NSBatchConvertDICOMToImage::onButtonConvert);
    connectButton("buttonAnonymizingOptions", &NSBatchConvertDICOMToImage::onButtonAnonymizingOptions);
    const std::pair<const char*, void (NSBatchConvertDICOMToImage::*)()> checks[] = {
        {"checkAnonymized", &NSBatchConvertDICOMToImage::onCheckAnonymized},
        {"checkEnableImageResizing", &NSBatchConvertDICOMToImage::onCheckEnableImageResizing},
        {"checkEnableCanvasResizing", &NSBatchConvertDICOMToImage::onCheckEnableCanvasResizing},
    };
    // The member pointer is copied into the lambda, since the table is local and gone when the
    // signal fires. Passing this as the context object ends the connection when the window object
    // is destroyed.
    for (const auto& [name, action] : checks)
        if (auto* box = outlet<QCheckBox>(name))
            QObject::connect(box, &QCheckBox::toggled, this, [this, action = action] { (this->*action)(); });
    const std::pair<const char*, void (NSBatchConvertDICOMToImage::*)()> sliders[] = {
        {"sliderQuality", &NSBatchConvertDICOMToImage::onSliderQuality},
        {"sliderImageResizing", &NSBatchConvertDICOMToImage::onSliderImageResizing},
        {"sliderCanvasResizing", &NSBatchConvertDICOMToImage::onSliderCanvasResizing},
    };
    for (const auto& [name, action] : sliders)
        if (auto* slider = outlet<QAbstractSlider>(name))
            QObject::connect(slider, &QAbstractSlider::valueChanged, this,
                             [this, action = action] { (this->*action)(); });
    const std::pair<const char*, void (NSBatchConvertDICOMToImage::*)()> steppers[] = {
        {"stepperQuality", &NSBatchConvertDICOMToImage::onStepperQuality},
        {"stepperImageResizing", &NSBatchConvertDICOMToImage::onStepperImageResizing},
        {"stepperCanvasResizing", &NSBatchConvertDICOMToImage::onStepperCanvasResizing},
    };
    for (const auto& [name, action] : steppers)
        if (auto* stepper = outlet<QSpinBox>(name))
            QObject::connect(stepper, &QSpinBox::valueChanged, this,
                             [this, action = action] { (this->*action)(); });
    if (auto* combo = outlet<NSComboBox>("comboImageType"))
        QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this] { onComboImageTypeChanged(); });
}

void NSBatchConvertDICOMToImage::enable(std::initializer_list<const char*> names, bool on)
{
    for (const char* name : names)
        if (auto* control = outlet<QWidget>(name)) control->setEnabled(on);
}

void NSBatchConvertDICOMToImage::onComboImageTypeChanged()
{
    const long type = conversionOptions().type;
    // Types 0 and 4 open the quality controls, types 1 to 3 close them. The tick in a disabled box
    // stays, so it is there again when the user returns to type 4.
    enable({"sliderQuality", "stepperQuality", "textFieldQuality"}, type == 0 || type == 4);
    enable({"checkAnonymized", "buttonAnonymizingOptions"}, type == 4);
}

void NSBatchConvertDICOMToImage::onCheckAnonymized()
{
    const auto* box = outlet<QCheckBox>("checkAnonymized");
    enable({"buttonAnonymizingOptions"}, box && box->isChecked());
}

void NSBatchConvertDICOMToImage::onButtonAnonymizingOptions()
{
    NSAnonymizingOptions options;
    options.runModal();
}

void NSBatchConvertDICOMToImage::copyValue(const char* from, const char* to, const char* field, bool percent)
{
    // For a value of 75 the text becomes "75%" with percent and "75" without. The text field only
    // displays: conversionOptions reads the sliders, so a number typed there has no effect on the
    // conversion.
    const int value = IntOf(outlet<QWidget>(from));
    SetInt(outlet<QWidget>(to), value);
    if (auto* text = outlet<NSTextField>(field))
        text->setStringValue(percent ? QStringLiteral("%1%").arg(value) : QString::number(value));
}

void NSBatchConvertDICOMToImage::onSliderQuality()
{
    copyValue("sliderQuality", "stepperQuality", "textFieldQuality", false);
}

void NSBatchConvertDICOMToImage::onStepperQuality()
{
    copyValue("stepperQuality", "sliderQuality", "textFieldQuality", false);
}

void NSBatchConvertDICOMToImage::onCheckEnableImageResizing()
{
    const auto* box = outlet<QCheckBox>("checkEnableImageResizing");
    enable({"sliderImageResizing", "stepperImageResizing", "textFieldImageResizing"},
           box && box->isChecked());
}

void NSBatchConvertDICOMToImage::onCheckEnableCanvasResizing()
{
    const auto* box = outlet<QCheckBox>("checkEnableCanvasResizing");
    enable({"sliderCanvasResizing", "stepperCanvasResizing", "textFieldCanvasResizing"},
           box && box->isChecked());
}

void NSBatchConvertDICOMToImage::onSliderImageResizing()
{
    copyValue("sliderImageResizing", "stepperImageResizing", "textFieldImageResizing", true);
}

void NSBatchConvertDICOMToImage::onStepperImageResizing()
{
    copyValue("stepperImageResizing", "sliderImageResizing", "textFieldImageResizing", true);
}

void NSBatchConvertDICOMToImage::onSliderCanvasResizing()
{
    copyValue("sliderCanvasResizing", "stepperCanvasResizing", "textFieldCanvasResizing", true);
}

void NSBatchConvertDICOMToImage::onStepperCanvasResizing()
{
    copyValue("stepperCanvasResizing", "sliderCanvasResizing", "textFieldCanvasResizing", true);
}

ImageConversionOptions NSBatchConvertDICOMToImage::conversionOptions() const
{
    ImageConversionOptions options = m_options;
    if (!isWindowLoaded()) return options;
    if (const auto* combo = outlet<NSComboBox>("comboImageType"))
        options.type = long(combo->indexOfSelectedItem());
    // A combo box without a selection reports -1, which becomes type 0 here, as does an index
    // above 4.
    if (options.type < 0 || options.type > 4) options.type = 0;
    // The slider alone is enough, as copyValue keeps the stepper equal to it.
    options.quality = IntOf(outlet<QWidget>("sliderQuality"));
    const auto checked = [this](const char* name)
    {
        const auto* box = outlet<QCheckBox>(name);
        // The enabled test makes a leftover tick harmless: "checkAnonymized" ticked under type 4
        // reads as false after switching to type 2. Qt also reports a control as disabled when a
        // parent widget is, so disabling the whole window during a run would turn these four
        // options off.
        return box && box->isChecked() && box->isEnabled();
    };
    options.burnInAnnotations = checked("checkBurnInAnnotations");
    options.anonymized = checked("checkAnonymized");
    options.imageResizing = checked("checkEnableImageResizing");
    options.imageScale = IntOf(outlet<QWidget>("sliderImageResizing"));
    options.canvasResizing = checked("checkEnableCanvasResizing");
    options.canvasScale = IntOf(outlet<QWidget>("sliderCanvasResizing"));
    return options;
}

void NSBatchConvertDICOMToImage::setConversionOptions(const ImageConversionOptions& options)
{
    m_options = options;
    if (!isWindowLoaded()) return;
    if (auto* combo = outlet<NSComboBox>("comboImageType")) combo->selectItemAtIndex(options.type);
    // Only the sliders are set. When a value differs, the slider's signal runs copyValue, which
    // updates the stepper and the text; when it is equal, they already match. The boxes below
    // likewise update their dependent controls through toggled.
    SetInt(outlet<QWidget>("sliderQuality"), options.quality);
    SetInt(outlet<QWidget>("sliderImageResizing"), options.imageScale);
    SetInt(outlet<QWidget>("sliderCanvasResizing"), options.canvasScale);
    const std::pair<const char*, bool> boxes[] = {{"checkBurnInAnnotations", options.burnInAnnotations},
                                                  {"checkAnonymized", options.anonymized},
                                                  {"checkEnableImageResizing", options.imageResizing},
                                                  {"checkEnableCanvasResizing", options.canvasResizing}};
    for (const auto& [name, on] : boxes)
        if (auto* box = outlet<QCheckBox>(name)) box->setChecked(on);
}

// The options are built again from the controls for each file, not once for the run.
void NSBatchConvertDICOMToImage::onButtonConvert()
{
    // Only the outputs written count: a file whose every output was passed over or failed is not logged.
    run([this](BatchFile& file)
        { return DicomImageConversion::convertFile(file.source, conversionOptions(), this); });
}
