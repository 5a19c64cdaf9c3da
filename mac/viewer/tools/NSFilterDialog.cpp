/*
 * Wires the shared controls of a filter dialog and runs it modally. setSeries hands the frame to
 * the preview object, whose kept source image then feeds both the threshold range and each
 * preview. A subclass supplies filterImage and, where needed, collectParameters, which runs before
 * a preview and before OK closes the window. The closing buttons set closeCode and then close;
 * windowWillClose restores the frame and passes that code to the modal loop, so runModal can
 * return it.
 */
#include "NSFilterDialog.h"

#include "CDicomSeries.h"
#include "CImageProc.h"
#include "MCImage.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "ViewerDelegate.h"

#include <QAbstractButton>
#include <algorithm>
#include <memory>

NSFilterDialog::NSFilterDialog(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSFilterDialog::~NSFilterDialog()
{
    // A dialog dropped without closing its window still gives the frame its image back.
    preview.restore();
}

void NSFilterDialog::setSeries(CDicomSeries* series)
{
    pSeries = series;
    pImage = series ? series->GetImage() : nullptr;
    // Without an image the preview is attached to null, which onButtonPreview and setUpThreshold
    // later see as a null source().
    preview.attach(series && pImage ? series->GetFrame() : nullptr);
}

void NSFilterDialog::windowDidLoad()
{
    closeCode = 0;
    const std::pair<const char*, void (NSFilterDialog::*)()> buttons[] = {
        {"buttonPreview", &NSFilterDialog::onButtonPreview},
        {"buttonHelp", &NSFilterDialog::onButtonHelp},
        {"buttonOK", &NSFilterDialog::onButtonOK},
        {"buttonCancel", &NSFilterDialog::onButtonCancel}};
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
}

// The three outlets are found by prefix plus name: "Threshold" gives sliderThreshold,
// stepperThreshold and textThreshold. If one of them is missing, none is wired.
void NSFilterDialog::bindTriple(const char* name)
{
    auto* slider =
        outlet<NSSlider>(QStringLiteral("slider%1").arg(QLatin1String(name)).toLatin1().constData());
    auto* stepper =
        outlet<NSStepper>(QStringLiteral("stepper%1").arg(QLatin1String(name)).toLatin1().constData());
    auto* field =
        outlet<NSTextField>(QStringLiteral("text%1").arg(QLatin1String(name)).toLatin1().constData());
    if (!slider || !stepper || !field) return;
    // The text is display only, so a value can come from the slider or the stepper and
    // sliderValue() need not parse input.
    field->setEditable(false);
    slider->setAction(
        [slider, stepper, field]
        {
            stepper->setIntValue(slider->intValue());
            field->setIntValue(slider->intValue());
        });
    stepper->setAction(
        [slider, stepper, field]
        {
            slider->setIntValue(stepper->intValue());
            field->setIntValue(stepper->intValue());
        });
    field->setIntValue(slider->intValue());
}

void NSFilterDialog::setTripleRange(const char* name, int minimum, int maximum, int value)
{
    const QByteArray s = "slider" + QByteArray(name), t = "stepper" + QByteArray(name),
                     f = "text" + QByteArray(name);
    if (auto* slider = outlet<NSSlider>(s.constData()))
    {
        slider->setMinValue(minimum);
        slider->setMaxValue(maximum);
        slider->setIntValue(value);
    }
    if (auto* stepper = outlet<NSStepper>(t.constData()))
    {
        stepper->setMinValue(minimum);
        stepper->setMaxValue(maximum);
        stepper->setIntValue(value);
    }
    if (auto* field = outlet<NSTextField>(f.constData())) field->setIntValue(value);
}

// Call it after setSeries, since the range is read from the preview's source. Stored values from
// -1000 to 3000 give a range of 0 to 4000 and, with startHalf, a start at 2000.
void NSFilterDialog::setUpThreshold(bool startHalf)
{
    if (auto* field = outlet<NSTextField>("textThreshold"))
    {
        auto plain = std::make_shared<NSNumberFormatter>();
        plain->setNumberStyle(NSNumberFormatterNoStyle);
        field->setFormatter(plain);
    }
    // The kept copy has the frame's values and outlives a preview that frees the frame's own image.
    const MCImage* image = preview.source();
    if (!image) return;
    const int maximum = std::max(image->GetMaxValue() - image->GetMinValue(), 0);
    setTripleRange("Threshold", 0, maximum, startHalf ? maximum / 2 : 0);
}

int NSFilterDialog::sliderValue(const char* name) const
{
    const QByteArray s = "slider" + QByteArray(name);
    const auto* slider = outlet<NSSlider>(s.constData());
    return slider ? slider->intValue() : 0;
}

void NSFilterDialog::onButtonPreview()
{
    if (!pSeries || !pImage || !preview.source()) return;
    collectParameters();
    // Always from the unfiltered pixels: a second preview replaces the first, never stacks on it.
    CImageProc proc(preview.source(), preview.region());
    // When the filter yields null, the frame keeps what it showed before.
    if (MCImage* filtered = filterImage(proc)) preview.show(filtered);
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawViews();
}

void NSFilterDialog::onButtonHelp()
{
    if (!strHelpAnchor.isEmpty()) NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(strHelpAnchor);
}

void NSFilterDialog::onButtonOK()
{
    // The parameters are collected while the window is still open, and closeCode is set before
    // close() because windowWillClose passes it on.
    collectParameters();
    closeCode = 1;
    close();
}

void NSFilterDialog::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSFilterDialog::windowWillClose()
{
    preview.restore();
    // The check keeps this window from ending a modal run that belongs to another one.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSFilterDialog::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Reset for each run, so that the close box after an earlier OK still counts as Cancel.
    closeCode = 0;
    const NSModalResponse result = NSApp->runModalForWindow(w);
    // Also covers a run that ended without windowWillClose.
    preview.restore();
    return result;
}
