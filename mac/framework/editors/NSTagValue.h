// The small modal panels that edit one element's value as text, one per VR: the value in a one-line
// field or a multi-line view, the element's description as the box title, the VR's help shown or
// hidden by the disclosure button, the typing filter on every change and the VR's check on OK. The
// panel never changes the element: after OK its owner reads stringValue (the text as typed) or, for
// the VRs written in the data set's character set, encodedValue.
#pragma once

#include "CStringA.h"
#include "NSNotification.h"
#include "NSWindowController.h"

#include <memory>
#include <string>

class CDicomTag;

class NSTagValuePanel : public NSWindowController, public NSTextFieldDelegate
{
  public:
    // The panel of a VR that has one (AE, AS, CS, DA, DS, DT, FD, FL, IS, LO, LT, SH, SL, SS, ST, TM, UC,
    // UI, UL, UR, US, UT; PN: NSTagPNSmall), or null. The entry of the tag value dispatch.
    static std::unique_ptr<NSTagValuePanel> panelForVR(const std::string& vr);
    // The panel of an element with such a VR, given its value and the data set's character set: for a
    // person name of one component group NSTagPN, else that of panelForVR, each with the value set.
    static std::unique_ptr<NSTagValuePanel> panelForTag(const CDicomTag* tag, const CStringA& codePage);

    // The value as DICOM bytes in the character set, the character set (0008,0005) and the element's
    // description; before the window loads.
    void setStringValue_withCodePage_andDescription(const CStringA& value, const CStringA& codePage,
                                                    const CStringA& description);

    // Runs the window modally: 1 after an accepted OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    // The value control's text as typed (CR LF line ends in the multi-line texts; NSTagPN: the name
    // composed from its fields).
    NSString stringValue() const { return QString::fromStdString(EditedText()); }
    // After OK: the text in the data set's character set, for the VRs written in it.
    CStringA encodedValue() const { return CStringA(m_encoded.c_str(), static_cast<unsigned long>(m_encoded.size())); }
    bool returnsEncodedValue() const;

    const std::string& vr() const { return m_vr; }

    void onButtonOK();
    void onButtonCancel();
    // Opens the help panel (panels without inline help).
    void onButtonHelp();
    // The typing filter.
    void controlTextDidChange(const NSNotification& notification) override;

    long closeCode = 0;
    NSString theValue;
    NSString theDescription;
    CStringA theCodePage;

  protected:
    NSTagValuePanel(std::string vr, NSString nibName);
    void windowDidLoad() override;
    void windowWillClose() override;
    // The text OK checks and encodes; NSTagPN composes it from its fields.
    virtual std::string EditedText() const;

  private:
    std::string m_vr;
    std::string m_encoded;
};

// One class per VR, each loading the layout of its kind: a one-line field, a multi-line view, or the
// person name fields.
#define NS_TAG_VALUE_PANEL(VR, NIB)                                                                     \
    class NSTag##VR : public NSTagValuePanel                                                            \
    {                                                                                                   \
      public:                                                                                           \
        NSTag##VR() : NSTagValuePanel(#VR, QStringLiteral(NIB)) {}                                      \
    };
NS_TAG_VALUE_PANEL(AE, "NSTagValue")
NS_TAG_VALUE_PANEL(AS, "NSTagValue")
NS_TAG_VALUE_PANEL(CS, "NSTagValue")
NS_TAG_VALUE_PANEL(DA, "NSTagValue")
NS_TAG_VALUE_PANEL(DS, "NSTagValue")
NS_TAG_VALUE_PANEL(DT, "NSTagValue")
NS_TAG_VALUE_PANEL(FL, "NSTagValue")
NS_TAG_VALUE_PANEL(IS, "NSTagValue")
NS_TAG_VALUE_PANEL(LO, "NSTagValue")
NS_TAG_VALUE_PANEL(SH, "NSTagValue")
NS_TAG_VALUE_PANEL(SL, "NSTagValue")
NS_TAG_VALUE_PANEL(TM, "NSTagValue")
NS_TAG_VALUE_PANEL(UI, "NSTagValue")
NS_TAG_VALUE_PANEL(SS, "NSTagValue")
NS_TAG_VALUE_PANEL(US, "NSTagValue")
NS_TAG_VALUE_PANEL(UL, "NSTagValue")
NS_TAG_VALUE_PANEL(FD, "NSTagValue")
NS_TAG_VALUE_PANEL(LT, "NSTagText")
NS_TAG_VALUE_PANEL(ST, "NSTagText")
NS_TAG_VALUE_PANEL(UC, "NSTagText")
NS_TAG_VALUE_PANEL(UR, "NSTagText")
NS_TAG_VALUE_PANEL(UT, "NSTagText")
#undef NS_TAG_VALUE_PANEL

// A person name of any form in one field: empty, or with "=" component groups.
class NSTagPNSmall : public NSTagValuePanel
{
  public:
    NSTagPNSmall() : NSTagValuePanel("PN", QStringLiteral("NSTagPNSmall")) {}
};

// A person name of one component group in its five fields: family name, given name, middle name,
// prefix and suffix.
class NSTagPN : public NSTagValuePanel
{
  public:
    NSTagPN() : NSTagValuePanel("PN", QStringLiteral("NSTagPN")) {}
    // The element (not owned, may be null) and the data set's character set.
    void setTag_andCodePage(const CDicomTag* tag, const CStringA& codePage);
  protected:
    void windowDidLoad() override;
    std::string EditedText() const override;

  private:
    const CDicomTag* m_tag = nullptr;
};

// The help text of a VR in a window of its own, opened from the person name panels.
class NSTagHelp : public NSWindowController
{
  public:
    NSTagHelp() : NSWindowController(QStringLiteral("NSTagHelp")) {}
    void setTitle(const NSString& title) { strTitle = title; }
    void setHelp(const NSString& help) { strHelp = help; }
    NSModalResponse runModal();
    void onButtonOK() { close(); }

    NSString strTitle;
    NSString strHelp;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
