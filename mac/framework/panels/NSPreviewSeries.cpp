/*
 * Steps through the files of a series, showing one file's picture and element listing at a time.
 * Setting a series resets the slider, stepper and number field and loads file 0; later moves of
 * the slider or stepper bring the other controls into line and end in setActiveFile. That method
 * replaces the owned file and image, points the listing at the new file and draws the picture. At
 * most one of the two series pointers is set, and it decides where paths and patient texts come
 * from. The password must be set before the first load.
 */
#include "NSPreviewSeries.h"

#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DicomImage.h"
#include "NSApplication.h"
#include "NSDicomString.h"
#include "NSImage.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTableView.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWindow.h"
#include "PanelPreview.h"
#include "TableHeader.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

NSPreviewSeries::NSPreviewSeries(NSString nibName)
    : NSWindowController(std::move(nibName)), m_tableHeader(std::make_unique<TableHeader>())
{
}

NSPreviewSeries::~NSPreviewSeries()
{
    // The listing must not outlive the file it reads.
    if (auto* table = outlet<NSTableView>("tableView")) table->setDataSource(nullptr);
    // The header object only refers to the file, so it lets go before the file is deleted.
    m_tableHeader->setHeader(nullptr);
    delete pDicomFile;
    delete imageDicom;
    WipePassword();
}

// Overwrites the characters before emptying the string, as emptying alone could leave them in
// memory. The volatile pointer keeps the compiler from dropping writes that nothing reads
// afterwards.
void NSPreviewSeries::WipePassword()
{
    volatile char* p = strPassword.GetBuffer();
    for (int i = 0; i < strPassword.GetLength(); ++i)
        p[i] = 0;
    strPassword.Empty();
}

void NSPreviewSeries::setPassword(const CStringA& password)
{
    // Clears the old characters first, since the assignment might otherwise release their buffer
    // unwiped.
    WipePassword();
    strPassword = password;
}

void NSPreviewSeries::windowDidLoad()
{
    if (auto* table = outlet<NSTableView>("tableView"))
    {
        table->setSizesColumnsToFitContents(true);
        table->setDataSource(m_tableHeader.get());
    }
    if (auto* slider = outlet<NSSlider>("slider")) slider->setAction([this] { sliderChanged(); });
    if (auto* stepper = outlet<NSStepper>("stepperFile")) stepper->setAction([this] { stepperChanged(); });
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { buttonOK(); });
    // Covers a series that was set before the window loaded. In runAsSheet the window comes first,
    // so nothing is loaded here and init shows the first file.
    if (pdSeries || pSeries)
        if (auto* slider = outlet<NSSlider>("slider"))
            setActiveFile(unsigned(std::max(0, slider->intValue())));
}

// After a new series: the slider, stepper and field over its files, and its first file shown.
void NSPreviewSeries::PrepareControls(unsigned long count, bool hasSeries)
{
    theActiveFile = 0;
    auto* slider = outlet<NSSlider>("slider");
    auto* stepper = outlet<NSStepper>("stepperFile");
    auto* field = outlet<QLineEdit>("editFile");
    // Indexes are 0-based, so 35 files give a range of 0 to 34. The count is tested first because
    // 0 - 1 would wrap round to a huge unsigned number.
    const double maximum = hasSeries && count > 0 ? double(count - 1) : 0;
    if (slider)
    {
        slider->setMinValue(0);
        slider->setMaxValue(maximum);
        // Up to 20 files get one mark each, so 12 files have 12 marks for 0 to 11. With 35 files
        // there are still 20 marks, which no longer match single files.
        slider->setNumberOfTickMarks(hasSeries ? long(std::min<unsigned long>(count, 20)) : 0);
        // With more files than marks the slider moves freely between them.
        slider->setAllowsTickMarkValuesOnly(hasSeries && count <= 20);
        slider->setIntValue(0);
        slider->setEnabled(hasSeries);
    }
    if (stepper)
    {
        stepper->setMinValue(0);
        stepper->setMaxValue(maximum);
        stepper->setIntValue(0);
        stepper->setEnabled(hasSeries);
    }
    if (field)
    {
        field->setText(QStringLiteral("0"));
        field->setEnabled(hasSeries);
    }
    if (hasSeries) setActiveFile(0);
}

void NSPreviewSeries::initWithDicomDirSeries(CDicomDirSeries* series)
{
    // Exactly one kind of series stays set, because setActiveFile and the patient texts choose
    // their source by these pointers. They must be updated before PrepareControls, which loads
    // file 0.
    pdSeries = series;
    pSeries = nullptr;
    PrepareControls(series ? series->GetFileCount() : 0, series != nullptr);
}

void NSPreviewSeries::initWithDicomSeries(CDicomSeries* series)
{
    pSeries = series;
    pdSeries = nullptr;
    PrepareControls(series ? series->GetDicomFileCount() : 0, series != nullptr);
}

void NSPreviewSeries::sliderChanged()
{
    auto* slider = outlet<NSSlider>("slider");
    if (!slider) return;
    const int value = slider->intValue();
    if (auto* field = outlet<QLineEdit>("editFile")) field->setText(QString::number(value));
    if (auto* stepper = outlet<NSStepper>("stepperFile")) stepper->setIntValue(value);
    // The clamp keeps a negative value from turning into a huge index in the unsigned conversion.
    setActiveFile(unsigned(std::max(0, value)));
}

void NSPreviewSeries::stepperChanged()
{
    auto* stepper = outlet<NSStepper>("stepperFile");
    auto* field = outlet<QLineEdit>("editFile");
    auto* slider = outlet<NSSlider>("slider");
    if (!stepper) return;
    if (field) field->setText(QString::number(stepper->intValue()));
    // The value passes from stepper to field to slider, and the slider's result picks the file. If
    // the field or slider is absent, the stepper's own value stands in.
    if (slider) slider->setIntValue(field ? field->text().toInt() : stepper->intValue());
    setActiveFile(unsigned(std::max(0, slider ? slider->intValue() : stepper->intValue())));
}

// Replaces the shown file and picture. The old image and file are freed first, so a load that
// fails leaves no picture from the previous file behind.
void NSPreviewSeries::setActiveFile(unsigned index)
{
    theActiveFile = index;
    delete imageDicom;
    imageDicom = nullptr;

    CStringA path;
    if (pdSeries)
        path = pdSeries->GetPath() + pdSeries->GetFileName(index);
    else if (pSeries)
    {
        // An index past the end gives no file and leaves the path empty.
        CDicomFile* file = index < pSeries->GetDicomFileCount() ? pSeries->GetDicomFile(index) : nullptr;
        if (file) path = file->GetPathFileName();
    }

    // The listing drops its data set before the file goes.
    m_tableHeader->setHeader(nullptr);
    delete pDicomFile;
    pDicomFile = nullptr;

    if (strPassword.IsEmpty())
    {
        // Without a password a file object exists even when the path is empty or the preview
        // fails; the listing then gets that object and there is no image. With a password,
        // pDicomFile may be null, which the code below has to accept.
        pDicomFile = new CDicomFile();
        if (!path.IsEmpty() && pDicomFile->PreviewFile(path))
            imageDicom = DicomImage::getImage_ofFile(0, pDicomFile);
    }
    else
    {
        pDicomFile = ReadFileForPicture(path, strPassword);
        if (pDicomFile) imageDicom = DicomImage::getImage_ofFile(0, pDicomFile);
    }

    // The table reads through the header object, so the new file is attached before the reload.
    m_tableHeader->setHeader(pDicomFile);
    if (auto* table = outlet<NSTableView>("tableView")) table->reloadData();
    ShowPicture();
}

// Paints annotations and rulers into the image itself. It runs once per load on a newly made
// image; a second call on the same image would draw them over the first.
void NSPreviewSeries::ShowPicture()
{
    if (imageDicom && imageDicom->isValid())
    {
        drawDefaultAnnotationsOfFrame_onImage_FrameNumber(0, imageDicom, 0);
        drawRulersOfFrame_onImage(0, imageDicom);
    }
    // Also called without an image, so that the view is updated when a load gave none.
    ShowFittedPicture(outlet<QLabel>("imageView"), imageDicom);
}

NSString NSPreviewSeries::getPatientName() const
{
    const NSString none = LoadLocaleText(QStringLiteral("No patient name"));
    // Files reached through a DICOMDIR get the placeholder, even if they hold a name.
    if (!pSeries || pdSeries || !pDicomFile) return none;
    const CStringA charset = pDicomFile->GetCodePageString();
    // The raw bytes are converted from the file's character set to UTF-8 before Qt reads them. A
    // name of blanks only is empty after trimming and gives the placeholder too.
    const NSString name =
        QString::fromUtf8(NSDicomString::getString_ofCodepage(pDicomFile->GetPatientName().GetString(),
                                                              charset.GetString(), "PN")
                              .GetString())
            .trimmed();
    return name.isEmpty() ? none : name;
}

NSString NSPreviewSeries::getPatientSex() const
{
    if (!pSeries || pdSeries || !pDicomFile) return {};
    const CStringA charset = pDicomFile->GetCodePageString();
    return QString::fromUtf8(NSDicomString::getString_ofCodepage(pDicomFile->GetPatientSex().GetString(),
                                                                 charset.GetString(), "CS")
                                 .GetString());
}

void NSPreviewSeries::drawDefaultAnnotationsOfFrame_onImage_FrameNumber(unsigned long frame, NSImage* image,
                                                                        unsigned long frameNumber)
{
    // The patient line is a local passed by address, so it has to live until the drawing call
    // returns.
    const NSString patient = NSUtilities::patientLine_name_sex(pDicomFile, getPatientName(), getPatientSex());
    NSUtilities::drawDefaultAnnotations_OfFrame_OnImage_FrameNumber(pDicomFile, frame, image, frameNumber,
                                                                    &patient);
}

void NSPreviewSeries::drawRulersOfFrame_onImage(unsigned long frame, NSImage* image)
{
    NSUtilities::drawRulers_OfFrame_OnImage(pDicomFile, frame, image);
}

void NSPreviewSeries::buttonOK()
{
    close();
}

void NSPreviewSeries::windowWillClose()
{
    // Stops the modal loop only if it is running for this window, so closing the preview does not
    // end another window's run.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

// The preview is a local object, so its file, image and password are gone when this returns, and
// the series has to last only that long. If the window cannot be made, init is not called.
void NSPreviewSeries::runAsSheet(QWidget* parent, const CStringA& password,
                                 const std::function<void(NSPreviewSeries&)>& init)
{
    NSPreviewSeries preview;
    // Has to precede init, which loads the first file and chooses the way to read it by whether a
    // password is set.
    if (!password.IsEmpty()) preview.setPassword(password);
    QWidget* sheet = preview.window();
    if (!sheet) return;
    NSWindow::beginSheet(parent, sheet);
    init(preview);
    NSApp->runModalForWindow(sheet);
    NSWindow::endSheet(parent, sheet);
    NSWindow::orderOut(sheet);
}
