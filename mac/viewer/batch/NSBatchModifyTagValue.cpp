/*
 * Gathers the element numbers, the new and old values and a condition from the controls and runs a
 * batch that applies them to each file. choice() lays the controls over the stored m_choice and
 * setChoice() writes to both, so either works without loaded controls. Typing in a number field
 * and picking from the dictionary both end in enableModifyButton. The numbers are parsed once
 * before the run, and the step fills in each file's log line as well as its result.
 */
#include "NSBatchModifyTagValue.h"

#include "NSTagDictionary.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QAbstractButton>

using Condition = BatchModifyWork::Condition;

namespace
{
// The index is the integer value of Condition: choice() casts an index to a Condition and
// selectCondition() compares in the other direction. The order here must therefore follow the
// values of that enum.
constexpr const char* kRadios[3] = {"radioIfHasNoValue", "radioIfHasAnyValue", "radioIfHasTheValue"};

// The bytes are UTF-8, so a typed value with characters outside ASCII reaches BatchModifyWork in
// that encoding.
CStringA Narrow(const NSString& text)
{
    return CStringA(text.toUtf8().constData());
}
} // namespace

NSBatchModifyTagValue::NSBatchModifyTagValue(NSString nibName)
    : BatchFrame(std::move(nibName),
                 BatchWindowSpec::withTexts("Modifying", "mofified", QStringLiteral("Batch Modify Tag Value"),
                                            QStringLiteral("batch_modify_dicom_tag"),
                                            QStringLiteral("buttonModify"), QStringLiteral("_mod.dcm")))
{
}

void NSBatchModifyTagValue::windowDidLoad()
{
    BatchFrame::windowDidLoad();
    // The old value matters only under Condition::TheValue, so the field starts disabled;
    // selectCondition sets its state from then on.
    if (auto* old = outlet<NSTextField>("textFieldOldValue")) old->setEnabled(false);
    for (const char* name : {"textFieldGroup", "textFieldElement"})
        if (auto* field = outlet<NSTextField>(name)) field->setDelegate(this);
    connectButton("buttonModify", &NSBatchModifyTagValue::onButtonModify);
    connectButton("buttonFromList", &NSBatchModifyTagValue::onButtonFromList);
    // The order must match kRadios, as one index serves both. The lambda copies its entry because
    // this array no longer exists when a click arrives.
    void (NSBatchModifyTagValue::*radios[3])() = {&NSBatchModifyTagValue::onRadioIfHasNoValue,
                                                  &NSBatchModifyTagValue::onRadioIfHasAnyValue,
                                                  &NSBatchModifyTagValue::onRadioIfHasTheValue};
    for (int i = 0; i < 3; ++i)
        if (auto* radio = outlet<QAbstractButton>(kRadios[i]))
            QObject::connect(radio, &QAbstractButton::clicked, this,
                             [this, action = radios[i]] { (this->*action)(); });
}

NSBatchModifyTagValue::Choice NSBatchModifyTagValue::choice() const
{
    Choice c = m_choice;
    NSString* texts[4] = {&c.group, &c.element, &c.newValue, &c.oldValue};
    const char* names[4] = {"textFieldGroup", "textFieldElement", "textFieldNewValue", "textFieldOldValue"};
    for (int i = 0; i < 4; ++i)
        if (const auto* field = outlet<NSTextField>(names[i])) *texts[i] = field->stringValue();
    // The first radio button that is on; none on counts as the first.
    if (outlet<QAbstractButton>(kRadios[0]))
    {
        c.condition = Condition::NoValue;
        for (int i = 0; i < 3; ++i)
            if (const auto* radio = outlet<QAbstractButton>(kRadios[i]); radio && radio->isChecked())
            {
                // The index becomes the condition: with only radioIfHasTheValue on, the loop stops
                // at i = 2 and gives Condition(2).
                c.condition = Condition(i);
                break;
            }
    }
    return c;
}

void NSBatchModifyTagValue::setChoice(const Choice& choice)
{
    m_choice = choice;
    const NSString* texts[4] = {&choice.group, &choice.element, &choice.newValue, &choice.oldValue};
    const char* names[4] = {"textFieldGroup", "textFieldElement", "textFieldNewValue", "textFieldOldValue"};
    for (int i = 0; i < 4; ++i)
        if (auto* field = outlet<NSTextField>(names[i])) field->setStringValue(*texts[i]);
    selectCondition(choice.condition);
}

// Changes the controls only and leaves m_choice alone; choice() reads the buttons back when the
// condition is needed.
void NSBatchModifyTagValue::selectCondition(Condition condition)
{
    for (int i = 0; i < 3; ++i)
        if (auto* radio = outlet<QAbstractButton>(kRadios[i])) radio->setChecked(i == int(condition));
    if (auto* old = outlet<NSTextField>("textFieldOldValue"))
        old->setEnabled(condition == Condition::TheValue);
}

void NSBatchModifyTagValue::onRadioIfHasNoValue()
{
    selectCondition(Condition::NoValue);
}

void NSBatchModifyTagValue::onRadioIfHasAnyValue()
{
    selectCondition(Condition::AnyValue);
}

void NSBatchModifyTagValue::onRadioIfHasTheValue()
{
    selectCondition(Condition::TheValue);
}

void NSBatchModifyTagValue::enableModifyButton()
{
    const Choice c = choice();
    if (auto* button = outlet<QAbstractButton>("buttonModify"))
        button->setEnabled(!options().folder.isEmpty() && !c.group.isEmpty() && !c.element.isEmpty());
}

void NSBatchModifyTagValue::controlTextDidChange(const NSNotification& notification)
{
    auto* field = static_cast<NSTextField*>(qobject_cast<QLineEdit*>(notification.object()));
    // A sender that is not a QLineEdit makes the cast give null, and its notification is ignored.
    if (!field) return;
    if (field == outlet<NSTextField>("textFieldGroup") || field == outlet<NSTextField>("textFieldElement"))
    {
        const QString kept =
            QString::fromUtf8(BatchModifyWork::hexDigitsOnly(Narrow(field->stringValue())).GetString());
        // The field is rewritten only when a character was dropped: "00G8" becomes "008", while
        // "0018" is left as typed.
        if (kept != field->stringValue()) field->setStringValue(kept);
    }
    enableModifyButton();
}

void NSBatchModifyTagValue::onButtonFromList()
{
    const Choice c = choice();
    const auto group = BatchModifyWork::hexNumber(Narrow(c.group));
    const auto element = BatchModifyWork::hexNumber(Narrow(c.element));
    NSTagDictionary panel;
    panel.setViewMode(false);
    // The panel opens at the typed element, with 0 in place of a number that does not parse.
    panel.setSelectedGroup_andElement(group.value_or(0), element.value_or(0));
    if (panel.runModal() == 0) return;
    if (panel.getGroup() <= 0 && panel.getElement() < 0) return;
    // Starting from the current choice keeps both values and the condition, because setChoice
    // writes every control and not just the two number fields.
    Choice chosen = c;
    // The number is written in upper-case hexadecimal without leading zeros: 0x0010 gives "10" and
    // 0x7FE0 gives "7FE0".
    chosen.group = QString::asprintf("%lX", panel.getGroup());
    chosen.element = QString::asprintf("%lX", panel.getElement());
    setChoice(chosen);
    enableModifyButton();
}

// Empty number fields end the method silently, whereas text that does not parse brings a warning;
// in both cases no run starts.
void NSBatchModifyTagValue::onButtonModify()
{
    const Choice c = choice();
    if (c.group.isEmpty() || c.element.isEmpty()) return;
    const auto group = BatchModifyWork::hexNumber(Narrow(c.group));
    const auto element = BatchModifyWork::hexNumber(Narrow(c.element));
    if (!group || !element)
    {
        NSUtilities::showWarningMessage(LoadLocaleText(
            QStringLiteral("The group and the element must be hexadecimal numbers (0 to 9 and A to F)!")));
        return;
    }
    const CStringA newValue = Narrow(c.newValue), oldValue = Narrow(c.oldValue);
    // The step holds the locals by reference, so run() must have finished with it before this
    // method returns.
    run(
        [&](BatchFile& file)
        {
            const auto result = BatchModifyWork::modifyTagValue(
                file.source.c_str(), file.output.c_str(), *group, *element, newValue, oldValue, c.condition);
            // Every file read is listed with what was replaced in it; only a written one counts.
            file.logAlways = result.read;
            // A value that cannot be encoded gets a log line of its own in place of the
            // replacement count.
            file.logLine =
                (result.unencodable ? BatchModifyWork::unencodableLogLine(file.source.c_str())
                                    : BatchModifyWork::tagValueLogLine(file.source.c_str(), result.replaced))
                    .GetString();
            return result.written;
        });
}
