/*
 * Sets up the picture-to-DICOM batch window, keeps its choices and template, and drives
 * ImagesToDicom over the files that BatchFrame::run() hands out. Settings are read through
 * choices(), which starts from m_choices and lets each control that exists override its field, so
 * the same code works with or without a loaded window. A click on Convert reads the template
 * again, takes one copy of the choices, converts file by file and writes the DICOMDIR last if
 * asked. m_template must stay alive for the whole run, because the conversion is given only a raw
 * pointer to it.
 */
#include "NSBatchConvertImagesToDICOM.h"

#include "CDicomFile.h"
#include "HeaderTemplate.h"
#include "ImagesToDicom.h"
#include "NSComboBox.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace
{
// The order matters: setChoices() uses a position in this list as the combo index, and position 0,
// JPEG, is both the opening choice and the fallback.
const QStringList kImageTypes{QStringLiteral("JPEG"), QStringLiteral("TIFF"), QStringLiteral("PNG"),
                              QStringLiteral("BMP"), QStringLiteral("ALL")};
} // namespace

NSBatchConvertImagesToDICOM::NSBatchConvertImagesToDICOM(NSString nibName)
    : BatchFrame(std::move(nibName),
                 [this]
                 {
                     BatchWindowSpec spec = BatchWindowSpec::withTexts(
                         "Converting", "converted", QStringLiteral("Batch Convert Images To DICOM"),
                         QStringLiteral("batch_convert_images_to_dicom"), QStringLiteral("buttonConvert"));
                     // choices() is called anew for each path, so the test follows the combo box
                     // as it stands at that moment. It must not be called while the base is being
                     // built, since m_choices is initialised only after BatchFrame.
                     spec.keepPath = [this](const std::filesystem::path& path)
                     { return ImagesToDicom::takes(choices().imageType, path); };
                     return spec;
                 }())
{
}

// Defined here because the header only forward declares CDicomFile, and unique_ptr needs the
// complete type to delete it.
NSBatchConvertImagesToDICOM::~NSBatchConvertImagesToDICOM() = default;

void NSBatchConvertImagesToDICOM::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    if (auto* combo = outlet<NSComboBox>("comboImageType"))
    {
        // Items the combo already has are kept; they must then stand in the order of kImageTypes
        // for setChoices() to select the right one.
        if (combo->numberOfItems() == 0) combo->addItemsWithObjectValues(kImageTypes);
        combo->selectItemAtIndex(0);
    }
    onRadioPerFolder();
    if (auto* clear = outlet<QPushButton>("buttonClear")) clear->setEnabled(false);
    // Qt emits clicked for a click but not for setChecked(), so code that changes the mode has to
    // call onRadioPerFolder() or onRadioPerImage() itself.
    if (auto* radio = outlet<QRadioButton>("radioPerFolder"))
        QObject::connect(radio, &QRadioButton::clicked, this, [this] { onRadioPerFolder(); });
    if (auto* radio = outlet<QRadioButton>("radioPerImage"))
        QObject::connect(radio, &QRadioButton::clicked, this, [this] { onRadioPerImage(); });
    connectButton("buttonConvert", &NSBatchConvertImagesToDICOM::onButtonConvert);
    connectButton("buttonSelectTemplate", &NSBatchConvertImagesToDICOM::onButtonSelectTemplate);
    connectButton("buttonClear", &NSBatchConvertImagesToDICOM::onButtonClear);
    connectButton("buttonEditTemplate", &NSBatchConvertImagesToDICOM::onButtonEditTemplate);
    connectButton("buttonCreateNewTemplate", &NSBatchConvertImagesToDICOM::onButtonCreateNewTemplate);
}

void NSBatchConvertImagesToDICOM::windowWillClose()
{
    m_template.reset();
    BatchFrame::windowWillClose();
}

NSBatchConvertImagesToDICOM::Choices NSBatchConvertImagesToDICOM::choices() const
{
    Choices c = m_choices;
    if (const auto* combo = outlet<NSComboBox>("comboImageType")) c.imageType = combo->stringValue();
    if (const auto* radio = outlet<QRadioButton>("radioPerFolder")) c.perFolder = radio->isChecked();
    // This box and the next are read even while per-folder mode has them disabled, so ticks left
    // from per-image mode are still reported.
    if (const auto* box = outlet<QCheckBox>("checkSameStudy")) c.sameStudy = box->isChecked();
    if (const auto* box = outlet<QCheckBox>("checkSameSeries")) c.sameSeries = box->isChecked();
    if (const auto* box = outlet<QCheckBox>("checkCreateDICOMDIR")) c.createDICOMDIR = box->isChecked();
    if (const auto* field = outlet<QLineEdit>("textFieldTemplate")) c.templatePath = field->text();
    return c;
}

void NSBatchConvertImagesToDICOM::setChoices(const Choices& c)
{
    m_choices = c;
    // An unknown type gives index -1, which max() raises to 0: "GIF" selects JPEG, "PNG" selects
    // item 2. The template type is spelled out because indexOf() returns qsizetype and the 0 is an
    // int.
    if (auto* combo = outlet<NSComboBox>("comboImageType"))
        combo->selectItemAtIndex(std::max<qsizetype>(kImageTypes.indexOf(c.imageType), 0));
    if (c.perFolder)
        onRadioPerFolder();
    else
        onRadioPerImage();
    if (auto* box = outlet<QCheckBox>("checkSameStudy")) box->setChecked(c.sameStudy);
    if (auto* box = outlet<QCheckBox>("checkSameSeries")) box->setChecked(c.sameSeries);
    if (auto* box = outlet<QCheckBox>("checkCreateDICOMDIR")) box->setChecked(c.createDICOMDIR);
    if (auto* field = outlet<QLineEdit>("textFieldTemplate")) field->setText(c.templatePath);
}

// Stores the mode as well as showing it, so choices() is right without a window. The two "same"
// boxes are only disabled; their ticks survive a switch to per-image mode and back.
void NSBatchConvertImagesToDICOM::onRadioPerFolder()
{
    m_choices.perFolder = true;
    if (auto* radio = outlet<QRadioButton>("radioPerFolder")) radio->setChecked(true);
    if (auto* radio = outlet<QRadioButton>("radioPerImage")) radio->setChecked(false);
    for (const char* name : {"checkSameStudy", "checkSameSeries"})
        if (auto* box = outlet<QCheckBox>(name)) box->setEnabled(false);
}

void NSBatchConvertImagesToDICOM::onRadioPerImage()
{
    m_choices.perFolder = false;
    if (auto* radio = outlet<QRadioButton>("radioPerFolder")) radio->setChecked(false);
    if (auto* radio = outlet<QRadioButton>("radioPerImage")) radio->setChecked(true);
    for (const char* name : {"checkSameStudy", "checkSameSeries"})
        if (auto* box = outlet<QCheckBox>(name)) box->setEnabled(true);
}

// The old template is replaced before the result is known, so a failed read also drops the one
// loaded before. The path is stored only after a good read.
bool NSBatchConvertImagesToDICOM::loadTemplate(const NSString& path)
{
    m_template = HeaderTemplate::read(path);
    if (!m_template)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The template file could not be read."));
        onButtonClear();
        return false;
    }
    m_choices.templatePath = path;
    if (auto* field = outlet<QLineEdit>("textFieldTemplate")) field->setText(path);
    if (auto* clear = outlet<QPushButton>("buttonClear")) clear->setEnabled(true);
    return true;
}

void NSBatchConvertImagesToDICOM::onButtonSelectTemplate()
{
    const NSString path = HeaderTemplate::choosePath();
    if (!path.isEmpty()) loadTemplate(path);
}

// Also the failure path of loadTemplate(), so the template, the stored path, the field and the
// button must all end up saying that there is none.
void NSBatchConvertImagesToDICOM::onButtonClear()
{
    m_template.reset();
    m_choices.templatePath.clear();
    if (auto* field = outlet<QLineEdit>("textFieldTemplate")) field->setText(QString());
    if (auto* clear = outlet<QPushButton>("buttonClear")) clear->setEnabled(false);
}

void NSBatchConvertImagesToDICOM::onButtonEditTemplate()
{
    HeaderTemplate::runTemplateCommand(window(), QStringLiteral("onMenuUtilitiesDICOMTemplatesEditTemplate:"),
                                       false);
}

void NSBatchConvertImagesToDICOM::onButtonCreateNewTemplate()
{
    HeaderTemplate::runTemplateCommand(window(), QStringLiteral("onMenuUtilitiesDICOMTemplatesCreateNew:"),
                                       true);
}

void NSBatchConvertImagesToDICOM::onButtonConvert()
{
    // The file may have changed since it was chosen; one that no longer reads means no template.
    m_template = HeaderTemplate::read(choices().templatePath);
    convert();
}

// Uses m_template as it stands; onButtonConvert() is what refreshes it from the path first.
void NSBatchConvertImagesToDICOM::convert()
{
    const Choices c = choices();
    // One object serves the whole run, since a folder's file takes in pictures from several calls
    // of the lambda below.
    ImagesToDicom conversion({c.perFolder, c.sameStudy, c.sameSeries}, m_template.get(),
                             &BatchFrame::writeDicomFile);
    // Stays false when run() hands over no file, and then no DICOMDIR is written.
    bool ran = false;
    run(
        [&](BatchFile& file)
        {
            ran = true;
            const ImagesToDicom::Step step = conversion.convert(*file.list, file.index);
            if (step.unreadable)
                NSUtilities::showWarningMessage(QStringLiteral("The file could not be read."));
            if (!step.refused.empty())
                NSUtilities::showWarningMessage(
                    LoadLocaleText(
                        QStringLiteral(
                            "The file %1 already exists and was not made by this conversion: it is "
                            "left as it is."))
                        .arg(QFileInfo(QString::fromStdString(step.refused)).fileName()));
            // A folder's file holds the pictures before this one too: they are done only now.
            bool self = false;
            // Only the current picture is reported through the return value; the others go through
            // recordDone(). If the source is c.jpg and done holds a.jpg, b.jpg and c.jpg, the
            // first two are recorded here and true is returned for c.jpg. An empty list returns
            // false.
            for (const std::string& picture : step.done)
                if (picture == file.source)
                    self = true;
                else
                    file.frame->recordDone(picture);
            return self;
        });
    // This must follow run(), when the files of the run have been written. It takes the folder
    // from the frame's options, not from the copied choices.
    if (ran && c.createDICOMDIR)
        ImagesToDicom::writeDicomDir(options().folder.toStdString(), options().includeSubdirectories);
}
