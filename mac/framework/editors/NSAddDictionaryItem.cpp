/*
 * Collects the four parts of a dictionary entry in a modal window and cleans them while they are
 * typed. The window is the delegate of its text fields, so each change first corrects the field
 * and then decides anew whether OK is enabled. Both buttons store closeCode and close the window;
 * windowWillClose then ends the modal run with that code, which gives every way of closing one
 * exit.
 */
#include "NSAddDictionaryItem.h"

#include "DictionaryEntryInput.h"
#include "EditorPanelSupport.h"
#include "NSTextField.h"

namespace
{
std::string Text(const NSTextField* field)
{
    // A field missing from the window reads as empty, which also keeps OK disabled when it is a
    // required one.
    return field ? field->stringValue().toStdString() : std::string();
}
} // namespace

NSAddDictionaryItem::NSAddDictionaryItem(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSTextField* NSAddDictionaryItem::textFieldGroup() const
{
    return outlet<NSTextField>("textFieldGroup");
}
NSTextField* NSAddDictionaryItem::textFieldElement() const
{
    return outlet<NSTextField>("textFieldElement");
}
NSTextField* NSAddDictionaryItem::textFieldVR() const
{
    return outlet<NSTextField>("textFieldVR");
}
NSTextField* NSAddDictionaryItem::textFieldDescription() const
{
    return outlet<NSTextField>("textFieldDescription");
}

void NSAddDictionaryItem::windowDidLoad()
{
    // The close box sets no code of its own, so this 0 makes it count as Cancel.
    closeCode = 0;
    for (NSTextField* field : {textFieldGroup(), textFieldElement(), textFieldVR(), textFieldDescription()})
        if (field) field->setDelegate(this);
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    // The fields may start empty, so OK must be judged before the first keystroke.
    enableOKButton();
}

void NSAddDictionaryItem::controlTextDidChange(const NSNotification& notification)
{
    auto* field = dynamic_cast<NSTextField*>(notification.object());
    if (field && (field == textFieldGroup() || field == textFieldElement()))
    {
        const NSString kept = QString::fromStdString(DictionaryEntryInput::KeepHexDigits(Text(field)));
        // Text that is already in its kept form is not set again, so ordinary typing leaves the
        // field undisturbed.
        if (kept != field->stringValue()) field->setStringValue(kept);
    }
    else if (field && field == textFieldVR())
    {
        const NSString upper = field->stringValue().toUpper();
        if (upper != field->stringValue()) field->setStringValue(upper);
    }
    enableOKButton();
}

void NSAddDictionaryItem::enableOKButton()
{
    // The description is not part of the test and may stay empty.
    if (auto* ok = outlet<QAbstractButton>("buttonOK"))
        ok->setEnabled(DictionaryEntryInput::IsComplete(Text(textFieldGroup()), Text(textFieldElement()),
                                                        Text(textFieldVR())));
}

unsigned short NSAddDictionaryItem::getGroup() const
{
    return DictionaryEntryInput::HexValue(Text(textFieldGroup()));
}

unsigned short NSAddDictionaryItem::getElement() const
{
    return DictionaryEntryInput::HexValue(Text(textFieldElement()));
}

NSString NSAddDictionaryItem::getVR() const
{
    const std::string vr = Text(textFieldVR());
    return DictionaryEntryInput::IsEntryVR(vr) ? QString::fromStdString(vr) : NSString();
}

NSString NSAddDictionaryItem::getDescription() const
{
    const NSTextField* field = textFieldDescription();
    return field ? field->stringValue() : NSString();
}

void NSAddDictionaryItem::onButtonOK()
{
    // The code must be stored before close, because windowWillClose reads it.
    closeCode = 1;
    close();
}

void NSAddDictionaryItem::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSAddDictionaryItem::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
}

NSModalResponse NSAddDictionaryItem::runModal()
{
    return EditorPanel::Run(*this);
}
