/*
 * Asks for a group, an element and a VR and hands them back once OK closes the panel. Typing goes
 * through controlTextDidChange, which tidies the field and calls adjustControls; that method
 * decides the description, whether the VR can be typed and whether OK is enabled. A choice from
 * the dictionary browser ends in the same method. onButtonOK copies the fields into the answers,
 * and windowWillClose ends the modal run with closeCode, which therefore has to be set before
 * close().
 */
#include "NSInsertTag.h"

#include "CDicomDictionary.h"
#include "CDicomVR.h"
#include "EditorPanelSupport.h"
#include "NSHelpManager.h"
#include "NSTagDictionary.h"
#include "NSTextField.h"

#include <algorithm>

namespace
{
bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// The hexadecimal digits of the text, in their order.
QString HexDigits(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (IsHexDigit(c)) digits += c;
    return digits;
}

// The number of the first four hexadecimal digits; -1 when the text holds none.
long FieldNumber(const NSTextField* field)
{
    // Other characters are skipped and digits after the fourth ignored, so the result is at most
    // 0xFFFF and fits the unsigned short answers: "7FE00010" gives 0x7FE0, which is 32736. A
    // missing field counts as an empty one.
    const QString digits = field ? HexDigits(field->stringValue()).left(4) : QString();
    return digits.isEmpty() ? -1 : digits.toLong(nullptr, 16);
}

bool IsValidVRText(const QString& text)
{
    return CDicomVR::IsValidVR(CStringA(text.toLatin1().constData()));
}
} // namespace

NSInsertTag::NSInsertTag(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSInsertTag::windowDidLoad()
{
    closeCode = 0;
    for (const char* name : {"textFieldGroup", "textFieldElement", "textFieldVR"})
        if (auto* field = outlet<NSTextField>(name)) field->setDelegate(this);
    if (auto* description = outlet<NSTextField>("textFieldTagDescription"))
        description->setStringValue(QString());
    EditorPanel::Wire(*this, "buttonFromList", [this] { onButtonFromList(); });
    EditorPanel::Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    adjustControls();
}

void NSInsertTag::controlTextDidChange(const NSNotification& notification)
{
    auto* field = dynamic_cast<NSTextField*>(notification.object());
    if (!field) return;
    if (field == outlet<NSTextField>("textFieldVR"))
    {
        const QString upper = field->stringValue().toUpper();
        // Written back only when the case differs; should setting the text notify again, the
        // second pass finds nothing to change here.
        if (upper != field->stringValue()) field->setStringValue(upper);
        adjustControls(); // the VR typed decides OK
        return;
    }
    if (field != outlet<NSTextField>("textFieldGroup") && field != outlet<NSTextField>("textFieldElement"))
        return;
    const QString digits = HexDigits(field->stringValue());
    // "00g8" becomes "008", but text without a single hexadecimal digit stays as typed and
    // FieldNumber then answers -1 for it.
    if (!digits.isEmpty() && digits != field->stringValue()) field->setStringValue(digits);
    adjustControls();
}

void NSInsertTag::adjustControls()
{
    auto* vrField = outlet<NSTextField>("textFieldVR");
    auto* description = outlet<NSTextField>("textFieldTagDescription");
    auto* ok = outlet<QAbstractButton>("buttonOK");
    const long g = FieldNumber(outlet<NSTextField>("textFieldGroup"));
    const long e = FieldNumber(outlet<NSTextField>("textFieldElement"));
    auto showDescription = [description](const QString& text)
    {
        if (description) description->setStringValue(text);
    };
    // Without both numbers there is nothing to look up. The VR field is unlocked again here
    // because an earlier match may have disabled it.
    if (g < 0 || e < 0)
    {
        if (vrField) vrField->setEnabled(true);
        if (ok) ok->setEnabled(false);
        showDescription(QString());
        return;
    }

    const CDicomDictionary::CDictionaryData* match = nullptr;
    // A linear search that stops at the first entry with both numbers, so the earlier one wins if
    // an element is listed twice.
    for (unsigned long i = 0, n = g_clDicomDictionary.GetDictionaryDataCount(); i < n && !match; ++i)
    {
        const auto* entry = g_clDicomDictionary.GetDictionaryData(i);
        if (entry && entry->m_nGroup == g && entry->m_nElement == e) match = entry;
    }
    if (match)
    {
        strVR = QString::fromLatin1(match->m_szVR1);
        showDescription(QString::fromLatin1(match->m_szDescription));
        if (vrField)
        {
            // The field receives the dictionary's VR because OK reads the field, not strVR;
            // locking it keeps the user from departing from the entry.
            vrField->setStringValue(strVR);
            vrField->setEnabled(false);
        }
        // An entry whose VR text is not a valid VR leaves OK disabled, and the locked field offers
        // no way to type another.
        if (ok) ok->setEnabled(IsValidVRText(strVR));
        return;
    }
    // An element the dictionary does not list takes the VR in the field, which keeps its text.
    if (vrField) vrField->setEnabled(true);
    // Group 0 is refused for an unlisted element: with "LO" in the field, an unlisted element of
    // group 9 enables OK, one of group 0 does not.
    if (ok) ok->setEnabled(vrField && IsValidVRText(vrField->stringValue()) && g > 0);
    showDescription(QString());
}

void NSInsertTag::onButtonFromList()
{
    NSTagDictionary browser;
    browser.setViewMode(false);
    // FieldNumber's -1 for an empty field becomes 0, so the browser does not receive a negative
    // number.
    browser.setSelectedGroup_andElement(std::max(0L, FieldNumber(outlet<NSTextField>("textFieldGroup"))),
                                        std::max(0L, FieldNumber(outlet<NSTextField>("textFieldElement"))));
    if (browser.runModal() == 0) return;
    showChosenTag(browser.getGroup(), browser.getElement());
}

void NSInsertTag::showChosenTag(long chosenGroup, long chosenElement)
{
    // Group 0 alone does not mean an empty choice: group 0 with element 2 is written to the
    // fields.
    if (chosenGroup <= 0 && chosenElement < 0) return; // nothing was chosen
    // Written without leading zeros: 0x0008 appears as "8", which FieldNumber reads back as 8.
    if (auto* f = outlet<NSTextField>("textFieldGroup"))
        f->setStringValue(QString::asprintf("%lX", chosenGroup));
    if (auto* f = outlet<NSTextField>("textFieldElement"))
        f->setStringValue(QString::asprintf("%lX", chosenElement));
    adjustControls();
}

void NSInsertTag::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("insert_tag"));
}

void NSInsertTag::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSInsertTag::onButtonOK()
{
    const auto* vrField = outlet<NSTextField>("textFieldVR");
    const QString vrText = vrField ? vrField->stringValue().toUpper() : QString();
    // The button is disabled without a valid VR; Return must not pass one either.
    const auto* ok = outlet<QAbstractButton>("buttonOK");
    if ((ok && !ok->isEnabled()) || !IsValidVRText(vrText)) return;
    // An enabled OK button implies that both numbers were found, so the lower limit of 0 matters
    // only when the window has no such button.
    nGroup = static_cast<unsigned short>(std::max(0L, FieldNumber(outlet<NSTextField>("textFieldGroup"))));
    nElement =
        static_cast<unsigned short>(std::max(0L, FieldNumber(outlet<NSTextField>("textFieldElement"))));
    strVR = vrText;
    closeCode = 1;
    close();
}

void NSInsertTag::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
}

NSModalResponse NSInsertTag::runModal()
{
    if (!window()) return 0;
    // Reset for each run, because windowDidLoad does not run again for a loaded window and the
    // close box would otherwise answer the 1 of an earlier OK.
    closeCode = 0;
    return EditorPanel::Run(*this);
}
