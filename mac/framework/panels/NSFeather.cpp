/*
 * Runs a modal panel that asks for one pixel count, with the slider as the only store of the
 * answer. The stepper and the text field write into the slider, and slider moves are copied out to
 * both. OK and Cancel set closeCode and close the window; windowWillClose then passes that code to
 * the modal loop, so runModal returns it. Cancel does not put the slider back, so a caller has to
 * look at runModal's result before it uses getPixels.
 */
#include "NSFeather.h"

#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSNumberFormatter.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"

#include <QAbstractButton>

NSFeather::NSFeather(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSFeather::windowDidLoad()
{
    closeCode = 0;
    if (auto* slider = outlet<NSSlider>("sliderPixels")) slider->setAction([this] { onSliderChanged(); });
    if (auto* stepper = outlet<NSStepper>("stepperPixels"))
        stepper->setAction([this] { onStepperChanged(); });
    if (auto* field = outlet<NSTextField>("textFieldPixels"))
    {
        auto whole = std::make_shared<NSNumberFormatter>();
        whole->setMinimum(0);
        field->setFormatter(std::move(whole));
        field->setDelegate(this);
    }
    // The pointer to buttonHelp is called through this, so virtual dispatch still picks the
    // NSSelectPixels override for that panel.
    const std::pair<const char*, void (NSFeather::*)()> buttons[] = {
        {"buttonOK", &NSFeather::buttonOK},
        {"buttonCancel", &NSFeather::buttonCancel},
        {"buttonHelp", &NSFeather::buttonHelp},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
    ShowPixels();
}

long NSFeather::getPixels() const
{
    const auto* slider = outlet<NSSlider>("sliderPixels");
    return slider ? slider->intValue() : 0;
}

void NSFeather::ShowPixels()
{
    if (auto* field = outlet<NSTextField>("textFieldPixels")) field->setIntegerValue(getPixels());
}

void NSFeather::onSliderChanged()
{
    const int v = int(getPixels());
    if (auto* stepper = outlet<NSStepper>("stepperPixels")) stepper->setIntValue(v);
    ShowPixels();
}

void NSFeather::onStepperChanged()
{
    const auto* stepper = outlet<NSStepper>("stepperPixels");
    if (!stepper) return;
    if (auto* slider = outlet<NSSlider>("sliderPixels")) slider->setIntValue(stepper->intValue());
    if (auto* field = outlet<NSTextField>("textFieldPixels")) field->setIntegerValue(stepper->intValue());
}

void NSFeather::controlTextDidChange(const NSNotification& notification)
{
    const auto* field = dynamic_cast<NSTextField*>(notification.object());
    // An emptied field leaves slider and stepper alone, so the number comes back when editing
    // ends.
    if (!field || field->stringValue().isEmpty()) return;
    auto* slider = outlet<NSSlider>("sliderPixels");
    if (!slider) return;
    slider->setIntValue(field->intValue()); // the slider keeps the value inside its range
    // Reads the slider again instead of the field: if the slider ends at 250 and 500 is typed, the
    // stepper gets 250, while the field shows 500 until editing ends.
    if (auto* stepper = outlet<NSStepper>("stepperPixels")) stepper->setIntValue(slider->intValue());
}

void NSFeather::controlTextDidEndEditing(const NSNotification&)
{
    ShowPixels();
}

void NSFeather::buttonOK()
{
    closeCode = 1;
    close();
}

void NSFeather::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSFeather::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("selection_feather"));
}

void NSSelectPixels::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(helpAnchor);
}

void NSFeather::windowWillClose()
{
    // Stops the modal loop only when it runs for this window, so closing the panel outside its own
    // run cannot end another window's session.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSFeather::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    closeCode = 0; // an earlier OK does not make a later close box count as OK
    return NSApp->runModalForWindow(w);
}
