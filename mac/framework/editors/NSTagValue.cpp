#include "NSTagValue.h"

#include "CDicomTag.h"
#include "NSApplication.h"
#include "NSBox.h"
#include "NSDicomString.h"
#include "NSHelpDisclosure.h"
#include "NSTextField.h"
#include "NSTextView.h"
#include "NSUtilities.h"
#include "TagValueText.h"

#include <QAbstractButton>

namespace
{
const char* const kNameFields[] = {"textFieldFamilyName", "textFieldGivenName", "textFieldMiddleName",
                                   "textFieldNamePrefix", "textFieldNameSuffix"};

void Connect(NSWindowController* panel, const char* name, std::function<void()> action)
{
    if (auto* button = panel->outlet<QAbstractButton>(name))
        QObject::connect(button, &QAbstractButton::clicked, panel, [action = std::move(action)] { action(); });
}
} // namespace

std::unique_ptr<NSTagValuePanel> NSTagValuePanel::panelForVR(const std::string& vr)
{
#define NS_TAG_PANEL_FOR(VR)                                                                            \
    if (vr == #VR) return std::make_unique<NSTag##VR>();
    NS_TAG_PANEL_FOR(AE) NS_TAG_PANEL_FOR(AS) NS_TAG_PANEL_FOR(CS) NS_TAG_PANEL_FOR(DA)
    NS_TAG_PANEL_FOR(DS) NS_TAG_PANEL_FOR(DT) NS_TAG_PANEL_FOR(FL) NS_TAG_PANEL_FOR(IS)
    NS_TAG_PANEL_FOR(LO) NS_TAG_PANEL_FOR(SH) NS_TAG_PANEL_FOR(SL) NS_TAG_PANEL_FOR(TM)
    NS_TAG_PANEL_FOR(UI) NS_TAG_PANEL_FOR(LT) NS_TAG_PANEL_FOR(ST) NS_TAG_PANEL_FOR(UC)
    NS_TAG_PANEL_FOR(UR) NS_TAG_PANEL_FOR(UT) NS_TAG_PANEL_FOR(SS) NS_TAG_PANEL_FOR(US)
    NS_TAG_PANEL_FOR(UL) NS_TAG_PANEL_FOR(FD)
#undef NS_TAG_PANEL_FOR
    if (vr == "PN") return std::make_unique<NSTagPNSmall>();
    return nullptr;
}

std::unique_ptr<NSTagValuePanel> NSTagValuePanel::panelForTag(const CDicomTag* tag, const CStringA& codePage)
{
    if (!tag) return nullptr;
    const std::string vr = static_cast<const char*>(tag->GetVR());
    const CStringA bytes = tag->DataToCStringFullSize(codePage);
    if (vr == "PN" && TagValueText::UsesNameFields(static_cast<const char*>(bytes)))
    {
        auto names = std::make_unique<NSTagPN>();
        names->setTag_andCodePage(tag, codePage);
        return names;
    }
    auto panel = panelForVR(vr);
    if (panel) panel->setStringValue_withCodePage_andDescription(bytes, codePage, tag->GetDescription());
    return panel;
}

NSTagValuePanel::NSTagValuePanel(std::string vr, NSString nibName)
    : NSWindowController(std::move(nibName)), m_vr(std::move(vr))
{
}

void NSTagValuePanel::setStringValue_withCodePage_andDescription(const CStringA& value,
                                                                 const CStringA& codePage,
                                                                 const CStringA& description)
{
    const CStringA text = NSDicomString::getString_ofCodepage(value, codePage, m_vr.c_str());
    theValue = QString::fromStdString(TagValueText::ToEditor(m_vr, static_cast<const char*>(text)));
    theDescription = QString::fromUtf8(static_cast<const char*>(description));
    theCodePage = codePage;
}

bool NSTagValuePanel::returnsEncodedValue() const
{
    return TagValueText::EncodesResult(m_vr);
}

void NSTagValuePanel::windowDidLoad()
{
    closeCode = 0;
    if (auto* box = outlet<NSBox>("tagDescription")) box->setTitle(theDescription);
    if (auto* field = outlet<NSTextField>("textFieldValue"))
    {
        field->setStringValue(theValue); // shown unscreened until the user changes it
        if (TagValueText::HasFilter(m_vr)) field->setDelegate(this);
    }
    if (auto* view = outlet<NSTextView>("textViewValue")) view->setString(theValue);
    const NSString help = QString::fromStdString(TagValueText::Help(m_vr));
    if (auto* helpView = outlet<NSTextView>("textFieldHelp"))
    {
        helpView->setString(help);
        helpView->setEditable(false);
        NSHelpDisclosure::attach(outlet<QAbstractButton>("buttonDisclosure"), helpView, false);
    }
    Connect(this, "buttonOK", [this] { onButtonOK(); });
    Connect(this, "buttonCancel", [this] { onButtonCancel(); });
    Connect(this, "buttonHelp", [this] { onButtonHelp(); });
}

std::string NSTagValuePanel::EditedText() const
{
    if (const auto* field = outlet<NSTextField>("textFieldValue")) return field->stringValue().toStdString();
    if (const auto* view = outlet<NSTextView>("textViewValue"))
        return TagValueText::FromEditor(m_vr, view->string().toStdString());
    return theValue.toStdString();
}

void NSTagValuePanel::controlTextDidChange(const NSNotification& notification)
{
    auto* field = dynamic_cast<NSTextField*>(notification.object());
    if (!field) return;
    const std::string typed = field->stringValue().toStdString();
    const std::string kept = TagValueText::Filter(m_vr, typed);
    if (kept != typed) field->setStringValue(QString::fromStdString(kept));
}

void NSTagValuePanel::onButtonOK()
{
    const std::string text = EditedText();
    std::string message = TagValueText::Check(m_vr, text);
    if (message.empty() && returnsEncodedValue())
    {
        // Handing back an empty value would silently replace the old one.
        const auto encoded = TagValueText::Encode(text, static_cast<const char*>(theCodePage), m_vr);
        if (encoded) m_encoded = *encoded;
        else message = TagValueText::EncodeRefusal(static_cast<const char*>(theCodePage));
    }
    if (!message.empty())
    {
        NSUtilities::showInformationMessage(QString::fromStdString(message));
        if (QWidget* w = window()) w->activateWindow();
        return;
    }
    closeCode = 1;
    close();
}

void NSTagValuePanel::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSTagValuePanel::onButtonHelp()
{
    NSTagHelp help;
    help.setTitle(theDescription);
    help.setHelp(QString::fromStdString(TagValueText::Help(m_vr)));
    help.runModal();
    help.close();
    if (QWidget* w = window())
    {
        w->activateWindow();
        w->raise();
    }
}

void NSTagValuePanel::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSTagValuePanel::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}

void NSTagPN::setTag_andCodePage(const CDicomTag* tag, const CStringA& codePage)
{
    m_tag = tag;
    theCodePage = codePage;
    if (tag) theDescription = QString::fromUtf8(static_cast<const char*>(tag->GetDescription()));
}

void NSTagPN::windowDidLoad()
{
    NSTagValuePanel::windowDidLoad();
    if (!m_tag) return;
    // Decoded whole before the split: a code extension's escape state runs across the separators.
    const CStringA bytes = m_tag->DataToCStringFullSize(theCodePage);
    const CStringA text = NSDicomString::getString_ofCodepage(bytes, theCodePage, "PN");
    const auto parts = TagValueText::SplitPersonName(static_cast<const char*>(text));
    for (size_t i = 0; i < parts.size(); ++i)
        if (auto* field = outlet<NSTextField>(kNameFields[i]))
            field->setStringValue(QString::fromStdString(parts[i]));
}

std::string NSTagPN::EditedText() const
{
    TagValueText::NameParts parts;
    for (size_t i = 0; i < parts.size(); ++i)
        if (const auto* field = outlet<NSTextField>(kNameFields[i])) parts[i] = field->stringValue().toStdString();
    return TagValueText::JoinPersonName(parts);
}

void NSTagHelp::windowDidLoad()
{
    if (QWidget* w = window()) w->setWindowTitle(strTitle);
    if (auto* view = outlet<NSTextView>("textViewHelp"))
    {
        view->setString(strHelp);
        view->setEditable(false);
    }
    if (auto* button = outlet<QAbstractButton>("buttonOK"))
        QObject::connect(button, &QAbstractButton::clicked, this, [this] { onButtonOK(); });
}

void NSTagHelp::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

NSModalResponse NSTagHelp::runModal()
{
    QWidget* w = window();
    return w ? NSApp->runModalForWindow(w) : 0;
}
