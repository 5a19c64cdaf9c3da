/*
 * Runs the movie conversion window and keeps its button usable only while a folder and a rate
 * above 0 are entered. Both text fields report changes to controlTextDidChange, which sets the
 * button. On convert, the choices are read once and each kept file is opened as a series and
 * exported at its movie path.
 */
#include "NSBatchConvertDICOMToVideo.h"

#include "CDicomFile.h"
#include "NSTextField.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QPushButton>

namespace
{
BatchWindowSpec Spec()
{
    BatchWindowSpec spec = BatchWindowSpec::withTexts("Converting", "converted", NSString(),
                                                      QStringLiteral("batch_convert_dicom_to_movie"),
                                                      QStringLiteral("buttonConvert"));
    spec.keep = [](CDicomFile& file) { return DicomToMovie::keepsFile(file); };
    spec.silent = true;
    return spec;
}

// The rate field's whole number, 0 when it is empty or holds none.
int RateOf(const NSTextField* field)
{
    // Stays false when there is no field or the text is not a whole number: " 25 " gives 25,
    // "29.97" gives 0.
    bool ok = false;
    const int value = field ? field->stringValue().trimmed().toInt(&ok) : 0;
    return ok ? value : 0;
}
} // namespace

NSBatchConvertDICOMToVideo::NSBatchConvertDICOMToVideo(NSString nibName) : BatchFrame(std::move(nibName), Spec())
{
}

void NSBatchConvertDICOMToVideo::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    if (auto* field = outlet<NSTextField>("textFieldFPSValue"))
    {
        // The validator limits typing but accepts 0 and lets the field be emptied, so the rate
        // still has to be tested for being above 0. The field is its parent and deletes it.
        field->setValidator(new QIntValidator(0, 1000, field));
        field->setIntegerValue(30);
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    }
    // The folder field changes through Browse; the button then follows the rate as well.
    if (auto* folder = outlet<NSTextField>("textFieldFolder"))
        QObject::connect(folder, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    connectButton("buttonConvert", &NSBatchConvertDICOMToVideo::onButtonConvert);
}

void NSBatchConvertDICOMToVideo::controlTextDidChange()
{
    auto* button = outlet<QPushButton>("buttonConvert");
    const auto* folder = outlet<NSTextField>("textFieldFolder");
    if (!button || !folder) return;
    button->setEnabled(!folder->stringValue().isEmpty() && RateOf(outlet<NSTextField>("textFieldFPSValue")) > 0);
}

DicomToMovieOptions NSBatchConvertDICOMToVideo::choices() const
{
    DicomToMovieOptions c = m_choices;
    if (!isWindowLoaded()) return c;
    // An empty field yields 0 here, not the stored rate, and onButtonConvert then returns without
    // a run.
    c.framesPerSecond = RateOf(outlet<NSTextField>("textFieldFPSValue"));
    if (const auto* box = outlet<QCheckBox>("checkBoxUseIfNotExists")) c.useEnteredRate = box->isChecked();
    if (const auto* box = outlet<QCheckBox>("checkBurnInAnnotations")) c.burnInAnnotations = box->isChecked();
    return c;
}

void NSBatchConvertDICOMToVideo::setChoices(const DicomToMovieOptions& c)
{
    m_choices = c;
    if (auto* field = outlet<NSTextField>("textFieldFPSValue")) field->setIntegerValue(c.framesPerSecond);
    if (auto* box = outlet<QCheckBox>("checkBoxUseIfNotExists")) box->setChecked(c.useEnteredRate);
    if (auto* box = outlet<QCheckBox>("checkBurnInAnnotations")) box->setChecked(c.burnInAnnotations);
}

void NSBatchConvertDICOMToVideo::onButtonConvert()
{
    // One copy serves the whole run, so each file gets the same choices. The callback holds it by
    // reference and must not outlive this call.
    const DicomToMovieOptions c = choices();
    if (c.framesPerSecond <= 0) return;
    run([&](BatchFile& file) {
        const NSString source = QString::fromStdString(file.source);
        const NSString movie = DicomToMovie::outputName(source);
        if (!file.frame->mayWrite(movie.toStdString())) return false;
        // A file that does not open as a series has said so; the run goes on with the next one.
        const DicomToMovie::Series series = DicomToMovie::openDicomFile(source);
        // Returning false counts the file as not converted. The mayWrite test comes earlier, so a
        // refused movie path costs no opening of the source.
        if (!series) return false;
        return DicomToMovie::exportDICOM(series.get(), movie, c).written;
    });
}
