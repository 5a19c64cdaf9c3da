/*
 * Collects the movie settings from the window, runs MovieToDicom::convert() on each movie and
 * reports the problems together at the end. Getters read a control if it exists and otherwise the
 * value its setter stored. The slider and stepper keep each other and the quality field in step,
 * but the field is what quality() reads. Only the template's path is kept between runs; the
 * template itself is read at the start of each run and must live until the run ends, as the
 * options hold a raw pointer to it.
 */
#include "NSBatchConvertVideoToDICOM.h"

#include "CDicomFile.h"
#include "HeaderTemplate.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QPushButton>
#include <cmath>

namespace
{
BatchWindowSpec Spec()
{
    BatchWindowSpec spec = BatchWindowSpec::withTexts("Converting", "converted", NSString(),
                                                      QStringLiteral("batch_convert_movies_to_dicom"),
                                                      QStringLiteral("buttonConvert"));
    // Movies are picked by path through MovieToDicom::isMovie(), the same class that later
    // converts them.
    spec.keepPath = [](const std::filesystem::path& path) { return MovieToDicom::isMovie(path.string()); };
    spec.silent = true;
    return spec;
}
} // namespace

NSBatchConvertVideoToDICOM::NSBatchConvertVideoToDICOM(NSString nibName) : BatchFrame(std::move(nibName), Spec())
{
}

// Defined where CDicomFile.h is included, so that unique_ptr deletes a complete type.
NSBatchConvertVideoToDICOM::~NSBatchConvertVideoToDICOM() = default;

void NSBatchConvertVideoToDICOM::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    m_pTemplate.reset();
    m_nError = 0;
    m_strError.clear();
    // The validator is a child of the field and is deleted with it. Its upper limit, 1 << 20, is
    // 1048576.
    if (auto* field = outlet<NSTextField>("textFieldVolumeSize"))
    {
        // Whole megabytes only.
        field->setValidator(new QIntValidator(0, 1 << 20, field));
        field->setEnabled(false);
    }
    // The three start values are set before the signals are connected below, so all of them have
    // to be given here.
    if (auto* slider = outlet<NSSlider>("sliderQuality")) slider->setDoubleValue(96.0);
    if (auto* stepper = outlet<NSStepper>("stepperQuality")) stepper->setIntValue(96);
    if (auto* field = outlet<NSTextField>("textFieldQuality")) field->setIntegerValue(96);
    if (auto* button = outlet<QPushButton>("buttonClear")) button->setEnabled(false);
    connectButton("buttonConvert", &NSBatchConvertVideoToDICOM::onButtonConvert);
    connectButton("buttonSelectTemplate", &NSBatchConvertVideoToDICOM::onButtonSelectTemplate);
    connectButton("buttonClear", &NSBatchConvertVideoToDICOM::onButtonClear);
    connectButton("buttonEditTemplate", &NSBatchConvertVideoToDICOM::onButtonEditTemplate);
    connectButton("buttonCreateNewTemplate", &NSBatchConvertVideoToDICOM::onButtonCreateNewTemplate);
    if (auto* box = outlet<QCheckBox>("checkSplitToVolume"))
        QObject::connect(box, &QCheckBox::clicked, this, [this] { onCheckBoxSplitToVolume(); });
    if (auto* slider = outlet<NSSlider>("sliderQuality"))
        QObject::connect(slider, &QSlider::valueChanged, this, [this] { onSliderQuality(); });
    if (auto* stepper = outlet<NSStepper>("stepperQuality"))
        QObject::connect(stepper, &QSpinBox::valueChanged, this, [this] { onStepperQuality(); });
}

void NSBatchConvertVideoToDICOM::windowWillClose()
{
    m_pTemplate.reset();
    BatchFrame::windowWillClose();
}

// Also called by setSplitToVolume(), because setChecked() does not emit clicked. The field is
// enabled before it gets the focus, as a disabled widget cannot take it.
void NSBatchConvertVideoToDICOM::onCheckBoxSplitToVolume()
{
    auto* field = outlet<NSTextField>("textFieldVolumeSize");
    if (!field) return;
    const bool on = splitToVolume();
    field->setEnabled(on);
    if (on) field->setFocus();
}

void NSBatchConvertVideoToDICOM::onButtonSelectTemplate()
{
    const NSString path = HeaderTemplate::choosePath();
    if (path.isEmpty()) return;
    // This read is only a check and its result is thrown away. A file that cannot be read leaves
    // the earlier path in place.
    if (!HeaderTemplate::read(path))
    {
        NSUtilities::showWarningMessage(QStringLiteral("The template file could not be read."));
        return;
    }
    setTemplatePath(path);
}

void NSBatchConvertVideoToDICOM::onButtonClear()
{
    setTemplatePath(NSString());
}

void NSBatchConvertVideoToDICOM::onButtonEditTemplate()
{
    // The command also works before the window is loaded; null is then passed in place of the
    // window.
    HeaderTemplate::runTemplateCommand(isWindowLoaded() ? window() : nullptr,
                                       QStringLiteral("onMenuUtilitiesDICOMTemplatesEditTemplate:"), false);
}

void NSBatchConvertVideoToDICOM::onButtonCreateNewTemplate()
{
    HeaderTemplate::runTemplateCommand(isWindowLoaded() ? window() : nullptr,
                                       QStringLiteral("onMenuUtilitiesDICOMTemplatesCreateNew:"), true);
}

void NSBatchConvertVideoToDICOM::onSliderQuality()
{
    const auto* slider = outlet<NSSlider>("sliderQuality");
    if (!slider) return;
    const int value = slider->intValue();
    // Setting the stepper runs onStepperQuality(), which finds the slider at the same value and
    // stops there. Without the two comparisons each control would keep setting the other.
    if (auto* stepper = outlet<NSStepper>("stepperQuality"); stepper && stepper->intValue() != value)
        stepper->setIntValue(value);
    if (auto* field = outlet<NSTextField>("textFieldQuality")) field->setIntegerValue(value);
}

void NSBatchConvertVideoToDICOM::onStepperQuality()
{
    const auto* stepper = outlet<NSStepper>("stepperQuality");
    if (!stepper) return;
    const int value = stepper->intValue();
    if (auto* slider = outlet<NSSlider>("sliderQuality"); slider && slider->intValue() != value)
        slider->setDoubleValue(value);
    if (auto* field = outlet<NSTextField>("textFieldQuality")) field->setIntegerValue(value);
}

bool NSBatchConvertVideoToDICOM::processInMemory() const
{
    if (const auto* box = outlet<QCheckBox>("checkProcessInMemory")) return box->isChecked();
    return m_inMemory;
}

bool NSBatchConvertVideoToDICOM::splitToVolume() const
{
    if (const auto* box = outlet<QCheckBox>("checkSplitToVolume")) return box->isChecked();
    return m_split;
}

long NSBatchConvertVideoToDICOM::volumeSize() const
{
    // A negative number counts as 0 here; the stored value below is returned as it was set.
    if (const auto* field = outlet<NSTextField>("textFieldVolumeSize")) return std::max<long>(field->integerValue(), 0);
    return m_volumeSize;
}

// Taking a byte wraps large numbers before the clamp: 300 becomes 44, 256 becomes 0 and then 1,
// and 150 stays 150 and is cut to 100. The stored value skips the byte step, so there 300 gives
// 100.
int NSBatchConvertVideoToDICOM::quality() const
{
    // The text field's whole number taken as a byte, as the coder gets it; 1 at least, for 0 would
    // code lossless.
    if (const auto* field = outlet<NSTextField>("textFieldQuality"))
        return std::clamp(int(static_cast<unsigned char>(field->intValue())), 1, 100);
    return std::clamp(m_quality, 1, 100);
}

NSString NSBatchConvertVideoToDICOM::templatePath() const
{
    if (const auto* field = outlet<NSTextField>("textFieldTemplate")) return field->stringValue();
    return m_templatePath;
}

void NSBatchConvertVideoToDICOM::setProcessInMemory(bool on)
{
    m_inMemory = on;
    if (auto* box = outlet<QCheckBox>("checkProcessInMemory")) box->setChecked(on);
}

void NSBatchConvertVideoToDICOM::setSplitToVolume(bool on, long megabytes)
{
    m_split = on;
    m_volumeSize = megabytes;
    if (auto* box = outlet<QCheckBox>("checkSplitToVolume")) box->setChecked(on);
    if (auto* field = outlet<NSTextField>("textFieldVolumeSize")) field->setIntegerValue(megabytes);
    onCheckBoxSplitToVolume();
}

void NSBatchConvertVideoToDICOM::setQuality(int value)
{
    m_quality = value;
    if (auto* slider = outlet<NSSlider>("sliderQuality")) slider->setDoubleValue(value);
    // Called directly because valueChanged is not emitted when the slider already has the value.
    // If 50 was typed in the field while the slider stood at 96, setQuality(96) still has to put
    // 96 back in the field.
    onSliderQuality();
}

// Stores the path without reading the file. An empty path means no template, and the Clear button
// is enabled only when there is something to clear.
void NSBatchConvertVideoToDICOM::setTemplatePath(const NSString& path)
{
    m_templatePath = path;
    if (auto* field = outlet<NSTextField>("textFieldTemplate")) field->setStringValue(path);
    if (auto* button = outlet<QPushButton>("buttonClear")) button->setEnabled(!path.isEmpty());
}

void NSBatchConvertVideoToDICOM::onButtonConvert()
{
    // The template is read afresh for every run; one that no longer reads is dropped without a word.
    m_pTemplate = HeaderTemplate::read(templatePath());
    m_nError = 0;
    m_strError.clear();
    m_skipped.clear();
    // The options are filled once, before the first movie, so changes to the controls during a run
    // do not affect it.
    MovieToDicomOptions options;
    options.inMemory = processInMemory();
    options.splitToVolumes = splitToVolume();
    options.volumeSizeMB = volumeSize();
    options.quality = quality();
    options.headerTemplate = m_pTemplate.get();
    options.tempRoot = m_tempRoot;
    // Declared outside the lambda so that one record of outputs lasts for the whole run instead of
    // starting anew with each movie.
    RunOutputs outputs;
    QStringList failures;
    run([&](BatchFile& file) {
        const MovieToDicomResult r = MovieToDicom::convert(file.source, options, outputs);
        if (r.error)
        {
            // A later failure overwrites an earlier one, and a later success does not clear it: if
            // the second of three movies fails, its error is what lastError() returns. The
            // two-argument arg() below fills both places at once, so a "%2" inside a file name is
            // left as it is.
            m_nError = r.error;
            m_strError = r.errorText;
            // Outputs left alone are told below, by name.
            if (r.skipped.empty())
                failures << QStringLiteral("%1: %2").arg(QString::fromStdString(file.source),
                                                         QString::fromStdString(r.errorText));
        }
        // Skipped outputs are gathered whether or not the movie reported an error, and the list
        // grows over all movies of the run.
        m_skipped.insert(m_skipped.end(), r.skipped.begin(), r.skipped.end());
        return r.done;
    });
    if (!m_skipped.empty())
    {
        // Files made by someone else are never replaced; the user hears which were left alone.
        QStringList names;
        for (const std::string& path : m_skipped)
            names << QString::fromStdString(path);
        // The text is looked up before the names are filled in, so the lookup key stays the same
        // for each run.
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("These files exist already and were left as they are:\n%1"))
                .arg(names.join(u'\n')));
    }
    // One message for the run, each movie with the cause its conversion stopped at.
    if (!failures.isEmpty())
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("These movies could not be converted:\n%1"))
                .arg(failures.join(u'\n')));
}
