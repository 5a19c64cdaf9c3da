#include "NSTagImageSize.h"

#include "EditorPanelSupport.h"
#include "NSBox.h"
#include "NSComboBox.h"
#include "NSHelpManager.h"
#include "NSNumberFormatter.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QCheckBox>
#include <algorithm>
#include <climits>

namespace
{
std::uint64_t FieldValue(const NSTextField* field)
{
    const NSInteger v = field ? field->integerValue() : 0;
    return v <= 0 ? 0 : std::uint64_t(std::min<NSInteger>(v, INT_MAX));
}

const char* const kFields[] = {"textFieldNewWidth", "textFieldWidthProp", "textFieldNewHeight",
                               "textFieldHeightProp"};
const char* const kSteppers[] = {"stepperNewWidth", "stepperWidthProp", "stepperNewHeight",
                                 "stepperHeightProp"};
void (ImageSizeChoice::*const kChanges[])(std::uint64_t) = {
    &ImageSizeChoice::setNewWidth, &ImageSizeChoice::setWidthProp, &ImageSizeChoice::setNewHeight,
    &ImageSizeChoice::setHeightProp};
} // namespace

NSTagImageSize::NSTagImageSize(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSTagImageSize::setImageWidth_andHeight_andBytesPerPixel(std::uint64_t width, std::uint64_t height,
                                                              double bytesPerPixel)
{
    size.setImage(width, height, bytesPerPixel);
}

void NSTagImageSize::windowDidLoad()
{
    closeCode = 0;
    auto whole = std::make_shared<NSNumberFormatter>(); // no fractions, no minus sign
    whole->setMinimum(0);
    for (const char* name : kFields)
        if (auto* field = outlet<NSTextField>(name))
        {
            field->setFormatter(whole);
            field->setDelegate(this);
        }
    if (auto* f = outlet<NSTextField>("textFieldCurrentWidth")) f->setIntegerValue(NSInteger(size.nCurrentWidth));
    if (auto* f = outlet<NSTextField>("textFieldCurrentHeight"))
        f->setIntegerValue(NSInteger(size.nCurrentHeight));
    size.nWidthProp = size.nHeightProp = 100;
    Show();
    if (auto* box = outlet<NSBox>("boxCurrentSize"))
        box->setTitle(QString::fromStdString(
            ImageSizeChoice::sizeTitle(LoadLocaleText(QStringLiteral("Current Size")).toStdString().c_str(),
                                       size.nCurrentWidth, size.nCurrentHeight, size.dBytesPerPixel)));
    if (auto* box = outlet<NSBox>("boxNewSize"))
        box->setTitle(QString::fromStdString(
            ImageSizeChoice::sizeTitle(LoadLocaleText(QStringLiteral("New Size")).toStdString().c_str(),
                                       size.nNewWidth, size.nNewHeight, size.dBytesPerPixel)));
    const std::pair<const char*, void (NSTagImageSize::*)()> steppers[] = {
        {kSteppers[0], &NSTagImageSize::onStepperNewWidth},
        {kSteppers[1], &NSTagImageSize::onStepperWidthProp},
        {kSteppers[2], &NSTagImageSize::onStepperNewHeight},
        {kSteppers[3], &NSTagImageSize::onStepperHeightProp},
    };
    for (const auto& [name, action] : steppers)
        if (auto* stepper = outlet<NSStepper>(name)) stepper->setAction([this, action = action] { (this->*action)(); });
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    EditorPanel::Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    if (auto* combo = outlet<NSComboBox>("comboResampleMethod"))
    {
        EditorPanel::ChoiceOnly(combo);
        combo->selectItemAtIndex(ImageSizeChoice::methodFromStored(
            NSUserDefaults::standardUserDefaults().integerForKey(QString::fromLatin1(kResampleMethodKey))));
    }
    if (auto* ok = outlet<QAbstractButton>("buttonOK")) ok->setEnabled(size.canAccept());
}

void NSTagImageSize::Show()
{
    const std::uint64_t values[] = {size.nNewWidth, size.nWidthProp, size.nNewHeight, size.nHeightProp};
    for (int i = 0; i < 4; ++i)
    {
        const auto v = NSInteger(std::min<std::uint64_t>(values[i], INT_MAX));
        if (auto* f = outlet<NSTextField>(kFields[i]); f && f != m_editing && f->integerValue() != v)
            f->setIntegerValue(v);
        if (auto* s = outlet<NSStepper>(kSteppers[i])) s->setIntValue(int(v));
    }
}

void NSTagImageSize::Apply(void (ImageSizeChoice::*change)(std::uint64_t), std::uint64_t value)
{
    const auto* box = outlet<QCheckBox>("checkBoxConstrainProportions");
    size.constrain = box && box->isChecked();
    (size.*change)(value);
    Show();
    if (auto* ok = outlet<QAbstractButton>("buttonOK")) ok->setEnabled(size.canAccept());
}

void NSTagImageSize::controlTextDidChange(const NSNotification& notification)
{
    auto* field = dynamic_cast<NSTextField*>(notification.object());
    if (!field) return;
    for (int i = 0; i < 4; ++i)
    {
        if (field != outlet<NSTextField>(kFields[i])) continue;
        if (field->stringValue().isEmpty())
        {
            if (auto* ok = outlet<QAbstractButton>("buttonOK")) ok->setEnabled(false);
            return;
        }
        m_editing = field;
        Apply(kChanges[i], FieldValue(field));
        m_editing = nullptr;
        return;
    }
    if (auto* ok = outlet<QAbstractButton>("buttonOK")) ok->setEnabled(size.canAccept());
}

namespace
{
std::uint64_t StepperValue(const NSWindowController& panel, int i)
{
    const auto* s = panel.outlet<NSStepper>(kSteppers[i]);
    return s ? std::uint64_t(std::max(0, s->intValue())) : 0;
}
} // namespace

void NSTagImageSize::onStepperNewWidth() { Apply(kChanges[0], StepperValue(*this, 0)); }
void NSTagImageSize::onStepperWidthProp() { Apply(kChanges[1], StepperValue(*this, 1)); }
void NSTagImageSize::onStepperNewHeight() { Apply(kChanges[2], StepperValue(*this, 2)); }
void NSTagImageSize::onStepperHeightProp() { Apply(kChanges[3], StepperValue(*this, 3)); }

long NSTagImageSize::getMethod() const
{
    const auto* combo = outlet<NSComboBox>("comboResampleMethod");
    return combo ? long(combo->indexOfSelectedItem()) : -1;
}

void NSTagImageSize::onButtonOK()
{
    if (const auto* f = outlet<NSTextField>("textFieldNewWidth")) size.nNewWidth = FieldValue(f);
    if (const auto* f = outlet<NSTextField>("textFieldNewHeight")) size.nNewHeight = FieldValue(f);
    if (maxSide && (size.nNewWidth > maxSide || size.nNewHeight > maxSide))
    {
        NSUtilities::showInformationMessage(
            LoadLocaleText(QStringLiteral("The width and the height cannot be larger than %1."))
                .arg(qulonglong(maxSide)));
        if (QWidget* w = window()) w->activateWindow();
        return;
    }
    closeCode = 1;
    close();
}

void NSTagImageSize::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSTagImageSize::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("tag_edit_image_size"));
}

void NSTagImageSize::windowWillClose()
{
    NSUserDefaults::standardUserDefaults().setInteger_forKey(NSInteger(ImageSizeChoice::storedFromMethod(getMethod())),
                                                             QString::fromLatin1(kResampleMethodKey));
    EditorPanel::EndRun(*this, closeCode);
}

NSModalResponse NSTagImageSize::runModal()
{
    if (!window()) return 0;
    closeCode = 0; // an earlier OK does not make a later close box count as OK
    return EditorPanel::Run(*this);
}
