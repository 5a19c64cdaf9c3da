/*
 * Moves the annotation's text between the file's character set, in which the annotation holds it,
 * and the Unicode text of the field. Loading the window decodes the text into the field, the
 * header picker replaces what the field shows, and OK encodes the field back into the annotation.
 * Until OK only the field changes. The series has to be set before the window loads, because it
 * decides which controls are enabled, the annotation's bounds and the decoding. Font, colour and
 * the end of the modal run belong to the base class.
 */
#include "NSAddAnnotation.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "MCImage.h"
#include "NSDicomString.h"
#include "NSHelpManager.h"
#include "NSTextField.h"
#include "NSSelectTagFromHeader.h"

#include <QCheckBox>
#include <QPushButton>

namespace
{
// The series' file that decides the character set, or null when it is no series of DICOM files.
CDicomFile* CurrentFile(CDicomSeries* series)
{
    return series && series->IsDicomFile() ? series->GetDicomFile() : nullptr;
}
} // namespace

NSAddAnnotation::NSAddAnnotation(NSString nibName) : NSAnnotationPanel(std::move(nibName)) {}

NSTextField* NSAddAnnotation::textFieldAnnotationText() const
{
    return outlet<NSTextField>("textFieldAnnotationText");
}

QPushButton* NSAddAnnotation::buttonFromHeader() const
{
    return outlet<QPushButton>("buttonFromHeader");
}

QCheckBox* NSAddAnnotation::checkBoxApplyToAllFrames() const
{
    return outlet<QCheckBox>("checkBoxApplyToAllFrames");
}

void NSAddAnnotation::windowDidLoad()
{
    const bool dicom = pSeries && pSeries->IsDicomFile();
    CDicomFile* file = CurrentFile(pSeries);
    if (QCheckBox* box = checkBoxApplyToAllFrames()) box->setEnabled(dicom && pSeries->GetFrameCount() > 1);
    if (QPushButton* button = buttonFromHeader())
    {
        button->setEnabled(file != nullptr);
        QObject::connect(button, &QPushButton::clicked, this, [this] { onButtonFromHeader(); });
    }
    if (auto* help = outlet<QPushButton>("buttonHelp"))
        QObject::connect(help, &QPushButton::clicked, this, [this] { onButtonHelp(); });
    // The annotation gets the image's pixel bounds as its parent rectangle, (0, 0, 512, 512) for a
    // 512 × 512 image. Without an image it keeps the one it has.
    if (pSeries)
        if (MCImage* image = pSeries->GetImage())
            clAnnotation.SetParentRect(CRect(0, 0, int(image->GetWidth()), int(image->GetHeight())));
    if (NSTextField* field = textFieldAnnotationText())
    {
        const char* text = clAnnotation.GetText();
        // A null text shows as an empty field. Without a DICOM file there is no character set to
        // decode from, so the bytes are taken as UTF-8.
        CStringA shown = text ? CStringA(text) : CStringA();
        if (file && text) shown = NSDicomString::getString_ofCodepage(text, file->GetCodePageString());
        field->setStringValue(QString::fromUtf8(shown.GetString()));
    }
    NSAnnotationPanel::windowDidLoad();
}

void NSAddAnnotation::onButtonFromHeader()
{
    CDicomFile* file = CurrentFile(pSeries);
    if (!file) return;
    NSSelectTagFromHeader picker(QStringLiteral("NSSelectTagFromHeader"));
    picker.setDicomFile(file);
    // A picker that ends with 0, or without a tag, leaves the field's text as it is.
    if (picker.runModal() == 0) return;
    CDicomTag* tag = picker.getSelectedTag();
    if (!tag) return;
    const CStringA charset = file->GetCodePageString();
    const CStringA value = tag->DataToCString(charset);
    const CStringA vr = tag->GetVR();
    // The VR goes along because in DICOM the file's character set applies to some value
    // representations only.
    const CStringA shown = NSDicomString::getString_ofCodepage(value.GetString(), charset, vr.GetString());
    // The space that pads an odd-length value to even length is no part of the text.
    QString text = QString::fromUtf8(shown.GetString());
    // Takes off all trailing spaces, not just one, so a value ending in two loses both; leading
    // and inner spaces stay.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    if (NSTextField* field = textFieldAnnotationText()) field->setStringValue(text);
}

void NSAddAnnotation::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("tools_annotation_text"));
}

void NSAddAnnotation::onButtonOK()
{
    CDicomFile* first = pSeries ? pSeries->GetDicomFileFromFrame(0) : nullptr;
    const CStringA charset = first ? first->GetCodePageString() : CStringA();
    const NSTextField* field = textFieldAnnotationText();
    const CStringA utf8(field ? field->stringValue().toUtf8().constData() : "");
    // The text must be stored before the base method runs, since that closes the window and ends
    // the modal run, after which the caller takes its copy of the annotation.
    clAnnotation.SetText(NSDicomString::getCString_ofCodepage(utf8, charset.GetString()).GetString());
    NSAnnotationPanel::onButtonOK();
}

bool NSAddAnnotation::getApplyToAllFrames() const
{
    const QCheckBox* box = checkBoxApplyToAllFrames();
    return box && box->isChecked();
}
